// The main window's own controls around the item page, each wired where it is made.

#include "Cfinvm.h"

#include "app/artwork/artwork.h"
#include "app/itempage.h"
#include "app/widgets.h"
#include "belongo/version.h"
#include "core/translation.h"
#include "lists/fonts.h"
#include "net/commands.h"
#include "platform/data/datasource.h"
#include "platform/data/locate.h"
#include "platform/ui/clicklabel.h"
#include "safety/password.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>

// Builds all of the main window's controls outside the item page on EsTile1. EsTile1 has a fixed
// size of 623 by 420, so the absolute geometries below stay valid. The table and data-source
// callbacks are attached last, after every control they may touch exists.
void TfrmMain::buildLayout() {
    EsTile1 = new app::TileBackground;
    EsTile1->setObjectName(QStringLiteral("EsTile1"));
    EsTile1->setTile(artwork::backgroundTile());
    // "System" is no face here; the metric-compatible Liberation Sans stands in, so that the
    // captions fit the places the design gives them.
    QFont base;
    base.setFamilies({QStringLiteral("System"), QStringLiteral("Liberation Sans")});
    // A pixel size, unlike a point size, does not change with the screen's logical DPI, so the
    // captions keep the widths that the fixed geometries assume.
    base.setPixelSize(13);
    EsTile1->setFont(base);
    EsTile1->setFixedSize(623, 420);
    setCentralWidget(EsTile1);
    // TileBackground turns on mouse tracking, so this fires on every move over the background, not
    // only while a button is held.
    on(EsTile1, &app::TileBackground::mouseMoved, [this] { EsTile1MouseMove(); });

    // The shadows under the buttons and the navigator.
    const QRect shadows[] = {{253, 356, 115, 25}, {377, 356, 115, 25}, {506, 356, 115, 25},
                             {378, 391, 115, 25}, {506, 391, 115, 25}, {8, 356, 127, 26}};
    // Each shadow uses 64 bands and is owned by EsTile1. Siblings created earlier stack beneath
    // later ones, so the buttons and navigator made below are drawn over them.
    for (const QRect& r : shadows) (new app::GradientShadow(64, EsTile1))->setGeometry(r);

    adImageMain = new ui::ClickLabel(EsTile1);
    adImageMain->setObjectName(QStringLiteral("adImageMain"));
    adImageMain->setGeometry(68, 4, 471, 65);
    adImageMain->setPixmap(artwork::bannerPicture());
    adImageMain->setCursor(Qt::PointingHandCursor);
    lists::KeepOwnFont(adImageMain);

    pnlCJAd = new QFrame(EsTile1);
    pnlCJAd->setObjectName(QStringLiteral("pnlCJAd"));
    pnlCJAd->setGeometry(15, 2, 593, 65);
    pnlCJAd->setFrameShape(QFrame::Panel);
    // The sponsor labels' look and behaviour come with the sponsor panel (net::attachSponsorPanel).
    (new ui::ClickLabel(pnlCJAd))->setObjectName(QStringLiteral("lblAd1"));
    (new ui::ClickLabel(pnlCJAd))->setObjectName(QStringLiteral("lblAd2"));

    // The pages take 70 to 326 vertically, and the tab bar placed next starts at y 326, where they
    // end.
    Notebook1 = new app::ItemPage(dsItems, EsTile1);
    Notebook1->setGeometry(5, 70, 613, 256);

    TabSet1 = new QTabBar(EsTile1);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setGeometry(5, 326, 613, 21);
    // RoundedSouth draws the tabs hanging from the lower edge, so they read as tabs of the pages
    // just above.
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(true);
    // The seven titles follow the order of ItemPage::Page, from Basic to Documents.
    for (const char* t : {"Basic Information", "Details", "Notes", "Picture", "Depreciation",
                          "Appraisal", "Documents"})
        TabSet1->addTab(QString::fromLatin1(t));
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPixelSize(11);
    TabSet1->setFont(tabFont);
    TabSet1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 7px; }"));
    // tabBarClicked comes on every click, even on the tab already current, and before any change.
    // currentChanged comes only when the index really changes, also when code sets it.
    on(TabSet1, &QTabBar::tabBarClicked, [this] { TabSet1Change(); });
    on(TabSet1, &QTabBar::currentChanged, [this] { TabSet1Click(); });

    Notebook1->documentsPage()->setHost(this);
    // The Documents page can ask to be shown. The window brings it up through selectTab, so the
    // tab bar and the pages stay in step.
    on(Notebook1->documentsPage(), &documents::DocumentsPage::showRequested,
       [this] { selectTab(app::ItemPage::Documents); });

    nav = new app::Navigator(EsTile1);
    nav->setObjectName(QStringLiteral("nav"));
    nav->setGeometry(5, 352, 125, 25);
    nav->setTable(tblItems);
    on(nav, &app::Navigator::locateRequested, [this] {
        // Locate is ignored while the table is not active. Otherwise the dialog is translated and
        // then run modally on the same table.
        if (!tblItems->active())
            return;
        data::LocateDialog dialog(tblItems, this);
        core::translateForm(&dialog);
        dialog.exec();
    });

    // One entry per command button: the member that receives the pointer, its object name, its
    // caption with the & mnemonic, its top-left corner and its handler. Each button is 115 by 25
    // and sits just up and to the left of one of the shadows above.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        QPoint at;
        void (TfrmMain::*handler)();
    } buttons[] = {
        {&btLookup, "btLookup", "Lookup", {248, 351}, &TfrmMain::btLookupClick},
        {&btAdd, "btAdd", "&New Item", {372, 351}, &TfrmMain::btAddClick},
        {&btSave, "btSave", "&Save Changes", {500, 351}, &TfrmMain::btSaveClick},
        {&btDelete, "btDelete", "&Delete Item", {372, 386}, &TfrmMain::btDeleteClick},
        {&btCancel, "btCancel", "&Cancel Changes", {500, 386}, &TfrmMain::btCancelClick}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), EsTile1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(QRect(b.at, QSize(115, 25)));
        // The member-function pointer is captured by value, so each lambda calls its own handler
        // on this window.
        on(button, &QPushButton::clicked, [this, handler = b.handler] { (this->*handler)(); });
        *b.button = button;
    }
    // Save and Cancel start disabled. The Escape shortcut below checks btCancel, so until it is
    // enabled Escape does nothing outside the password panel.
    btSave->setEnabled(false);
    btCancel->setEnabled(false);

    lblFilter = new ui::ClickLabel(QStringLiteral("Filter: Off"), EsTile1);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setGeometry(248, 389, 113, 23);
    lblFilter->setFont(app::timesFont(19));
    lblFilter->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    lblFilter->setCursor(Qt::PointingHandCursor);
    // The filter indicator and the web address are shaded labels, which keep their fonts.
    lists::KeepOwnFont(lblFilter);
    // A click on the filter indicator runs the same handler as Advanced1Click.
    on(lblFilter, &ui::ClickLabel::clicked, [this] { Advanced1Click(); });

    lblWeb = new ui::ClickLabel(QString::fromLatin1(belongo::kWebAddress), EsTile1);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    // Two pixels wider to the left than the design, where its face is a little wider.
    lblWeb->setGeometry(5, 394, 171, 23);
    lblWeb->setFont(app::timesFont(19));
    lblWeb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWeb->setCursor(Qt::PointingHandCursor);
    // The gray is set through the palette rather than a style sheet, so the label's own font setup
    // stays untouched.
    QPalette webPalette = lblWeb->palette();
    webPalette.setColor(QPalette::WindowText, Qt::gray);
    lblWeb->setPalette(webPalette);
    lists::KeepOwnFont(lblWeb);

    pnlPassword = new QFrame(EsTile1);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    // Its left edge at 624 lies past the background's width of 623, so at this geometry the panel
    // is not visible on the tile.
    pnlPassword->setGeometry(624, 88, 619, 353);
    pnlPassword->setFrameShape(QFrame::Panel);
    pnlPassword->setAutoFillBackground(true);
    auto* passLabel = new QLabel(QStringLiteral("Type in your password:"), pnlPassword);
    passLabel->setObjectName(QStringLiteral("lblPassword"));
    passLabel->setGeometry(180, 60, 260, 22);
    passLabel->setFont(app::timesFont(16, true));
    edPassword = new QLineEdit(pnlPassword);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setGeometry(180, 88, 260, 24);
    edPassword->setEchoMode(QLineEdit::Password);
    lblHint = new QLabel(QStringLiteral("Hint:"), pnlPassword);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(180, 118, 400, 22);
    auto* btPassOK = new QPushButton(QStringLiteral("&OK"), pnlPassword);
    btPassOK->setObjectName(QStringLiteral("btPassOK"));
    btPassOK->setGeometry(180, 150, 120, 27);
    btPassOK->setDefault(true);
    auto* btPassCancel = new QPushButton(QStringLiteral("Cancel"), pnlPassword);
    btPassCancel->setObjectName(QStringLiteral("btPassCancel"));
    btPassCancel->setGeometry(320, 150, 120, 27);
    safety::SetupPasswordBox(edPassword);
    on(btPassOK, &QPushButton::clicked, [this] { btPassOKClick(); });
    on(btPassCancel, &QPushButton::clicked, [this] { btPassCancelClick(); });
    // Return inside the password edit clicks OK directly.
    connect(edPassword, &QLineEdit::returnPressed, btPassOK, &QPushButton::click);
    // The panel behaves as a dialog: Return presses OK wherever the focus is on it.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* ok = new QShortcut(QKeySequence(key), pnlPassword);
        // WidgetWithChildrenShortcut limits these keys to the moments when the focus is inside
        // pnlPassword, so Return elsewhere in the window does not press OK.
        ok->setContext(Qt::WidgetWithChildrenShortcut);
        connect(ok, &QShortcut::activated, btPassOK, &QPushButton::click);
    }
    // Escape is the cancel button of whatever covers the window: the password panel's Cancel
    // while it shows, else "Cancel Changes" while that is enabled. One shortcut, so the two can
    // never compete for the key.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // btPassCancel is a local pointer and is captured by value. The panel, as its parent, keeps
    // the button alive for as long as the shortcut exists.
    connect(escape, &QShortcut::activated, this, [this, btPassCancel] {
        if (pnlPassword->isVisible())
            btPassCancel->click();
        else if (btCancel->isEnabled())
            btCancel->click();
    });

    memoAd = new QTextEdit(EsTile1);
    memoAd->setObjectName(QStringLiteral("memoAd"));
    memoAd->setGeometry(0, 0, 185, 89);

    // The sponsor panel gets a callback that draws a number from m_random below the bound it
    // passes in.
    net::attachSponsorPanel(this, tblItems,
                            [this](int bound) { return int(m_random.bounded(bound)); });

    // These table callbacks are plain function members. The post-error handler's result is handed
    // back to the table.
    tblItems->onNewRecord = [this](table::Table& t) { tblItemsNewRecord(t); };
    tblItems->onBeforePost = [this](table::Table& t) { tblItemsBeforePost(t); };
    tblItems->onPostError = [this](table::Table& t, const table::Error& e) {
        return tblItemsPostError(t, e);
    };
    // Every state change of dsItems goes to dsItemsStateChange.
    on(dsItems, &data::DataSource::stateChanged, [this] { dsItemsStateChange(); });
}
