// The picture editor through its window, and the item page's picture round trip.

#include "support/app.h"
#include "support/items.h"
#include "support/modal.h"

#include "pictures/CropForm.h"
#include "pictures/FrmtForm.h"
#include "pictures/ImageDriver.h"
#include "pictures/ReszForm.h"
#include "pictures/updown.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/graphic.h"
#include "platform/imaging/tiff.h"
#include "platform/ui/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::items;
using imaging::ColorFormat;
using imaging::Picture;
using pictures::TfrmImageCapture;
using ui::Button;
using ui::MessageKind;

namespace {

// The clock of the item tests; a saved picture must stamp DateChanged with this date.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
// An older stamp planted on the item, so that an unchanged DateChanged shows the item was not
// posted again.
const QDate kChanged(2020, 1, 1);

// A true-colour picture whose every pixel differs from its neighbours.
Picture pattern(int width, int height) {
    // qRgb keeps only the low 8 bits of each channel, so wide pictures wrap their colours. For
    // example, x = 7 gives 280, stored as 24, and pixel (2, 1) is qRgb(80, 40, 60).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 40, y * 40, (x + y) * 20));
    return Picture(image, ColorFormat::TrueColor);
}

using fixture::whenShown;

// Finds the command's QAction by object name and triggers it directly, the way choosing the menu
// entry would.
void trigger(const QObject& window, const char* entry) {
    child<QAction>(window, entry)->trigger();
}

// The transforms' memory limit for the life of the object.
struct MemoryLimit {
    // Sets the transforms' memory limit for the enclosing block. Tests declare it in braces so
    // that later commands in the same handler run without the 1024-byte limit.
    explicit MemoryLimit(qint64 bytes) { imaging::setMemoryLimit(bytes); }
    // Leaving the block calls setMemoryLimit(0).
    ~MemoryLimit() { imaging::setMemoryLimit(0); }
};

const QString kNotSaved = QStringLiteral("Image is not saved. Save it?");

}  // namespace

