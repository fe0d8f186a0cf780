/*
 * Implements the picture editor for an item's picture. ImageScrollBox shows a Picture in a scroll
 * area at a zoom factor and turns left-button drags into scrolling or a rectangle selection;
 * TfrmImageCapture is the modal window around it with menus, a tool bar, file, clipboard, print
 * and scan commands, and transforms that run on a worker thread with progress and Cancel.
 * btLoadClick opens the editor on the current item's stored picture and writes back only what a
 * Save produced. Every menu and tool command goes through run, which catches its failure and then
 * refreshes which commands are enabled; a Save builds the stored bytes first, hands the picture
 * back and closes with Accepted.
 */
#include "pictures/ImageDriver.h"

#include "core/translation.h"
#include "inventory/fields.h"
#include "pictures/CropForm.h"
#include "pictures/FrmtForm.h"
#include "pictures/ReszForm.h"
#include "pictures/convert.h"
#include "pictures/printing.h"
#include "pictures/updown.h"
#include "platform/data/datasource.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/graphic.h"
#include "platform/imaging/printer.h"
#include "platform/imaging/tiff.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <new>

namespace pictures {

using imaging::Picture;
using imaging::Progress;

namespace {

bool clipboardHasBitmap() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // False as well when the clipboard offers no data at all.
    return data && data->hasImage();
}

// Thrown through a running transform once Cancel has been pressed.
struct TransformCancelled {};

// The stored form of a picture, built while the editor is still open, so that a picture the item
// cannot take is reported there and not lost with the window. Empty for an empty picture.
QByteArray storedFormOf(const Picture& picture) {
    // Nothing to store for an empty picture; btLoadClick then leaves the item as it was.
    if (picture.isEmpty())
        return {};
    // The stored rows are never longer than the held ones; headers and palette fit in the rest.
    const std::int64_t bound = std::int64_t(picture.image().sizeInBytes()) + 2048;
    const auto notEnough = [] {
        return imaging::ImagingError(core::translate(
            QStringLiteral("There is not enough memory to store the picture with the item.")));
    };
    // Checked before writing, so a picture that plainly cannot fit fails with the memory message
    // instead of trying to allocate: an image of 48,000,000 bytes needs 48,002,048 available.
    if (bound > imaging::memoryAvailable())
        throw notEnough();
    try {
        return imaging::writeStoredPicture(picture);
    } catch (const std::bad_alloc&) {
        throw notEnough();
    } catch (const imaging::ImagingError&) {
        throw imaging::ImagingError(core::translate(
            QStringLiteral("The picture is too large to be stored with the item.")));
    }
}

// The page box's text without the thousands separators and blanks the arrows may write.
QString StripChar(QString text) {
    // Example: "1, 234" becomes "1234".
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char(' '));
    return text;
}

// The tool bar's own drawings of a printer and a flat-bed scanner, for a desktop whose icon
// theme has none (the style offers neither).
QIcon drawnIcon(bool printer) {
    // A 16 x 16 transparent pixmap, so only the drawn shapes show on the tool bar.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    if (printer) {
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 5, 13, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 9, 7, 5);
        p.setPen(QColor(60, 160, 60));
        p.drawPoint(12, 7);
    } else {
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(1, 4, 13, 3);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 8, 13, 5);
        p.setPen(QColor(70, 130, 220));
        p.drawLine(3, 10, 12, 10);
    }
    return QIcon(pixmap);
}

}  // namespace

// The picture view

class ImageScrollBox::Canvas : public QWidget {
public:
    // The box's scroll area takes the canvas as its widget; layoutCanvas sizes it to the zoomed
    // picture, and painting reads the picture and the anti-alias flag straight from the box.
    explicit Canvas(ImageScrollBox* box) : QWidget(box), m_box(box) {
        setObjectName(QStringLiteral("ImageCanvas"));
    }
    // In canvas coordinates and not normalised while a drag goes on; null when nothing is being
    // selected.
    QRect selection;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Picture& picture = m_box->m_picture;
        if (!picture.isEmpty()) {
            // Smoothing applies only to black-and-white pictures; other formats are drawn
            // unsmoothed even with anti-aliasing on.
            const bool smooth =
                m_box->m_antiAliased && picture.format() == imaging::ColorFormat::BlackWhite;
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            // The picture is scaled to the whole canvas, so the canvas size is what sets the zoom
            // on screen.
            painter.drawImage(rect(), picture.image());
        }
        if (!selection.isNull()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(selection.normalized());
        }
    }

private:
    ImageScrollBox* m_box;
};

ImageScrollBox::ImageScrollBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImageScrollBox"));
    m_area = new QScrollArea(this);
    // The canvas keeps its zoomed size instead of being fitted to the viewport, so scroll bars
    // appear when it is larger.
    m_area->setWidgetResizable(false);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new Canvas(this);
    m_area->setWidget(m_canvas);
    // The box filters the canvas's mouse events itself; see eventFilter.
    m_canvas->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
}

void ImageScrollBox::setPicture(const Picture& picture) {
    m_picture = picture;
    redraw();
}

void ImageScrollBox::setZoomMode(ZoomMode mode) {
    // Actual size is not kept as a mode: it becomes 100 percent, so later resizes of the window
    // leave the zoom alone.
    if (mode == ZoomMode::ActualSize) {
        m_mode = ZoomMode::Percent;
        applyZoom(100);
    } else {
        m_mode = mode;
    }
    redraw();
}

void ImageScrollBox::setZoom(double percent) {
    // A zoom at or below 0.1 percent, or any zoom with no picture, is ignored and the mode stays
    // as it was.
    if (percent <= 0.1 || m_picture.isEmpty())
        return;
    m_mode = ZoomMode::Percent;
    applyZoom(percent);
    redraw();
}

void ImageScrollBox::applyZoom(double percent) {
    // An unchanged zoom sends no zoomChanged signal.
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    emit zoomChanged(m_zoom);
}

void ImageScrollBox::setAntiAliased(bool on) {
    m_antiAliased = on;
    m_canvas->update();
}

void ImageScrollBox::setCentered(bool on) {
    m_centered = on;
    m_area->setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    redraw();
}

