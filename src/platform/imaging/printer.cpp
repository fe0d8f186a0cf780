/*
 * Works out where a picture lands on the printed page and then prints it there. printRect is plain
 * arithmetic on device pixels and dots per inch, so it can run without a printer.
 * PicturePrinter::print reads the printable area and logical resolution from its QPrinter, asks
 * printRect for the target rectangle, and draws the picture scaled into that rectangle, one page
 * per call.
 */
#include "platform/imaging/printer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace imaging {

QRectF printRect(PrintSize mode, int pictureWidth, int pictureHeight, int pictureXDpi,
                 int pictureYDpi, double widthInches, double heightInches, const PrintArea& area) {
    // A zero size or resolution gives an empty rectangle rather than a division by zero.
    if (pictureWidth <= 0 || pictureHeight <= 0 || area.xDpi <= 0 || area.yDpi <= 0)
        return {};
    // Proportions are kept on paper, so a printer with different resolutions across and down
    // still prints a square as a square.
    const double aspect = (double(pictureHeight) / pictureWidth) * (area.yDpi / area.xDpi);
    double w = 0;
    double h = 0;
    switch (mode) {
        case PrintSize::Original: {
            const double xDpi = pictureXDpi > 0 ? pictureXDpi : kAssumedPictureDpi;
            const double yDpi = pictureYDpi > 0 ? pictureYDpi : kAssumedPictureDpi;
            // For example, 960 pixels at 96 dpi on a 600 dpi printer give 960 × 600 / 96 = 6000
            // device pixels, which is 10 inches.
            w = pictureWidth * area.xDpi / xDpi;
            h = pictureHeight * area.yDpi / yDpi;
            // The scale is never above 1, so a picture is only shrunk, and evenly, when it is too
            // wide or too tall for the area.
            const double scale = std::min({1.0, area.width / w, area.height / h});
            w *= scale;
            h *= scale;
            break;
        }
        case PrintSize::FullPage:
            w = area.width;
            h = w * aspect;
            // The page width is tried first. When the height that follows reaches the area's
            // height, the height is used instead.
            if (h >= area.height) {
                h = area.height;
                w = h / aspect;
            }
            break;
        case PrintSize::Width:
            // The Width, Height and WidthAndHeight sizes are not clipped to the printable area
            // here.
            w = widthInches * area.xDpi;
            h = w * aspect;
            break;
        case PrintSize::Height:
            h = heightInches * area.yDpi;
            w = h / aspect;
            break;
        case PrintSize::WidthAndHeight:
            w = widthInches * area.xDpi;
            h = heightInches * area.yDpi;
            break;
        case PrintSize::Stretch:
            w = area.width;
            h = area.height;
            break;
    }
    // A size the user typed as zero or below prints nothing rather than a mirrored picture.
    return QRectF(0, 0, std::max(w, 0.0), std::max(h, 0.0));
}

PicturePrinter::PicturePrinter()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PicturePrinter::~PicturePrinter() = default;

QRectF PicturePrinter::print(const Picture& picture, const QString& jobTitle) {
    if (picture.isEmpty())
        throw ImagingError(QCoreApplication::translate("imaging", "There is no picture to print."));
    QPrinter& printer = *m_printer;
    printer.setDocName(jobTitle);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The printer's logical resolution is used as its dots per inch, so printRect and the device
    // pixels of pageRect agree.
    const PrintArea area{page.width(), page.height(), double(printer.logicalDpiX()),
                         double(printer.logicalDpiY())};
    const QRectF target = printRect(m_mode, picture.width(), picture.height(), picture.xDpi(),
                                    picture.yDpi(), m_width, m_height, area);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ImagingError(
            QCoreApplication::translate("imaging", "The printer cannot start the print job."));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled into the target, and the render hint set above smooths the scaling.
    painter.drawImage(target, picture.image());
    // end reports a failure of the job as a whole, and that failure is raised instead of returning
    // a rectangle.
    if (!painter.end())
        throw ImagingError(QCoreApplication::translate("imaging", "The print job failed."));
    return target;
}

}  // namespace imaging
