/*
 * Qt Test cases that start the main window on prepared data and settings folders and check what it
 * shows, asks, writes and leaves behind: start-up with missing, damaged, held or foreign data
 * files, the version reminder, translation from lang.dat, the password panel, closing, and layout.
 * Before each case, init points the program's exe folder and settings root at fresh temporary
 * folders and pins the clock to kNow, so every file the window reads or writes lands where the
 * case can inspect it. Each case scripts the message boxes it expects on a ui::ScriptedDialogs, in
 * the order the window raises them, before constructing or showing the window, because the
 * start-up sequence runs inside show(). The checks then read the table's state, the window's exit
 * code and terminated flag, snapshots of the folder taken before and after, and the day number
 * kept in the settings store.
 */
#include "support/app.h"
#include "support/items.h"
#include "support/langfixture.h"
#include "support/tables.h"

#include "../platform/table/damage.h"
#include "app/Cfinvm.h"
#include "app/widgets.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/data/dbcontrols.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"
#include "reports/Invrep.h"
#include "safety/password.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using fixture::child;
using fixture::items;
using fixture::snapshot;
using fixture::storeDays;
using fixture::storedDays;

using ui::Button;
using ui::Buttons;
using ui::MessageKind;

namespace {

// The first box of a start without items.dat; the creation question kCreate follows it, and a No
// leaves the window without an open table.
const QString kNotFound =
    QStringLiteral("The items.dat file was not found. This file contains inventory data!");
const QString kCreate = QStringLiteral("Create a new empty dataset?");
// Asked when the data files exist but cannot be used: Yes tries a repair and, when it fails, leads
// to kNotRepaired; No leads to kRestore. Both end the program with exit code 1.
const QString kBroken = QStringLiteral("The items.dat file is broken.  Attempt to repair?");
const QString kRestore =
    QStringLiteral("You may have to restore or unzip a backup copy of the data");
const QString kNotRepaired =
    QStringLiteral("The items.dat file could not be repaired.  You must go to a backup!");
// Raised when the stored day number lies 43 or more days from today in either direction, as the
// versionReminderRule rows show.
const QString kReminder = QStringLiteral(
    "It has been over 6 weeks since checking for a new version.  Click on the Help | Version Check "
    "menu to "
    "make sure you have the latest version.");
// Asked on close while the items table is inserting or editing; No keeps the window and the
// pending record, Yes drops the record and goes on closing.
const QString kEditing =
    QStringLiteral("Item is being edited.  Closing will lose changes.  Really close?");
// The plain notice of a normal close; every case that closes the window the usual way must script
// it, while a window already terminated closes without it.
const QString kOld = QStringLiteral(
    "This version is over a year old.  Check www.tarvelle.example for the latest version");

// The instant the clock is pinned to: its day number is "today" for the reminder cases, and its
// yyyyMMdd-HHmmss form is the suffix the window gives to the files it renames.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

// Looks among the field's siblings for the label whose buddy is the field and returns that label's
// text; with no such label the result is an empty string, which would then appear in the compared
// lists.
QString buddyLabel(QWidget* field) {
    for (QLabel* l : field->parentWidget()->findChildren<QLabel*>())
        if (l->buddy() == field)
            return l->text();
    return {};
}

}  // namespace

// Each private slot runs as one case, with init before it and cleanup after it; the _data slots
// feed rows to the case of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // The program's exe folder for the current case, where items.dat, its index and blob files,
    // lang.dat and the help file are looked for; replacing it in init deletes the previous folder
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Root of the settings store, so stored days, passwords and hints never reach the real user
    // settings.
    std::unique_ptr<QTemporaryDir> m_settings;
    // Keeps the program's clock at kNow while it exists; cleanup resets it before the next init
    // installs a new one.
    std::unique_ptr<sys::ScopedClock> m_clock;
    QString folder() const { return m_dir->path(); }

    // A main window with its exit hook recorded instead of ending the test.
    using Window = fixture::AppWindow;

    // Adds one record with only an item name to the folder's data files; the dataset must already
    // exist, so callers run core::CreateNewDataset first.
    void addItem(const QString& name) {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), name}});
    }