void ImageScrollBox::redraw() {
    // Fit modes work the zoom out again on every redraw. Example: an 800 x 600 picture in a 400 x
    // 400 viewport gives 50 for full page (the smaller of 0.5 and 0.667), 50 for fit width and
    // 66.67 for fit height.
    if (!m_picture.isEmpty() && m_mode != ZoomMode::Percent) {
        const QSize room = m_area->viewport()->size();
        const double w = m_picture.width();
        const double h = m_picture.height();
        double z = m_zoom;
        if (m_mode == ZoomMode::FullPage)
            z = 100 * std::min(room.width() / w, room.height() / h);
        else if (m_mode == ZoomMode::FitWidth)
            z = 100 * room.width() / w;
        else if (m_mode == ZoomMode::FitHeight)
            z = 100 * room.height() / h;
        // A result at or below 0.1, as a viewport of no width gives, keeps the previous zoom.
        if (z > 0.1)
            applyZoom(z);
    }
    layoutCanvas();
    m_canvas->update();
    // The window listens for this to refresh its width and height labels.
    emit redrawn();
}

void ImageScrollBox::layoutCanvas() {
    if (m_picture.isEmpty()) {
        // With no picture the canvas has no size, so nothing can be pressed on.
        m_canvas->resize(0, 0);
        return;
    }
    // Rounded to the nearest pixel and at least 1: a 3 pixel wide picture at 10 percent gives 0.3,
    // then 0, then 1.
    const int w = std::max(1, int(std::lround(m_picture.width() * m_zoom / 100)));
    const int h = std::max(1, int(std::lround(m_picture.height() * m_zoom / 100)));
    m_canvas->resize(w, h);
}

void ImageScrollBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_mode != ZoomMode::Percent)
        redraw();
}

QRect ImageScrollBox::pictureRectOf(const QRect& viewRect) const {
    // Divides by the zoom factor and truncates each corner, then clips to the picture. Example: at
    // 200 percent the view rectangle (10,10)-(49,29) becomes (5,5)-(24,14), as 24.5 and 14.5
    // truncate down.
    const double f = 100 / m_zoom;
    const QRect r(QPoint(int(viewRect.left() * f), int(viewRect.top() * f)),
                  QPoint(int(viewRect.right() * f), int(viewRect.bottom() * f)));
    return r.intersected(QRect(0, 0, m_picture.width(), m_picture.height()));
}

void ImageScrollBox::selectRect(const QRect& rect) {
    // Normalised first, so a rectangle drawn from right to left or bottom to top still counts.
    const QRect part = rect.normalized().intersected(m_picture.image().rect());
    // A rectangle wholly outside the picture sends nothing.
    if (part.isEmpty())
        return;
    // The copy keeps the picture's colour format and resolution.
    emit quickSelected(Picture(m_picture.image().copy(part), m_picture.format(), m_picture.xDpi(),
                               m_picture.yDpi()));
}

