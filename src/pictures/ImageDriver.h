#pragma once

// The picture editor: a picture brought in (opened, pasted, scanned), edited through the "&Image"
// commands with one level of undo, printed, and handed back to the item by Save.

#include "pictures/scanning.h"
#include "platform/imaging/picture.h"
#include "platform/imaging/transforms.h"

#include <QByteArray>
#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace imaging {
class PicturePrinter;
struct SaveOptions;
}  // namespace imaging
namespace data {
class DataSource;
}

namespace pictures {

class UpDown;

// "Load Picture" (and a double-click on the picture box): the item's picture goes into the
// editor; when the editor was closed by Save or Save As, its picture is stored in the item and
// the record posted. Closing without saving leaves the item as it was, and so does a saved
// picture that is empty: an item's picture is never replaced by nothing.
void btLoadClick(data::DataSource& source, QWidget* owner);
// "Clear": puts the record into editing and empties the picture; the user posts or cancels.
void btClearGraphicClick(data::DataSource& source);
// Wires the picture page's buttons "btLoad" and "btClearGraphic" and the picture box "db1".
void attachPicturePage(QWidget* page, data::DataSource* source);

// The picture view: shows the current picture at a zoom, centred or not, anti-aliased or not,
// and lets the mouse drag the picture or select a part of it.
class ImageScrollBox : public QWidget {
    Q_OBJECT

public:
    enum class ZoomMode { ActualSize, FullPage, FitWidth, FitHeight, Percent };
    enum class MouseMode { Drag, QuickSelect };

    explicit ImageScrollBox(QWidget* parent = nullptr);

    const imaging::Picture& picture() const { return m_picture; }
    void setPicture(const imaging::Picture& picture);

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    // Ignored at 0.1 percent or less and while the picture is empty; else percent mode.
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    void setAntiAliased(bool on);
    bool antiAliased() const { return m_antiAliased; }
    void setCentered(bool on);
    bool centered() const { return m_centered; }
    void setMouseMode(MouseMode mode) { m_mouse = mode; }
    MouseMode mouseMode() const { return m_mouse; }

    // Recomputes the zoom of a fit mode and repaints.
    void redraw();
    // Ends a quick selection of the given picture rectangle, as the mouse does.
    void selectRect(const QRect& rect);

signals:
    void zoomChanged(double percent);
    void redrawn();
    void quickSelected(const imaging::Picture& part);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Canvas;
    void layoutCanvas();
    void applyZoom(double percent);
    QRect pictureRectOf(const QRect& viewRect) const;

    QScrollArea* m_area;
    Canvas* m_canvas;
    imaging::Picture m_picture;
    ZoomMode m_mode = ZoomMode::Percent;
    double m_zoom = 100;
    bool m_antiAliased = false;
    bool m_centered = false;
    MouseMode m_mouse = MouseMode::Drag;
    QPoint m_press;
    QPoint m_scrollAtPress;
    QRect m_selection;
    bool m_pressed = false;
};

class TfrmImageCapture : public QDialog, public ScanHost {
    Q_OBJECT

public:
    explicit TfrmImageCapture(QWidget* owner = nullptr);
    ~TfrmImageCapture() override;

    // The picture handed back by Save or Save As; nothing when the window closed without saving.
    const std::optional<imaging::Picture>& savedPicture() const { return m_saved; }
    // Its stored form, built before the window closed.
    const QByteArray& savedStoredPicture() const { return m_savedStored; }

    // Puts a picture in the editor as the item's own: no undo copy, not modified.
    void LoadItemPicture(const imaging::Picture& picture);

    const imaging::Picture& currentPicture() const;
    const imaging::Picture& undoPicture() const { return UndoGraphic; }
    bool modified() const { return Modified; }
    // An "&Image" command is running: every other command waits, Cancel stops it.
    bool busy() const { return m_cancel != nullptr; }
    QString fileName() const { return FileName; }
    QString multiPageFileName() const { return MultiPageFileName; }
    ImageScrollBox* imageScrollBox() const { return ImageScrollBox_; }

    // Sets the commands' enabling from the picture, the undo copy and the clipboard.
    void ApplicationIdle();

    // ScanHost
    QWidget* scanWindow() override { return this; }
    bool AskToSave() override;
    void ShowScannedPicture(const imaging::Picture& picture, bool modified) override;
    void OpenImageFile(const QString& name) override;

