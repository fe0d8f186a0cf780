/*
 * Writes a chart drawn by a Renderer callback to PNG, to PDF, or to the printer. renderFitted is
 * the shared step used by PDF and printing: it scales the logical layout evenly into a target
 * rectangle, centres it and clips to it. PNG paints the layout at 1:1 into an image of the logical
 * size. Files go through QSaveFile, so the target is replaced only on commit, and every failure
 * throws Error with the path and the device's error text.
 */
#include "exporting.h"

#include "platform/chart/texts.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace chart {

namespace {

[[noreturn]] void failSaving(const QString& path, const QString& reason) {
    // The path is shown with the platform's native separators.
    throw Error(translated(QStringLiteral("The chart could not be saved to %1: %2"))
                    .arg(QDir::toNativeSeparators(path), reason));
}

// commit() moves the finished temporary file over the target; on failure the target is left as it
// was.
void commit(QSaveFile& file) {
    if (!file.commit())
        failSaving(file.fileName(), file.errorString());
}

// Raises any zero or negative side to 1, so the image can be created and renderFitted never
// divides by zero: 0×300 becomes 1×300.
QSize usable(const QSize& size) {
    return size.expandedTo(QSize(1, 1));
}

}  // namespace

void renderFitted(QPainter& painter, const QRectF& target, const QSize& size,
                  const Renderer& render) {
    const QSize logical = usable(size);
    // Uses the smaller of the two ratios. For an 800×600 target and a 400×400 chart, the scale is
    // 1.5, giving 600×600 shifted 100 to the right.
    const double scale =
        std::min(target.width() / logical.width(), target.height() / logical.height());
    painter.save();
    painter.translate(target.x() + (target.width() - logical.width() * scale) / 2,
                      target.y() + (target.height() - logical.height() * scale) / 2);
    painter.scale(scale, scale);
    // The clip is in logical coordinates, so the renderer cannot paint outside its layout.
    painter.setClipRect(QRect(QPoint(0, 0), logical));
    render(painter, logical);
    // Undoes the translation, scale and clip, leaving the painter as the caller handed it in.
    painter.restore();
}

void savePng(const QString& path, const QSize& size, const Renderer& render) {
    QImage image(usable(size), QImage::Format_ARGB32_Premultiplied);
    // Filled white, because the ARGB image would otherwise start with undefined pixels.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        render(painter, image.size());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failSaving(path, file.errorString());
    if (!image.save(&file, "PNG")) {
        // cancelWriting makes the save file discard its temporary file instead of committing it.
        file.cancelWriting();
        failSaving(path, file.errorString());
    }
    commit(file);
}

void savePdf(const QString& path, const QSize& size, const Renderer& render) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failSaving(path, file.errorString());
    const QSize logical = usable(size);
    {
        QPdfWriter writer(&file);
        writer.setResolution(96);
        // At 96 dpi, one logical pixel is one PDF pixel, and the page in points is pixels × 72 /
        // 96: 960×720 becomes 720×540.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(logical) * 72.0 / 96.0, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Belongo"));
        QPainter painter(&writer);
        // The painter and writer are destroyed at the brace, finishing the PDF before commit.
        renderFitted(painter, QRectF(writer.pageLayout().paintRectPixels(96)), logical, render);
    }
    commit(file);
}

bool saveChartAs(const QSize& size, const Renderer& render) {
    ui::FileRequest request;
    request.caption = translated(QStringLiteral("Save Chart"));
    request.filter = translated(QStringLiteral("PNG picture (*.png)")) + QStringLiteral(";;") +
                     translated(QStringLiteral("PDF document (*.pdf)"));
    request.defaultSuffix = QStringLiteral("png");
    QString path = ui::dialogs().saveFileName(request);
    if (path.isEmpty())
        return false;
    // The ending is compared case-insensitively, so "chart.PDF" is written as PDF, while
    // "chart.jpg" becomes "chart.jpg.png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        savePdf(path, size, render);
        return true;
    }
    if (suffix != QLatin1String("png"))
        path += QStringLiteral(".png");
    savePng(path, size, render);
    return true;
}

bool printChart(const QSize& size, const Renderer& render) {
    ui::PrintJob job;
    job.caption = translated(QStringLiteral("Print Chart"));
    // Size and renderer are captured by value, so the lambda holds its own copies.
    job.paint = [size, render](QPrinter& printer) {
        // The painter's origin is the page's printable area.
        const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        QPainter painter(&printer);
        painter.setRenderHint(QPainter::Antialiasing);
        renderFitted(painter, QRectF(QPointF(0, 0), page), size, render);
    };
    return ui::dialogs().printPreview(job);
}

}  // namespace chart