bool ImageScrollBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_canvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Only the left button starts a drag or selection; other buttons go to default
            // handling.
            if (e->button() != Qt::LeftButton)
                break;
            m_pressed = true;
            m_press = e->position().toPoint();
            // The scroll positions at the press are kept, so dragging moves relative to where it
            // began.
            m_scrollAtPress = {m_area->horizontalScrollBar()->value(),
                               m_area->verticalScrollBar()->value()};
            return true;
        }
        case QEvent::MouseMove: {
            if (!m_pressed)
                break;
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint at = e->position().toPoint();
            if (m_mouse == MouseMode::Drag) {
                // Global positions are compared, because the canvas moves under the mouse while it
                // scrolls and a local position would drift with it. Moving the mouse 30 pixels
                // right lowers the horizontal scroll value by 30, pulling the picture along with
                // the mouse.
                const QPoint moved = e->globalPosition().toPoint() - m_canvas->mapToGlobal(m_press);
                m_area->horizontalScrollBar()->setValue(m_scrollAtPress.x() - moved.x());
                m_area->verticalScrollBar()->setValue(m_scrollAtPress.y() - moved.y());
            } else {
                // In select mode the dotted rectangle runs from the press to the current point.
                m_canvas->selection = QRect(m_press, at);
                m_canvas->update();
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_pressed)
                break;
            m_pressed = false;
            if (m_mouse == MouseMode::QuickSelect) {
                const QRect drawn = m_canvas->selection.normalized();
                m_canvas->selection = QRect();
                m_canvas->update();
                // A drag of one pixel or less in either direction counts as a click and selects
                // nothing.
                if (drawn.width() > 1 && drawn.height() > 1)
                    selectRect(pictureRectOf(drawn));
            }
            return true;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The editor window

TfrmImageCapture::TfrmImageCapture(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmImageCapture"));
    setWindowTitle(core::translate(QStringLiteral("Picture Capture")));
    // Maximise and minimise buttons are asked for, unlike a plain dialog.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif")));
    resize(608, 375);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(m_menuBar);

    auto* toolBar = new QWidget(this);
    m_toolBar = toolBar;
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setFixedHeight(25);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(2, 0, 2, 0);
    tools->setSpacing(2);
    // One row per tool button; a button marked as needing a picture is enabled only while a
    // picture is shown.
    const struct {
        const char* name;
        const char* hint;
        const char* themeIcon;
        QStyle::StandardPixmap icon;
        void (TfrmImageCapture::*handler)();
        bool needsPicture;
    } buttons[] = {
        {"OpenBtn", "Open", "document-open", QStyle::SP_DialogOpenButton,
         &TfrmImageCapture::OpenMenuClick, false},
        {"SaveBtn", "Save", "document-save", QStyle::SP_DialogSaveButton,
         &TfrmImageCapture::SaveMenuClick, true},
        {"PrintBtn", "Print", "document-print", QStyle::SP_FileDialogDetailedView,
         &TfrmImageCapture::PrintMenuClick, true},
        {"ScanBtn", "Scan", "scanner", QStyle::SP_DriveFDIcon, &TfrmImageCapture::ScanMenuClick,
         false},
        {"CopyBtn", "Copy", "edit-copy", QStyle::SP_FileDialogNewFolder,
         &TfrmImageCapture::CopyMenuClick, true},
        {"PasteBtn", "Paste", "edit-paste", QStyle::SP_FileDialogContentsView,
         &TfrmImageCapture::PasteMenuClick, false},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.hint));
        // Print and scan fall back on the drawn icons and the rest on the style's icons; a theme
        // icon is preferred wherever the desktop has one.
        const bool print = b.handler == &TfrmImageCapture::PrintMenuClick;
        const bool drawn = print || b.handler == &TfrmImageCapture::ScanMenuClick;
        const QIcon fallback = drawn ? drawnIcon(print) : style()->standardIcon(b.icon);
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(b.themeIcon), fallback));
        button->setAutoRaise(true);
        button->setFixedSize(23, 22);
        // Tool buttons go through run just as the menu entries do.
        connect(button, &QToolButton::clicked, this, [this, h = b.handler] { run(h); });
        tools->addWidget(button);
        if (b.needsPicture)
            m_pictureButtons << button;
    }
    // Kept to follow the clipboard; it stays disabled until ApplicationIdle finds a bitmap there.
    m_pasteButton = toolBar->findChild<QToolButton*>(QStringLiteral("PasteBtn"));
    m_pasteButton->setEnabled(false);

    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), toolBar);
        l->setObjectName(QString::fromLatin1(name));
        tools->addWidget(l);
        return l;
    };
    tools->addSpacing(6);
    QLabel* zoomLabel = label("ZoomLbl", "&Zoom");
    ZoomEdit = new QLineEdit(QStringLiteral("100"), toolBar);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    // Three digits are enough for the arrows' top value of 999.
    ZoomEdit->setMaxLength(3);
    ZoomEdit->setFixedWidth(36);
    zoomLabel->setBuddy(ZoomEdit);
    tools->addWidget(ZoomEdit);
    ZoomUpDown = new UpDown(toolBar);
    ZoomUpDown->setObjectName(QStringLiteral("ZoomUpDown"));
    ZoomUpDown->setAssociate(ZoomEdit);
    ZoomUpDown->setRange(5, 999);
    ZoomUpDown->setPosition(100);
    ZoomUpDown->setFixedSize(16, 21);
    tools->addWidget(ZoomUpDown);
    tools->addSpacing(6);
    QLabel* pageLabel = label("PageLbl", "&Page");
    PageEdit = new QLineEdit(QStringLiteral("1"), toolBar);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    PageEdit->setMaxLength(5);
    PageEdit->setFixedWidth(44);
    pageLabel->setBuddy(PageEdit);
    tools->addWidget(PageEdit);
    PageUpDown = new UpDown(toolBar);
    PageUpDown->setObjectName(QStringLiteral("PageUpDown"));
    PageUpDown->setAssociate(PageEdit);
    // One page until a file with more is opened; wrapping takes the up arrow from the last page to
    // the first.
    PageUpDown->setRange(1, 1);
    PageUpDown->setPosition(1);
    PageUpDown->setWrap(true);
    PageUpDown->setFixedSize(16, 21);
    tools->addWidget(PageUpDown);
    tools->addSpacing(10);
    XLbl = new QLabel(toolBar);
    XLbl->setObjectName(QStringLiteral("XLbl"));
    tools->addWidget(XLbl);
    label("ByLbl", "x");
    YLbl = new QLabel(toolBar);
    YLbl->setObjectName(QStringLiteral("YLbl"));
    tools->addWidget(YLbl);
    tools->addStretch(1);
    // The progress bar and Cancel stay hidden until a transform runs.
    ProgressBar = new QProgressBar(toolBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedWidth(120);
    ProgressBar->hide();
    tools->addWidget(ProgressBar);
    CancelBtn = new QToolButton(toolBar);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setText(QStringLiteral("Cancel"));
    CancelBtn->setFixedHeight(22);
    CancelBtn->hide();
    connect(CancelBtn, &QToolButton::clicked, this, [this] { CancelBtnClick(); });
    tools->addWidget(CancelBtn);
    layout->addWidget(toolBar);

    ImageScrollBox_ = new ImageScrollBox(this);
    layout->addWidget(ImageScrollBox_, 1);
    connect(ImageScrollBox_, &ImageScrollBox::zoomChanged, this,
            &TfrmImageCapture::ImageScrollBoxZoomChange);
    connect(ImageScrollBox_, &ImageScrollBox::redrawn, this,
            &TfrmImageCapture::ImageScrollBoxRedraw);
    connect(ImageScrollBox_, &ImageScrollBox::quickSelected, this,
            [this](const Picture& part) { ui::guarded([&] { ImageScrollBoxQuickSelect(part); }); });
    // Typing a zoom applies it at once and switches the view to a fixed percentage.
    connect(ZoomEdit, &QLineEdit::textChanged, this, [this] { ZoomEditChange(); });
    connect(PageEdit, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { PageEditChange(); }); });

    // Menus come first, because FormCreate sets the view entries' checks and ApplicationIdle uses
    // the undo and paste entries.
    buildMenus();
    FormCreate();

    // Centred on the primary screen when there is one.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmImageCapture::~TfrmImageCapture() = default;