class TestImageDriver : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Only Save hands the picture back: the item takes it and is posted with new stamps, and the
    // clipboard holds it. Closing without saving leaves the item and its stamps as they were,
    // even when another program's bitmap is on the clipboard.
    void roundTrip_data() {
        // Each row picks whether the item starts with a picture, whether the editor is left by
        // Save, and how the editor is opened.
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("doubleClick");  // on the picture box instead of "Load Picture"
        QTest::newRow("saved after a turn") << true << true << false;
        QTest::newRow("turned, closed without saving") << true << false << false;
        // Nothing is changed in the editor, so closing asks no question. The bitmap already on the
        // clipboard must survive untouched.
        QTest::newRow("no picture, clipboard bitmap, closed") << false << false << false;
        // The editor opens by a double-click on the picture box, and Paste fills the empty editor
        // with the clipboard bitmap before Save.
        QTest::newRow("no picture, pasted and saved") << false << true << true;
    }
    void roundTrip() {
        QFETCH(bool, hasPicture);
        QFETCH(bool, save);
        QFETCH(bool, doubleClick);
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        const Picture own = pattern(3, 2);
        // The exact stored bytes, compared later to prove that closing without saving wrote
        // nothing back.
        const QByteArray ownStored = imaging::writeStoredPicture(own);
        fixture::addItem(env.path(), {{QStringLiteral("ItemName"), QStringLiteral("Lamp")},
                                      {QStringLiteral("DateChanged"), kChanged},
                                      {QStringLiteral("Graphic"),
                                       hasPicture ? QVariant(ownStored) : QVariant()}});
        // A 5 × 4 bitmap, so its size tells it apart from the item's own 3 × 2 picture.
        const QImage other = pattern(5, 4).toImage();
        QGuiApplication::clipboard()->setImage(other);

        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        QVERIFY(child<QPushButton>(app.w, "btLoad")->isEnabled());
        // Receives the picture the editor held when it came up, for comparison once the click has
        // returned.
        Picture shown;
        whenShown(QStringLiteral("frmImageCapture"), [&](QWidget* w) {
            auto* editor = static_cast<TfrmImageCapture*>(w);
            shown = editor->currentPicture();
            QVERIFY(!editor->modified());
            if (hasPicture)
                trigger(*editor, "Rotate90Menu");
            else if (save)
                trigger(*editor, "PasteMenu");
            if (save) {
                trigger(*editor, "SaveMenu");
            } else {
                // The save question comes only when something was changed, here by the turn. The
                // empty editor closes without asking.
                if (hasPicture)
                    dialogs.expectMessage(MessageKind::Confirmation,
                                          QStringLiteral("Image is not saved. Save it?"),
                                          Button::No);
                trigger(*editor, "ExitMenu");
            }
        });
        if (doubleClick) {
            // Tab 3 is where the picture box db1 is, so the double-click reaches it.
            child<QTabBar>(app.w, "TabSet1")->setCurrentIndex(3);
            QTest::mouseDClick(child<QWidget>(app.w, "db1"), Qt::LeftButton);
        } else {
            child<QPushButton>(app.w, "btLoad")->click();
        }

        // The editor starts with the item's picture, or with an empty one when the item has none,
        // and not with the clipboard bitmap.
        QCOMPARE(shown, hasPicture ? own : Picture());
        // The item is back in Browse either way: posted after Save, or never put into editing
        // after a plain close.
        QCOMPARE(items(app.w).state(), table::State::Browse);
        const QVariant stored = fixture::stored(env.path(), QStringLiteral("Lamp"), "Graphic");
        const QDate changed =
            fixture::stored(env.path(), QStringLiteral("Lamp"), "DateChanged").toDate();
        if (!save) {
            // A null field reads as an empty byte array, so the row without a picture expects
            // QByteArray().
            QCOMPARE(stored.toByteArray(), hasPicture ? ownStored : QByteArray());
            QCOMPARE(changed, kChanged);
            QCOMPARE(QGuiApplication::clipboard()->image(), other);
            return;
        }
        // The saved picture must equal the turned original, or the clipboard bitmap as
        // pictureFromImage converts it.
        const Picture expected =
            hasPicture ? imaging::rotate(own, 90) : imaging::pictureFromImage(other);
        QCOMPARE(imaging::readStoredPicture(stored.toByteArray()).image(), expected.image());
        QCOMPARE(changed, kNow.date());
        // Both sides are converted to RGB32 because the clipboard may hand back another QImage
        // format for the same pixels.
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 expected.image().convertToFormat(QImage::Format_RGB32));
    }

    // A transform that cannot have its memory shows why and changes nothing: the picture, the
    // change mark and so the unsaved-changes question stay as they were, and Yes to that
    // question stores the picture the editor shows, never an empty one.
    void transformWithoutMemory_data() {
        // Whether a successful command runs before the refused one, which decides the change mark
        // and the closing question.
        QTest::addColumn<bool>("changedBefore");
        QTest::newRow("first command") << false;
        QTest::newRow("after a change") << true;
    }
    void transformWithoutMemory() {
        QFETCH(bool, changedBefore);
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        const Picture own = pattern(30, 20);
        const QByteArray ownStored = imaging::writeStoredPicture(own);
        fixture::addItem(env.path(), {{QStringLiteral("ItemName"), QStringLiteral("Lamp")},
                                      {QStringLiteral("DateChanged"), kChanged},
                                      {QStringLiteral("Graphic"), ownStored}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        // The picture the editor must still show after the refused Sharpen: negated if Negative
        // ran first, else the original.
        const Picture shown = changedBefore ? imaging::negative(own) : own;
        whenShown(QStringLiteral("frmImageCapture"), [&](QWidget* w) {
            auto* editor = static_cast<TfrmImageCapture*>(w);
            if (changedBefore)
                trigger(*editor, "NegativeMenu");
            {
                // 1024 bytes is far below what a 30 × 20 picture needs, so Sharpen must be refused
                // with the error box.
                const MemoryLimit limit(1024);
                dialogs.expectMessage(
                    MessageKind::Error,
                    QStringLiteral("There is not enough memory for this change."));
                trigger(*editor, "SharpenMenu");
            }
            QCOMPARE(editor->currentPicture(), shown);
            QCOMPARE(editor->modified(), changedBefore);
            // The refusal leaves the command available for another try.
            QVERIFY(child<QAction>(*editor, "SharpenMenu")->isEnabled());
            // Only a real earlier change makes closing ask. Yes must then store the negated
            // picture, never an empty one.
            if (changedBefore)
                dialogs.expectMessage(MessageKind::Confirmation, kNotSaved, Button::Yes);
            trigger(*editor, "ExitMenu");
        });
        child<QPushButton>(app.w, "btLoad")->click();
        const QVariant stored = fixture::stored(env.path(), QStringLiteral("Lamp"), "Graphic");
        QVERIFY(!stored.isNull());
        QCOMPARE(imaging::readStoredPicture(stored.toByteArray()).image(), shown.image());
        // The stamp moves only when Yes stored a changed picture. The first row closes without
        // asking and keeps kChanged.
        QCOMPARE(fixture::stored(env.path(), QStringLiteral("Lamp"), "DateChanged").toDate(),
                 changedBefore ? kNow.date() : kChanged);
    }

    // A result beyond the 1 GiB rule is refused with its own message, the picture kept.
    void transformTooLarge() {
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        const Picture start = pattern(3, 2);
        editor.LoadItemPicture(start);
        whenShown(QStringLiteral("ResizeForm"), [](QWidget* w) {
            auto* form = static_cast<TResizeForm*>(w);
            // 40000 × 40000 is 1.6 billion pixels, beyond 1 GiB even at one byte each. No memory
            // limit is set here, so this is refused by the size rule alone.
            form->WidthFld->setText(QStringLiteral("40000"));
            form->HeightFld->setText(QStringLiteral("40000"));
            form->OKBtn->click();
        });
        // This message differs from the memory error, so the two refusals can be told apart.
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("The picture is too large for this change."));
        trigger(editor, "ResizeMenu");
        QCOMPARE(editor.currentPicture(), start);
        QVERIFY(!editor.modified());
    }

    // The stored form is made before the editor closes: a picture the item cannot take keeps
    // the editor open with the message, from Save and from Yes to the unsaved-changes question,
    // and the picture is there to be saved once it can be.
    void storedFormCheckedBeforeClosing() {
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        const Picture own = pattern(30, 20);
        fixture::addItem(env.path(),
                         {{QStringLiteral("ItemName"), QStringLiteral("Lamp")},
                          {QStringLiteral("DateChanged"), kChanged},
                          {QStringLiteral("Graphic"), imaging::writeStoredPicture(own)}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        const QString cannot =
            QStringLiteral("There is not enough memory to store the picture with the item.");
        whenShown(QStringLiteral("frmImageCapture"), [&](QWidget* w) {
            auto* editor = static_cast<TfrmImageCapture*>(w);
            trigger(*editor, "NegativeMenu");
            {
                // While the limit holds, the stored form of the negated picture cannot be made.
                // Both Save and Yes to the question must then leave the editor open.
                const MemoryLimit limit(1024);
                dialogs.expectMessage(MessageKind::Error, cannot);
                trigger(*editor, "SaveMenu");
                QVERIFY(editor->isVisible());
                QVERIFY(editor->modified());
                dialogs.expectMessage(MessageKind::Confirmation, kNotSaved, Button::Yes);
                // After Yes to the save question, the same error comes up, and the editor still
                // neither closes nor hands the picture back.
                dialogs.expectMessage(MessageKind::Error, cannot);
                trigger(*editor, "ExitMenu");
                QVERIFY(editor->isVisible());
                QVERIFY(editor->modified());
                QVERIFY(!editor->savedPicture());
            }
            // Outside the limit, a plain Save now succeeds and closes the editor, so the click on
            // btLoad returns.
            trigger(*editor, "SaveMenu");
        });
        child<QPushButton>(app.w, "btLoad")->click();
        const QVariant stored = fixture::stored(env.path(), QStringLiteral("Lamp"), "Graphic");
        // What was stored is the negated picture kept through both failed attempts.
        QCOMPARE(imaging::readStoredPicture(stored.toByteArray()).image(),
                 imaging::negative(own).image());
    }

    // A transform runs off the window's thread: while it runs the window answers (the progress
    // bar moves, Cancel works) and takes no other command. Cancel, by its button or by closing
    // the window, leaves the picture, the change mark and the undo copy as they were; a run to
    // its end gives the transform's own result, bit for bit.
    void transformRunsBesideTheWindow_data() {
        // An empty value lets the transform finish; the other two stop it at its first progress
        // step.
        QTest::addColumn<QString>("stop");
        QTest::newRow("to its end") << QString();
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
        QTest::newRow("closing the window") << QStringLiteral("close");
    }
    void transformRunsBesideTheWindow() {
        QFETCH(QString, stop);
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        editor.show();
        const Picture start = pattern(400, 300);
        editor.LoadItemPicture(start);
        int steps = 0;
        bool idleMeanwhile = false;
        // Runs its checks on the first progress step only. Later steps just count, so more than
        // one step means the transform was not stopped.
        connect(editor.ProgressBar, &QProgressBar::valueChanged, &editor, [&] {
            if (steps++ > 0)
                return;
            QVERIFY(editor.busy());
            QVERIFY(editor.ProgressBar->isVisible());
            QVERIFY(editor.CancelBtn->isVisible());
            QVERIFY(editor.CancelBtn->isEnabled());
            for (const char* entry : {"OpenMenu", "SaveMenu", "UndoMenu", "SharpenMenu",
                                      "FlipHorizontalMenu", "ActualSizeMenu"})
                QVERIFY2(!child<QAction>(editor, entry)->isEnabled(), entry);
            QVERIFY(!editor.PageEdit->isEnabled());
            QVERIFY(!child<QToolButton>(editor, "OpenBtn")->isEnabled());
            trigger(editor, "FlipHorizontalMenu");
            // The window's own events go on meanwhile.
            QTimer::singleShot(0, &editor, [&] { idleMeanwhile = editor.busy(); });
            if (stop == QLatin1String("Cancel"))
                editor.CancelBtn->click();
            else if (stop == QLatin1String("close"))
                editor.close();
        });
        trigger(editor, "SharpenMenu");
        // More than one step only when the run was left to finish. Cancel and close stop it at the
        // first step.
        QCOMPARE(steps > 1, stop.isEmpty());
        QVERIFY(idleMeanwhile);
        // Closing during the run stops the transform but leaves the window on the screen.
        QVERIFY(editor.isVisible());
        QVERIFY(!editor.busy());
        QVERIFY(editor.ProgressBar->isHidden());
        QVERIFY(editor.CancelBtn->isHidden());
        QVERIFY(child<QAction>(editor, "SharpenMenu")->isEnabled());
        QVERIFY(child<QAction>(editor, "OpenMenu")->isEnabled());
        if (stop.isEmpty()) {
            QCOMPARE(editor.currentPicture(), imaging::filter(start, imaging::Filter::Sharpen));
            QCOMPARE(editor.undoPicture(), start);
            QVERIFY(editor.modified());
            QVERIFY(child<QAction>(editor, "UndoMenu")->isEnabled());
        } else {
            QCOMPARE(editor.currentPicture(), start);
            // A stopped transform leaves no undo copy, so Undo stays disabled.
            QCOMPARE(editor.undoPicture(), Picture());
            QVERIFY(!editor.modified());
            QVERIFY(!child<QAction>(editor, "UndoMenu")->isEnabled());
        }
    }

    // Clear empties the picture and leaves the record in editing for the user to save.
    void clearLeavesTheRecordEditing() {
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        fixture::addItem(env.path(),
                         {{QStringLiteral("ItemName"), QStringLiteral("Lamp")},
                          {QStringLiteral("Graphic"), imaging::writeStoredPicture(pattern(2, 2))}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        // Clear works on the item page directly; no editor is opened.
        child<QPushButton>(app.w, "btClearGraphic")->click();
        QCOMPARE(items(app.w).state(), table::State::Edit);
        QVERIFY(items(app.w).isNull(QStringLiteral("Graphic")));
        // The record is not posted, so the stored picture is still there until the user saves.
        QVERIFY(!fixture::stored(env.path(), QStringLiteral("Lamp"), "Graphic").isNull());
    }

    // One level of undo: a second Undo does nothing, and Undo is offered only while it can act.
    void undoIsOneLevel() {
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        const Picture start = pattern(3, 2);
        editor.LoadItemPicture(start);
        QVERIFY(!child<QAction>(editor, "UndoMenu")->isEnabled());
        trigger(editor, "FlipHorizontalMenu");
        trigger(editor, "Rotate90Menu");
        // Turning the 3 × 2 picture by 90° makes it 2 wide, so Rotate90 has acted.
        QCOMPARE(editor.currentPicture().width(), 2);
        QVERIFY(child<QAction>(editor, "UndoMenu")->isEnabled());
        trigger(editor, "UndoMenu");
        // Undo goes back only one command: to the flipped picture, not to the start.
        QCOMPARE(editor.currentPicture(), imaging::flipHorizontal(start));
        QVERIFY(!child<QAction>(editor, "UndoMenu")->isEnabled());
        trigger(editor, "UndoMenu");
        QCOMPARE(editor.currentPicture(), imaging::flipHorizontal(start));
        // Undoing does not clear the change mark, since the picture still differs from the loaded
        // one.
        QVERIFY(editor.modified());
    }

    // The zoom box: a whole number sets the zoom, "0" is ignored, anything else is 100 percent;
    // the arrows stay within 5 and 999.
    void zoomBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::newRow("number") << "250" << 250.0;
        // "0" is ignored, so the zoom of 50 set just before stays.
        QTest::newRow("zero is ignored") << "0" << 50.0;
        // Text that is not a number sets 100.
        QTest::newRow("not a number") << "abc" << 100.0;
    }
    void zoomBox() {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        editor.LoadItemPicture(pattern(4, 4));
        editor.ZoomEdit->setText(QStringLiteral("50"));
        QCOMPARE(editor.imageScrollBox()->zoom(), 50.0);
        editor.ZoomEdit->setText(typed);
        QCOMPARE(editor.imageScrollBox()->zoom(), zoom);

        editor.ZoomEdit->setText(QStringLiteral("999"));
        // The up arrow at 999 and the down arrow at 5 leave the box unchanged.
        editor.ZoomUpDown->stepUp();
        QCOMPARE(editor.ZoomEdit->text(), QStringLiteral("999"));
        editor.ZoomEdit->setText(QStringLiteral("5"));
        editor.ZoomUpDown->stepDown();
        QCOMPARE(editor.ZoomEdit->text(), QStringLiteral("5"));
        // A fit mode writes its zoom back into the box.
        editor.imageScrollBox()->resize(400, 200);
        trigger(editor, "ActualSizeMenu");
        QCOMPARE(editor.ZoomEdit->text(), QStringLiteral("100"));
    }

    // A three-page TIFF file: the page box turns the pages, read from the file or held in
    // memory, and with the file open neither Open nor closing asks to save, even after edits.
    void multiPageFile_data() {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("read page by page") << false;
        QTest::newRow("all in memory") << true;
    }
    void multiPageFile() {
        QFETCH(bool, inMemory);
        const QString file = path(QStringLiteral("three.tif"));
        {
            // The writer is scoped so the file is finished and closed before the editor opens it.
            imaging::TiffWriter writer(file);
            // The page widths 10, 20 and 30 identify the pages in the assertions below.
            for (int width : {10, 20, 30}) writer.addPage(pattern(width, 5));
        }
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        editor.show();
        dialogs.expectOpenFile(QStringLiteral("Open"), file);
        // The question text is matched exactly, including its line breaks and trailing newline.
        // Yes loads every page into memory; No reads pages from the file as they are turned.
        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("The file contains 3 images.\n"
                                             "Note that for animations, all images\n"
                                             "must be loaded in memory.\n"
                                             "Load all images in memory?\n"),
                              inMemory ? Button::Yes : Button::No);
        trigger(editor, "OpenMenu");
        QCOMPARE(editor.multiPageFileName(), file);
        // With a multi-page file open, the single-file name stays empty.
        QCOMPARE(editor.fileName(), QString());
        // Pages count from 1, so three pages give a maximum of 3.
        QCOMPARE(editor.PageUpDown->maximum(), 3);
        QCOMPARE(editor.currentPicture().width(), 10);
        editor.PageEdit->setText(QStringLiteral("3"));
        QCOMPARE(editor.currentPicture().width(), 30);
        QCOMPARE(editor.XLbl->text(), QStringLiteral("30"));
        editor.PageUpDown->stepUp();  // wraps around to the first page
        QCOMPARE(editor.currentPicture().width(), 10);

        trigger(editor, "NegativeMenu");
        QVERIFY(editor.modified());
        // An empty name cancels the Open dialog. Neither this Open nor the close after it is
        // scripted to ask about saving, despite the Negative.
        dialogs.expectOpenFile(QStringLiteral("Open"), QString());
        trigger(editor, "OpenMenu");
        editor.close();
        QVERIFY(!editor.isVisible());
        // Closing hands nothing back.
        QVERIFY(!editor.savedPicture());
    }

    // After Open, a picture larger than 300 × 200 brings the question, also when the dialog was
    // cancelled; exactly 300 × 200 does not.
    void sizeQuestion_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("asked");
        // Exactly 300 × 200 is not asked about. 301 wide or 201 high each bring the question
        // alone.
        QTest::newRow("300 x 200") << QSize(300, 200) << false;
        QTest::newRow("301 x 1") << QSize(301, 1) << true;
        QTest::newRow("1 x 201") << QSize(1, 201) << true;
    }
    void sizeQuestion() {
        QFETCH(QSize, size);
        QFETCH(bool, asked);
        const QString file = path(QStringLiteral("size.png"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
        const QString question =
            QStringLiteral("Graphic is too large.  Resize the graphic to fit?");
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        dialogs.expectOpenFile(QStringLiteral("Open"), file);
        // No keeps the picture at its own size, checked by the width after Open.
        if (asked)
            dialogs.expectMessage(MessageKind::Confirmation, question, Button::No);
        trigger(editor, "OpenMenu");
        QCOMPARE(editor.currentPicture().width(), size.width());
        QCOMPARE(editor.fileName(), file);
        QVERIFY(!editor.modified());
        // The cancelled dialog still brings the question, because the picture already loaded is
        // still over the limit.
        dialogs.expectOpenFile(QStringLiteral("Open"), QString());
        if (asked)
            dialogs.expectMessage(MessageKind::Confirmation, question, Button::No);
        trigger(editor, "OpenMenu");
    }

    // Save As writes the file in the format its extension names and hands the picture back; a
    // name without an extension or an existing file that is not to be overwritten ends it.
    void saveAs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        // File signatures: PNG "\x89PNG", BMP "BM", little-endian TIFF "II*\0" and JPEG
        // "\xFF\xD8".
        QTest::newRow("PNG") << "out.png" << QByteArray("\x89PNG");
        QTest::newRow("BMP") << "out.bmp" << QByteArray("BM");
        // The explicit length 4 keeps the trailing zero byte, which the const char* constructor
        // would stop at.
        QTest::newRow("TIFF") << "out.tif" << QByteArray("II*\0", 4);
        QTest::newRow("JPEG") << "out.jpg" << QByteArray("\xFF\xD8");
    }
    void saveAs() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        const QString file = path(name);
        // m_dir is shared by every row, so a file left by an earlier row must not be there at the
        // start.
        QFile::remove(file);
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        editor.LoadItemPicture(pattern(6, 4));
        editor.show();

        // A name without an extension brings the message and leaves the editor open, with nothing
        // written.
        dialogs.expectSaveFile(QStringLiteral("Save As"), path(QStringLiteral("noextension")));
        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("An extension must be specifed to indicate\n"
                                             " the file format."));
        trigger(editor, "SaveAsMenu");
        QVERIFY(editor.isVisible());

        // A 3-byte file stands in the way; after No, its size of 3 proves it was not overwritten.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        dialogs.expectSaveFile(QStringLiteral("Save As"), file);
        dialogs.expectMessage(
            MessageKind::Confirmation,
            QStringLiteral("File ") + file + QStringLiteral(" exists.\n Overwrite ?"), Button::No);
        trigger(editor, "SaveAsMenu");
        QVERIFY(editor.isVisible());
        QCOMPARE(QFileInfo(file).size(), 3);

        dialogs.expectSaveFile(QStringLiteral("Save As"), file);
        dialogs.expectMessage(
            MessageKind::Confirmation,
            QStringLiteral("File ") + file + QStringLiteral(" exists.\n Overwrite ?"), Button::Yes);
        trigger(editor, "SaveAsMenu");
        // A successful Save As closes the editor, hands the picture back, and sets the file name.
        QVERIFY(!editor.isVisible());
        QVERIFY(editor.savedPicture());
        QCOMPARE(editor.fileName(), file);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(magic.size()), magic);
        written.close();
        const Picture back = imaging::readImage(file);
        // The file read back keeps the 6 × 4 size in every format, lossy JPEG included.
        QCOMPARE(QSize(back.width(), back.height()), QSize(6, 4));
    }

    // An "&Image" command through its menu entry: the result, the undo copy, the change mark,
    // and the progress bar hidden again.
    void transformThroughItsMenu() {
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        const Picture start = pattern(2, 2);
        editor.LoadItemPicture(start);
        trigger(editor, "NegativeMenu");
        QCOMPARE(editor.currentPicture(), imaging::negative(start));
        QCOMPARE(editor.undoPicture(), start);
        QVERIFY(editor.modified());
        // The progress bar is hidden again once the transform has finished.
        QVERIFY(editor.ProgressBar->isHidden());
    }

    // Bad parameters: the error box, the picture as it was, the undo copy made all the same
    // (crop); a value that is not a number ends the command before anything changes.
    void badParameters_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("undoFilled");
        // A left of 2 plus a right of 1 crops the whole 3-wide picture away. The undo copy is made
        // before this check fails.
        QTest::newRow("crop too much") << "CropMenu"
                                       << "2"
                                       << "Invalid crop parameters" << true;
        // A left margin that is not a number ends the command before the undo copy is made.
        QTest::newRow("crop not a number") << "CropMenu"
                                           << "x"
                                           << "'x' is not a valid integer value" << false;
        QTest::newRow("gamma not a number") << "GammaMenu"
                                            << "abc"
                                            << "'abc' is not a valid floating point value" << false;
    }
    void badParameters() {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(bool, undoFilled);
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        const Picture start = pattern(3, 3);
        editor.LoadItemPicture(start);
        if (entry == QLatin1String("CropMenu")) {
            whenShown(QStringLiteral("CropForm"), [typed](QWidget* w) {
                auto* form = static_cast<TCropForm*>(w);
                form->LeftFld->setText(typed);
                form->RightFld->setText(QStringLiteral("1"));
                form->TopFld->setText(QStringLiteral("0"));
                form->BottomFld->setText(QStringLiteral("0"));
                form->OKBtn->click();
            });
        } else {
            // Gamma takes its value from an input box captioned "Gamma" instead of a form.
            dialogs.expectInput(QStringLiteral("Gamma"), typed);
        }
        dialogs.expectMessage(MessageKind::Error, error);
        // The row's entry name is converted to Latin-1 because object names are looked up as char
        // strings.
        child<QAction>(editor, entry.toLatin1().constData())->trigger();
        QCOMPARE(editor.currentPicture(), start);
        QCOMPARE(editor.undoPicture(), undoFilled ? start : Picture());
        QVERIFY(!editor.modified());
    }

    // Format Conversion closed with OK and no choice converts to true colour.
    void formatConversionWithoutChoice() {
        ui::ScriptedDialogs dialogs;
        TfrmImageCapture editor;
        const Picture gray = imaging::toGray(pattern(3, 3));
        editor.LoadItemPicture(gray);
        whenShown(QStringLiteral("FormatConversionForm"), [](QWidget* w) {
            auto* form = static_cast<TFormatConversionForm*>(w);
            // The gray option is disabled for a picture that is already gray.
            QVERIFY(!form->Gray256RB->isEnabled());
            form->OKBtn->click();
        });
        trigger(editor, "FormatConversionMenu");
        QCOMPARE(editor.currentPicture().format(), ColorFormat::TrueColor);
        // The expected result is built with the imaging library's own conversion to true colour.
        QCOMPARE(editor.currentPicture(),
                 imaging::convertFormat(gray, ColorFormat::TrueColor, false, false));
    }

    // In select mode a finished selection is offered to the clipboard; the picture stays.
    void quickSelect_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("copied") << true;
        QTest::newRow("declined") << false;
    }
    void quickSelect() {
        QFETCH(bool, yes);
        ui::ScriptedDialogs dialogs;
        // An empty clipboard to start with, so a null image afterwards shows that No copied
        // nothing.
        QGuiApplication::clipboard()->clear();
        TfrmImageCapture editor;
        const Picture start = pattern(4, 3);
        editor.LoadItemPicture(start);
        trigger(editor, "SelectMenu");
        QVERIFY(child<QAction>(editor, "SelectMenu")->isChecked());
        QVERIFY(!child<QAction>(editor, "DragMenu")->isChecked());
        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("Copy selection to clipboard ?"),
                              yes ? Button::Yes : Button::No);
        // Finishing a selection in select mode brings the clipboard question. The picture itself
        // is not cropped.
        editor.imageScrollBox()->selectRect(QRect(1, 1, 2, 2));
        QCOMPARE(editor.currentPicture(), start);
        const QImage copied = QGuiApplication::clipboard()->image();
        if (yes)
            QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), start.image().copy(1, 1, 2, 2));
        else
            QVERIFY(copied.isNull());
    }

    // Commands follow the picture and the clipboard; closing with Cancel keeps the window and
    // its enabling.
    void enablingAndCancelledClose() {
        ui::ScriptedDialogs dialogs;
        QGuiApplication::clipboard()->clear();
        TfrmImageCapture editor;
        editor.show();
        // With no picture and an empty clipboard, only Open among these commands is offered.
        for (const char* entry :
             {"SaveMenu", "CopyMenu", "NegativeMenu", "Rotate90Menu", "PasteMenu", "UndoMenu"})
            QVERIFY2(!child<QAction>(editor, entry)->isEnabled(), entry);
        QVERIFY(child<QAction>(editor, "OpenMenu")->isEnabled());
        // Putting a bitmap on the clipboard enables Paste right away, without any action in the
        // editor.
        QGuiApplication::clipboard()->setImage(pattern(2, 2).toImage());
        QVERIFY(child<QAction>(editor, "PasteMenu")->isEnabled());
        trigger(editor, "PasteMenu");
        QVERIFY(editor.modified());
        // The pasted picture carries no resolution, so its xDpi is 0.
        QCOMPARE(editor.currentPicture().xDpi(), 0);
        // Cancel to the save question keeps the window open with the pasted picture.
        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("Image is not saved. Save it?"), Button::Cancel);
        editor.close();
        QVERIFY(editor.isVisible());
        // With a picture present, the picture commands and Paste are enabled.
        for (const char* entry : {"SaveMenu", "CopyMenu", "NegativeMenu", "PasteMenu"})
            QVERIFY2(child<QAction>(editor, entry)->isEnabled(), entry);
    }
};

QTEST_MAIN(TestImageDriver)
#include "tst_imagedriver.moc"
