/*
 * Shows a report one page at a time, painting only the page on view into an image at its shown
 * size. The constructor lays out the first page, then a zero-interval timer calls countSome to lay
 * out kPagesPerStep more whenever the event loop is free, until the count is final or a layout
 * fails. m_known, m_counted and m_failed record what is known of the pages; commands that may lay
 * out more read them back from Pages and call updateControls. Every call into Pages runs inside
 * guarded, which shows a report or table error and answers false.
 */
#include "preview.h"

#include "platform/report/pages.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Pages laid out per step while the window is idle: small enough to keep it responsive.
constexpr int kPagesPerStep = 16;
// Zoom steps after the two fit entries; the combo's item data is the percent, or -1 for fit page
// and -2 for fit width.
constexpr int kPercents[] = {25, 50, 75, 100, 150, 200, 400};

// The hourglass for the length of a command, restored on every exit.
class WaitCursor {
public:
    // Restores the cursor in the destructor, so it comes back even when a guarded command throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Owned by parent; the object name makes the button findable with findChild.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

PreviewWindow::PreviewWindow(Pages& pages, Translate translate, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_translate(std::move(translate)) {
    setWindowTitle(say(QStringLiteral("Print Preview")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    m_first = toolButton(this, "btFirst", QStyle::SP_MediaSkipBackward,
                         say(QStringLiteral("First page")));
    m_prior = toolButton(this, "btPrior", QStyle::SP_MediaSeekBackward,
                         say(QStringLiteral("Previous page")));
    m_next =
        toolButton(this, "btNext", QStyle::SP_MediaSeekForward, say(QStringLiteral("Next page")));
    m_last =
        toolButton(this, "btLast", QStyle::SP_MediaSkipForward, say(QStringLiteral("Last page")));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("sbPage"));
    // valueChanged then fires when typing is committed, not per digit, so typing 12 does not first
    // jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_ofPages = new QLabel(this);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    m_zoomBox->addItem(say(QStringLiteral("Fit page")), -1);
    m_zoomBox->addItem(say(QStringLiteral("Fit width")), -2);
    for (int percent : kPercents) m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    m_zoomBox->setCurrentIndex(1);
    m_print = toolButton(this, "btPrint", QStyle::SP_FileIcon, say(QStringLiteral("Print")));
    m_print->setText(say(QStringLiteral("&Print...")));
    m_print->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_savePdf = toolButton(this, "btSavePdf", QStyle::SP_DialogSaveButton,
                           say(QStringLiteral("Save as PDF")));
    m_savePdf->setText(say(QStringLiteral("Save as P&DF...")));
    m_savePdf->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* close = new QPushButton(say(QStringLiteral("&Close")), this);
    close->setObjectName(QStringLiteral("btClose"));
    close->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_first);
    bar->addWidget(m_prior);
    bar->addWidget(new QLabel(say(QStringLiteral("Page")), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_ofPages);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(m_zoomBox);
    bar->addSpacing(12);
    bar->addWidget(m_print);
    bar->addWidget(m_savePdf);
    bar->addStretch();
    bar->addWidget(close);

    m_view = new QLabel;
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { firstPage(); });
    connect(m_prior, &QToolButton::clicked, this, [this] { priorPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { nextPage(); });
    connect(m_last, &QToolButton::clicked, this, [this] { lastPage(); });
    // updateControls sets the value with signals blocked, so only the user's changes arrive; the
    // check skips reloading the page on show.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (value - 1 != m_page)
            showPage(value - 1);
    });
    // Fit entries pass the current m_percent, so the remembered percent is kept.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const int value = m_zoomBox->itemData(index).toInt();
        setZoom(value == -1   ? Zoom::FitPage
                : value == -2 ? Zoom::FitWidth
                              : Zoom::Percent,
                value > 0 ? value : m_percent);
    });
    connect(m_print, &QToolButton::clicked, this, [this] { printReport(); });
    connect(m_savePdf, &QToolButton::clicked, this, [this] { saveAsPdf(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_counter = new QTimer(this);
    // Interval 0 fires whenever the event loop is idle, so layout runs between user input.
    m_counter->setInterval(0);
    connect(m_counter, &QTimer::timeout, this, [this] { countSome(); });

    resize(1000, 760);
    // The first page laid out, so that it shows at once; the others follow while idle.
    if (guarded([this] {
            // Asking for the start of page 1 lays page 0 out to its end; when there is no second
            // page the count is already final.
            m_pages.hasPage(1);
            m_known = m_pages.knownPages();
            m_counted = m_pages.complete();
        })) {
        if (!m_counted)
            m_counter->start();
    } else {
        stopCounting();
    }
    updateControls();
}

PreviewWindow::~PreviewWindow() = default;

// Only report and table errors are caught; any other exception reaches the caller.
bool PreviewWindow::guarded(const std::function<void()>& command) {
    QString failure;
    try {
        command();
        return true;
    } catch (const Error& e) {
        failure = e.text();
    } catch (const table::Error& e) {
        failure = e.text();
    }
    ui::dialogs().messageBox(ui::MessageKind::Error, failure, ui::Buttons::Ok);
    return false;
}

void PreviewWindow::countSome() {
    if (!guarded([this] {
            m_counted = m_pages.paginate(kPagesPerStep);
            m_known = m_pages.knownPages();
        }))
        stopCounting();
    // After a failure stopCounting has already stopped the timer and m_counted stays false.
    if (m_counted)
        m_counter->stop();
    updateControls();
}

void PreviewWindow::stopCounting() {
    m_counter->stop();
    m_failed = true;
    // The page whose layout failed cannot be shown; those before it can.
    m_known = std::max(0, m_pages.knownPages() - 1);
    // With knownPages 5, m_known becomes 4 and m_page is held at most 3.
    m_page = std::min(m_page, std::max(0, m_known - 1));
}

void PreviewWindow::updateControls() {
    const bool any = m_known > 0;
    const QSignalBlocker block(m_pageBox);
    // No pages gives the range 0..0 showing 0; otherwise 1..m_known, 1-based for the user.
    m_pageBox->setRange(any ? 1 : 0, std::max(m_known, any ? 1 : 0));
    m_pageBox->setValue(any ? m_page + 1 : 0);
    m_pageBox->setEnabled(any);
    m_ofPages->setText(
        (m_counted ? say(QStringLiteral("of %1")) : say(QStringLiteral("of %1 or more")))
            .arg(m_known));
    m_first->setEnabled(any && m_page > 0);
    m_prior->setEnabled(any && m_page > 0);
    // Next and Last stay enabled past the known pages while counting runs, since hasPage or
    // pageCount may find more.
    const bool more = m_page + 1 < m_known || (!m_counted && !m_failed);
    m_next->setEnabled(any && more);
    m_last->setEnabled(any && more);
    m_print->setEnabled(any);
    m_savePdf->setEnabled(any);
}

void PreviewWindow::showPage(int index) {
    // After a failure pages from m_known on are refused before Pages is asked.
    if (index < 0 || (m_failed && index >= m_known))
        return;
    bool exists = false;
    // hasPage lays out synchronously as far as needed; a missing page or a failure leaves the
    // current page unchanged.
    if (!guarded([&] { exists = m_pages.hasPage(index); }) || !exists)
        return;
    m_page = index;
    m_known = std::max(m_known, m_pages.knownPages());
    m_counted = m_pages.complete();
    render();
    updateControls();
}

void PreviewWindow::lastPage() {
    if (m_failed)
        return;
    const bool counted = guarded([this] {
        const WaitCursor wait;
        m_known = m_pages.pageCount();
        m_counted = true;
    });
    if (!counted) {
        stopCounting();
        updateControls();
        return;
    }
    m_counter->stop();
    // With an empty report m_known is 0 and showPage(-1) does nothing.
    showPage(m_known - 1);
}

void PreviewWindow::setZoom(Zoom zoom, int percent) {
    m_zoom = zoom;
    // Clamps to 10..800; a value with no entry, such as 120, gets one appended so the box shows
    // the zoom in effect.
    m_percent = std::clamp(percent, 10, 800);
    const int data = zoom == Zoom::FitPage ? -1 : zoom == Zoom::FitWidth ? -2 : m_percent;
    int index = m_zoomBox->findData(data);
    if (index < 0) {
        m_zoomBox->addItem(QStringLiteral("%1%").arg(m_percent), m_percent);
        index = m_zoomBox->count() - 1;
    }
    m_zoomBox->setCurrentIndex(index);
    render();
}

double PreviewWindow::scaleFor(const QSize& viewport) const {
    const QSizeF paper = m_pages.paperDots();
    // Screen pixels per dot at 100 %.
    const double actual = logicalDpiX() / double(Pages::kDpi);
    // Answers image pixels per dot, fit modes leaving 4 pixels each side. At 100 % on a 96-dpi
    // screen the scale is 96/1200 = 0.08, so the default 279.4 mm paper width, 13,200 dots,
    // becomes 1,056 pixels.
    switch (m_zoom) {
        case Zoom::FitPage:
            return std::min((viewport.width() - 8) / paper.width(),
                            (viewport.height() - 8) / paper.height());
        case Zoom::FitWidth:
            return (viewport.width() - 8) / paper.width();
        case Zoom::Percent:
            break;
    }
    return actual * m_percent / 100.0;
}

void PreviewWindow::render() {
    if (m_known == 0) {
        m_image = QImage();
        m_view->clear();
        return;
    }
    const QSizeF paper = m_pages.paperDots();
    QSize viewport = m_scroll->viewport()->size();
    if (m_zoom == Zoom::FitWidth)
        viewport.rwidth() -= m_scroll->verticalScrollBar()->sizeHint().width();
    // The floors keep the image valid when the viewport is tiny or not yet sized.
    const double scale = std::max(0.01, scaleFor(viewport));
    const QSize size(std::max(1, qRound(paper.width() * scale)),
                     std::max(1, qRound(paper.height() * scale)));
    // Only the page on show is kept, at the size it is shown.
    QImage image(size, QImage::Format_RGB32);
    // The image claims kDpi, so point-sized fonts resolve to dots as in the layout; painter.scale
    // then brings them to screen size.
    const int dotsPerMeter = qRound(Pages::kDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    // On failure the message is shown and the image keeps what was painted before it.
    guarded([&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        m_pages.paint(m_page, painter);
    });
    m_image = image;
    m_view->setPixmap(QPixmap::fromImage(m_image));
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before the window is shown, showEvent does the first render.
    if (m_zoom != Zoom::Percent && isVisible())
        render();
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    render();
}

void PreviewWindow::printReport() {
    if (m_known == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Landscape when the paper is wider than tall, as the report's default paper is.
    printer.setPageOrientation(m_pages.paperDots().width() > m_pages.paperDots().height()
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    if (!ui::dialogs().printer(printer))
        return;
    guarded([&] {
        const WaitCursor wait;
        m_pages.print(printer);
    });
    // Printing may lay out pages the timer had not reached, so the count is read back; saving a
    // PDF does the same.
    m_known = std::max(m_known, m_pages.knownPages());
    m_counted = m_pages.complete();
    updateControls();
}

void PreviewWindow::saveAsPdf() {
    if (m_known == 0)
        return;
    ui::FileRequest request;
    request.caption = say(QStringLiteral("Save as PDF"));
    request.filter = say(QStringLiteral("PDF files (*.pdf)"));
    request.defaultSuffix = QStringLiteral("pdf");
    const QString path = ui::dialogs().saveFileName(request);
    if (path.isEmpty())
        return;
    guarded([&] {
        const WaitCursor wait;
        m_pages.writePdf(path);
    });
    m_known = std::max(m_known, m_pages.knownPages());
    m_counted = m_pages.complete();
    updateControls();
}

}  // namespace report