QAction* TfrmImageCapture::addEntry(QMenu* menu, const char* name, const char* caption,
                                    void (TfrmImageCapture::*handler)(), QKeySequence shortcut) {
    // The menu owns the action, so it goes with the menu.
    auto* action = new QAction(QString::fromLatin1(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // A null handler leaves the entry unconnected.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    menu->addAction(action);
    return action;
}

void TfrmImageCapture::buildMenus() {
    // Adds a menu to the bar or under another menu; "FileMenu" also names its action
    // "FileMenuItem".
    auto menu = [this](QWidget* parent, const char* name, const char* caption) {
        QMenu* m = nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(parent))
            m = bar->addMenu(QString::fromLatin1(caption));
        else
            m = static_cast<QMenu*>(parent)->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
        return m;
    };
    using T = TfrmImageCapture;

    QMenu* file = menu(m_menuBar, "FileMenu", "&File");
    addEntry(file, "OpenMenu", "&Open ...", &T::OpenMenuClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save =
        addEntry(file, "SaveMenu", "&Save", &T::SaveMenuClick, QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = addEntry(file, "SaveAsMenu", "Save &As ...", &T::SaveAsMenuClick);
    file->addSeparator();
    QAction* print = addEntry(file, "PrintMenu", "&Print ...", &T::PrintMenuClick);
    addEntry(file, "PrintSetupMenu", "P&rint Setup ...", &T::PrintSetupMenuClick);
    file->addSeparator();
    addEntry(file, "ScanMenu", "S&can ...", &T::ScanMenuClick);
    addEntry(file, "SelectScannerMenu", "Se&lect Scanner ...", &T::SelectScannerMenuClick);
    file->addSeparator();
    addEntry(file, "ExitMenu", "E&xit", &T::ExitMenuClick);

    QMenu* edit = menu(m_menuBar, "EditMenu", "&Edit");
    m_undo =
        addEntry(edit, "UndoMenu", "&Undo", &T::UndoMenuClick, QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    QAction* copy =
        addEntry(edit, "CopyMenu", "&Copy", &T::CopyMenuClick, QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste = addEntry(edit, "PasteMenu", "Paste New Image", &T::PasteMenuClick,
                       QKeySequence(Qt::CTRL | Qt::Key_V));
    copy->setEnabled(false);
    m_paste->setEnabled(false);
    // These four, and the image menu's entries below, are enabled by ApplicationIdle only while a
    // picture is shown.
    m_pictureCommands << save << saveAs << print << copy;

    QMenu* view = menu(m_menuBar, "ViewMenu", "&View");
    m_antiAliased = addEntry(view, "AntiAliasedMenu", "Ant&i aliased", &T::AntiAliasedMenuClick);
    m_centered = addEntry(view, "CenteredMenu", "&Centered", &T::CenteredMenuClick);
    QMenu* mouse = menu(view, "MouseModeMenu", "&Mouse Mode");
    m_drag = addEntry(mouse, "DragMenu", "&Drag", &T::DragMenuClick);
    m_select = addEntry(mouse, "SelectMenu", "&Select", &T::SelectMenuClick);
    // Checks are kept in step with the box by the click handlers; drag and select exclude each
    // other by hand, without an action group.
    for (QAction* a : {m_antiAliased, m_centered, m_drag, m_select}) a->setCheckable(true);
    view->addSeparator();
    addEntry(view, "ActualSizeMenu", "&Actual Size", &T::ActualSizeMenuClick);
    addEntry(view, "FullPageMenu", "&Full Page", &T::FullPageMenuClick);
    addEntry(view, "FitWidthMenu", "Fit &Width", &T::FitWidthMenuClick);
    addEntry(view, "FitHeightMenu", "Fit &Height", &T::FitHeightMenuClick);

    QMenu* image = menu(m_menuBar, "ImageMenu", "&Image");
    QMenu* rotate = menu(image, "RotateMenu", "&Rotate");
    addEntry(rotate, "Rotate90Menu", "&90  Degrees", &T::Rotate90MenuClick);
    addEntry(rotate, "Rotate180Menu", "&180 Degrees", &T::Rotate180MenuClick);
    addEntry(rotate, "Rotate270Menu", "270 Degrees", &T::Rotate270MenuClick);
    addEntry(rotate, "RotateArbitraryMenu", "&Arbitrary", &T::RotateArbitraryMenuClick);
    QMenu* flip = menu(image, "FlipMenu", "&Flip");
    addEntry(flip, "FlipHorizontalMenu", "&Horizontal", &T::FlipHorizontalMenuClick);
    addEntry(flip, "FlipVerticalMenu", "&Vertical", &T::FlipVerticalMenuClick);
    addEntry(image, "NegativeMenu", "&Negative", &T::NegativeMenuClick);
    addEntry(image, "CropMenu", "&Crop ...", &T::CropMenuClick);
    addEntry(image, "SharpenMenu", "&Sharpen", &T::SharpenMenuClick);
    addEntry(image, "SmoothMenu", "S&mooth", &T::SmoothMenuClick);
    QMenu* brightness = menu(image, "BrightnessMenu", "&Brightness");
    addEntry(brightness, "IncreassBrightnessMenu", "&Increase", &T::IncreassBrightnessMenuClick);
    addEntry(brightness, "DecreaseBrightnessMenu", "&Decrease", &T::DecreaseBrightnessMenuClick);
    QMenu* contrast = menu(image, "ContrastMenu", "&Contrast");
    addEntry(contrast, "IncreaseContrastMenu", "&Increase", &T::IncreaseContrastMenuClick);
    addEntry(contrast, "DecreaseContrastMenu", "&Decrease", &T::DecreaseContrastMenuClick);
    addEntry(image, "EdgeDetectionMenu", "E&dge Detection", &T::EdgeDetectionMenuClick);
    addEntry(image, "EmbossMenu", "&Emboss", &T::EmbossMenuClick);
    addEntry(image, "GammaMenu", "&Gamma ...", &T::GammaMenuClick);
    addEntry(image, "ConvertToGrayMenu", "Convert to Gra&y", &T::ConvertToGrayMenuClick);
    addEntry(image, "FormatConversionMenu", "F&ormat Conversion ...",
             &T::FormatConversionMenuClick);
    addEntry(image, "ResizeMenu", "Resi&ze ...", &T::ResizeMenuClick);
    // Every entry and sub-entry of the menu follows the picture.
    const QList<QAction*> imageEntries = image->findChildren<QAction*>();
    for (QAction* a : imageEntries)
        if (!a->objectName().isEmpty())
            m_pictureCommands << a;
}

void TfrmImageCapture::FormCreate() {
    // One printer for the window's whole lifetime, used by Print and Print Setup.
    m_printer = std::make_unique<imaging::PicturePrinter>();
    auto& registry = imaging::FormatRegistry::instance();
    registry.registerFormat(QStringLiteral("BMP"), QStringLiteral("Bitmap file"),
                            imaging::Codec::Bmp);
    registry.registerFormat(QStringLiteral("ICO"), QStringLiteral("Windows icon"),
                            imaging::Codec::Ico);
    // Windows metafiles have no reader here, so they are not offered.

    const QStringList args = QCoreApplication::arguments();
    // A first argument that is not an option and has a known format is opened at start; a failure
    // is reported and the window still opens.
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-')) &&
        registry.findForFile(args.at(1)))
        ui::guarded([&] { OpenImageFile(args.at(1)); });

    m_antiAliased->setChecked(ImageScrollBox_->antiAliased());
    m_centered->setChecked(ImageScrollBox_->centered());
    m_drag->setChecked(ImageScrollBox_->mouseMode() == ImageScrollBox::MouseMode::Drag);
    m_select->setChecked(ImageScrollBox_->mouseMode() == ImageScrollBox::MouseMode::QuickSelect);
    // A clipboard change refreshes the paste commands.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TfrmImageCapture::ApplicationIdle);
    ApplicationIdle();
}

void TfrmImageCapture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Anything loaded before the window appears does not count as a change.
    Modified = false;
    ApplicationIdle();
}

void TfrmImageCapture::closeEvent(QCloseEvent* event) {
    // Set by handBack, so a window closing after a Save closes without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    // A running transform is stopped first; the window stays.
    if (busy()) {
        CancelBtnClick();
        event->ignore();
        return;
    }
    // askToSave leaves NotAsked when there is nothing to ask.
    Answer answer = Answer::NotAsked;
    // A Save that failed (a picture the item cannot take) keeps the window and its picture.
    if (!ui::guarded([&] { answer = askToSave(); }))
        answer = Answer::Cancel;
    if (answer == Answer::Cancel) {
        event->ignore();
        ApplicationIdle();
        return;
    }
    event->accept();
    // After Yes, SaveMenuClick has already closed the window with Accepted; any other answer
    // closes it as Rejected.
    if (answer != Answer::Yes)
        done(QDialog::Rejected);
}

void TfrmImageCapture::reject() {
    // Esc closes as the close box does, with the question.
    close();
}

void TfrmImageCapture::run(void (TfrmImageCapture::*handler)()) {
    // A failure is reported by guarded, and command states are refreshed either way.
    ui::guarded([&] { (this->*handler)(); });
    ApplicationIdle();
}

const Picture& TfrmImageCapture::currentPicture() const {
    return ImageScrollBox_->picture();
}

void TfrmImageCapture::setCurrent(const Picture& picture) {
    ImageScrollBox_->setPicture(picture);
}

void TfrmImageCapture::LoadItemPicture(const Picture& picture) {
    // The item's picture opens as unmodified and without a file name; the zoom in the edit is
    // applied again.
    setCurrent(picture);
    Modified = false;
    FileName.clear();
    ZoomEditChange();
    ApplicationIdle();
}

void TfrmImageCapture::ApplicationIdle() {
    // While a transform runs, setBusy's disabled state is left alone.
    if (busy())
        return;
    const bool picture = !currentPicture().isEmpty();
    const bool bitmap = clipboardHasBitmap();
    m_paste->setEnabled(bitmap);
    m_pasteButton->setEnabled(bitmap);
    for (QAction* a : std::as_const(m_pictureCommands)) a->setEnabled(picture);
    for (QToolButton* b : std::as_const(m_pictureButtons)) b->setEnabled(picture);
    m_undo->setEnabled(!UndoGraphic.isEmpty());
}

TfrmImageCapture::Answer TfrmImageCapture::askToSave() {
    // A page from a multi-page file is never offered for saving.
    if (!Modified || !MultiPageFileName.isEmpty())
        return Answer::NotAsked;
    switch (
        ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                 core::translate(QStringLiteral("Image is not saved. Save it?")),
                                 ui::Buttons::YesNoCancel)) {
        case ui::Button::Yes:
            SaveMenuClick();
            return Answer::Yes;
        case ui::Button::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

bool TfrmImageCapture::mayProceed() {
    // After Yes the picture went back and the window is closing: the command stops there.
    const Answer answer = askToSave();
    // Cancel stops the command as well; only NotAsked and No let it go on.
    return answer == Answer::NotAsked || answer == Answer::No;
}

bool TfrmImageCapture::AskToSave() {
    // Same rule as mayProceed, for callers outside the window.
    return mayProceed();
}

// File

void TfrmImageCapture::OpenMenuClick() {
    if (!mayProceed())
        return;
    ui::FileRequest request;
    request.caption = core::translate(QStringLiteral("Open"));
    request.filter = imaging::FormatRegistry::instance().readFilter();
    const QString name = ui::dialogs().openFileName(request);
    if (!name.isEmpty())
        OpenImageFile(name);
    // Asked whether or not a file was opened; it only looks at the current picture.
    askToResize();
}

void TfrmImageCapture::askToResize() {
    // Only a picture larger than the proposed size is questioned; Yes opens the Resize dialog.
    if (!imaging::exceedsProposedSize(currentPicture()))
        return;
    if (ui::dialogs().messageBox(
            ui::MessageKind::Confirmation,
            core::translate(QStringLiteral("Graphic is too large.  Resize the graphic to fit?")),
            ui::Buttons::YesNo) == ui::Button::Yes)
        ResizeMenuClick();
}

void TfrmImageCapture::OpenImageFile(const QString& name) {
    // The title changes before reading, so it shows the name even if reading fails.
    setWindowTitle(QFileInfo(name).absoluteFilePath());
    ui::WaitCursor wait;
    const int count = imaging::imageCount(name);
    // At least one page, even when the count is 0.
    PageUpDown->setRange(1, std::max(1, count));
    {
        // Blocked so that resetting the page text does not call PageEditChange with the previous
        // multi-page file.
        const QSignalBlocker block(PageEdit);
        PageUpDown->setPosition(1);
        PageEdit->setText(QStringLiteral("1"));
    }
    bool all = false;
    if (count >= 2) {
        // The wait cursor is dropped for the question; a new one covers the loading.
        wait.release();
        const QString text =
            core::translate(QStringLiteral("The file contains ")) + QString::number(count) +
            core::translate(QStringLiteral(" images.")) + QLatin1Char('\n') +
            core::translate(QStringLiteral("Note that for animations, all images")) +
            QLatin1Char('\n') + core::translate(QStringLiteral("must be loaded in memory.")) +
            QLatin1Char('\n') + core::translate(QStringLiteral("Load all images in memory?")) +
            QLatin1Char('\n');
        all = ui::dialogs().messageBox(ui::MessageKind::Confirmation, text, ui::Buttons::YesNo) ==
              ui::Button::Yes;
    }
    ui::WaitCursor loading;
    if (all) {
        std::vector<Picture> pages = imaging::readAllImages(name);
        // When reading all pages returns none, the first page is read alone.
        if (pages.empty())
            pages.push_back(imaging::readImage(name, 1));
        setCurrent(pages.front());
        // Filled only when all pages were loaded; PageEditChange takes pages from it when it holds
        // two or more.
        m_pages = std::move(pages);
    } else {
        setCurrent(imaging::readImage(name, 1));
        m_pages.clear();
    }
    // A single-page file keeps its name for Save As; for a multi-page file only MultiPageFileName
    // is set, which turns on page switching and stops askToSave from asking.
    if (PageUpDown->maximum() == 1) {
        FileName = name;
        MultiPageFileName.clear();
    } else {
        FileName.clear();
        MultiPageFileName = name;
    }
    Modified = false;
    ZoomEditChange();
}

void TfrmImageCapture::SaveMenuClick() {
    QByteArray stored;
    {
        ui::WaitCursor wait;
        // Built before anything is handed back: if it throws, the window stays open with its
        // picture.
        stored = storedFormOf(currentPicture());
    }
    handBack(std::move(stored));
}

void TfrmImageCapture::handBack(QByteArray stored) {
    Modified = false;
    // The picture also goes to the clipboard; btLoadClick reads the saved picture and bytes after
    // exec returns.
    QGuiApplication::clipboard()->setImage(currentPicture().toImage());
    m_saved = currentPicture();
    m_savedStored = std::move(stored);
    // Set before done, so closeEvent does not ask to save.
    m_closing = true;
    done(QDialog::Accepted);
}

void TfrmImageCapture::SaveAsMenuClick() {
    ui::FileRequest request;
    request.caption = core::translate(QStringLiteral("Save As"));
    request.filter = imaging::FormatRegistry::instance().writeFilter();
    request.fileName = FileName;
    // Overwriting is asked about here, only after the extension check.
    request.confirmOverwrite = false;
    const QString name = ui::dialogs().saveFileName(request);
    if (name.isEmpty())
        return;
    // The chosen name is kept even if the save stops below.
    FileName = name;
    const QFileInfo info(name);
    // The extension decides the file format, so without one nothing is written.
    if (info.suffix().isEmpty()) {
        ui::dialogs().messageBox(
            ui::MessageKind::Confirmation,
            core::translate(QStringLiteral("An extension must be specifed to indicate")) +
                QLatin1Char('\n') + core::translate(QStringLiteral(" the file format.")),
            ui::Buttons::Ok);
        return;
    }
    if (info.exists() && ui::dialogs().messageBox(
                             ui::MessageKind::Confirmation,
                             core::translate(QStringLiteral("File ")) + name +
                                 core::translate(QStringLiteral(" exists.")) + QLatin1Char('\n') +
                                 core::translate(QStringLiteral(" Overwrite ?")),
                             ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    QByteArray stored;
    {
        ui::WaitCursor wait;
        // The stored form comes first, so a picture the item cannot take fails before any file is
        // written.
        stored = storedFormOf(currentPicture());
        imaging::SaveOptions options;
        ImageScrollBoxBeforeSave(options);
        imaging::writeImage(name, currentPicture(), options);
    }
    // After the file is written the picture goes back and the window closes with Accepted.
    handBack(std::move(stored));
    setWindowTitle(name);
}

void TfrmImageCapture::ImageScrollBoxBeforeSave(imaging::SaveOptions& options) const {
    // TIFF compression follows the picture's colour format.
    options.tiffCompression = imaging::tiffCompressionFor(currentPicture().format());
}

void TfrmImageCapture::PrintMenuClick() {
    pictures::PrintMenuClick(this, *m_printer, currentPicture());
}

void TfrmImageCapture::PrintSetupMenuClick() {
    pictures::PrintSetupMenuClick(*m_printer);
}

void TfrmImageCapture::ScanMenuClick() {
    pictures::ScanMenuClick(*this);
}

void TfrmImageCapture::SelectScannerMenuClick() {
    pictures::SelectScannerMenuClick(this);
}

void TfrmImageCapture::ShowScannedPicture(const Picture& picture, bool modified) {
    // The scanning code passes whether the scanned picture counts as a change.
    setCurrent(picture);
    Modified = modified;
    FileName.clear();
    ZoomEditChange();
}

void TfrmImageCapture::ExitMenuClick() {
    close();
}

// Edit

void TfrmImageCapture::UndoMenuClick() {
    // One level of undo: the undo picture is used up, so a second Undo does nothing and the entry
    // disables.
    if (UndoGraphic.isEmpty())
        return;
    setCurrent(UndoGraphic);
    UndoGraphic = Picture();
}

void TfrmImageCapture::CopyMenuClick() {
    QGuiApplication::clipboard()->setImage(currentPicture().toImage());
}

void TfrmImageCapture::PasteMenuClick() {
    // Unsaved changes are offered for saving first; Yes closes the window and the paste does not
    // happen.
    if (!mayProceed())
        return;
    const QImage bitmap = QGuiApplication::clipboard()->image();
    // Without a bitmap the picture stays as it was.
    if (bitmap.isNull())
        return;
    // The previous picture stays available to Undo.
    UndoGraphic = currentPicture();
    Picture pasted = imaging::pictureFromImage(bitmap);
    if (pasted.isEmpty())
        throw imaging::ImagingError(
            core::translate(QStringLiteral("There is not enough memory for this change.")));
    pasted.setResolution(0, 0);  // a clipboard bitmap carries none
    setCurrent(pasted);
    Modified = true;
    FileName.clear();
    ZoomEditChange();
}

// View

void TfrmImageCapture::AntiAliasedMenuClick() {
    // Toggled from the box's state, not the action's, so menu and box stay in step.
    m_antiAliased->setChecked(!ImageScrollBox_->antiAliased());
    ImageScrollBox_->setAntiAliased(m_antiAliased->isChecked());
}

void TfrmImageCapture::CenteredMenuClick() {
    m_centered->setChecked(!ImageScrollBox_->centered());
    ImageScrollBox_->setCentered(m_centered->isChecked());
}

void TfrmImageCapture::DragMenuClick() {
    ImageScrollBox_->setMouseMode(ImageScrollBox::MouseMode::Drag);
    m_drag->setChecked(true);
    m_select->setChecked(false);
}

void TfrmImageCapture::SelectMenuClick() {
    ImageScrollBox_->setMouseMode(ImageScrollBox::MouseMode::QuickSelect);
    m_drag->setChecked(false);
    m_select->setChecked(true);
}

void TfrmImageCapture::ActualSizeMenuClick() {
    ImageScrollBox_->setZoomMode(ImageScrollBox::ZoomMode::ActualSize);
}

void TfrmImageCapture::FullPageMenuClick() {
    ImageScrollBox_->setZoomMode(ImageScrollBox::ZoomMode::FullPage);
}

void TfrmImageCapture::FitWidthMenuClick() {
    ImageScrollBox_->setZoomMode(ImageScrollBox::ZoomMode::FitWidth);
}

void TfrmImageCapture::FitHeightMenuClick() {
    ImageScrollBox_->setZoomMode(ImageScrollBox::ZoomMode::FitHeight);
}

void TfrmImageCapture::ZoomEditChange() {
    bool ok = false;
    // Empty or non-number text gives 100; setZoom ignores 0, so typing "0" changes nothing.
    const int percent = ZoomEdit->text().trimmed().toInt(&ok);
    ImageScrollBox_->setZoom(ok ? percent : 100);
}

void TfrmImageCapture::ImageScrollBoxZoomChange(double percent) {
    // Blocked so the rounded number does not come back through ZoomEditChange and turn a fit mode
    // into a fixed percentage; 66.67 shows as 67.
    const QSignalBlocker block(ZoomEdit);
    ZoomEdit->setText(QString::number(std::lround(percent)));
}

void TfrmImageCapture::ImageScrollBoxRedraw() {
    XLbl->setText(QString::number(currentPicture().width()));
    YLbl->setText(QString::number(currentPicture().height()));
}

void TfrmImageCapture::ImageScrollBoxQuickSelect(const Picture& part) {
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                 core::translate(QStringLiteral("Copy selection to clipboard ?")),
                                 ui::Buttons::YesNo) == ui::Button::Yes)
        QGuiApplication::clipboard()->setImage(part.toImage());
}

void TfrmImageCapture::PageEditChange() {
    // Page switching works only for a multi-page file.
    if (MultiPageFileName.isEmpty())
        return;
    const int page = StrToInt(StripChar(PageEdit->text()));
    // A page outside 1 to the arrows' maximum is ignored.
    if (page < 1 || page > PageUpDown->maximum())
        return;
    // With fewer than two pages in memory each page is read from the file when asked for.
    if (m_pages.size() < 2) {
        ui::WaitCursor wait;
        setCurrent(imaging::readImage(MultiPageFileName, page));
    } else {
        setCurrent(m_pages.at(std::size_t(page - 1)));
    }
}

// Image

void TfrmImageCapture::TransformProgress(int percent) {
    // 100 hides the bar.
    if (percent < 100) {
        ProgressBar->show();
        ProgressBar->setValue(percent);
    } else {
        ProgressBar->hide();
    }
}

void TfrmImageCapture::CancelBtnClick() {
    // Null when no transform runs.
    if (m_cancel)
        m_cancel->store(true);
}

// A non-null pointer makes the window busy: menus, actions, tool bar widgets other than Cancel and
// the progress bar, and the view are disabled, and Cancel shows. Null undoes all of this and lets
// ApplicationIdle enable commands by picture again.
void TfrmImageCapture::setBusy(std::atomic<bool>* cancel) {
    m_cancel = cancel;
    const bool idle = !cancel;
    m_menuBar->setEnabled(idle);
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* a : actions) a->setEnabled(idle);
    const QList<QWidget*> tools = m_toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : tools)
        if (w != CancelBtn && w != ProgressBar)
            w->setEnabled(idle);
    ImageScrollBox_->setEnabled(idle);
    CancelBtn->setVisible(!idle);
    if (idle) {
        ProgressBar->hide();
        ApplicationIdle();
    }
}

void TfrmImageCapture::applyTransform(
    const std::function<Picture(const Picture&, const Progress&)>& transform) {
    // Kept so Cancel can put the previous undo picture back.
    const Picture previousUndo = UndoGraphic;
    UndoGraphic = currentPicture();
    // The worker reads this copy, not the view's picture.
    const Picture source = UndoGraphic;
    ui::WaitCursor wait;
    std::atomic<bool> cancelled{false};
    setBusy(&cancelled);
    // However the transform ends, the window takes commands again.
    struct Idle {
        TfrmImageCapture* window;
        ~Idle() { window->setBusy(nullptr); }
    } idle{this};
    // Each step's progress is shown before the transform goes on, so a Cancel pressed meanwhile
    // stops it at its next step.
    const Progress progress = [this, &cancelled](int percent) {
        // The worker waits until the window thread has shown the progress; that thread is free to
        // do so because it runs the event loop below.
        QMetaObject::invokeMethod(
            this, [this, percent] { TransformProgress(percent); }, Qt::BlockingQueuedConnection);
        if (cancelled.load())
            throw TransformCancelled();
    };
    Picture result;
    std::exception_ptr failure;
    // The local loop keeps the window answering Cancel and progress while the worker runs; the
    // thread's finished signal ends it.
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            result = transform(source, progress);
        } catch (...) {
            // Any exception, including TransformCancelled, is kept and dealt with on the window
            // thread after the worker ends.
            failure = std::current_exception();
        }
    }));
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Waits until the thread has fully ended before its result is read and the thread object is
    // destroyed.
    worker->wait();
    // Cancel leaves everything as it was before the command, even a transform that had just
    // finished.
    if (cancelled.load()) {
        UndoGraphic = previousUndo;
        return;
    }
    if (failure) {
        try {
            // Only memory errors are reworded; anything else leaves as it was thrown, for run's
            // guard to report.
            std::rethrow_exception(failure);
        } catch (const imaging::MemoryError& e) {
            throw imaging::ImagingError(core::translate(
                e.tooLarge() ? QStringLiteral("The picture is too large for this change.")
                             : QStringLiteral("There is not enough memory for this change.")));
        }
    }
    // Never an empty picture in place of a picture.
    if (result.isEmpty() && !source.isEmpty())
        throw imaging::ImagingError(
            core::translate(QStringLiteral("There is not enough memory for this change.")));
    // The view gets the result while UndoGraphic holds the picture from before.
    setCurrent(result);
    Modified = true;
}

