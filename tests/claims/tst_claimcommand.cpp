// File -> "Claim Pack..." through its window with scripted answers: the chosen items go into a
// pack where the user asked, the user is told where, the claimant's details are remembered and
// the main window stays on its item.

#include "support/app.h"
#include "support/items.h"
#include "support/modal.h"

#include "claims/claim.h"
#include "documents/documentstore.h"
#include "platform/ui/scripteddialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using ui::MessageKind;

namespace {

// A fixed clock: the pack name "Claim 2024-06-12" and the window's default loss date both come
// from it.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

// Runs a program to completion and returns its non-empty output lines; a run longer than 60 s or a
// nonzero exit code ends the test run.
QStringList run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class TestClaimCommand : public QObject {
    Q_OBJECT

private slots:
    // rbAll puts all three items in the pack in the window's order; rbMarked puts in only Piano,
    // the one item added with Marked set.
    void packOfTheChosenItems_data() {
        QTest::addColumn<QString>("choice");  // the items' radio button
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QStringList>("names");  // the items in the pack, in the window's order
        QTest::newRow("all, as a folder")
            << "rbAll" << false << QStringList{"Chair", "Desk", "Piano"};
        QTest::newRow("marked, as a zip") << "rbMarked" << true << QStringList{"Piano"};
    }
    void packOfTheChosenItems() {
        QFETCH(QString, choice);
        QFETCH(bool, zip);
        QFETCH(QStringList, names);
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        fixture::addItem(env.path(), {{"ItemName", "Chair"}, {"OriginalCost", 45.5}});
        fixture::addItem(env.path(), {{"ItemName", "Desk"}, {"OriginalCost", 120.0}});
        fixture::addItem(env.path(),
                         {{"ItemName", "Piano"}, {"OriginalCost", 2999.99}, {"Marked", true}});
        QTemporaryDir sources, target;
        {
            table::Table t;
            t.setDatabaseName(env.path());
            t.setTableName(QString::fromLatin1(core::kItemsTable));
            t.open();
            QVERIFY(t.findKey({"Piano"}));
            documents::Store store(env.path(), t.tableId());
            QFile receipt(sources.filePath("receipt.txt"));
            QVERIFY(receipt.open(QIODevice::WriteOnly));
            receipt.write("paid in full");
            receipt.close();
            store.add(t.recordId(), receipt.fileName(), "Shop", documents::Kind::Receipt);
        }

        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        table::Table& items = fixture::items(app.w);
        // The main window is left on Desk, and after the command it must still stand on that same
        // record.
        QVERIFY(items.findKey({"Desk"}));
        const qint64 standing = items.recordId();

        const QString packName = QStringLiteral("Claim 2024-06-12") + (zip ? ".zip" : "");
        // Scripted answers are used in order: the folder dialog opened by Browse, then the
        // information message naming the written pack.
        dialogs.expectFolder("Where to Write the Claim Pack", target.path());
        dialogs.expectMessage(
            MessageKind::Information,
            "The claim pack is written:\n\n" + QDir::toNativeSeparators(target.filePath(packName)));
        bool played = false;
        // Runs once the claim window is shown: it fills every field, presses Browse to get the
        // scripted folder, then OK.
        fixture::whenShown("FrmClaimPack", [&](QWidget* window) {
            child<QRadioButton>(*window, qPrintable(choice))->setChecked(true);
            child<QLineEdit>(*window, "edName")->setText("Household Claimant");
            child<QPlainTextEdit>(*window, "edAddress")->setPlainText("1 Main Street\nTown");
            child<QLineEdit>(*window, "edPolicy")->setText("P-77");
            child<QLineEdit>(*window, "edInsurer")->setText("Mutual");
            child<QDateEdit>(*window, "edLossDate")->setDate(QDate(2024, 6, 1));
            child<QComboBox>(*window, "cbBasis")->setCurrentIndex(int(claims::Basis::OriginalCost));
            child<QRadioButton>(*window, zip ? "rbZip" : "rbFolder")->setChecked(true);
            child<QPushButton>(*window, "btBrowse")->click();
            child<QPushButton>(*window, "OKBtn")->click();
            played = true;
        });
        fixture::press(app.w, "ClaimPack1");
        QVERIFY(played);
        // An empty pending list shows both scripted dialogs were used.
        QCOMPARE(dialogs.pending(), QStringList());
        QCOMPARE(items.recordId(), standing);

        QString root = target.filePath(packName);
        QTemporaryDir unpacked;
        // The archive holds a top folder named like the pack without ".zip", so the checks below
        // read the same paths in both rows.
        if (zip) {
            run("unzip", {"-q", root, "-d", unpacked.path()});
            root = unpacked.filePath("Claim 2024-06-12");
        }
        QFile csv(root + "/items.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QStringList listed;
        // Lines end in CRLF and the first is a header. section(u'"', 1, 1) takes the text between
        // the first two quotes, so a line starting "\"Chair\"," gives Chair.
        for (const QString& line : QString::fromUtf8(csv.readAll()).split("\r\n").mid(1))
            if (!line.isEmpty())
                listed << line.section(u'"', 1, 1);
        QCOMPARE(listed, names);
        QVERIFY(QFileInfo(root + "/claim.pdf").size() > 0);
        QCOMPARE(QFileInfo::exists(root + "/documents/Piano/Piano - Receipt - Shop.txt"), true);

        // The claimant is remembered; the loss is on today again.
        bool reopened = false;
        // On reopening, the claimant's details, folder and pack form come back, while the loss
        // date is reset to today.
        fixture::whenShown("FrmClaimPack", [&](QWidget* window) {
            QCOMPARE(child<QLineEdit>(*window, "edName")->text(), QString("Household Claimant"));
            QCOMPARE(child<QPlainTextEdit>(*window, "edAddress")->toPlainText(),
                     QString("1 Main Street\nTown"));
            QCOMPARE(child<QLineEdit>(*window, "edInsurer")->text(), QString("Mutual"));
            QCOMPARE(child<QLineEdit>(*window, "edFolder")->text(),
                     QDir::toNativeSeparators(target.path()));
            QCOMPARE(child<QRadioButton>(*window, "rbZip")->isChecked(), zip);
            QCOMPARE(child<QDateEdit>(*window, "edLossDate")->date(), kNow.date());
            reopened = true;
            child<QPushButton>(*window, "CancelBtn")->click();
        });
        fixture::press(app.w, "ClaimPack1");
        QVERIFY(reopened);
    }

    // A folder that is not there, or a loss in the future, is refused in the window.
    void windowRefusesWhatCannotBeDone() {
        AppEnvironment env(kNow);
        env.prepareQuietStart();
        fixture::addItem(env.path(), {{"ItemName", "Chair"}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        QTemporaryDir target;
        dialogs.expectMessage(MessageKind::Warning,
                              "Choose an existing folder to write the claim pack in.");
        dialogs.expectMessage(MessageKind::Warning, "The date of the loss lies in the future.");
        fixture::whenShown("FrmClaimPack", [&](QWidget* window) {
            child<QLineEdit>(*window, "edFolder")->setText(target.filePath("gone"));
            child<QPushButton>(*window, "OKBtn")->click();
            QVERIFY(window->isVisible());
            child<QLineEdit>(*window, "edFolder")->setText(target.path());
            child<QDateEdit>(*window, "edLossDate")->setDate(kNow.date().addDays(1));
            child<QPushButton>(*window, "OKBtn")->click();
            QVERIFY(window->isVisible());
            child<QPushButton>(*window, "CancelBtn")->click();
        });
        fixture::press(app.w, "ClaimPack1");
        QCOMPARE(dialogs.pending(), QStringList());
        QCOMPARE(QDir(target.path()).isEmpty(), true);
    }
};

QTEST_MAIN(TestClaimCommand)
#include "tst_claimcommand.moc"