    // The handlers, as the menu entries and buttons run them.
    void CancelBtnClick();
    void OpenMenuClick();
    void SaveMenuClick();
    void SaveAsMenuClick();
    void PrintMenuClick();
    void PrintSetupMenuClick();
    void ScanMenuClick();
    void SelectScannerMenuClick();
    void ExitMenuClick();
    void UndoMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();
    void AntiAliasedMenuClick();
    void CenteredMenuClick();
    void DragMenuClick();
    void SelectMenuClick();
    void ActualSizeMenuClick();
    void FullPageMenuClick();
    void FitWidthMenuClick();
    void FitHeightMenuClick();
    void Rotate90MenuClick();
    void Rotate180MenuClick();
    void Rotate270MenuClick();
    void RotateArbitraryMenuClick();
    void FlipHorizontalMenuClick();
    void FlipVerticalMenuClick();
    void NegativeMenuClick();
    void CropMenuClick();
    void SharpenMenuClick();
    void SmoothMenuClick();
    void IncreassBrightnessMenuClick();
    void DecreaseBrightnessMenuClick();
    void IncreaseContrastMenuClick();
    void DecreaseContrastMenuClick();
    void EdgeDetectionMenuClick();
    void EmbossMenuClick();
    void GammaMenuClick();
    void ConvertToGrayMenuClick();
    void FormatConversionMenuClick();
    void ResizeMenuClick();

    void ZoomEditChange();
    void PageEditChange();

    QLineEdit* ZoomEdit;
    UpDown* ZoomUpDown;
    QLineEdit* PageEdit;
    UpDown* PageUpDown;
    QLabel* XLbl;
    QLabel* YLbl;
    QProgressBar* ProgressBar;
    QToolButton* CancelBtn;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Answer { NotAsked, Yes, No, Cancel };
    Answer askToSave();
    // The command goes on only when the question was not asked or answered No.
    bool mayProceed();

    void FormCreate();
    void buildMenus();
    QAction* addEntry(QMenu* menu, const char* name, const char* caption,
                      void (TfrmImageCapture::*handler)(), QKeySequence shortcut = {});
    void run(void (TfrmImageCapture::*handler)());
    void ImageScrollBoxZoomChange(double percent);
    void ImageScrollBoxRedraw();
    void ImageScrollBoxQuickSelect(const imaging::Picture& part);
    // Before a picture is written to a file: a TIFF file is compressed by the rule of the pages
    // of a multi-page scan.
    void ImageScrollBoxBeforeSave(imaging::SaveOptions& options) const;
    void TransformProgress(int percent);
    // The steps every "&Image" command shares once its parameters are read. The transform runs
    // on a thread of its own while this one keeps the window alive for the progress bar and
    // Cancel; every other command is disabled meanwhile.
    void applyTransform(const std::function<imaging::Picture(const imaging::Picture&,
                                                             const imaging::Progress&)>& transform);
    void setBusy(std::atomic<bool>* cancel);
    // Save's steps once the stored form of the picture is had.
    void handBack(QByteArray stored);
    void setCurrent(const imaging::Picture& picture);
    void askToResize();

    ImageScrollBox* ImageScrollBox_;
    imaging::Picture UndoGraphic;
    std::unique_ptr<imaging::PicturePrinter> m_printer;
    bool Modified = false;
    QString FileName;
    QString MultiPageFileName;
    std::vector<imaging::Picture> m_pages;  // the images held in memory
    std::optional<imaging::Picture> m_saved;
    QByteArray m_savedStored;
    bool m_closing = false;
    std::atomic<bool>* m_cancel = nullptr;  // set while a transform runs

    QMenuBar* m_menuBar;
    QWidget* m_toolBar;
    QList<QAction*> m_pictureCommands;  // enabled while there is a picture
    QList<QToolButton*> m_pictureButtons;
    QAction* m_undo = nullptr;
    QAction* m_paste = nullptr;
    QToolButton* m_pasteButton = nullptr;
    QAction* m_antiAliased = nullptr;
    QAction* m_centered = nullptr;
    QAction* m_drag = nullptr;
    QAction* m_select = nullptr;
};

}  // namespace pictures