void TfrmImageCapture::Rotate90MenuClick() {
    applyTransform([](const Picture& p, const Progress& r) { return imaging::rotate(p, 90, r); });
}

void TfrmImageCapture::Rotate180MenuClick() {
    applyTransform([](const Picture& p, const Progress& r) { return imaging::rotate(p, 180, r); });
}

void TfrmImageCapture::Rotate270MenuClick() {
    applyTransform([](const Picture& p, const Progress& r) { return imaging::rotate(p, 270, r); });
}

void TfrmImageCapture::RotateArbitraryMenuClick() {
    bool ok = false;
    const QString text = ui::dialogs().inputBox(core::translate(QStringLiteral("Rotate")),
                                                core::translate(QStringLiteral("Rotation Angle")),
                                                QStringLiteral("45"), &ok);
    if (!ok)
        return;
    const double angle = StrToFloat(text);
    applyTransform(
        [angle](const Picture& p, const Progress& r) { return imaging::rotate(p, angle, r); });
}

void TfrmImageCapture::FlipHorizontalMenuClick() {
    applyTransform(imaging::flipHorizontal);
}

void TfrmImageCapture::FlipVerticalMenuClick() {
    applyTransform(imaging::flipVertical);
}

void TfrmImageCapture::NegativeMenuClick() {
    applyTransform(imaging::negative);
}

