// A fault no handler foresees, raised inside one handler of each subsystem as the user reaches
// it from the main window: the guard reports it in its one message, the program goes on, and the
// item being edited keeps what was typed.

#include "support/app.h"
#include "support/items.h"
#include "support/modal.h"

#include "platform/chart/pietoolbar.h"
#include "platform/data/dbcontrols.h"
#include "platform/ui/scripteddialogs.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::press;
using Type = ui::ScriptedDialogs::Type;

// What the user does in the window the entry opens; nothing when it opens none.
using Play = std::function<void(QWidget&)>;
Q_DECLARE_METATYPE(Play)

namespace {

const QString kFault = QStringLiteral("no such fault was foreseen");

Play inWindow(const char* control) {
    return [control](QWidget& window) { press(window, control); };
}

}  // namespace

class TestGuardedHandlers : public QObject {
    Q_OBJECT

private slots:
    void faultIsReportedAndTheItemKept_data() {
        QTest::addColumn<QString>("entry");   // in the main window
        QTest::addColumn<QString>("window");  // the modal window it opens, if any
        QTest::addColumn<Play>("play");
        QTest::addColumn<int>("dialog");  // the dialog that fails, and its caption or text
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("mayPost");  // the window posts the item before it opens

        QTest::newRow("app") << "btCancel" << QString() << Play() << int(Type::Message)
                             << "Cancel Changes?" << false;
        QTest::newRow("net") << "RecommendBelongotoafriend1" << QString() << Play()
                             << int(Type::Input) << "Enter friend's e-mail address" << false;
        QTest::newRow("safety") << "Create1" << QString() << Play() << int(Type::Folder)
                                << "Select a folder to store the zip file" << false;
        QTest::newRow("lists") << "SetLabelFont" << QString() << Play() << int(Type::Font)
                               << QString() << false;
        QTest::newRow("reports") << "Reports2"
                                 << "FrmReport" << inWindow("btFont") << int(Type::Font)
                                 << QString() << false;
        QTest::newRow("views")
            << "PieChart1"
            << "FrmPieChart" << Play([](QWidget& window) {
                   child<chart::PieToolBar>(window, "TeeCommander1")->printButton()->click();
               })
            << int(Type::PrintPreview) << "Print Chart" << true;
        QTest::newRow("pictures") << "btLoad"
                                  << "frmImageCapture" << inWindow("OpenMenu")
                                  << int(Type::OpenFile) << "Open" << false;
    }
    void faultIsReportedAndTheItemKept() {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(Play, play);
        QFETCH(int, dialog);
        QFETCH(QString, caption);
        QFETCH(bool, mayPost);
        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        fixture::addItem(env.path(), {{"ItemName", QStringLiteral("Chair")},
                                      {"Location", QStringLiteral("Hall")},
                                      {"OriginalCost", 40}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        auto* name = child<data::DBEdit>(app.w, "edName");
        QTest::keyClicks(name, " kept");
        QCOMPARE(fixture::items(app.w).state(), table::State::Edit);

        const ui::MessageKind kind =
            Type(dialog) == Type::Message ? ui::MessageKind::Information : ui::MessageKind::Plain;
        dialogs.expectFault(Type(dialog), caption, kFault, kind);
        dialogs.expectMessage(
            ui::MessageKind::Error,
            QStringLiteral("An unexpected error occurred.  The item being edited is kept.\n\n") +
                kFault);
        bool played = false;
        if (play)
            fixture::whenShown(window, [&](QWidget* modal) {
                play(*modal);
                played = true;
                modal->close();
            });
        press(app.w, entry.toLatin1().constData());
        QCOMPARE(played, bool(play));
        QVERIFY2(dialogs.pending().isEmpty(), qPrintable(dialogs.pending().join(u'\n')));

        QVERIFY(app.w.isVisible());
        QCOMPARE(app.exitCode, -1);
        QCOMPARE(name->text(), QStringLiteral("Chair kept"));
        if (!mayPost)
            QCOMPARE(fixture::items(app.w).state(), table::State::Edit);
        // Nothing typed was lost: saving now stores it.
        child<QPushButton>(app.w, "btSave")->click();
        QCOMPARE(fixture::items(app.w).state(), table::State::Browse);
        QCOMPARE(fixture::stored(env.path(), QStringLiteral("Chair kept"), "Location"),
                 QVariant(QStringLiteral("Hall")));
    }
};

QTEST_MAIN(TestGuardedHandlers)
#include "tst_guardedhandlers.moc"
