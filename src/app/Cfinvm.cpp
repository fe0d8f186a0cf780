// The main window's menu skeleton, start-up and close. The controls are made in mainlayout.cpp,
// the item page in itempage.cpp, and the commands in the files of their subjects.

#include "Cfinvm.h"

#include "app/artwork/artwork.h"
#include "app/itempage.h"
#include "app/widgets.h"
#include "belongo/version.h"
#include "claims/commands.h"
#include "core/Utility.h"
#include "core/commands.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "documents/ui/commands.h"
#include "inventory/fields.h"
#include "lists/commands.h"
#include "lists/fonts.h"
#include "net/commands.h"
#include "platform/chart/texts.h"
#include "platform/data/datasource.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/dialogs.h"
#include "reports/Invrep.h"
#include "reports/commands.h"
#include "safety/commands.h"
#include "safety/password.h"
#include "views/commands.h"
#include "views/filters.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace {

// The menus as the window lays them out: each entry by its object name, "-" a separator, and a
// name of a menu below a sub-menu. Entries come from the command rows; a row whose entry is not
// listed here goes to the end of its menu.
struct MenuDef {
    const char* name;
    const char* caption;
    const char* parent;  // nullptr: on the menu bar
    std::vector<const char*> entries;
    bool exclusive = false;  // one entry checked, as a choice
};

const MenuDef kMenus[] = {
    {"File1",
     "File",
     nullptr,
     {"RecommendBelongotoafriend1", "Reports2", "-", "Create1", "RestoreData1", "-",
      "Markallitemrecords1", "Clearallmarks1", "-", "ExportData1", "ClaimPack1", "-", "Exit1"}},
    {"N7Edit1",
     "Edit",
     nullptr,
     {"Appraisers1", "Condition1", "DefaultLocations1", "DefaultMethodsofPurchase1", "Categories1",
      "PurchaseLocation1", "Owners1", "Heirs1", "-", "AddItem1", "DeleteItem1", "-",
      "AddDocuments1"}},
    {"Filter1",
     "Filter",
     nullptr,
     {"Markedrecords1", "Personalitems1", "Insureditems1", "-", "Advanced1", "Clearallfilters1"}},
    {"Markedrecords1", "Marked items", "Filter1", {"All1", "Marked1", "UnMarked1"}, true},
    {"Personalitems1", "Personal items", "Filter1", {"All2", "Personal1", "Nonpersonal1"}, true},
    {"Insureditems1", "Insured items", "Filter1", {"All3", "Insure1", "Noninsure1"}, true},
    {"View2",
     "View",
     nullptr,
     {"ItemChart1", "PieChart1", "-", "Tabs1", "NextTab1", "PreviousTab1", "-", "NextItem1",
      "PreviousItems1"}},
    {"Tabs1",
     "Tabs",
     "View2",
     {"InformationTab1", "DetailsTab1", "NotesTab1", "PictureTab1", "DepreciationTab1",
      "AppraisalTab1", "DocumentsTab1"}},
    {"Options1",
     "Options",
     nullptr,
     {"Clearwhenadding1", "Showflybyhints1", "-", "SetLabelFont", "SetDataFont", "-",
      "Setpassword1"}},
    {"Language1",
     "Language",
     nullptr,
     {"Dutch1", "English1", "French1", "German1", "Italian1", "Portuguese1", "Russian1", "Spanish1",
      "Catalan1"}},
    {"Help1",
     "Help",
     nullptr,
     {"Help2", "Versioncheck1", "Sendtechsupportemail1", "Contents1", "-", "About1"}},
};

}  // namespace

