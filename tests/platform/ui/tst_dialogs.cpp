/*
 * Tests the dialog layer through its scripted double and through the Qt-backed implementation.
 * While a ScriptedDialogs lives it is what ui::dialogs() returns. It answers queued expectations
 * in order, records a transcript, and reports dialogs that were unexpected or never shown through
 * a failure handler, which tests silence when they want to read failures() themselves. Qt-backed
 * tests call whenModal before the blocking call, and the callback inspects the real modal window
 * and then answers or closes it from the event loop. The last tests cover ui::guarded, which turns
 * each kind of thrown failure into a shown message or nothing, and ui::WaitCursor.
 */
#include "platform/error/usererror.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

// Registering these enums as metatypes lets them be used as QTest data columns and read back with
// QFETCH.
Q_DECLARE_METATYPE(ui::MessageKind)
Q_DECLARE_METATYPE(ui::Buttons)
Q_DECLARE_METATYPE(ui::Button)

namespace {

using ui::Button;
using ui::Buttons;
using ui::MessageKind;

// Runs `act` on the next modal window once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself once it has fired. It polls every 10 ms because
    // whenModal is called before the blocking dialog call, and that call only returns after act
    // has answered or closed the window.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget can be registered before it is shown, so act waits until the window is
        // actually visible.
        if (!modal || !modal->isVisible())
            return;
        // The timer is stopped before act runs, so act fires at most once even if act spins the
        // event loop.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(10);
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // The row for the plain kind in qtMessageBox expects this display name as the box caption.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Belongo")); }

    // Every kind of dialog is queued and then called through ui::dialogs() in the same order.
    // Beeps are never queued, yet they appear in the transcript, so a beep needs no expectation.
    // Each std::nullopt answer acts as a cancel.
    void scriptedAnswersAndRecordsInOrder() {
        ui::ScriptedDialogs dialogs;
        const ui::FontChoice red{QFont(QStringLiteral("Arial"), 12), QColor(Qt::red)};
        dialogs.expectMessage(MessageKind::Confirmation, "Delete this item?", Button::Yes);
        dialogs.expectInput("Password hint in case you forget", QStringLiteral("my cat"));
        // A std::nullopt answer makes inputBox return an empty string and set ok to false.
        dialogs.expectInput("Enter friend's e-mail address", std::nullopt);
        dialogs.expectOpenFile("Restore backup file", "/backup/itemback.zip");
        // An empty path answers the save dialog with no file, which the call returns as an empty
        // string.
        dialogs.expectSaveFile("Export", QString());
        dialogs.expectFolder("Select a folder to store the zip file", "/backup");
        dialogs.expectFont(red);
        dialogs.expectFont(std::nullopt);

        ui::Dialogs& d = ui::dialogs();
        d.beep(ui::BeepKind::Error);
        QCOMPARE(d.messageBox(MessageKind::Confirmation, "Delete this item?", Buttons::YesNo),
                 Button::Yes);
        bool ok = false;
        QCOMPARE(d.inputBox("Password hint in case you forget", "Optional hint:", "", &ok),
                 "my cat");
        QVERIFY(ok);
        QCOMPARE(d.inputBox("Enter friend's e-mail address", "E-mail address of friend",
                            "e-mail of friend", &ok),
                 QString());
        QVERIFY(!ok);
        QCOMPARE(d.openFileName({.caption = "Restore backup file", .folder = "/exe"}),
                 "/backup/itemback.zip");
        QCOMPARE(d.saveFileName({.caption = "Export", .folder = "/exe"}), QString());
        QCOMPARE(d.existingFolder("Select a folder to store the zip file", "/exe"), "/backup");
        d.beep(ui::BeepKind::Warning);
        const ui::FontChoice initial{QFont(QStringLiteral("Courier"), 9), QColor(Qt::black)};
        // For the accepted font only the colour is compared; it is the queued red, not the initial
        // black.
        QCOMPARE(d.font(initial, &ok).color, red.color);
        QVERIFY(ok);
        // A cancelled font dialog hands back the initial font unchanged and sets ok to false.
        QCOMPARE(d.font(initial, &ok).font, initial.font);
        QVERIFY(!ok);

        QCOMPARE(dialogs.transcript(),
                 QStringList({"beep Error", "Confirmation [Yes|No]: Delete this item?",
                              "input: Password hint in case you forget",
                              "input: Enter friend's e-mail address", "open: Restore backup file",
                              "save: Export", "folder: Select a folder to store the zip file",
                              "beep Warning", "font", "font"}));
        // events() keeps detail that the transcript omits. Entry 2 is the first input box, and its
        // detail is the prompt text.
        QCOMPARE(dialogs.events().at(2).detail, "Optional hint:");
        QVERIFY(dialogs.pending().isEmpty());
        QVERIFY(dialogs.failures().isEmpty());
    }