void TfrmImageCapture::CropMenuClick() {
    TCropForm form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    // Each field is read as a whole number of pixels to cut from that edge.
    const int left = StrToInt(form.LeftFld->text());
    const int top = StrToInt(form.TopFld->text());
    const int right = StrToInt(form.RightFld->text());
    const int bottom = StrToInt(form.BottomFld->text());
    applyTransform([=](const Picture& p, const Progress& r) {
        return imaging::crop(p, left, top, right, bottom, r);
    });
}

namespace {
std::function<Picture(const Picture&, const Progress&)> filterBy(imaging::Filter which) {
    return [which](const Picture& p, const Progress& r) { return imaging::filter(p, which, r); };
}
}  // namespace

void TfrmImageCapture::SharpenMenuClick() {
    applyTransform(filterBy(imaging::Filter::Sharpen));
}

void TfrmImageCapture::SmoothMenuClick() {
    applyTransform(filterBy(imaging::Filter::Smooth));
}

void TfrmImageCapture::EdgeDetectionMenuClick() {
    applyTransform(filterBy(imaging::Filter::EdgeDetection));
}

void TfrmImageCapture::EmbossMenuClick() {
    applyTransform(filterBy(imaging::Filter::Emboss));
}

void TfrmImageCapture::IncreassBrightnessMenuClick() {
    // Each click changes brightness by one step of 0.03.
    applyTransform(
        [](const Picture& p, const Progress& r) { return imaging::brightness(p, 0.03, r); });
}