VersionReminder versionReminderFor(int stored, int today) {
    VersionReminder r;
    if (stored < 0)
        r.write = true;
    if (stored > 0 && std::abs(today - stored) > 42) {
        r.show = true;
        r.write = true;
    }
    return r;
}

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent),
      wwFilterDialog1(std::make_unique<views::FilterList>()),
      m_fonts(std::make_unique<lists::Appearance>(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Belongo"));
    setWindowIcon(artwork::appIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    const QString itemsTable = QString::fromLatin1(core::kItemsTable);
    tblItems = new table::Table(this);
    tblItems->setObjectName(QStringLiteral("tblItems"));
    tblItems->setTableName(itemsTable);
    tblCopy = new table::Table(this);
    tblCopy->setObjectName(QStringLiteral("tblCopy"));
    tblCopy->setTableName(itemsTable);
    tblLang = new table::Table(this);
    tblLang->setObjectName(QStringLiteral("tblLang"));
    tblLang->setTableName(QString::fromLatin1(core::kLangTable));

    dsItems = new data::DataSource(tblItems, this);
    dsItems->setObjectName(QStringLiteral("dsItems"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(4000);
    on(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
    adTimer = new QTimer(this);
    adTimer->setObjectName(QStringLiteral("adTimer"));

    buildLayout();
    buildMenus();
    qApp->installEventFilter(this);
    // A fixed single border: the window is exactly the menu bar over the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The controls outlive this object's own code: cut them off the record first, so nothing
    // they do while the window goes reaches its handlers. An unsaved edit is dropped.
    dsItems->disconnect(this);
    dsItems->disconnect(Notebook1);
    tblItems->onNewRecord = nullptr;
    tblItems->onBeforePost = nullptr;
    tblItems->onPostError = nullptr;
    tblItems->close();
    tblCopy->close();
    tblLang->close();
    core::attachTranslationTable(nullptr);
    delete m_splash;
}

core::Context TfrmMain::context() {
    core::Context c;
    c.items = tblItems;
    c.copy = tblCopy;
    c.lang = tblLang;
    c.source = dsItems;
    c.dataFolder = sys::exeFolder();
    c.parent = this;
    c.reportWindow = m_report;
    c.fonts = m_fonts.get();
    c.filterOn = IsFilterOn();
    c.documents = m_documents.get();
    c.closeDocuments = [this] { m_documents.reset(); };
    c.openDocuments = [this] {
        m_documents.reset();
        openDocuments();
    };
    c.documentCount = [this] {
        documents::Store* store = documentStore();
        return store ? store->count() : 0;
    };
    return c;
}

// Menus

void TfrmMain::buildMenus() {
    core::Commands commands;
    commands.add({QStringLiteral("File1"), QStringLiteral("Exit1"), QStringLiteral("E&xit"),
                  QKeySequence(Qt::ALT | Qt::Key_X),
                  [this](const core::Context&) { Exit1Click(); }});
    registerItemCommands(commands);
    registerFilterCommands(commands);
    Notebook1->registerCommands(commands);
    safety::registerCommands(commands);
    reports::registerCommands(commands);
    lists::registerCommands(commands);
    net::registerCommands(commands);
    views::registerCommands(commands);
    documents::registerCommands(commands);
    claims::registerCommands(commands);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    QSet<QString> placed;
    auto entry = [this](QMenu* menu, const core::Command& row) {
        auto* a = new QAction(row.caption, menu);
        a->setObjectName(row.name);
        if (!row.shortcut.isEmpty())
            a->setShortcut(row.shortcut);
        a->setCheckable(row.checkable);
        a->setChecked(row.checked);
        if (row.tag)
            a->setProperty("tag", row.tag);
        a->setEnabled(bool(row.handler));
        if (row.handler)
            on(a, &QAction::triggered, [this, handler = row.handler] { handler(context()); });
        menu->addAction(a);
    };
    for (const MenuDef& def : kMenus) {
        const QString name = QString::fromLatin1(def.name);
        QMenu* menu = def.parent ? menus.value(QString::fromLatin1(def.parent))
                                       ->addMenu(QString::fromLatin1(def.caption))
                                 : bar->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
        menus.insert(name, menu);
    }
    for (const MenuDef& def : kMenus) {
        QMenu* menu = menus.value(QString::fromLatin1(def.name));
        for (const char* e : def.entries) {
            const QString name = QString::fromLatin1(e);
            if (name == QLatin1String("-")) {
                menu->addSeparator();
            } else if (QMenu* sub = menus.value(name)) {
                // Sub-menus were added when made; move this one to its place.
                menu->removeAction(sub->menuAction());
                menu->addAction(sub->menuAction());
            } else if (const core::Command* row = commands.find(name)) {
                entry(menu, *row);
                placed.insert(name);
            }
        }
        if (def.exclusive) {
            menu->menuAction()->setCheckable(true);
            auto* group = new QActionGroup(menu);
            for (QAction* a : menu->actions()) group->addAction(a);
        }
    }
    for (const core::Command& row : commands.rows())
        if (!placed.contains(row.name))
            if (QMenu* menu = menus.value(row.menu))
                entry(menu, row);

    Filter1 = menus.value(QStringLiteral("Filter1"));
    Clearwhenadding1 = findChild<QAction*>(QStringLiteral("Clearwhenadding1"));
    Showflybyhints1 = findChild<QAction*>(QStringLiteral("Showflybyhints1"));
    for (const char* name : {"NextItem1", "PreviousItems1", "AddItem1", "DeleteItem1"})
        m_editingEntries << findChild<QAction*>(QString::fromLatin1(name));
}

// Start-up

void TfrmMain::FormCreate() {
    adImageMain->show();
    pnlCJAd->hide();
    memoAd->move(5000, 5000);
    setWindowTitle(QStringLiteral("Belongo ") + QLatin1String(belongo::kVersion));
    Notebook1->setCurrentIndex(0);
    TabSet1->setCurrentIndex(0);
    pnlPassword->hide();
    Notebook1->loadLists();
    m_fonts->ReadTheFonts();
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // The fixed size first: without a window manager nothing else brings the native window to it.
    layout()->activate();
    if (QWindow* native = windowHandle(); native && native->size() != size())
        native->resize(size());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    ui::guarded([this] { FormShow(); });
}

void TfrmMain::FormShow() {
    const QString folder = sys::exeFolder();
    const QString itemsTable = QString::fromLatin1(core::kItemsTable);
    const QString langTable = QString::fromLatin1(core::kLangTable);

    // 1. The sponsor panel draws from the generator.
    m_random.seed(quint32(sys::now().toMSecsSinceEpoch()));
    // 2. The help file.
    m_helpFile = core::PathJoin(folder, QStringLiteral("belongo.hlp"));
    // 3. Four-digit years, times without seconds.
    core::AdjustDateFormats();

    // 4. No inventory yet: offer to create it. Translation is not on yet, so this is English.
    if (!table::files::exists(folder, itemsTable)) {
        ui::dialogs().messageBox(
            ui::MessageKind::Error,
            QStringLiteral("The items.dat file was not found. This file contains inventory data!"),
            ui::Buttons::Ok);
        if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                     QStringLiteral("Create a new empty dataset?"),
                                     ui::Buttons::YesNo) != ui::Button::Yes)
            return;
        QVector<table::files::MovedFile> kept;
        if (!ui::guarded([&] { kept = core::CreateNewDataset(); }))
            return;
        if (!kept.isEmpty())
            ui::dialogs().messageBox(ui::MessageKind::Warning, core::KeptFilesNote(kept),
                                     ui::Buttons::Ok);
    }

    // 5. and 6. The tables live beside the executable; bring them to the current format. A table
    // that cannot be read is reported by its open below, not here.
    tblItems->setDatabaseName(folder);
    tblCopy->setDatabaseName(folder);
    tblLang->setDatabaseName(folder);
    // Another table's file copied in place of one of these is refused at open, not met later.
    tblItems->setExpectedDefinition(inventory::ItemsTableDef(false));
    tblCopy->setExpectedDefinition(inventory::ItemsTableDef(false));
    tblLang->setExpectedDefinition(core::LangTableDef());
    for (const QString& name : {itemsTable, langTable}) {
        try {
            table::files::upgrade(folder, name);
        } catch (const table::Error&) {
            // Its open below reports it (the inventory with the offer to repair it, the
            // translation table by going quietly off); a message here would tell of it twice.
        }
    }

    // 7. Translation, silently off when lang.dat cannot be opened.
    core::setLangOpen(true);
    try {
        tblLang->open();
        core::attachTranslationTable(tblLang);
    } catch (const table::Error&) {
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
    }
    // The chart layer's own texts (print, save, the pie's toolbar) follow the same table.
    chart::setTranslate(core::translate);

    // 8. Both long-lived windows in the chosen language.
    core::translateForm(this);
    if (m_report)
        core::translateForm(m_report);

    // 9. and 10. The inventory, with one offer to repair it.
    if (!openItems())
        return;

    // 11.
    ui::guarded([this] { tblCopy->open(); });
    ui::guarded([this] { openDocuments(); });

    // 12. Page titles.
    Notebook1->SetInfo();

    // 13. The label and data fonts.
    m_fonts->ApplyFonts();

    // 14. Start in browse state.
    if (tblItems->editing())
        tblItems->cancel();

    // 15. The password lock covers everything below the banner.
    pnlPassword->hide();
    m_lock = std::make_unique<safety::PasswordLock>();
    if (m_lock->lockAtStart()) {
        const int top = pnlCJAd->y() + pnlCJAd->height() + 3;
        pnlPassword->setGeometry(0, top, EsTile1->width(), EsTile1->height() - top);
        pnlPassword->raise();
        pnlPassword->show();
        lblHint->setText(m_lock->hintText());
        edPassword->setFocus();
        m_enabledBeforeLock.clear();
        for (QAction* a : menuBar()->findChildren<QAction*>()) {
            m_enabledBeforeLock.insert(a, a->isEnabled());
            a->setEnabled(false);
        }
    }

    // 16. Timers.
    Timer1->start();
    adTimer->setInterval(20000);
    adTimer->start();

    // 17. Remind of the version check every six weeks.
    versionCheckReminder();
}

bool TfrmMain::openItems() {
    // Files held by another running copy are not broken: no repair, no backup, nothing touched.
    const auto inUse = [this] {
        ui::dialogs().messageBox(
            ui::MessageKind::Error,
            core::translate(
                QStringLiteral("The inventory data in %1 is in use by another copy of Belongo.  "
                               "Close that copy first."))
                .arg(QDir::toNativeSeparators(sys::exeFolder())),
            ui::Buttons::Ok);
        endProgram(1);
        return false;
    };
    try {
        tblItems->open();
    } catch (const table::LockedError&) {
        return inUse();
    } catch (const table::Error&) {
        if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                     core::translate(QStringLiteral(
                                         "The items.dat file is broken.  Attempt to repair?")),
                                     ui::Buttons::YesNo) != ui::Button::Yes) {
            core::ErrorBox(core::translate(
                QStringLiteral("You may have to restore or unzip a backup copy of the data")));
            endProgram(1);
            return false;
        }
        try {
            // Leaves the data file alone; should it have gone since step 4, the user learns
            // where the rest was kept.
            if (const auto kept = core::CreateNewDataset(); !kept.isEmpty())
                ui::dialogs().messageBox(ui::MessageKind::Warning, core::KeptFilesNote(kept),
                                         ui::Buttons::Ok);
        } catch (const table::Error&) {
            // Judged by the second open below: a table that still does not open is reported
            // there ("could not be repaired") and ends the program.
        }
    }
    if (!tblItems->active()) {
        try {
            tblItems->open();
        } catch (const table::LockedError&) {
            return inUse();
        } catch (const table::Error&) {
            ui::dialogs().messageBox(
                ui::MessageKind::Error,
                core::translate(QStringLiteral(
                    "The items.dat file could not be repaired.  You must go to a backup!")),
                ui::Buttons::Ok);
            endProgram(1);
            return false;
        }
    }
    // A journal left by a write to other data was not applied; the user may want it kept.
    for (const table::files::MovedJournal& moved : table::files::takeMovedJournals())
        ui::dialogs().messageBox(
            ui::MessageKind::Warning,
            core::translate(
                QStringLiteral(
                    "The file %1 did not belong to these data files and was not applied.  "
                    "It has been kept as %2."))
                .arg(QDir::toNativeSeparators(moved.journal),
                     QDir::toNativeSeparators(moved.movedTo)),
            ui::Buttons::Ok);
    return true;
}

void TfrmMain::openDocuments() {
    const QString folder = sys::exeFolder();
    if (!documents::Store::existsIn(folder))
        return;
    m_documents = std::make_unique<documents::Store>(
        folder, tblItems->tableId(), table::files::fileNames(folder, tblItems->tableName()));
    // Before any item is added, so that no new item takes the record id of one whose deletion
    // was committed without its documents' (by a crash, or by an older copy of the program,
    // which knows nothing of documents). A store closed cleanly, with the items table untouched
    // since, has none.
    if (tblCopy->active() && !m_documents->settled())
        m_documents->removeOrphans([this](qint64 item) { return tblCopy->gotoRecordId(item); });
    if (const auto& missing = m_documents->collection().missingBytes; !missing.isEmpty())
        ui::dialogs().messageBox(
            ui::MessageKind::Information,
            core::translate(QStringLiteral("Documents whose files are missing from the folder %1: "
                                           "%2.  They are still listed with their items; "
                                           "restoring a backup may bring them back."))
                .arg(QDir::toNativeSeparators(m_documents->folder()))
                .arg(missing.size()),
            ui::Buttons::Ok);
}

std::optional<qint64> TfrmMain::currentItem() {
    if (!tblItems->active() || tblItems->state() == table::State::Insert || tblItems->isEmpty())
        return std::nullopt;
    return tblItems->recordId();
}

documents::Store* TfrmMain::store(bool create) {
    if (!create || m_documents)
        return documentStore();
    if (!tblItems->active())
        return nullptr;
    m_documents = std::make_unique<documents::Store>(
        sys::exeFolder(), tblItems->tableId(),
        table::files::fileNames(sys::exeFolder(), tblItems->tableName()));
    return m_documents.get();
}

bool TfrmMain::setItemPicture(const QImage& image) {
    return Notebook1->setItemPicture(image);
}

documents::Store* TfrmMain::documentStore() {
    if (!m_documents && tblItems->active())
        openDocuments();
    return m_documents.get();
}

void TfrmMain::versionCheckReminder() {
    settings::RegIniFile ini(core::RegKeyPath());
    int stored = -1;
    try {
        stored = ini.readInteger(QStringLiteral("Options"), QStringLiteral("Days"), -1);
    } catch (const settings::Error&) {
        // A value of the wrong kind reads as absent and is replaced.
    }
    const int today = core::DayNumber(sys::today());
    const VersionReminder r = versionReminderFor(stored, today);
    if (r.show)
        core::InfoBox(QStringLiteral(
            "It has been over 6 weeks since checking for a new version.  Click on the Help | "
            "Version Check menu to make sure you have the latest version."));
    if (r.write)
        ui::guarded(
            [&] { ini.writeInteger(QStringLiteral("Options"), QStringLiteral("Days"), today); });
}

void TfrmMain::Timer1Timer() {
    if (m_splash) {
        m_splash->deleteLater();
        m_splash = nullptr;
    }
    Timer1->stop();
}

// Close

void TfrmMain::Exit1Click() {
    close();
}

void TfrmMain::endProgram(int code) {
    m_terminated = true;
    hide();
    if (m_exitHook) {
        m_exitHook(code);
        return;
    }
    // The loop may not run yet when start-up ends the program: quit as soon as it does.
    QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    if (m_terminated) {
        e->accept();
        emit closed();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    emit closed();
}

void TfrmMain::FormCloseQuery(bool& canClose) {
    if (tblItems->editing() &&
        ui::dialogs().messageBox(
            ui::MessageKind::Confirmation,
            core::translate(
                QStringLiteral("Item is being edited.  Closing will lose changes.  Really close?")),
            ui::Buttons::YesNo) != ui::Button::Yes) {
        canClose = false;
        return;
    }
    canClose = true;
    if (sys::now() >= QDateTime(QDate(2002, 5, 1), QTime(0, 0)))
        ui::dialogs().messageBox(ui::MessageKind::Plain,
                                 QStringLiteral("This version is over a year old.  Check ") +
                                     QString::fromLatin1(belongo::kWebAddress) +
                                     QStringLiteral(" for the latest version"),
                                 ui::Buttons::Ok);
}

void TfrmMain::FormClose() {
    // Closing with an edit in progress drops it.
    if (tblItems->editing())
        tblItems->cancel();
    ui::guarded([this] { m_fonts->WriteTheFonts(); });
}