    // A dialog the test did not queue next is answered as if cancelled and reported.
    void scriptedReportsUnexpectedDialog_data() {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<MessageKind>("queuedKind");
        QTest::addColumn<QString>("queuedText");
        QTest::addColumn<Button>("queuedAnswer");
        QTest::addColumn<MessageKind>("shownKind");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<Buttons>("shownButtons");
        QTest::addColumn<Button>("answer");
        QTest::addColumn<QString>("failure");
        // Each failure quotes the expectation as "Kind: text" and the shown dialog as "Kind
        // [buttons]: text". With nothing queued, the call answers Cancel because it is offered.
        QTest::newRow("nothing queued")
            << false << MessageKind::Plain << "" << Button::Ok << MessageKind::Confirmation
            << "Delete?" << Buttons::YesNoCancel << Button::Cancel
            << "Unexpected dialog: Confirmation [Yes|No|Cancel]: Delete?";
        // The cancel-like answer depends on the buttons shown. Yes|No|Cancel answers Cancel,
        // Yes|No answers No, and Ok alone answers Ok, as this row and the next show.
        QTest::newRow("other kind")
            << true << MessageKind::Warning << "Disk full" << Button::Ok << MessageKind::Error
            << "Disk full" << Buttons::Ok << Button::Ok
            << "Expected Warning: Disk full, got Error [Ok]: Disk full";
        QTest::newRow("other text")
            << true << MessageKind::Confirmation << "Delete?" << Button::Yes
            << MessageKind::Confirmation << "Remove?" << Buttons::YesNo << Button::No
            << "Expected Confirmation: Delete?, got Confirmation [Yes|No]: Remove?";
        // Kind and text match, but the queued Cancel is not among Yes|No, so the call answers No
        // and the failure names the answer that was refused.
        QTest::newRow("answer not offered")
            << true << MessageKind::Confirmation << "Save?" << Button::Cancel
            << MessageKind::Confirmation << "Save?" << Buttons::YesNo << Button::No
            << "The answer Cancel is not a button of Confirmation [Yes|No]: Save?";
    }
    void scriptedReportsUnexpectedDialog() {
        QFETCH(bool, queued);
        QFETCH(MessageKind, queuedKind);
        QFETCH(QString, queuedText);
        QFETCH(Button, queuedAnswer);
        QFETCH(MessageKind, shownKind);
        QFETCH(QString, shownText);
        QFETCH(Buttons, shownButtons);
        QFETCH(Button, answer);
        QFETCH(QString, failure);

        ui::ScriptedDialogs dialogs;
        // An empty handler replaces the default reaction of failing the running test, so the
        // failure text can be compared instead.
        dialogs.setFailureHandler([](const QString&) {});
        if (queued)
            dialogs.expectMessage(queuedKind, queuedText, queuedAnswer);
        QCOMPARE(ui::dialogs().messageBox(shownKind, shownText, shownButtons), answer);
        QCOMPARE(dialogs.failures(), QStringList{failure});
    }