void TfrmImageCapture::DecreaseBrightnessMenuClick() {
    applyTransform(
        [](const Picture& p, const Progress& r) { return imaging::brightness(p, -0.03, r); });
}

void TfrmImageCapture::IncreaseContrastMenuClick() {
    applyTransform(
        [](const Picture& p, const Progress& r) { return imaging::contrast(p, true, r); });
}

void TfrmImageCapture::DecreaseContrastMenuClick() {
    applyTransform(
        [](const Picture& p, const Progress& r) { return imaging::contrast(p, false, r); });
}

void TfrmImageCapture::GammaMenuClick() {
    bool ok = false;
    const QString text = ui::dialogs().inputBox(
        core::translate(QStringLiteral("Gamma")),
        core::translate(QStringLiteral("Gamma value (0.1 - 7.0)")), QStringLiteral("1.0"), &ok);
    if (!ok)
        return;
    const double value = StrToFloat(text);
    applyTransform(
        [value](const Picture& p, const Progress& r) { return imaging::gamma(p, value, r); });
}

void TfrmImageCapture::ConvertToGrayMenuClick() {
    applyTransform(imaging::toGray);
}

void TfrmImageCapture::FormatConversionMenuClick() {
    TFormatConversionForm form(this);
    // The button of the picture's own format is disabled.
    form.DisableCurrentFormat(int(currentPicture().format()));
    if (form.exec() != QDialog::Accepted)
        return;
    const auto format = imaging::ColorFormat(form.SelectedFormat());
    const bool quantize = form.Quantize();
    const bool dither = form.Dither();
    applyTransform([=](const Picture& p, const Progress& r) {
        return imaging::convertFormat(p, format, quantize, dither, r);
    });
}