private slots:
    // The folders must exist before they are handed to sys, and translation starts off so that a
    // lang.dat left by no one cannot colour the case.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<QTemporaryDir>();
        sys::setExeFolder(m_dir->path());
        sys::setSettingsRoot(m_settings->path());
        m_clock = std::make_unique<sys::ScopedClock>(kNow);
        core::setLangOpen(false);
    }

    // Detaching the translation table as well as closing it keeps texts translated by one case
    // from showing up in the next.
    void cleanup() {
        m_clock.reset();
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
    }

    // Declining the creation question stops the start-up sequence: no table opens, the splash
    // timer never starts, no data file is written and the program is not ended.
    void firstStartDeclinedLeavesWindowWithoutTable() {
        // A lang.dat that would translate the question does not: translation starts later.
        fixture::makeTable(folder(),
                           {{kCreate, QStringLiteral("Neuen leeren Datenbestand anlegen?")}});
        // The lang.dat just written would turn the creation question into another language; the
        // scripted text is the English one because translation is not yet running at that point.
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, kNotFound);
        dialogs.expectMessage(MessageKind::Confirmation, kCreate, Button::No);
        Window win;
        win.w.show();
        QVERIFY(win.w.isVisible());
        QVERIFY(!items(win.w).active());
        QVERIFY(!child<QTimer>(win.w, "Timer1")->isActive());
        QVERIFY(!QFile::exists(folder() + "/items.dat"));
        QCOMPARE(win.exitCode, -1);
        QCOMPARE(storedDays(), -1);  // the sequence stopped before the reminder
    }

    // "Reports" opens the one selection window of the run, modally, on the items the main window
    // shows, with its top at the main window's top.
    void reportsOpensTheSelectionWindow() {
        core::CreateNewDataset();
        addItem(QStringLiteral("Lamp"));
        // Storing today's day number puts the reminder rule in its "same day" case, so no reminder
        // box has to be scripted; later cases do the same.
        storeDays(core::DayNumber(kNow.date()));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        QAction* entry = child<QAction>(win.w, "Reports2");
        QVERIFY(entry->isEnabled());
        QWidget* shown = nullptr;
        // The zero-delay timer fires inside the modal loop that trigger() starts, records
        // whichever window is modal then and closes it, so trigger() returns; with no modal
        // window, shown stays null and the comparison fails.
        QTimer::singleShot(0, [&] {
            shown = QApplication::activeModalWidget();
            if (shown)
                shown->close();
        });
        entry->trigger();
        QCOMPARE(shown, static_cast<QWidget*>(&win.report));
        QCOMPARE(win.report.y(), win.w.y());
    }

    // With no data files and Yes to the question, the window creates items.dat with its index and
    // blob files, opens both tables on the empty dataset, starts the splash timer and writes
    // today's day number, because an absent value is written but not reminded.
    void firstStartAcceptedCreatesEmptyTable() {
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, kNotFound);
        dialogs.expectMessage(MessageKind::Confirmation, kCreate, Button::Yes);
        Window win;
        win.w.show();
        for (const char* f : {"items.dat", "items.idx", "items.blb"})
            QVERIFY(QFile::exists(folder() + "/" + f));
        QVERIFY(items(win.w).active());
        QVERIFY(child<table::Table>(win.w, "tblCopy")->active());
        QVERIFY(items(win.w).isEmpty());
        // The items table is created with 32 fields.
        QCOMPARE(items(win.w).fieldCount(), 32);
        QVERIFY(child<QTimer>(win.w, "Timer1")->isActive());
        QVERIFY(!child<QFrame>(win.w, "pnlPassword")->isVisible());
        QCOMPARE(child<QLabel>(win.w, "LblName")->text(),
                 QStringLiteral("Depreciation Schedules - "));
        QCOMPARE(storedDays(), core::DayNumber(kNow.date()));
        QCOMPARE(win.w.windowTitle(), QStringLiteral("Belongo 1.5.1"));
        QCOMPARE(win.w.centralWidget()->size(), QSize(623, 420));
    }

    // The data file gone, its index and blob files left: a new dataset keeps them and says where.
    void firstStartKeepsTheFilesLeftWithoutTheDataFile() {
        // The dataset is first made with an item that has notes, then only its data file is
        // removed, so the index and blob files from the earlier data are still on disk when the
        // window starts.
        core::CreateNewDataset();
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Lamp")},
                                    {QStringLiteral("Notes"), QStringLiteral("{\\rtf1 a note}")}});
        storeDays(core::DayNumber(kNow.date()));
        QVERIFY(QFile::remove(folder() + "/items.dat"));
        const auto before = snapshot(folder());
        // The stamp comes from the pinned clock, so the names the window gives the kept files are
        // known before the window runs.
        const QString stamp = kNow.toString("yyyyMMdd-HHmmss");
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, kNotFound);
        dialogs.expectMessage(MessageKind::Confirmation, kCreate, Button::Yes);
        dialogs.expectMessage(
            MessageKind::Warning,
            QStringLiteral("Files of the earlier data in %1 were not replaced but kept under new "
                           "names:\n%2\nTo get the earlier items back, restore a backup with "
                           "File | Restore Data.")
                .arg(QDir::toNativeSeparators(folder()),
                     QStringLiteral("items.idx  \u2192  items.idx.kept-%1\n"
                                    "items.blb  \u2192  items.blb.kept-%1")
                         .arg(stamp)));
        Window win;
        win.w.show();
        QCOMPARE(win.exitCode, -1);
        QVERIFY(items(win.w).active());
        QVERIFY(items(win.w).isEmpty());
        const auto after = snapshot(folder());
        // Each kept file holds the bytes its old name held, so the old index and blob were renamed
        // rather than rewritten.
        QCOMPARE(after.value("items.idx.kept-" + stamp), before.value("items.idx"));
        QCOMPARE(after.value("items.blb.kept-" + stamp), before.value("items.blb"));
    }

    void brokenTable_data() {
        QTest::addColumn<bool>("repair");
        QTest::newRow("declined") << false;
        QTest::newRow("repair fails") << true;
    }

    void brokenTable() {
        QFETCH(bool, repair);
        core::CreateNewDataset();
        {
            // 5000 bytes of 'x' replace the data file so it can no longer be read as a table; the
            // snapshot is taken after this so the final comparison shows that neither answer
            // changed any file.
            QFile f(folder() + "/items.dat");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(5000, 'x'));
        }
        const auto before = fixture::snapshot(folder());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kBroken,
                              repair ? Button::Yes : Button::No);
        if (repair)
            dialogs.expectMessage(MessageKind::Error, kNotRepaired);
        else
            dialogs.expectMessage(MessageKind::Error, kRestore);
        Window win;
        win.w.show();
        // Exit code 1 together with terminated() is how a start-up that gives up shows itself; the
        // window is not left visible.
        QCOMPARE(win.exitCode, 1);
        QVERIFY(win.w.terminated());
        QVERIFY(!win.w.isVisible());
        // The plain error box of a failed repair has no beep; the declined one warns.
        QCOMPARE(dialogs.transcript().contains(QStringLiteral("beep Warning")), !repair);
        QCOMPARE(fixture::snapshot(folder()), before);
        // Ending the program this way skips the close query.
        win.w.close();
    }

    // Damage the header and length checks cannot see, and files that are not the inventory's:
    // each leads to the repair question, none ends the program another way or blocks it.
    void unusableItemsFilesLeadToTheRepairQuestion_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        QTest::newRow("primary index page of items.dat zeroed") << "items.dat"
                                                                << "index_primary";
        QTest::newRow("catalogue page of items.idx zeroed") << "items.idx"
                                                            << "catalogue_fields";
        QTest::newRow("identity page of items.blb zeroed") << "items.blb"
                                                           << "table_meta";
        QTest::newRow("lang.dat copied over items.dat") << "items.dat"
                                                        << "lang";
        QTest::newRow("pipe in place of items.dat") << "items.dat"
                                                    << "pipe";
        QTest::newRow("pipe in place of items.idx") << "items.idx"
                                                    << "pipe";
        QTest::newRow("pipe in place of items.blb") << "items.blb"
                                                    << "pipe";
    }

    // Each row spoils one of the three files in its own way and then expects the same outcome: the
    // broken-data question, No, the restore message, exit code 1, and the files left as they were.
    void unusableItemsFilesLeadToTheRepairQuestion() {
        QFETCH(QString, file);
        QFETCH(QString, how);
        core::CreateNewDataset();
        addItem(QStringLiteral("Lamp"));
        storeDays(core::DayNumber(kNow.date()));
        const QString path = folder() + "/" + file;
        // A lang.dat is a valid table of another kind, so copying it over items.dat gives a file
        // that opens but is not the inventory.
        if (how == "lang") {
            fixture::makeTable(folder(), {});
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(folder() + "/lang.dat", path));
        } else if (how == "pipe") {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // Zeroes the root page named by how, damage that the header and length checks do not
            // see.
            QVERIFY(damage::spoilPage(path, damage::rootPage(path, how)));
        }
        // No snapshot is taken when a pipe stands in, and so none is compared at the end.
        const auto before = how == "pipe" ? QMap<QString, QByteArray>() : snapshot(folder());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kBroken, Button::No);
        dialogs.expectMessage(MessageKind::Error, kRestore);
        Window win;
        win.w.show();
        QCOMPARE(win.exitCode, 1);
        QVERIFY(win.w.terminated());
        if (how != "pipe")
            QCOMPARE(snapshot(folder()), before);
        win.w.close();
    }

    // With FIFOs in place of both lang.dat and the settings store, start-up must still finish:
    // translation stays off without a message, the settings store gives one error box, and the
    // table opens.
    void pipesInPlaceOfLangAndSettingsDoNotBlockStartUp() {
        core::CreateNewDataset();
        QCOMPARE(::mkfifo(QFile::encodeName(folder() + "/lang.dat").constData(), 0600), 0);
        // The store's file name is asked of RegIniFile for the program's key, so the FIFO sits
        // exactly where the window will try to write settings.
        const QString store =
            settings::RegIniFile(QStringLiteral("Software\\Tarvelle Corporation\\Belongo\\1.0"))
                .fileName();
        // mkfifo does not create parent folders, so the store's folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("The settings file \"%1\" could not be written.")
                                  .arg(QDir::toNativeSeparators(store)));
        Window win;
        win.w.show();
        QCOMPARE(win.exitCode, -1);
        QVERIFY(items(win.w).active());
        QVERIFY(!core::langOpen());
        QVERIFY(child<QFrame>(win.w, "pnlPassword")
                    ->isVisible());  // an unreadable store keeps the lock on
    }

    // A second copy of the program on the same folder: the files are intact and must stay so.
    void secondCopyIsToldTheDataIsInUse() {
        core::CreateNewDataset();
        addItem(QStringLiteral("Lamp"));
        storeDays(core::DayNumber(kNow.date()));
        const auto before = snapshot(folder());
        // A helper process opens the same items.dat and prints "open" once it holds it; waiting
        // for that line makes sure the window meets a held table and not a free one.
        QProcess first;
        first.start(QCoreApplication::applicationDirPath() + "/table_holder",
                    {folder(), "items.dat"});
        QVERIFY(first.waitForReadyRead(20000));
        QCOMPARE(first.readAllStandardOutput().trimmed(), QByteArray("open"));
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MessageKind::Error,
            QStringLiteral("The inventory data in %1 is in use by another copy of Belongo.  "
                           "Close that copy first.")
                .arg(QDir::toNativeSeparators(folder())));
        {
            // The window lives in its own scope so it is closed and destroyed before the holder is
            // killed and the files are compared.
            Window win;
            win.w.show();
            QCOMPARE(win.exitCode, 1);
            QVERIFY(win.w.terminated());
            QVERIFY(!items(win.w).active());
            win.w.close();
        }
        first.kill();
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(snapshot(folder()), before);
        // Data held by another copy must not be reported as broken, or the repair question could
        // follow.
        QVERIFY(!dialogs.transcript().join('\n').contains(kBroken));
    }

    // The three files copied in from another inventory beside the journal of a write cut short
    // there: the journal is kept aside, not applied, and the user is told.
    void foreignJournalIsKeptAsideAtStartUp() {
        // A second inventory is built in another folder; the pages of its data file are saved, one
        // more record is posted there, and each page that changed is written with its earlier
        // contents into a journal placed beside this folder's files. The window must see that the
        // journal is not for these files and set it aside instead of applying it.
        core::CreateNewDataset();
        addItem(QStringLiteral("Lamp"));
        storeDays(core::DayNumber(kNow.date()));
        QTemporaryDir other;
        table::files::create(other.path(), QStringLiteral("items"), inventory::ItemsTableDef(true));
        const auto post = [&](const QString& name) {
            table::Table t;
            t.setDatabaseName(other.path());
            t.setTableName(QStringLiteral("items"));
            t.open();
            t.insert();
            t.setValue(QStringLiteral("ItemName"), name);
            t.post();
        };
        for (const char* name : {"Chair", "Rug", "Table"}) post(QString::fromLatin1(name));
        const QString theirs = other.path() + "/items.dat";
        // Pages are numbered from 1, so a file of n page sizes has pages 1 to n.
        const int size = damage::pageSize(theirs);
        QList<QByteArray> earlier;
        for (int p = 1; p <= QFileInfo(theirs).size() / size; ++p)
            earlier << damage::readPage(theirs, p);
        post(QStringLiteral("Stool"));
        QList<QPair<quint32, QByteArray>> pages;
        // Only the pages the last post altered go into the journal, each with the bytes it had
        // before that post.
        for (int p = 1; p <= earlier.size(); ++p)
            if (earlier[p - 1] != damage::readPage(theirs, p))
                pages.append({quint32(p), earlier[p - 1]});
        const QString journal = folder() + "/items.dat-journal";
        {
            QFile j(journal);
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(damage::journal(size, quint32(earlier.size()), pages));
        }
        // The name the window is expected to give the journal: its own name plus ".foreign-" and
        // the stamp of the pinned clock.
        const QString aside = journal + ".foreign-" + kNow.toString("yyyyMMdd-HHmmss");
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MessageKind::Warning,
            QStringLiteral("The file %1 did not belong to these data files and was not applied.  "
                           "It has been kept as %2.")
                .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(aside)));
        Window win;
        win.w.show();
        QCOMPARE(win.exitCode, -1);
        QVERIFY(items(win.w).active());
        // A single Lamp record shows that none of the other inventory's pages reached this data
        // file.
        QCOMPARE(items(win.w).recordCount(), 1);
        QCOMPARE(items(win.w).asString(QStringLiteral("ItemName")), QStringLiteral("Lamp"));
        QVERIFY(QFile::exists(aside));
        QVERIFY(!QFile::exists(journal));
    }

    // stored is the saved day value, with -1 meaning absent and 0 a value the rule leaves alone;
    // offset is today minus stored. For example, the row "clock set back 43 days" has offset -43,
    // so stored is 43 days after today and the reminder still shows.
    void versionReminderRule_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("offset");  // today minus stored, when stored is a day
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("write");
        QTest::newRow("absent") << -1 << 0 << false << true;
        QTest::newRow("zero is never touched") << 0 << 0 << false << false;
        QTest::newRow("same day") << 1 << 0 << false << false;
        QTest::newRow("42 days") << 1 << 42 << false << false;
        QTest::newRow("43 days") << 1 << 43 << true << true;
        QTest::newRow("clock set back 43 days") << 1 << -43 << true << true;
        QTest::newRow("42 days ahead") << 1 << -42 << false << false;
    }

    void versionReminderRule() {
        QFETCH(int, stored);
        QFETCH(int, offset);
        QFETCH(bool, show);
        QFETCH(bool, write);
        const int today = core::DayNumber(kNow.date());
        // Only a positive stored value is turned into a day relative to today; -1 and 0 are passed
        // to the rule unchanged.
        const int value = stored > 0 ? today - offset : stored;
        const VersionReminder r = versionReminderFor(value, today);
        QCOMPARE(r.show, show);
        QCOMPARE(r.write, write);
    }

    // after is the day value read back from the store once the window has started: 0 and a value
    // 42 days old stay as written, while a value 43 days away in either direction and a value that
    // is not a number are replaced by today.
    void versionReminderThroughTheWindow_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("reminds");
        QTest::addColumn<int>("after");
        const int today = core::DayNumber(kNow.date());
        QTest::newRow("day 0") << "0" << false << 0;
        QTest::newRow("42 days") << QString::number(today - 42) << false << today - 42;
        QTest::newRow("43 days") << QString::number(today - 43) << true << today;
        QTest::newRow("in the future") << QString::number(today + 60) << true << today;
        QTest::newRow("not a number") << "soon" << false << today;
    }

    void versionReminderThroughTheWindow() {
        QFETCH(QString, stored);
        QFETCH(bool, reminds);
        QFETCH(int, after);
        core::CreateNewDataset();
        // The value is written as raw text rather than through storeDays so a non-numeric value
        // such as "soon" can be stored.
        settings::RegIniFile(core::RegKeyPath())
            .writeString(QStringLiteral("Options"), QStringLiteral("Days"), stored);
        ui::ScriptedDialogs dialogs;
        if (reminds)
            dialogs.expectMessage(MessageKind::Information, kReminder);
        Window win;
        win.w.show();
        QCOMPARE(storedDays(), after);
    }

    // The window is started twice in one case, first with no lang.dat and then with one, and the
    // same nine texts are collected in order each time: the Exit entry, the File menu, the add
    // button, the name field's label, the second tab, the navigator's first-record tip, the notes
    // title, the name field's tip and the save button.
    void translatedAgainstUntranslatedWindow() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        QStringList english, translated;
        for (bool withLang : {false, true}) {
            if (withLang)
                fixture::makeTable(
                    folder(), {{QStringLiteral("E&xit"), QStringLiteral("&Beenden")},
                               {QStringLiteral("File"), QStringLiteral("Datei")},
                               {QStringLiteral("&New Item"), QStringLiteral("&Neuer Gegenstand")},
                               {QStringLiteral("Item Na&me:"), QStringLiteral("Na&me:")},
                               {QStringLiteral("Details"), QStringLiteral("Einzelheiten")},
                               {QStringLiteral("Move to first record"),
                                QStringLiteral("Zum ersten Datensatz")},
                               {QStringLiteral("Notes - %s"), QStringLiteral("Notizen - %s")},
                               {QStringLiteral("Item name must be unique"), QString()}});
            // Each pass gets its own scripted dialogs and its own window, so the second window
            // reads lang.dat from the start.
            ui::ScriptedDialogs dialogs;
            Window win;
            win.w.show();
            QCOMPARE(core::langOpen(), withLang);
            QStringList& out = withLang ? translated : english;
            out << child<QAction>(win.w, "Exit1")->text() << child<QMenu>(win.w, "File1")->title()
                << child<QPushButton>(win.w, "btAdd")->text()
                << buddyLabel(child<data::DBEdit>(win.w, "edName"))
                << child<QTabBar>(win.w, "TabSet1")->tabText(1)
                << child<app::Navigator>(win.w, "nav")->button(app::Navigator::First)->toolTip()
                << child<QLabel>(win.w, "lblNotes")->text()
                << child<data::DBEdit>(win.w, "edName")->toolTip()
                << child<QPushButton>(win.w, "btSave")->text();
        }
        // Only the first two English texts are pinned; the others serve as the baseline the
        // translated pass is compared to.
        QCOMPARE(english.mid(0, 2), (QStringList{"E&xit", "File"}));
        QCOMPARE(translated.at(0), QStringLiteral("&Beenden"));
        QCOMPARE(translated.at(1), QStringLiteral("Datei"));
        QCOMPARE(translated.at(2), QStringLiteral("&Neuer Gegenstand"));
        QCOMPARE(english.at(3), QStringLiteral("Item Na&me:"));
        QCOMPARE(translated.at(3), QStringLiteral("Na&me:"));
        QCOMPARE(translated.at(4), QStringLiteral("Einzelheiten"));
        QCOMPARE(translated.at(5), QStringLiteral("Zum ersten Datensatz"));
        // The translation of "Notes - %s" is used with an empty item name in place of %s, since
        // this dataset has no items.
        QCOMPARE(translated.at(6), QStringLiteral("Notizen - "));
        QCOMPARE(translated.at(7), english.at(7));  // an empty translation keeps the English text
        QCOMPARE(translated.at(8), english.at(8));  // no record: English
    }

    // A lang.dat that is not a table turns translation off without any message box, and start-up
    // carries on with the English texts.
    void garbageLangTurnsTranslationOffSilently() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        QFile f(folder() + "/lang.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a table at all");
        f.close();
        ui::ScriptedDialogs dialogs;  // no dialog expected
        Window win;
        win.w.show();
        QVERIFY(!core::langOpen());
        QVERIFY(items(win.w).active());
        QCOMPARE(child<QAction>(win.w, "Exit1")->text(), QStringLiteral("E&xit"));
    }

    // With one item in the dataset, each page title is its caption, " - " and the current item's
    // name.
    void pageTitlesCarryTheItemName() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        addItem(QStringLiteral("Lamp"));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        QCOMPARE(child<QLabel>(win.w, "LblName")->text(),
                 QStringLiteral("Depreciation Schedules - Lamp"));
        QCOMPARE(child<QLabel>(win.w, "lblNotes")->text(), QStringLiteral("Notes - Lamp"));
        QCOMPARE(child<QLabel>(win.w, "LblDetail")->text(),
                 QStringLiteral("Detailed Information - Lamp"));
        QCOMPARE(child<QLabel>(win.w, "lblAppraise")->text(),
                 QStringLiteral("Appraisal Information - Lamp"));
        QCOMPARE(child<QLabel>(win.w, "lblPicture")->text(), QStringLiteral("Picture - Lamp"));
    }

    // An insert is started on the table directly with an unsaved name; the close query must
    // protect it on No and drop it on Yes.
    void closeQueryWithInsertInProgress() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        addItem(QStringLiteral("Lamp"));
        ui::ScriptedDialogs dialogs;
        Window win;
        QSignalSpy closed(&win.w, &TfrmMain::closed);
        win.w.show();
        items(win.w).insert();
        items(win.w).setValue(QStringLiteral("ItemName"), QStringLiteral("Unsaved"));
        dialogs.expectMessage(MessageKind::Confirmation, kEditing, Button::No);
        // close() returns false when the close is refused; the table stays in Insert with the
        // typed name.
        QVERIFY(!win.w.close());
        QVERIFY(win.w.isVisible());
        QCOMPARE(items(win.w).state(), table::State::Insert);
        QCOMPARE(items(win.w).asString(QStringLiteral("ItemName")), QStringLiteral("Unsaved"));
        dialogs.expectMessage(MessageKind::Confirmation, kEditing, Button::Yes);
        dialogs.expectMessage(MessageKind::Plain, kOld);
        QVERIFY(win.w.close());
        // The closed signal fires once, only for the accepted close.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(items(win.w).recordCount(), 1);  // the insert was dropped
    }

    // Exit on a window with nothing pending shows only the closing notice before the window hides.
    void closeWithoutEditShowsOnlyTheNotice() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        dialogs.expectMessage(MessageKind::Plain, kOld);
        child<QAction>(win.w, "Exit1")->trigger();
        QVERIFY(!win.w.isVisible());
    }

    // The splash timer runs for 4000 ms; emitting its timeout directly saves waiting for it.
    // QTRY_VERIFY spins the event loop until the splash is gone, so a deletion carried out after
    // the timeout call returns still counts, and the timer must not be left running.
    void splashGoesAfterFourSecondsAndHelpOpensWelcome() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        ui::ScriptedDialogs dialogs;
        ui::RecordingHelpViewer help;
        Window win;
        QPointer<QWidget> splash = new QWidget;
        win.w.setSplash(splash);
        win.w.show();
        QCOMPARE(child<QTimer>(win.w, "Timer1")->interval(), 4000);
        QVERIFY(child<QTimer>(win.w, "Timer1")->isActive());
        QMetaObject::invokeMethod(child<QTimer>(win.w, "Timer1"), "timeout");
        QTRY_VERIFY(splash.isNull());
        QVERIFY(!child<QTimer>(win.w, "Timer1")->isActive());
        child<QAction>(win.w, "Help2")->trigger();
        QCOMPARE(help.requests().size(), 1);
        QCOMPARE(help.requests().at(0).topic, QStringLiteral("Welcome"));
        // The help file is looked for in the exe folder.
        QCOMPARE(help.requests().at(0).helpFile, folder() + QStringLiteral("/belongo.hlp"));
    }

    // A stored password shows the lock panel on start: it starts 70 pixels down and is 350 high,
    // so it covers the client area from there to the bottom at 420, and every menu bar entry is
    // disabled while it shows.
    void passwordPanelCoversThePageAndDisablesMenus() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        settings::RegIniFile ini(core::RegKeyPath());
        ini.writeString(QStringLiteral("Master"), QStringLiteral("Passwd"),
                        QStringLiteral("stored"));
        ini.writeString(QStringLiteral("Master"), QStringLiteral("Hint"),
                        QStringLiteral("the dog"));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        QVERIFY(child<QFrame>(win.w, "pnlPassword")->isVisible());
        QCOMPARE(child<QFrame>(win.w, "pnlPassword")->geometry(), QRect(0, 70, 623, 350));
        QCOMPARE(child<QLabel>(win.w, "lblHint")->text(), QStringLiteral("Hint: the dog"));
        for (QAction* a : win.w.menuBar()->actions()) QVERIFY(!a->isEnabled());
        QVERIFY(!child<QAction>(win.w, "Exit1")->isEnabled());
    }

    // The password is stored hashed with a hint; a wrong entry raises an error, clears the field
    // and keeps the panel, while the right one hides it and enables the menus again.
    void passwordUnlocksAndRestoresTheMenus() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        safety::StoreThePassword(safety::HashPassword(QStringLiteral("secret")),
                                 QStringLiteral("the dog"));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        QVERIFY(child<QFrame>(win.w, "pnlPassword")->isVisible());
        QVERIFY(!child<QAction>(win.w, "Exit1")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(win.w, "edPassword"), "wrong");
        dialogs.expectMessage(MessageKind::Error, QStringLiteral("Invalid password"));
        child<QPushButton>(win.w, "btPassOK")->click();
        QVERIFY(child<QFrame>(win.w, "pnlPassword")->isVisible());
        QCOMPARE(child<QLineEdit>(win.w, "edPassword")->text(), QString());
        // The upper-case letters are typed deliberately: the box turns them into lower case, so
        // they match the stored "secret".
        QTest::keyClicks(child<QLineEdit>(win.w, "edPassword"),
                         "SECRET");  // typed letters become lower case
        QTest::keyClick(child<QLineEdit>(win.w, "edPassword"), Qt::Key_Return);
        QVERIFY(!child<QFrame>(win.w, "pnlPassword")->isVisible());
        QVERIFY(child<QAction>(win.w, "Exit1")->isEnabled());
        QVERIFY(child<QMenu>(win.w, "File1")->menuAction()->isEnabled());
        QVERIFY(child<QAction>(win.w, "Reports2")->isEnabled());
        QVERIFY(child<QAction>(win.w, "PieChart1")->isEnabled());
        QVERIFY(child<QAction>(win.w, "About1")->isEnabled());
        QVERIFY(!win.w.terminated());
    }

    // Escape on the password panel is its Cancel (which ends the program), and Return presses
    // OK from anywhere on the panel.
    void passwordPanelKeys_data() {
        // Escape, from the box or the OK button, acts as Cancel and ends the program through a
        // normal close; Return or Enter presses OK wherever the focus is on the panel, even on the
        // Cancel button.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("escape in the password box") << "edPassword" << int(Qt::Key_Escape) << false;
        QTest::newRow("escape on OK") << "btPassOK" << int(Qt::Key_Escape) << false;
        QTest::newRow("return on Cancel") << "btPassCancel" << int(Qt::Key_Return) << true;
        QTest::newRow("enter on OK") << "btPassOK" << int(Qt::Key_Enter) << true;
        QTest::newRow("return in the password box") << "edPassword" << int(Qt::Key_Return) << true;
    }
    void passwordPanelKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, unlocked);
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        safety::StoreThePassword(safety::HashPassword(QStringLiteral("secret")),
                                 QStringLiteral("the dog"));
        ui::ScriptedDialogs dialogs;
        Window win;
        QSignalSpy closed(&win.w, &TfrmMain::closed);
        win.w.show();
        // Key events reach the focused widget only in the active window, so the window is
        // activated and the case waits for it before setting focus.
        win.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win.w));
        QTest::keyClicks(child<QLineEdit>(win.w, "edPassword"), "secret");
        auto* target = child<QWidget>(win.w, focus.toLatin1().constData());
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        // The Escape rows close the window the usual way, so they must script the closing notice.
        if (!unlocked)
            dialogs.expectMessage(MessageKind::Plain, kOld);
        QTest::keyClick(target, Qt::Key(key));
        // isVisibleTo the window is used because after a close the window itself is hidden, and
        // isVisible would then be false for the panel in every row.
        QCOMPARE(child<QFrame>(win.w, "pnlPassword")->isVisibleTo(&win.w), !unlocked);
        QCOMPARE(closed.count(), unlocked ? 0 : 1);
        QCOMPARE(child<QAction>(win.w, "Exit1")->isEnabled(), unlocked);
    }

    // The window is the 623 x 420 client area under its menu bar, and the captions of the item
    // page are not cut.
    void windowFitsItsClientAreaAndCaptionsFit() {
        // The window's height is the 420 client pixels plus whatever the menu bar takes, so the
        // expected size is computed from the menu bar's height at run time.
        core::CreateNewDataset();
        storeDays(core::DayNumber(kNow.date()));
        ui::ScriptedDialogs dialogs;
        Window win;
        win.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        QCOMPARE(win.w.size(), QSize(623, 420 + win.w.menuBar()->height()));
        QCOMPARE(win.w.centralWidget()->geometry(), QRect(0, win.w.menuBar()->height(), 623, 420));
        // The radio group is on the depreciation page, so that page is brought up first.
        child<QAction>(win.w, "DepreciationTab1")->trigger();
        auto* group = child<ui::RadioGroup>(win.w, "RadioGroup1");
        QVERIFY(group->isVisible());
        const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
        QCOMPARE(buttons.size(), 3);
        for (QRadioButton* b : buttons) {
            // A button narrower than its size hint would cut its caption; the failure text names
            // the font in use, since the hint depends on it.
            QVERIFY2(b->width() >= b->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3 (%4)")
                                    .arg(b->text())
                                    .arg(b->width())
                                    .arg(b->sizeHint().width())
                                    .arg(QFontInfo(b->font()).family())));
            // Each button must also lie wholly inside the group, or part of it would be clipped.
            QVERIFY2(group->rect().contains(b->geometry()), qPrintable(b->text()));
        }
    }
};

// Builds the main function that creates the application object and runs every case of
// TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
