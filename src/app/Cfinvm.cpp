#include "Cfinvm.h"

#include "app/artwork/artwork.h"
#include "app/summary.h"
#include "lists/choicelists.h"
#include "platform/data/datasource.h"
#include "platform/data/dbcontrols.h"
#include "platform/data/dbdateedit.h"
#include "platform/data/dbimage.h"
#include "platform/data/locate.h"
#include "platform/richtext/dbrichedit.h"
#include "app/widgets.h"
#include "core/Utility.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/radiogroup.h"
#include "reports/Invrep.h"
#include "safety/Chgpass.h"
#include "safety/backup.h"
#include "safety/export.h"
#include "safety/password.h"
#include "views/filterdialog.h"
#include "views/lookup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QLayout>

const char* const kWebAddress = "www.tarvelle.example";

namespace {

const QString kItemsFile = QStringLiteral("items.dat");
const QString kLangFile = QStringLiteral("lang.dat");

QFont timesFont(int pixels, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void showPlatformError(const QString& message) {
    ui::dialogs().messageBox(ui::MessageKind::Error, message, ui::Buttons::Ok);
}

}  // namespace

int dayNumber(const QDate& date) { return int(QDate(1899, 12, 30).daysTo(date)); }

VersionReminder versionReminderFor(int stored, int today) {
    VersionReminder r;
    if (stored < 0) r.write = true;
    if (stored > 0 && std::abs(today - stored) > 42) {
        r.show = true;
        r.write = true;
    }
    return r;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Belongo"));
    setWindowIcon(artwork::appIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    tblItems = new table::Table(this);
    tblItems->setObjectName(QStringLiteral("tblItems"));
    tblItems->setTableName(kItemsFile);
    tblCopy = new table::Table(this);
    tblCopy->setObjectName(QStringLiteral("tblCopy"));
    tblCopy->setTableName(kItemsFile);
    tblLang = new table::Table(this);
    tblLang->setObjectName(QStringLiteral("tblLang"));
    tblLang->setTableName(kLangFile);

    dsItems = new data::DataSource(tblItems, this);
    dsItems->setObjectName(QStringLiteral("dsItems"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(4000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    adTimer = new QTimer(this);
    adTimer->setObjectName(QStringLiteral("adTimer"));

    buildLayout();
    buildPages();
    buildMenus();

    tblItems->onNewRecord = [this](table::Table& t) { tblItemsNewRecord(t); };
    tblItems->onBeforePost = [this](table::Table& t) { tblItemsBeforePost(t); };
    tblItems->onPostError = [this](table::Table& t, const table::Error& e) { return tblItemsPostError(t, e); };
    connect(dsItems, &data::DataSource::stateChanged, this, &TfrmMain::dsItemsStateChange);
    connect(dsItems, &data::DataSource::dataChanged, this, &TfrmMain::dsItemsDataChange);

    auto command = [this](QObject* sender, auto signal, void (TfrmMain::*handler)()) {
        connect(static_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object*>(sender), signal, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    command(btAdd, &QPushButton::clicked, &TfrmMain::btAddClick);
    command(btSave, &QPushButton::clicked, &TfrmMain::btSaveClick);
    command(btCancel, &QPushButton::clicked, &TfrmMain::btCancelClick);
    command(btDelete, &QPushButton::clicked, &TfrmMain::btDeleteClick);
    command(btLookup, &QPushButton::clicked, &TfrmMain::btLookupClick);
    command(AddItem1, &QAction::triggered, &TfrmMain::btAddClick);
    command(DeleteItem1, &QAction::triggered, &TfrmMain::btDeleteClick);
    command(NextItem1, &QAction::triggered, &TfrmMain::btNextClick);
    command(PreviousItems1, &QAction::triggered, &TfrmMain::PreviousItems1Click);
    command(NextTab1, &QAction::triggered, &TfrmMain::NextTab1Click);
    command(PreviousTab1, &QAction::triggered, &TfrmMain::PreviousTab1Click);
    command(Showflybyhints1, &QAction::triggered, &TfrmMain::Showflybyhints1Click);
    for (int i = 0; i < tabEntries.size(); ++i)
        connect(tabEntries[i], &QAction::triggered, this, [this, i] { selectTab(i); });
    connect(btPassOK, &QPushButton::clicked, this, [this] { guarded([this] { btPassOKClick(); }); });
    connect(btPassCancel, &QPushButton::clicked, this, &TfrmMain::btPassCancelClick);
    connect(edPassword, &QLineEdit::returnPressed, btPassOK, &QPushButton::click);
    connect(TabSet1, &QTabBar::tabBarClicked, this, &TfrmMain::TabSet1Change);
    connect(RadioGroup1, &ui::RadioGroup::clicked, this, &TfrmMain::RadioGroup1Click);
    connect(lblFilter, &app::ClickLabel::clicked, this, [this] { guarded([this] { Advanced1Click(); }); });
    connect(TabSet1, &QTabBar::currentChanged, this, &TfrmMain::TabSet1Click);
    for (QAction* a : {AddItem1, DeleteItem1, NextItem1, PreviousItems1, NextTab1, PreviousTab1, Clearwhenadding1,
                       Showflybyhints1})
        a->setEnabled(true);
    for (QAction* a : tabEntries) a->setEnabled(true);
    for (QPushButton* b : {btAdd, btDelete}) b->setEnabled(true);
    // Escape presses "Cancel Changes" while it is enabled, as a window's cancel button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (btCancel->isEnabled()) btCancel->click();
    });
    qApp->installEventFilter(this);
    // A fixed single border: the window is exactly the menu bar over the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The controls outlive this object's own code: cut them off the record first, so nothing
    // they do while the window goes reaches its handlers. An unsaved edit is dropped.
    dsItems->disconnect(this);
    tblItems->onNewRecord = nullptr;
    tblItems->onBeforePost = nullptr;
    tblItems->onPostError = nullptr;
    tblItems->close();
    tblCopy->close();
    tblLang->close();
    core::attachTranslationTable(nullptr);
    delete m_splash;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmMain::buildLayout() {
    EsTile1 = new app::TileBackground;
    EsTile1->setObjectName(QStringLiteral("EsTile1"));
    EsTile1->setTile(artwork::backgroundTile());
    QFont base(QStringLiteral("System"));
    base.setPixelSize(13);
    EsTile1->setFont(base);
    EsTile1->setFixedSize(623, 420);
    setCentralWidget(EsTile1);
    connect(EsTile1, &app::TileBackground::mouseMoved, this, &TfrmMain::EsTile1MouseMove);

    auto shadow = [this](int x, int y, int w, int h) {
        auto* s = new app::GradientShadow(64, EsTile1);
        s->setGeometry(x, y, w, h);
        m_shadows << s;
    };
    shadow(253, 356, 115, 25);
    shadow(377, 356, 115, 25);
    shadow(506, 356, 115, 25);
    shadow(378, 391, 115, 25);
    shadow(506, 391, 115, 25);
    shadow(8, 356, 127, 26);

    adImageMain = new app::ClickLabel(EsTile1);
    adImageMain->setObjectName(QStringLiteral("adImageMain"));
    adImageMain->setGeometry(68, 4, 471, 65);
    adImageMain->setPixmap(artwork::bannerPicture());
    adImageMain->setCursor(Qt::PointingHandCursor);

    pnlCJAd = new QFrame(EsTile1);
    pnlCJAd->setObjectName(QStringLiteral("pnlCJAd"));
    pnlCJAd->setGeometry(15, 2, 593, 65);
    pnlCJAd->setFrameShape(QFrame::Panel);
    lblAd1 = new app::ClickLabel(pnlCJAd);
    lblAd1->setObjectName(QStringLiteral("lblAd1"));
    lblAd1->setGeometry(1, 4, 591, 30);
    lblAd1->setAlignment(Qt::AlignCenter);
    lblAd2 = new app::ClickLabel(pnlCJAd);
    lblAd2->setObjectName(QStringLiteral("lblAd2"));
    lblAd2->setGeometry(1, 36, 591, 20);
    lblAd2->setAlignment(Qt::AlignCenter);
    lblAd2->setFont(timesFont(16, true));
    lblAd2->setText(QStringLiteral("Personal inventory software from ") + QString::fromLatin1(kWebAddress));
    lblAd2->setToolTip(QStringLiteral("Click to download"));
    lblAd2->setCursor(Qt::PointingHandCursor);

    Notebook1 = new QStackedWidget(EsTile1);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(5, 70, 613, 256);

    TabSet1 = new QTabBar(EsTile1);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setGeometry(5, 326, 425, 21);
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(true);
    for (const char* t : {"Basic Information", "Details", "Notes", "Picture", "Depreciation", "Appraisal"})
        TabSet1->addTab(QString::fromLatin1(t));
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPixelSize(11);
    TabSet1->setFont(tabFont);
    TabSet1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 7px; }"));

    nav = new app::Navigator(EsTile1);
    nav->setObjectName(QStringLiteral("nav"));
    nav->setGeometry(5, 352, 125, 25);
    nav->setTable(tblItems);
    connect(nav, &app::Navigator::failed, this, [](const QString& m) { showPlatformError(m); });
    connect(nav, &app::Navigator::locateRequested, this, [this] {
        if (!tblItems->active()) return;
        data::LocateDialog dialog(tblItems, this);
        core::translateForm(&dialog);
        dialog.exec();
    });

    auto button = [this](const char* name, const QString& caption, int x, int y) {
        auto* b = new QPushButton(caption, EsTile1);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, 115, 25);
        return b;
    };
    btLookup = button("btLookup", QStringLiteral("Lookup"), 248, 351);
    btAdd = button("btAdd", QStringLiteral("&New Item"), 372, 351);
    btSave = button("btSave", QStringLiteral("&Save Changes"), 500, 351);
    btDelete = button("btDelete", QStringLiteral("&Delete Item"), 372, 386);
    btCancel = button("btCancel", QStringLiteral("&Cancel Changes"), 500, 386);
    btSave->setEnabled(false);
    btCancel->setEnabled(false);


    lblFilter = new app::ClickLabel(QStringLiteral("Filter: Off"), EsTile1);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setGeometry(248, 389, 113, 23);
    lblFilter->setFont(timesFont(19));
    lblFilter->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    lblFilter->setCursor(Qt::PointingHandCursor);

    lblWeb = new app::ClickLabel(QString::fromLatin1(kWebAddress), EsTile1);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setGeometry(7, 394, 169, 23);
    lblWeb->setFont(timesFont(19));
    lblWeb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWeb->setCursor(Qt::PointingHandCursor);
    QPalette webPalette = lblWeb->palette();
    webPalette.setColor(QPalette::WindowText, Qt::gray);
    lblWeb->setPalette(webPalette);

    pnlPassword = new QFrame(EsTile1);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    pnlPassword->setGeometry(624, 88, 619, 353);
    pnlPassword->setFrameShape(QFrame::Panel);
    pnlPassword->setAutoFillBackground(true);
    auto* passLabel = new QLabel(QStringLiteral("Type in your password:"), pnlPassword);
    passLabel->setObjectName(QStringLiteral("lblPassword"));
    passLabel->setGeometry(180, 60, 260, 22);
    passLabel->setFont(timesFont(16, true));
    edPassword = new QLineEdit(pnlPassword);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setGeometry(180, 88, 260, 24);
    edPassword->setEchoMode(QLineEdit::Password);
    lblHint = new QLabel(QStringLiteral("Hint:"), pnlPassword);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(180, 118, 400, 22);
    btPassOK = new QPushButton(QStringLiteral("&OK"), pnlPassword);
    btPassOK->setObjectName(QStringLiteral("btPassOK"));
    btPassOK->setGeometry(180, 150, 120, 27);
    btPassOK->setDefault(true);
    btPassCancel = new QPushButton(QStringLiteral("Cancel"), pnlPassword);
    btPassCancel->setObjectName(QStringLiteral("btPassCancel"));
    btPassCancel->setGeometry(320, 150, 120, 27);
    safety::SetupPasswordBox(edPassword);

    memoAd = new QTextEdit(EsTile1);
    memoAd->setObjectName(QStringLiteral("memoAd"));
    memoAd->setGeometry(0, 0, 185, 89);
}

QLabel* TfrmMain::fieldLabel(QWidget* page, const QString& text, int x, int y, int w, QWidget* buddy) {
    auto* l = new QLabel(text, page);
    l->setGeometry(x, y, w, 21);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFont(timesFont(13, true));
    l->setProperty("tag", 1);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLabel* TfrmMain::pageTitle(QWidget* page, const char* name, const QString& text) {
    auto* l = new QLabel(text, page);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(10, 4, 593, 22);
    l->setFont(timesFont(16, true, true));
    l->setStyleSheet(QStringLiteral("color: navy;"));
    return l;
}

void TfrmMain::buildPages() {
    auto page = [this](const char* name) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        Notebook1->addWidget(p);
        return p;
    };
    auto line = [this](QWidget* parent, const char* name, const char* field, int x, int y, int w) {
        auto* e = new data::DBEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 21);
        e->setDataSource(dsItems);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    auto combo = [this](QWidget* parent, const char* name, const char* field, int x, int y, int w) {
        auto* c = new data::DBComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(x, y, w, 21);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(8);
        c->setDataSource(dsItems);
        c->setDataField(QString::fromLatin1(field));
        c->setToolTip(QStringLiteral("Double click to edit drop-down choices.  Alt+DownArrow to access choices from keyboard"));
        return c;
    };
    auto date = [this](QWidget* parent, const char* name, const char* field, int x, int y, int w) {
        auto* d = new data::DBDateEdit(parent);
        d->setObjectName(QString::fromLatin1(name));
        d->setGeometry(x, y, w, 21);
        d->setDataSource(dsItems);
        d->setDataField(QString::fromLatin1(field));
        d->setToolTip(QStringLiteral("Alt+DownArrow to access date popup from keyboard"));
        return d;
    };
    auto check = [this](QWidget* parent, const char* name, const char* field, const QString& caption, int x, int y) {
        auto* c = new data::DBCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(x, y, 150, 21);
        c->setFont(timesFont(13, true));
        c->setProperty("tag", 1);
        c->setDataSource(dsItems);
        c->setDataField(QString::fromLatin1(field));
        return c;
    };
    auto spin = [this](QWidget* parent, const char* name, const char* field, int x, int y, int w) {
        auto* sp = new data::DBSpinEdit(parent);
        sp->setObjectName(QString::fromLatin1(name));
        sp->setGeometry(x, y, w, 21);
        sp->setRange(0, 200);
        sp->setSingleStep(1);
        sp->setDataSource(dsItems);
        sp->setDataField(QString::fromLatin1(field));
        return sp;
    };
    auto text = [this](QWidget* parent, const char* name, const char* field, int x, int y) {
        auto* t = new data::DBText(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(x, y, 110, 20);
        t->setDataSource(dsItems);
        t->setDataField(QString::fromLatin1(field));
        return t;
    };
    auto rich = [this](QWidget* parent, const char* name, const char* field, int x, int y, int w, int h) {
        auto* t = new data::DBRichEdit(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setDataSource(dsItems);
        t->setDataField(QString::fromLatin1(field));
        t->setGeometry(x, y, w, h);
        t->setToolTip(QStringLiteral("Right click for more options"));
        return t;
    };

    m_listCombos = {{nullptr, int(lists::Kind::Category)},       {nullptr, int(lists::Kind::PurchaseMethod)},
                    {nullptr, int(lists::Kind::Location)},       {nullptr, int(lists::Kind::PurchaseLocation)},
                    {nullptr, int(lists::Kind::Owner)},          {nullptr, int(lists::Kind::Heir)},
                    {nullptr, int(lists::Kind::Condition)},      {nullptr, int(lists::Kind::Appraiser)}};

    // 1. Basic information.
    QWidget* p1 = page("pgBasic");
    pageTitle(p1, "lblBasic", QStringLiteral("Basic Information"));
    const int lx = 4, lw = 112, fx = 120, fw = 180, rx = 306, rw = 92, gx = 402, gw = 200;
    edName = line(p1, "edName", "ItemName", fx, 32, fw);
    edName->setToolTip(QStringLiteral("Item name must be unique"));
    edSerial = line(p1, "edSerial", "SerialNo", fx, 57, fw);
    cbLocation = combo(p1, "cbLocation", "Location", fx, 82, fw);
    cbPurchase = combo(p1, "cbPurchase", "PurchaseMethod", fx, 107, fw);
    edDate = date(p1, "edDate", "DatePurchased", fx, 132, 120);
    cbPurchasedAt = combo(p1, "cbPurchasedAt", "WherePurchased", fx, 157, fw);
    edCost = line(p1, "edCost", "OriginalCost", fx, 182, 120);
    edModel = line(p1, "edModel", "Model", gx, 32, gw);
    cbCategory = combo(p1, "cbCategory", "Category", gx, 57, gw);
    cbOwner = combo(p1, "cbOwner", "Owner", gx, 82, gw);
    cbCondition = combo(p1, "cbCondition", "Condition", gx, 107, gw);
    cbHeir = combo(p1, "cbHeir", "Heir", gx, 132, gw);
    edQuantity = line(p1, "edQuantity", "Quantity", gx, 157, 80);
    cbInsured = check(p1, "cbInsured", "Insured", QStringLiteral("&Insured?"), gx, 182);
    cbMarked = check(p1, "cbMarked", "Marked", QStringLiteral("M&ark item?"), gx, 205);
    cbPersonal = check(p1, "cbPersonal", "Personal", QStringLiteral("&Personal use?"), gx, 228);
    fieldLabel(p1, QStringLiteral("Item Na&me:"), lx, 32, lw, edName);
    fieldLabel(p1, QStringLiteral("Serial No:"), lx, 57, lw, edSerial);
    fieldLabel(p1, QStringLiteral("Location:"), lx, 82, lw, cbLocation);
    fieldLabel(p1, QStringLiteral("How Purchased:"), lx, 107, lw, cbPurchase);
    fieldLabel(p1, QStringLiteral("Date Purchased:"), lx, 132, lw, edDate);
    fieldLabel(p1, QStringLiteral("Purchased from:"), lx, 157, lw, cbPurchasedAt);
    fieldLabel(p1, QStringLiteral("Original Cost:"), lx, 182, lw, edCost);
    fieldLabel(p1, QStringLiteral("Model:"), rx, 32, rw, edModel);
    fieldLabel(p1, QStringLiteral("Category:"), rx, 57, rw, cbCategory);
    fieldLabel(p1, QStringLiteral("Owner:"), rx, 82, rw, cbOwner);
    fieldLabel(p1, QStringLiteral("Condition:"), rx, 107, rw, cbCondition);
    fieldLabel(p1, QStringLiteral("Heir:"), rx, 132, rw, cbHeir);
    fieldLabel(p1, QStringLiteral("Qty:"), rx, 157, rw, edQuantity);
    QWidget* order1[] = {edName, edSerial, cbLocation, cbPurchase, edDate, cbPurchasedAt, edCost, edModel,
                         cbCategory, cbOwner, cbCondition, cbHeir, edQuantity, cbInsured, cbMarked, cbPersonal};
    for (std::size_t i = 1; i < std::size(order1); ++i) setTabOrder(order1[i - 1], order1[i]);

    // 2. Details.
    QWidget* p2 = page("pgDetails");
    LblDetail = pageTitle(p2, "LblDetail", QStringLiteral("Detailed Information"));
    edWarranty = spin(p2, "edWarranty", "WarrantyLife", 176, 32, 70);
    edReplace = line(p2, "edReplace", "ReplaceCost", 176, 57, 110);
    edWeight = line(p2, "edWeight", "Weight", 176, 82, 110);
    fieldLabel(p2, QStringLiteral("Warranty Life (Months):"), 4, 32, 168, edWarranty);
    fieldLabel(p2, QStringLiteral("Replacement Cost:"), 4, 57, 168, edReplace);
    fieldLabel(p2, QStringLiteral("Weight:"), 4, 82, 168, edWeight);
    auto* stamps = new QGroupBox(p2);
    stamps->setObjectName(QStringLiteral("gbStamps"));
    stamps->setGeometry(10, 116, 280, 130);
    auto* addedLabel = new QLabel(QStringLiteral("Date/time Item was added:"), stamps);
    addedLabel->setGeometry(10, 10, 260, 20);
    addedLabel->setFont(timesFont(13, true));
    addedLabel->setProperty("tag", 1);
    lblDateAdded = text(stamps, "lblDateAdded", "DateAdded", 20, 32);
    lblTimeAdded = text(stamps, "lblTimeAdded", "TimeAdded", 140, 32);
    auto* changedLabel = new QLabel(QStringLiteral("Last date/time item changed"), stamps);
    changedLabel->setGeometry(10, 66, 260, 20);
    changedLabel->setFont(timesFont(13, true));
    changedLabel->setProperty("tag", 1);
    lblDateChanged = text(stamps, "lblDateChanged", "DateChanged", 20, 88);
    lblTimeChanged = text(stamps, "lblTimeChanged", "TimeChanged", 140, 88);
    Memo1 = new QTextEdit(p2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(300, 32, 303, 214);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAcceptRichText(false);
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { background: palette(button); }"));

    // 3. Notes.
    QWidget* p3 = page("pgNotes");
    lblNotes = pageTitle(p3, "lblNotes", QStringLiteral("Notes:"));
    edNotes = rich(p3, "edNotes", "Notes", 10, 30, 593, 218);

    // 4. Picture.
    QWidget* p4 = page("pgPicture");
    lblPicture = pageTitle(p4, "lblPicture", QStringLiteral("Picture "));
    db1 = new data::DBImage(p4);
    db1->setObjectName(QStringLiteral("db1"));
    db1->setGeometry(10, 30, 470, 218);
    db1->setDataSource(dsItems);
    db1->setDataField(QStringLiteral("Graphic"));
    btLoad = new QPushButton(QStringLiteral("Load Picture"), p4);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    btLoad->setGeometry(490, 30, 110, 25);
    btClearGraphic = new QPushButton(QStringLiteral("Clear"), p4);
    btClearGraphic->setObjectName(QStringLiteral("btClearGraphic"));
    btClearGraphic->setGeometry(490, 62, 110, 25);
    // The picture editor arrives later.
    btLoad->setEnabled(false);
    btClearGraphic->setEnabled(false);

    // 5. Depreciation.
    QWidget* p5 = page("pgDepreciation");
    LblName = pageTitle(p5, "LblName", QStringLiteral("Depreciation Schedules"));
    RadioGroup1 = new ui::RadioGroup(p5);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setTitle(QStringLiteral("Type"));
    RadioGroup1->setItems({QStringLiteral("Double Declining Balance"), QStringLiteral("Straight Line"),
                           QStringLiteral("Sum-of-Years")});
    RadioGroup1->setItemIndex(0);
    RadioGroup1->setGeometry(10, 30, 190, 92);
    edDepCost = line(p5, "edDepCost", "OriginalCost", 110, 130, 90);
    edSalvage = line(p5, "edSalvage", "SalvageValue", 110, 155, 90);
    edLifetime = spin(p5, "edLifetime", "Lifetime", 110, 180, 60);
    fieldLabel(p5, QStringLiteral("Original Cost:"), 0, 130, 106, edDepCost);
    fieldLabel(p5, QStringLiteral("Salvage Value:"), 0, 155, 106, edSalvage);
    fieldLabel(p5, QStringLiteral("Lifetime (yrs):"), 0, 180, 106, edLifetime);
    SgDec = new QTableWidget(p5);
    SgDec->setObjectName(QStringLiteral("SgDec"));
    SgDec->setGeometry(210, 30, 395, 190);
    SgDec->setColumnCount(4);
    SgDec->horizontalHeader()->hide();
    SgDec->verticalHeader()->hide();
    const int widths[] = {56, 113, 107, 101};
    for (int c = 0; c < 4; ++c) SgDec->setColumnWidth(c, widths[c]);
    SgDec->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBLNO = new QLabel(QStringLiteral("Unable to calculate.  Check cost and/or lifetime."), p5);
    LBLNO->setObjectName(QStringLiteral("LBLNO"));
    LBLNO->setGeometry(210, 224, 300, 22);
    LBLNO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LBLNO->setStyleSheet(QStringLiteral("color: red;"));
    LBLNO->hide();
    BtnLineGraph = new QPushButton(QStringLiteral("Charts"), p5);
    BtnLineGraph->setObjectName(QStringLiteral("BtnLineGraph"));
    BtnLineGraph->setGeometry(10, 212, 100, 27);
    BtnLineGraph->setEnabled(false);  // the chart arrives later

    // 6. Appraisal.
    QWidget* p6 = page("pgAppraisal");
    lblAppraise = pageTitle(p6, "lblAppraise", QStringLiteral("Appraisal Information"));
    cbAppraiser = combo(p6, "cbAppraiser", "AppraisedBy", 130, 32, 200);
    cbAppraiser->setToolTip(QString());
    edAppraisalvalue = line(p6, "edAppraisalvalue", "AppraisalValue", 130, 57, 110);
    dtAppraisal = date(p6, "dtAppraisal", "AppraisalDate", 130, 82, 120);
    edAppraisalNotes = rich(p6, "edAppraisalNotes", "AppraisalNotes", 130, 110, 473, 138);
    fieldLabel(p6, QStringLiteral("Appraised by:"), 4, 32, 122, cbAppraiser);
    fieldLabel(p6, QStringLiteral("Appraised value:"), 4, 57, 122, edAppraisalvalue);
    fieldLabel(p6, QStringLiteral("Appraisal Date:"), 4, 82, 122, dtAppraisal);
    fieldLabel(p6, QStringLiteral("Appraisal Notes:"), 4, 110, 122, edAppraisalNotes);

    // The drop-downs in the order their lists load, each opening its list editor on a double click.
    data::DBComboBox* const combos[] = {cbCategory, cbPurchase, cbLocation, cbPurchasedAt,
                                        cbOwner,    cbHeir,     cbCondition, cbAppraiser};
    for (int i = 0; i < 8; ++i) {
        m_listCombos[i].first = combos[i];
        connect(combos[i], &data::DBComboBox::doubleClicked, this, [this, i] {
            for (auto it = m_listEntries.cbegin(); it != m_listEntries.cend(); ++it)
                if (it.value() == m_listCombos[i].second) DefaultLocations1Click(it.key());
        });
    }

}

QAction* TfrmMain::addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut) {
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    // Entries whose commands are not built yet stay disabled; the built ones enable themselves.
    a->setEnabled(false);
    menu->addAction(a);
    return a;
}

void TfrmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
        return m;
    };

    File1 = menu("File1", QStringLiteral("File"));
    addEntry(File1, "RecommendBelongotoafriend1", QStringLiteral("Recommend Belongo to a friend"));
    addEntry(File1, "Reports2", QStringLiteral("Reports"));
    File1->addSeparator();
    QAction* backup = addEntry(File1, "Create1", QStringLiteral("&Backup Data"));
    QAction* restore = addEntry(File1, "RestoreData1", QStringLiteral("Restore Data"));
    for (QAction* a : {backup, restore}) a->setEnabled(true);
    connect(backup, &QAction::triggered, this, [this] { safety::backupData({tblItems, tblCopy}, sys::exeFolder()); });
    connect(restore, &QAction::triggered, this,
            [this] { safety::restoreData({tblItems, tblCopy}, sys::exeFolder()); });
    File1->addSeparator();
    Markallitemrecords1 = addEntry(File1, "Markallitemrecords1", QStringLiteral("Mark all item records"));
    Clearallmarks1 = addEntry(File1, "Clearallmarks1", QStringLiteral("Clear all marks"));
    for (QAction* a : {Markallitemrecords1, Clearallmarks1}) a->setEnabled(true);
    connect(Markallitemrecords1, &QAction::triggered, this,
            [this] { guarded([this] { Markallitemrecords1Click(); }); });
    connect(Clearallmarks1, &QAction::triggered, this, [this] { guarded([this] { Clearallmarks1Click(); }); });
    File1->addSeparator();
    QAction* exportData = addEntry(File1, "ExportData1", QStringLiteral("&Export Data"));
    exportData->setEnabled(true);
    connect(exportData, &QAction::triggered, this, [this] { guarded([this] { safety::ExportData(*tblItems); }); });
    File1->addSeparator();
    Exit1 = addEntry(File1, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X));
    Exit1->setEnabled(true);
    connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);

    N7Edit1 = menu("N7Edit1", QStringLiteral("Edit"));
    const char* const lists[][2] = {{"Appraisers1", "Appraisers"},
                                    {"Condition1", "Condition"},
                                    {"DefaultLocations1", "&Locations"},
                                    {"DefaultMethodsofPurchase1", "&Method of Purchase"},
                                    {"Categories1", "&Categories"},
                                    {"PurchaseLocation1", "&Purchase Locations"},
                                    {"Owners1", "&Owners"},
                                    {"Heirs1", "&Heirs"}};
    const lists::Kind listKinds[] = {lists::Kind::Appraiser, lists::Kind::Condition, lists::Kind::Location,
                                     lists::Kind::PurchaseMethod, lists::Kind::Category, lists::Kind::PurchaseLocation,
                                     lists::Kind::Owner, lists::Kind::Heir};
    for (int i = 0; i < 8; ++i) {
        QAction* entry = addEntry(N7Edit1, lists[i][0], QString::fromLatin1(lists[i][1]));
        entry->setEnabled(true);
        m_listEntries.insert(entry, int(listKinds[i]));
        connect(entry, &QAction::triggered, this, [this, entry] { DefaultLocations1Click(entry); });
    }
    N7Edit1->addSeparator();
    AddItem1 = addEntry(N7Edit1, "AddItem1", QStringLiteral("&New Item"),
                        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert));
    DeleteItem1 = addEntry(N7Edit1, "DeleteItem1", QStringLiteral("&Delete Item"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    Filter1 = menu("Filter1", QStringLiteral("Filter"));
    struct Group {
        QMenu** menu;
        const char* name;
        const char* caption;
        QAction** all;
        const char* allName;
        QAction** yes;
        const char* yesName;
        const char* yesCaption;
        QAction** no;
        const char* noName;
        const char* noCaption;
    };
    const Group groups[] = {
        {&Markedrecords1, "Markedrecords1", "Marked items", &All1, "All1", &Marked1, "Marked1", "Marked", &UnMarked1,
         "UnMarked1", "UnMarked"},
        {&Personalitems1, "Personalitems1", "Personal items", &All2, "All2", &Personal1, "Personal1", "Personal",
         &Nonpersonal1, "Nonpersonal1", "Non-personal"},
        {&Insureditems1, "Insureditems1", "Insured items", &All3, "All3", &Insure1, "Insure1", "Insured only",
         &Noninsure1, "Noninsure1", "Non-insured only"}};
    for (const Group& g : groups) {
        QMenu* sub = Filter1->addMenu(QString::fromLatin1(g.caption));
        sub->setObjectName(QString::fromLatin1(g.name));
        sub->menuAction()->setObjectName(QString::fromLatin1(g.name) + QStringLiteral("Item"));
        sub->menuAction()->setCheckable(true);
        *g.menu = sub;
        auto* group = new QActionGroup(sub);
        *g.all = addEntry(sub, g.allName, QStringLiteral("All"));
        *g.yes = addEntry(sub, g.yesName, QString::fromLatin1(g.yesCaption));
        *g.no = addEntry(sub, g.noName, QString::fromLatin1(g.noCaption));
        for (QAction* a : {*g.all, *g.yes, *g.no}) {
            a->setCheckable(true);
            a->setEnabled(true);
            group->addAction(a);
            // The group's own check mark follows once the filter is in force.
            connect(a, &QAction::triggered, this, [this, a] {
                a->setChecked(true);
                guarded([this] { ApplyTheFilter(); });
            });
        }
        (*g.all)->setChecked(true);
        m_filterChoices << *g.all;
    }
    Filter1->addSeparator();
    Advanced1 = addEntry(Filter1, "Advanced1", QStringLiteral("Advanced"));
    Clearallfilters1 = addEntry(Filter1, "Clearallfilters1", QStringLiteral("Clear all filters"));
    for (QAction* a : {Advanced1, Clearallfilters1}) a->setEnabled(true);
    connect(Advanced1, &QAction::triggered, this, [this] { guarded([this] { Advanced1Click(); }); });
    connect(Clearallfilters1, &QAction::triggered, this, [this] { guarded([this] { Clearallfilters1Click(); }); });

    View2 = menu("View2", QStringLiteral("View"));
    QAction* lookup = addEntry(View2, "ItemChart1", QStringLiteral("&Item Lookup"), QKeySequence(Qt::Key_F9));
    lookup->setEnabled(true);
    connect(lookup, &QAction::triggered, this, [this] { guarded([this] { btLookupClick(); }); });
    addEntry(View2, "PieChart1", QStringLiteral("Pi&e Charts"));
    View2->addSeparator();
    QMenu* tabs = View2->addMenu(QStringLiteral("Tabs"));
    tabs->setObjectName(QStringLiteral("Tabs1"));
    tabs->menuAction()->setObjectName(QStringLiteral("Tabs1Item"));
    const char* const tabNames[][2] = {{"InformationTab1", "Information Tab"}, {"DetailsTab1", "Details Tab"},
                                         {"NotesTab1", "Notes Tab"},             {"PictureTab1", "Picture Tab"},
                                         {"DepreciationTab1", "Depreciation Tab"}, {"AppraisalTab1", "Appraisal Tab"}};
    for (const auto& t : tabNames) tabEntries << addEntry(tabs, t[0], QString::fromLatin1(t[1]));
    NextTab1 = addEntry(View2, "NextTab1", QStringLiteral("Next Tab"), QKeySequence(Qt::CTRL | Qt::Key_N));
    PreviousTab1 = addEntry(View2, "PreviousTab1", QStringLiteral("Previous Tab"), QKeySequence(Qt::CTRL | Qt::Key_P));
    View2->addSeparator();
    NextItem1 = addEntry(View2, "NextItem1", QStringLiteral("&Next Item"), QKeySequence(Qt::Key_PageDown));
    PreviousItems1 = addEntry(View2, "PreviousItems1", QStringLiteral("&Previous Item"), QKeySequence(Qt::Key_PageUp));

    Options1 = menu("Options1", QStringLiteral("Options"));
    Clearwhenadding1 = addEntry(Options1, "Clearwhenadding1", QStringLiteral("Clear fields when adding new items"));
    Clearwhenadding1->setCheckable(true);
    Clearwhenadding1->setChecked(true);
    Showflybyhints1 = addEntry(Options1, "Showflybyhints1", QStringLiteral("Show fly-by hints?"));
    Showflybyhints1->setCheckable(true);
    Showflybyhints1->setChecked(true);
    Options1->addSeparator();
    addEntry(Options1, "SetLabelFont", QStringLiteral("Set label font/color"));
    addEntry(Options1, "SetDataFont", QStringLiteral("Set data font/colors"));
    Options1->addSeparator();
    QAction* setPassword = addEntry(Options1, "Setpassword1", QStringLiteral("Set password"));
    setPassword->setEnabled(true);
    connect(setPassword, &QAction::triggered, this, [this] { guarded([this] { Setpassword1Click(); }); });

    Language1 = menu("Language1", QStringLiteral("Language"));
    const char* const languages[] = {"Dutch", "English", "French", "German", "Italian", "Portuguese",
                                     "Russian", "Spanish", "Catalan"};
    for (int i = 0; i < 9; ++i) {
        const QByteArray name = QByteArray(languages[i]) + "1";
        QAction* a = addEntry(Language1, name.constData(), QString::fromLatin1(languages[i]));
        a->setProperty("tag", i + 1);
    }

    Help1 = menu("Help1", QStringLiteral("Help"));
    Help2 = addEntry(Help1, "Help2", QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
    Help2->setEnabled(true);
    connect(Help2, &QAction::triggered, this, &TfrmMain::Help2Click);
    addEntry(Help1, "Versioncheck1", QStringLiteral("Version check"));
    addEntry(Help1, "Sendtechsupportemail1", QStringLiteral("Send tech support e-mail"));
    addEntry(Help1, "Contents1", QStringLiteral("Tarvelle Website"));
    Help1->addSeparator();
    addEntry(Help1, "About1", QStringLiteral("&About"));
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TfrmMain::FormCreate() {
    adImageMain->show();
    pnlCJAd->hide();
    memoAd->move(5000, 5000);
    setWindowTitle(QStringLiteral("Belongo 1.5.1"));
    Notebook1->setCurrentIndex(0);
    TabSet1->setCurrentIndex(0);
    pnlPassword->hide();
    for (const auto& [combo, kind] : m_listCombos)
        guarded([&] { lists::LoadChoiceList(combo, lists::ChoiceListPath(lists::Kind(kind))); });
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void TfrmMain::FormShow() {
    const QString folder = sys::exeFolder();

    // 1. The sponsor panel draws from the generator.
    m_random.seed(quint32(sys::now().toMSecsSinceEpoch()));
    // 2. The help file.
    m_helpFile = core::PathJoin(folder, QStringLiteral("belongo.hlp"));
    // 3. Four-digit years, times without seconds.
    core::AdjustDateFormats();

    // 4. No inventory yet: offer to create it. Translation is not on yet, so this is English.
    if (!table::files::exists(folder, kItemsFile)) {
        ui::dialogs().messageBox(ui::MessageKind::Error,
                                 QStringLiteral("The items.dat file was not found. This file contains inventory data!"),
                                 ui::Buttons::Ok);
        if (ui::dialogs().messageBox(ui::MessageKind::Confirmation, QStringLiteral("Create a new empty dataset?"),
                                     ui::Buttons::YesNo) != ui::Button::Yes)
            return;
        try {
            core::CreateNewDataset();
        } catch (const table::Error& e) {
            showPlatformError(e.message());
            return;
        }
    }

    // 5. and 6. The tables live beside the executable; bring them to the current format. A table
    // that cannot be read is reported by its open below, not here.
    tblItems->setDatabaseName(folder);
    tblCopy->setDatabaseName(folder);
    tblLang->setDatabaseName(folder);
    // Another table's file copied in place of one of these is refused at open, not met later.
    tblItems->setExpectedDefinition(core::ItemsTableDef(false));
    tblCopy->setExpectedDefinition(core::ItemsTableDef(false));
    tblLang->setExpectedDefinition(core::LangTableDef());
    for (const QString& name : {kItemsFile, kLangFile}) {
        try {
            table::files::upgrade(folder, name);
        } catch (const table::Error&) {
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

    // 8. Both long-lived windows in the chosen language.
    core::translateForm(this);
    if (m_report) core::translateForm(m_report);

    // 9. and 10. The inventory, with one offer to repair it.
    if (!openItems()) return;

    // 11.
    try {
        tblCopy->open();
    } catch (const table::Error& e) {
        showPlatformError(e.message());
    }

    // 12. Page titles.
    SetInfo();

    // 14. Start in browse state.
    if (tblItems->editing()) tblItems->cancel();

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
                                     core::translate(QStringLiteral("The items.dat file is broken.  Attempt to repair?")),
                                     ui::Buttons::YesNo) != ui::Button::Yes) {
            core::ErrorBox(core::translate(QStringLiteral("You may have to restore or unzip a backup copy of the data")));
            endProgram(1);
            return false;
        }
        try {
            core::CreateNewDataset();
        } catch (const table::Error&) {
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
                core::translate(QStringLiteral("The items.dat file could not be repaired.  You must go to a backup!")),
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

void TfrmMain::versionCheckReminder() {
    settings::RegIniFile ini(core::RegKeyPath());
    int stored = -1;
    try {
        stored = ini.readInteger(QStringLiteral("Options"), QStringLiteral("Days"), -1);
    } catch (const settings::Error&) {
        // A value of the wrong kind reads as absent and is replaced.
    }
    const int today = dayNumber(sys::today());
    const VersionReminder r = versionReminderFor(stored, today);
    if (r.show)
        core::InfoBox(QStringLiteral("It has been over 6 weeks since checking for a new version.  Click on the Help | "
                                     "Version Check menu to make sure you have the latest version."));
    if (r.write) {
        try {
            ini.writeInteger(QStringLiteral("Options"), QStringLiteral("Days"), today);
        } catch (const settings::Error& e) {
            showPlatformError(e.text());
        }
    }
}

void TfrmMain::btPassOKClick() {
    if (!m_lock) return;
    switch (m_lock->check(edPassword->text())) {
    case safety::PasswordLock::Action::Unlock:
        safety::ClearPasswordBox(edPassword);
        pnlPassword->hide();
        for (auto it = m_enabledBeforeLock.cbegin(); it != m_enabledBeforeLock.cend(); ++it)
            it.key()->setEnabled(it.value());
        m_enabledBeforeLock.clear();
        edName->setFocus();
        break;
    case safety::PasswordLock::Action::TryAgain:
        safety::ClearPasswordBox(edPassword);
        edPassword->setFocus();
        break;
    case safety::PasswordLock::Action::EndProgram:
        safety::ClearPasswordBox(edPassword);
        close();
        break;
    }
}

void TfrmMain::btPassCancelClick() { close(); }

void TfrmMain::Setpassword1Click() { safety::ChangeThePassword(this); }

void TfrmMain::SetInfo() {
    const QString name = tblItems->active() ? tblItems->asString(QStringLiteral("ItemName")) : QString();
    const std::pair<QLabel*, const char*> titles[] = {{LblName, "Depreciation Schedules - %s"},
                                                      {lblNotes, "Notes - %s"},
                                                      {LblDetail, "Detailed Information - %s"},
                                                      {lblAppraise, "Appraisal Information - %s"},
                                                      {lblPicture, "Picture - %s"}};
    for (const auto& [label, format] : titles) {
        QString text = core::translate(QString::fromLatin1(format));
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0) text.replace(at, 2, name);
        label->setText(text);
    }
    QCoreApplication::processEvents();
}

void TfrmMain::Timer1Timer() {
    if (m_splash) {
        m_splash->deleteLater();
        m_splash = nullptr;
    }
    Timer1->stop();
}

void TfrmMain::EsTile1MouseMove() {
    if (lblWeb->palette().color(QPalette::WindowText) != QColor(Qt::gray)) {
        QPalette p = lblWeb->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        lblWeb->setPalette(p);
    }
}

void TfrmMain::Help2Click() { ui::helpViewer().showHelp(m_helpFile, QStringLiteral("Welcome")); }

void TfrmMain::Exit1Click() { close(); }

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

// ---------------------------------------------------------------------------------------------
// Close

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
            core::translate(QStringLiteral("Item is being edited.  Closing will lose changes.  Really close?")),
            ui::Buttons::YesNo) != ui::Button::Yes) {
        canClose = false;
        return;
    }
    canClose = true;
    if (sys::now() >= QDateTime(QDate(2002, 5, 1), QTime(0, 0)))
        ui::dialogs().messageBox(ui::MessageKind::Plain,
                                 QStringLiteral("This version is over a year old.  Check ") +
                                     QString::fromLatin1(kWebAddress) + QStringLiteral(" for the latest version"),
                                 ui::Buttons::Ok);
}

void TfrmMain::FormClose() {
    // Closing with an edit in progress drops it.
    if (tblItems->editing()) tblItems->cancel();
}

// ---------------------------------------------------------------------------------------------
// Item editing

void TfrmMain::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const table::Abort&) {
        // Already reported, or stopped on purpose.
    } catch (const table::Error& e) {
        showPlatformError(e.message());
    } catch (const settings::Error& e) {
        showPlatformError(e.text());
    } catch (const lists::Error& e) {
        showPlatformError(e.text());
    } catch (const safety::PasswordError& e) {
        showPlatformError(e.text());
    }
}

void TfrmMain::tblItemsNewRecord(table::Table& t) {
    const QDateTime now = sys::now();
    t.setValue(QStringLiteral("Paid"), true);
    t.setValue(QStringLiteral("Insured"), false);
    t.setValue(QStringLiteral("Personal"), true);
    t.setValue(QStringLiteral("Quantity"), 0);
    t.setValue(QStringLiteral("Lifetime"), 0);
    t.setValue(QStringLiteral("DateAdded"), now.date());
    t.setValue(QStringLiteral("TimeAdded"), now.time());
    t.setValue(QStringLiteral("DateChanged"), now.date());
    t.setValue(QStringLiteral("TimeChanged"), now.time());
}

void TfrmMain::tblItemsBeforePost(table::Table& t) {
    const QDateTime now = sys::now();
    t.setValue(QStringLiteral("DateChanged"), now.date());
    t.setValue(QStringLiteral("TimeChanged"), now.time());
}

table::PostErrorAction TfrmMain::tblItemsPostError(table::Table&, const table::Error&) {
    core::ErrorBox(core::translate(QStringLiteral("Duplicate item name.  Change the item name.")));
    selectTab(0);
    edName->setFocus();
    return table::PostErrorAction::Abort;
}

void TfrmMain::btAddClick() {
    selectTab(0);
    edName->setFocus();
    const bool copy = !Clearwhenadding1->isChecked();
    bool found = false;
    if (copy) {
        tblCopy->refresh();
        found = tblCopy->findKey({tblItems->asString(QStringLiteral("ItemName"))});
    }
    tblItems->insert();
    if (copy && found) {
        for (int i = 0; i < tblItems->fieldCount(); ++i) tblItems->setValue(i, tblCopy->record().value(i));
        tblItems->setValue(QStringLiteral("ItemName"), QVariant());
        tblItems->setValue(QStringLiteral("Model"), QVariant());
        tblItems->setValue(QStringLiteral("SerialNo"), QVariant());
        const QDateTime now = sys::now();
        tblItems->setValue(QStringLiteral("DateAdded"), now.date());
        tblItems->setValue(QStringLiteral("TimeAdded"), now.time());
    }
}

void TfrmMain::btSaveClick() {
    if (core::IsBlank(edName->text())) {
        core::ErrorBox(core::translate(QStringLiteral("The item name must not be blank")));
        return;
    }
    try {
        tblItems->post();
    } catch (const table::Abort&) {
        // The post-error handler has told the user; the typed values stay.
    }
    rememberTypedChoices();
    SetInfo();
}

void TfrmMain::rememberTypedChoices() {
    // Condition and appraiser are offered but not learned.
    for (const auto& [combo, kind] : m_listCombos) {
        if (lists::Kind(kind) == lists::Kind::Condition || lists::Kind(kind) == lists::Kind::Appraiser) continue;
        lists::RememberChoice(combo, lists::ChoiceListPath(lists::Kind(kind)));
    }
}

void TfrmMain::DefaultLocations1Click(QObject* sender) {
    const auto kind = lists::Kind(m_listEntries.value(sender, int(lists::Kind::Location)));
    for (const auto& [combo, k] : m_listCombos)
        if (lists::Kind(k) == kind) guarded([&] { lists::EditChoiceList(this, kind, combo); });
}

void TfrmMain::btCancelClick() {
    if (ui::dialogs().messageBox(ui::MessageKind::Information, core::translate(QStringLiteral("Cancel Changes?")),
                                 ui::Buttons::YesNo) == ui::Button::Yes)
        tblItems->cancel();
}

void TfrmMain::btDeleteClick() {
    if (ui::dialogs().messageBox(ui::MessageKind::Information,
                                 core::translate(QStringLiteral("Delete Item?  Items cannot be undeleted!")),
                                 ui::Buttons::YesNo) == ui::Button::Yes)
        tblItems->deleteRecord();
}

void TfrmMain::btNextClick() { tblItems->next(); }

void TfrmMain::PreviousItems1Click() { tblItems->prior(); }

void TfrmMain::dsItemsStateChange() {
    const bool editing = tblItems->editing();
    for (QWidget* w : std::initializer_list<QWidget*>{btAdd, btDelete, btLookup, nav}) w->setEnabled(!editing);
    for (QAction* a : {NextItem1, PreviousItems1, AddItem1, DeleteItem1}) a->setEnabled(!editing);
    btSave->setEnabled(editing);
    btCancel->setEnabled(editing);
    if (editing) {
        lblFilter->setText(core::translate(tblItems->state() == table::State::Insert ? QStringLiteral("Inserting")
                                                                                     : QStringLiteral("Editing")));
    } else {
        ToggleFilter();
    }
}

// ---------------------------------------------------------------------------------------------
// Lookup window

void TfrmMain::btLookupClick() {
    if (!tblItems->active()) return;
    {
        TfrmLookup frmLookup(tblItems, this);
        core::translateForm(&frmLookup);
        frmLookup.exec();
    }
    // An edit begun in the grid is kept.
    if (tblItems->editing()) tblItems->post();
}

// ---------------------------------------------------------------------------------------------
// Filters and marks

void TfrmMain::ApplyTheFilter() {
    views::FilterList conditions;
    if (!All1->isChecked())
        conditions.append(views::flagCondition(QStringLiteral("Marked"), Marked1->isChecked()));
    if (!All2->isChecked())
        conditions.append(views::flagCondition(QStringLiteral("Personal"), Personal1->isChecked()));
    if (!All3->isChecked())
        conditions.append(views::flagCondition(QStringLiteral("Insured"), Insure1->isChecked()));
    try {
        // Applying posts a pending edit first; when that is refused the table keeps its filter.
        if (tblItems->active())
            conditions.apply(*tblItems);
    } catch (...) {
        showFilterChoices();
        throw;
    }
    wwFilterDialog1 = conditions;
    m_filterChoices = {All1->actionGroup()->checkedAction(), All2->actionGroup()->checkedAction(),
                       All3->actionGroup()->checkedAction()};
    showFilterChoices();
    ToggleFilter();
}

void TfrmMain::showFilterChoices() {
    const QMenu* const groups[] = {Markedrecords1, Personalitems1, Insureditems1};
    const QAction* const all[] = {All1, All2, All3};
    for (int i = 0; i < 3; ++i) {
        m_filterChoices[i]->setChecked(true);
        groups[i]->menuAction()->setChecked(m_filterChoices[i] != all[i]);
    }
}

bool TfrmMain::IsFilterOn() const { return wwFilterDialog1.count() > 0; }

void TfrmMain::ToggleFilter() {
    const bool on = IsFilterOn();
    Filter1->setTitle(core::translate(on ? QStringLiteral("FILTER") : QStringLiteral("Filter")));
    lblFilter->setText(core::translate(on ? QStringLiteral("Filter: On") : QStringLiteral("Filter: Off")));
    lblFilter->setStyleSheet(on ? QStringLiteral("color: red; background: transparent;")
                                : QStringLiteral("color: navy; background: transparent;"));
}

void TfrmMain::Advanced1Click() {
    if (tblItems->active()) {
        views::FilterDialog dialog(wwFilterDialog1, *tblItems, this);
        core::translateForm(&dialog);
        dialog.exec();
    }
    ToggleFilter();
}

void TfrmMain::Clearallfilters1Click() {
    // Nothing changes before the pending edit is posted.
    if (tblItems->active())
        views::FilterList().apply(*tblItems);
    wwFilterDialog1.clear();
    m_filterChoices = {All1, All2, All3};
    showFilterChoices();
    ToggleFilter();
}

bool TfrmMain::MarkUnmarkAll(bool mark) {
    if (tblItems->editing()) {
        ui::dialogs().messageBox(
            ui::MessageKind::Error,
            core::translate(QStringLiteral("First save or cancel changes made to this item before marking/clearing.")),
            ui::Buttons::Ok);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    return views::markAll(*tblItems, mark);
}

void TfrmMain::Markallitemrecords1Click() {
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation, core::translate(QStringLiteral("Really mark all items?")),
                                 ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    if (MarkUnmarkAll(true))
        ui::dialogs().messageBox(ui::MessageKind::Information, core::translate(QStringLiteral("Marks on items were set")),
                                 ui::Buttons::Ok);
}

void TfrmMain::Clearallmarks1Click() {
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                 core::translate(QStringLiteral("Really clear all marks on items?")),
                                 ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    if (MarkUnmarkAll(false))
        ui::dialogs().messageBox(ui::MessageKind::Information,
                                 core::translate(QStringLiteral("Marks on all items were cleared")), ui::Buttons::Ok);
}

void TfrmMain::dsItemsDataChange(int) {
    DoDepreciation();
    SetInfo();
    FillMemo();
}

void TfrmMain::DoDepreciation() {
    if (!tblItems->active()) return;
    views::DoDepreciation(views::depreciationInput(tblItems->record(), edDate->text()), SgDec, sgDouble, sgLine,
                          sgSum, LBLNO, RadioGroup1->itemIndex());
}

void TfrmMain::RadioGroup1Click() { DoDepreciation(); }

void TfrmMain::FillMemo() {
    Memo1->clear();
    if (!tblItems->active()) return;
    Memo1->setPlainText(app::itemSummary(tblItems->record(), sys::now()).join(QChar('\n')));
}

void TfrmMain::selectTab(int index) {
    TabSet1Change();
    if (TabSet1->currentIndex() == index)
        TabSet1Click();
    else
        TabSet1->setCurrentIndex(index);
}

void TfrmMain::TabSet1Change() {
    // Taking the focus makes the field being edited hand its value to the record.
    TabSet1->setFocus();
}

void TfrmMain::TabSet1Click() {
    Notebook1->setCurrentIndex(TabSet1->currentIndex());
    DoDepreciation();
}

void TfrmMain::NextTab1Click() { selectTab((TabSet1->currentIndex() + 1) % TabSet1->count()); }

void TfrmMain::PreviousTab1Click() {
    selectTab((TabSet1->currentIndex() + TabSet1->count() - 1) % TabSet1->count());
}

void TfrmMain::Showflybyhints1Click() { m_showHints = Showflybyhints1->isChecked(); }

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // With hints off, the window's controls keep quiet; the navigator keeps its own hints.
    if (event->type() == QEvent::ToolTip && !m_showHints) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !nav->isAncestorOf(w)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