void TfrmImageCapture::ResizeMenuClick() {
    TResizeForm form(this);
    const Picture& picture = currentPicture();
    form.Propose(picture.width(), picture.height(), picture.format());
    if (form.exec() != QDialog::Accepted)
        return;
    const bool interpolated = form.Interpolated();
    const auto filter = imaging::ResizeFilter(form.FilterIndex());
    const int chosen = form.DestinationFormat();
    std::optional<imaging::ColorFormat> format;
    // A negative choice, or the picture's own format, keeps the format unchanged.
    if (chosen >= 0 && chosen != int(picture.format()))
        format = imaging::ColorFormat(chosen);
    const int width = StrToInt(form.WidthFld->text());
    const int height = StrToInt(form.HeightFld->text());
    applyTransform([=](const Picture& p, const Progress& r) {
        // An interpolated resize uses the filter and the chosen format; a plain stretch uses
        // neither.
        return interpolated ? imaging::resize(p, width, height, filter, format, r)
                            : imaging::stretch(p, width, height, r);
    });
}

// The item's picture

void btLoadClick(data::DataSource& source, QWidget* owner) {
    table::Table* items = source.table();
    // Without a table nothing opens.
    if (!items)
        return;
    const QString& field = inventory::fieldName(inventory::Field::Graphic);
    TfrmImageCapture editor(owner);
    // Translated before a picture is loaded into it.
    core::translateForm(&editor);
    // An empty field opens an empty editor.
    if (!items->isNull(field))
        editor.LoadItemPicture(imaging::readStoredPicture(items->asBlob(field)));
    editor.exec();
    // Only a saved picture goes back to the item; closing without saving changes nothing, and
    // nor does an empty picture, as a clipboard without a bitmap would not.
    if (!editor.savedPicture() || editor.savedStoredPicture().isEmpty())
        return;
    // Editing starts only when the table is not already editing or inserting; the value is then
    // written and posted.
    if (items->state() != table::State::Edit && items->state() != table::State::Insert)
        items->edit();
    items->setValue(field, editor.savedStoredPicture());
    items->post();
}

void btClearGraphicClick(data::DataSource& source) {
    table::Table* items = source.table();
    if (!items)
        return;
    // Editing starts only when the table is not already editing or inserting.
    if (items->state() != table::State::Edit && items->state() != table::State::Insert)
        items->edit();
    items->clearField(inventory::fieldName(inventory::Field::Graphic));
}

namespace {
// Double-clicking the picture box does what "Load Picture" does.
class DoubleClickLoad : public QObject {
public:
    // Owned by the picture box, so the filter goes when the box does.
    DoubleClickLoad(QWidget* box, data::DataSource* source) : QObject(box), m_source(source) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto* box = static_cast<QWidget*>(watched);
            // The editor opens over the box's own window.
            ui::guarded([&] { btLoadClick(*m_source, box->window()); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    data::DataSource* m_source;
};
}  // namespace

void attachPicturePage(QWidget* page, data::DataSource* source) {
    // Widgets are found by object name; any that is missing is skipped, and the two buttons found
    // are enabled.
    auto* load = page->findChild<QAbstractButton*>(QStringLiteral("btLoad"));
    auto* clear = page->findChild<QAbstractButton*>(QStringLiteral("btClearGraphic"));
    auto* box = page->findChild<QWidget*>(QStringLiteral("db1"));
    if (load) {
        load->setEnabled(true);
        QObject::connect(load, &QAbstractButton::clicked, load, [load, source] {
            ui::guarded([&] { btLoadClick(*source, load->window()); });
        });
    }
    if (clear) {
        clear->setEnabled(true);
        QObject::connect(clear, &QAbstractButton::clicked, clear,
                         [source] { ui::guarded([&] { btClearGraphicClick(*source); }); });
    }
    if (box)
        new DoubleClickLoad(box, source);
}

}  // namespace pictures