    void scriptedReportsOtherDialogType() {
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});
        dialogs.expectMessage(MessageKind::Information, "Done", Button::Ok);
        bool ok = true;
        // A message was expected but an input box was shown, so the input is answered as
        // cancelled: an empty string and ok set to false.
        QCOMPARE(ui::dialogs().inputBox("Done", "prompt", "preset", &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(dialogs.failures(), QStringList{"Expected Information: Done, got input: Done"});
        // The mismatch does not consume the expectation; it stays pending in "Kind: text" form.
        QCOMPARE(dialogs.pending(), QStringList{"Information: Done"});
    }

    // The default reaction fails the running test; here that failure is the expected one.
    void scriptedFailsRunningTest() {
        ui::ScriptedDialogs dialogs;
        // Continue marks the next failing check as expected and lets the test go on, so failures()
        // can still be counted afterwards.
        QEXPECT_FAIL("", "an unexpected dialog fails the test", Continue);
        ui::dialogs().messageBox(MessageKind::Information, "Surprise", Buttons::Ok);
        QCOMPARE(dialogs.failures().size(), 1);
    }

    void scriptedReportsDialogsThatNeverCame() {
        // This list lives outside the double's scope, so it can capture the report made when the
        // double is destroyed.
        QStringList reported;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.setFailureHandler([&reported](const QString& text) { reported << text; });
            dialogs.expectMessage(MessageKind::Error, "The item name must not be blank");
            dialogs.expectOpenFile("Restore backup file", "/x.zip");
        }
        QCOMPARE(reported, QStringList{"Expected dialogs did not appear: Error: The item name must "
                                       "not be blank / open: Restore backup file"});
    }

    // Nested doubles hand ui::dialogs() back to the double they replaced, in stack order. Once all
    // doubles are gone, the Qt implementation and the earlier shell and help viewer are current
    // again.
    void doublesInstallThemselvesAndRestore() {
        QVERIFY(dynamic_cast<ui::QtDialogs*>(&ui::dialogs()));
        ui::Shell* desktop = &ui::shell();
        ui::HelpViewer* defaultHelp = &ui::helpViewer();
        {
            ui::ScriptedDialogs outer;
            ui::RecordingShell shell;
            ui::RecordingHelpViewer help;
            {
                ui::ScriptedDialogs inner;
                QCOMPARE(&ui::dialogs(), &inner);
            }
            QCOMPARE(&ui::dialogs(), &outer);
            // With setOpens(false), the recording shell still records the URL but answers that it
            // was not opened.
            shell.setOpens(false);
            QVERIFY(!ui::shell().openUrl(QUrl("mailto:support@example.com")));
            ui::helpViewer().showHelp("belongo.hlp", "Backup");
            QCOMPARE(shell.urls(), QList<QUrl>{QUrl("mailto:support@example.com")});
            QCOMPARE(help.requests().size(), 1);
            QVERIFY((help.requests().first() ==
                     ui::RecordingHelpViewer::Request{"belongo.hlp", "Backup"}));
        }
        QVERIFY(dynamic_cast<ui::QtDialogs*>(&ui::dialogs()));
        QCOMPARE(&ui::shell(), desktop);
        QCOMPARE(&ui::helpViewer(), defaultHelp);
    }

    // The real message box: caption, icon and buttons of each kind, and what each way of
    // leaving it answers.
    void qtMessageBox_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<Button>("answer");
        // The standard buttons are kept as plain ints, so their OR-ed combinations fit an int
        // column and compare directly with the int read from the box.
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("error, OK") << MessageKind::Error << Buttons::Ok << "Ok"
                                   << "Error" << int(QMessageBox::Critical) << ok << Button::Ok;
        QTest::newRow("warning, escape")
            << MessageKind::Warning << Buttons::Ok << "escape"
            << "Warning" << int(QMessageBox::Warning) << ok << Button::Ok;
        QTest::newRow("information, enter")
            << MessageKind::Information << Buttons::Ok << "enter"
            << "Information" << int(QMessageBox::Information) << ok << Button::Ok;
        // Enter gives the default Yes. Escape gives No when Cancel is absent and Cancel when it is
        // offered, as the next rows show.
        QTest::newRow("confirm, enter is Yes")
            << MessageKind::Confirmation << Buttons::YesNo << "enter"
            << "Confirm" << int(QMessageBox::Question) << (yes | no) << Button::Yes;
        QTest::newRow("confirm, escape is No")
            << MessageKind::Confirmation << Buttons::YesNo << "escape"
            << "Confirm" << int(QMessageBox::Question) << (yes | no) << Button::No;
        QTest::newRow("confirm with cancel, No")
            << MessageKind::Confirmation << Buttons::YesNoCancel << "No"
            << "Confirm" << int(QMessageBox::Question) << (yes | no | cancel) << Button::No;
        QTest::newRow("confirm with cancel, escape")
            << MessageKind::Confirmation << Buttons::YesNoCancel << "escape"
            << "Confirm" << int(QMessageBox::Question) << (yes | no | cancel) << Button::Cancel;
        // The plain kind shows no icon and uses the application display name as its caption.
        QTest::newRow("plain, escape is Cancel")
            << MessageKind::Plain << Buttons::OkCancel << "escape"
            << "Belongo" << int(QMessageBox::NoIcon) << (ok | cancel) << Button::Cancel;
    }
    void qtMessageBox() {
        QFETCH(MessageKind, kind);
        QFETCH(Buttons, buttons);
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, standardButtons);
        QFETCH(Button, answer);

        QString shownCaption, shownText;
        int shownIcon = -1, shownButtons = -1;
        // The callback reads the box while it is still up and then leaves it by the row's action.
        // Any window that is not a QMessageBox is closed, so the blocking call cannot hang.
        whenModal([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box) {
                window->close();
                return;
            }
            shownCaption = box->windowTitle();
            shownText = box->text();
            shownIcon = box->icon();
            shownButtons = int(box->standardButtons());
            if (action == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(action == QLatin1String("Ok")    ? QMessageBox::Ok
                            : action == QLatin1String("Yes") ? QMessageBox::Yes
                            : action == QLatin1String("No")  ? QMessageBox::No
                                                             : QMessageBox::Cancel)
                    ->click();
        });
        // The text mixes '&' and non-Latin letters, and the compare below requires it to be shown
        // exactly as passed.
        QCOMPARE(ui::dialogs().messageBox(kind, "Lamp & Лампа", buttons), answer);
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownText, "Lamp & Лампа");
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownButtons, standardButtons);
    }

    // While a window of ours stays on top (the splash at start-up), a message box does too, or
    // it would wait unseen behind it.
    void qtMessageBoxAboveStayOnTopWindows_data() {
        QTest::addColumn<bool>("stayOnTop");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a window on top") << true << true;
        QTest::newRow("hidden") << true << false;
        QTest::newRow("plain window") << false << true;
    }
    void qtMessageBoxAboveStayOnTopWindows() {
        QFETCH(bool, stayOnTop);
        QFETCH(bool, shown);
        // The "hidden" row keeps the stay-on-top flags but never shows the splash, so only the
        // flags of a visible window count.
        QWidget splash(nullptr,
                       stayOnTop ? Qt::SplashScreen | Qt::WindowStaysOnTopHint : Qt::Window);
        splash.resize(100, 60);
        splash.setVisible(shown);
        bool boxOnTop = false;
        whenModal([&](QWidget* window) {
            boxOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            window->close();
        });
        ui::dialogs().messageBox(MessageKind::Error, "The items.dat file was not found.",
                                 Buttons::Ok);
        // The box carries the stay-on-top hint only when a stay-on-top window is both flagged and
        // visible.
        QCOMPARE(boxOnTop, stayOnTop && shown);
    }

    // The folder dialog shows its caption as the window's and its title above the folders.
    void qtTitledFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("target"));
        QString caption, lookIn;
        bool foldersOnly = false;
        whenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog) {
                window->close();
                return;
            }
            caption = dialog->windowTitle();
            lookIn = dialog->labelText(QFileDialog::LookIn);
            foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                          dialog->testOption(QFileDialog::ShowDirsOnly);
            // The target folder is selected and the dialog is accepted through its slot, so
            // titledFolder returns that path.
            dialog->selectFile(dir.filePath("target"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString chosen =
            ui::dialogs().titledFolder("Select a folder to store the zip file",
                                       "Select a folder to store the backup zip file", dir.path());
        QCOMPARE(caption, "Select a folder to store the zip file");
        QCOMPARE(lookIn, "Select a folder to store the backup zip file");
        QVERIFY(foldersOnly);
        // Canonical paths are compared, because the dialog may return the folder in a different
        // but equivalent form, for example through a symbolic link in the temporary path.
        QCOMPARE(QFileInfo(chosen).canonicalFilePath(),
                 QFileInfo(dir.filePath("target")).canonicalFilePath());
    }

    void qtInputBox_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << true << "friend@example.com";
        QTest::newRow("Cancel") << false << "";
    }
    void qtInputBox() {
        QFETCH(bool, accept);
        QFETCH(QString, result);
        QString caption, prompt, preset;
        whenModal([&](QWidget* window) {
            auto* input = qobject_cast<QInputDialog*>(window);
            if (!input) {
                window->close();
                return;
            }
            caption = input->windowTitle();
            prompt = input->labelText();
            preset = input->textValue();
            // The new text is entered before either button is pressed. Only accept returns it; a
            // reject returns an empty string.
            input->setTextValue("friend@example.com");
            accept ? input->accept() : input->reject();
        });
        // ok starts as the opposite of the expected value, so the compare below proves the call
        // wrote it.
        bool ok = !accept;
        QCOMPARE(ui::dialogs().inputBox("Enter friend's e-mail address", "E-mail address of friend",
                                        "e-mail of friend", &ok),
                 result);
        QCOMPARE(ok, accept);
        QCOMPARE(caption, "Enter friend's e-mail address");
        QCOMPARE(prompt, "E-mail address of friend");
        QCOMPARE(preset, "e-mail of friend");
    }

    // The font dialog hands back the font it was opened on, effects and colour included, also
    // for a family that is only a substitute here.
    void qtFontDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void qtFontDialog() {
        QFETCH(bool, accept);
        QFont font(QStringLiteral("Arial"), 13);
        font.setBold(true);
        font.setUnderline(true);
        const ui::FontChoice initial{font, QColor(Qt::darkBlue)};
        // The callback finds the dialog's button box, whatever the window's class, and presses OK
        // or Cancel; a window without one is closed.
        whenModal([accept](QWidget* window) {
            auto* buttons = window->findChild<QDialogButtonBox*>();
            if (!buttons) {
                window->close();
                return;
            }
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // Both rows expect the same font and colour, since the dialog is left without changes
        // before either button.
        bool ok = !accept;
        const ui::FontChoice chosen = ui::dialogs().font(initial, &ok);
        QCOMPARE(ok, accept);
        QCOMPARE(chosen.font.family(), "Arial");
        QCOMPARE(chosen.font.pointSize(), 13);
        QVERIFY(chosen.font.bold());
        QVERIFY(chosen.font.underline());
        QVERIFY(!chosen.font.strikeOut());
        QCOMPARE(chosen.color, QColor(Qt::darkBlue));
    }

    // A scripted preview "prints" to a PDF file, or is closed without calling the painter.
    void scriptedPrintPreview_data() {
        QTest::addColumn<bool>("print");
        QTest::newRow("printed") << true;
        QTest::newRow("closed") << false;
    }
    void scriptedPrintPreview() {
        QFETCH(bool, print);
        QTemporaryDir dir;
        // An empty PDF path queues the preview as closed without printing.
        const QString pdf = print ? dir.filePath(QStringLiteral("out.pdf")) : QString();
        int painted = 0;
        const ui::PrintJob job{QStringLiteral("Chart"), [&painted](QPrinter& printer) {
                                   ++painted;
                                   QPainter painter(&printer);
                                   painter.drawText(100, 100, QStringLiteral("page"));
                               }};
        ui::ScriptedDialogs scripted;
        scripted.expectPrintPreview(QStringLiteral("Chart"), pdf);
        QCOMPARE(ui::dialogs().printPreview(job), print);
        QCOMPARE(painted, print ? 1 : 0);
        QCOMPARE(scripted.transcript(), QStringList{QStringLiteral("preview: Chart")});
        if (print) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The first five bytes are the PDF header, which shows that the painter really wrote
            // through a PDF printer.
            QVERIFY(file.read(5) == "%PDF-");
        }
    }

    // The real preview draws the pages for its view; closing it prints nothing.
    void qtPrintPreviewClosed() {
        int painted = 0;
        const ui::PrintJob job{QStringLiteral("Chart"), [&painted](QPrinter& printer) {
                                   ++painted;
                                   QPainter painter(&printer);
                                   painter.drawText(100, 100, QStringLiteral("page"));
                               }};
        QString title;
        whenModal([&title](QWidget* window) {
            title = window->windowTitle();
            window->close();
        });
        ui::QtDialogs real;
        // The preview paints at least once to show its pages, yet closing it still answers false.
        QVERIFY(!real.printPreview(job));
        QCOMPARE(title, "Chart");
        QVERIFY(painted >= 1);
    }

    // The printer dialog sets up the printer it is given; a double without one answers Cancel.
    void qtPrinterDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void qtPrinterDialog() {
        QFETCH(bool, accept);
        QPrinter printer;
        bool sawPrintDialog = false;
        whenModal([&](QWidget* window) {
            sawPrintDialog = qobject_cast<QPrintDialog*>(window) != nullptr;
            auto* dialog = qobject_cast<QDialog*>(window);
            // Only a QDialog can be accepted; anything else, or a Cancel row, is closed and
            // answers Cancel.
            if (dialog && accept)
                dialog->accept();
            else
                window->close();
        });
        QCOMPARE(ui::dialogs().printer(printer), accept);
        QVERIFY(sawPrintDialog);

        // NoPrinter does not override printer, so the base ui::Dialogs::printer is the one that
        // answers false below.
        struct NoPrinter : ui::Dialogs {
            Button messageBox(MessageKind, const QString&, Buttons) override { return Button::Ok; }
            void beep(ui::BeepKind) override {}
            QString inputBox(const QString&, const QString&, const QString&, bool*) override {
                return {};
            }
            QString openFileName(const ui::FileRequest&) override { return {}; }
            QString saveFileName(const ui::FileRequest&) override { return {}; }
            QString existingFolder(const QString&, const QString&) override { return {}; }
            ui::FontChoice font(const ui::FontChoice& initial, bool*) override { return initial; }
        } none;
        QVERIFY(!none.printer(printer));
    }

    // Every command runs through one guard: a user's error is shown as it is, a quiet end shows
    // nothing, and anything else is reported instead of leaving the handler (which would end the
    // program from inside Qt's event loop).
    void guardShowsEachKindOfFailure_data() {
        // The thrown value picks the case in the guarded lambda: 0 is a user error, 1 an abort, 2
        // a std::runtime_error and 3 an int.
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QStringList>("shown");
        const QString unexpected =
            QStringLiteral("An unexpected error occurred.  The item being edited is kept.");
        QTest::newRow("user error")
            << 0 << QStringList{QStringLiteral("Error [Ok]: The disk is full.")};
        QTest::newRow("quiet end") << 1 << QStringList{};
        QTest::newRow("other exception")
            << 2
            << QStringList{QStringLiteral("Error [Ok]: ") + unexpected +
                           QStringLiteral("\n\nno such page")};
        QTest::newRow("not an exception")
            << 3 << QStringList{QStringLiteral("Error [Ok]: ") + unexpected};
    }
    void guardShowsEachKindOfFailure() {
        QFETCH(int, thrown);
        QFETCH(QStringList, shown);
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});
        // guarded returns false when the callable threw and true when it ran through, as the last
        // check confirms.
        const bool ran = ui::guarded([thrown] {
            switch (thrown) {
                case 0:
                    throw error::UserError(QStringLiteral("The disk is full."));
                case 1:
                    throw error::Abort();
                case 2:
                    throw std::runtime_error("no such page");
                default:
                    throw 42;
            }
        });
        QVERIFY(!ran);
        QCOMPARE(dialogs.transcript(), shown);
        QVERIFY(ui::guarded([] {}));
    }

    // The override cursor must be gone after a WaitCursor leaves by an exception inside guarded,
    // and after an early release.
    void waitCursorIsGivenBackOnEveryExit() {
        QVERIFY(!QGuiApplication::overrideCursor());
        ui::guarded([] {
            ui::WaitCursor wait;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw error::Abort();
        });
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            ui::WaitCursor wait;
            // release gives the cursor back early, and the destructor then leaves the cursor
            // alone, as the check after the block confirms.
            wait.release();
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// QTEST_MAIN rather than the GUI-less form, because these tests show real widgets and need a
// QApplication.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
