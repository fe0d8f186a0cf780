/*
 * Builds the report selection window and turns its choices into a filtered, sorted report preview.
 * The constructor lays out every widget at fixed positions and wires each handler through the
 * guard. Showing the window refills the sort fields, the catalogue choice and the six pick lists,
 * then reads the saved report font; closing saves it again. The Preview button snapshots the
 * choices as a ReportCriteria, builds the catalogue's layout and a filtered query, lays out the
 * pages and passes them to the previewer. The filter, the description and the query all read the
 * same criteria snapshot.
 */
#include "Invrep.h"

#include "core/translation.h"
#include "lists/choicelists.h"
#include "lists/fonts.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/report/rowsource.h"
#include "platform/settings/reginifile.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"
#include "platform/ui/radiogroup.h"
#include "reports/qNoteRep.h"
#include "reports/qValrep.h"
#include "reports/qappr.h"
#include "reports/qcatrep.h"
#include "reports/qcondrep.h"
#include "reports/qinvrep.h"
#include "reports/qlistrep.h"
#include "reports/qpixrep.h"
#include "reports/qroomrep.h"
#include "reports/qsummrep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

namespace reports {

// The index is the catalogue row of ListBox1, so the order of these cases must follow the
// catalogue's order.
std::unique_ptr<ReportLayout> CreateReportLayout(int index) {
    switch (index) {
        case 0:
            return std::make_unique<TfrmDetailReport>();
        case 1:
            return std::make_unique<TfrmRoomReport>();
        case 2:
            return std::make_unique<TfrmSummaryReport>();
        case 3:
            return std::make_unique<TfrmAppraisalReport>();
        case 4:
            return std::make_unique<TfrmNoteReport>();
        case 5:
            return std::make_unique<TfrmPictureReport>();
        case 6:
            return std::make_unique<TfrmListingReport>();
        case 7:
            return std::make_unique<TfrmCategoryReport>();
        case 8:
            return std::make_unique<TfrmConditionReport>();
        case 9:
            return std::make_unique<TfrmValueReport>();
        default:
            return nullptr;
    }
}

}  // namespace reports

namespace {

using reports::kCriterionCount;

// Parallel tables indexed by criterion c = page * 2 + side: the constructor's tabs take two
// criteria each, left then right, so each row pairs a checkbox, its list widget and the choice
// list file it loads.
constexpr inventory::Kind kListKinds[kCriterionCount] = {
    inventory::Kind::Category,         inventory::Kind::Location, inventory::Kind::PurchaseMethod,
    inventory::Kind::PurchaseLocation, inventory::Kind::Owner,    inventory::Kind::Heir};
const char* const kCheckNames[kCriterionCount] = {"cbCategories", "cbLocations", "cbPurchaseMethod",
                                                  "cbWhere",      "cbOwner",     "cbHeir"};
const char* const kCheckTexts[kCriterionCount] = {
    "Categories?", "Locations?", "Purchase Method?", "Where Purchased?", "Owner?", "Heir?"};
const char* const kListNames[kCriterionCount] = {
    "PLCategories", "PLLocations", "PLMethodofPurchase", "PLWherePurchased", "PlOwner", "PlHeir"};

// The settings section of the report font; it is read and written under the key "label".
const QString kSection = QStringLiteral("reportfont");

}  // namespace

template <class Sender, class Signal>
void TFrmReport::on(Sender* sender, Signal signal, void (TFrmReport::*handler)()) {
    // The member pointer is captured by value; the inner lambda's reference capture only lives
    // during the call, so nothing dangles.
    connect(sender, signal, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }); });
}

TFrmReport::TFrmReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmReport"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    const auto name = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };

    grWhich = new QGroupBox(QStringLiteral("&Which Report "), this);
    name(grWhich, "grWhich");
    grWhich->setGeometry(8, 8, 280, 160);
    ListBox1 = new QListWidget(grWhich);
    name(ListBox1, "ListBox1");
    ListBox1->setGeometry(8, 20, 264, 132);
    // The row of each entry is the index later passed to SortFieldFor and CreateReportLayout.
    for (const reports::CatalogueEntry& entry : reports::catalogue())
        ListBox1->addItem(QString::fromLatin1(entry.text));

    grSort = new QGroupBox(QStringLiteral("Sort Report By:"), this);
    name(grSort, "grSort");
    grSort->setGeometry(296, 8, 288, 118);
    ComboSort = new QComboBox(grSort);
    name(ComboSort, "ComboSort");
    ComboSort->setGeometry(10, 22, 268, 24);
    cbThen = new QComboBox(grSort);
    name(cbThen, "cbThen");
    cbThen->setGeometry(10, 54, 80, 24);
    // Index 1 ("Then") turns on the second sort key; cbThenClick and criteria() test exactly that
    // index.
    cbThen->addItems({QString(), QStringLiteral("Then")});
    core::setTranslatedItems(cbThen);
    cbSort2 = new QComboBox(grSort);
    name(cbSort2, "cbSort2");
    cbSort2->setGeometry(98, 54, 180, 24);
    cbSort2->setVisible(false);
    cbDescending = new QCheckBox(QStringLiteral("Descending order?"), grSort);
    name(cbDescending, "cbDescending");
    cbDescending->setGeometry(10, 88, 268, 22);

    cbFilter = new QCheckBox(QStringLiteral("&Select items?"), this);
    name(cbFilter, "cbFilter");
    cbFilter->setGeometry(296, 140, 170, 24);
    btFont = new QPushButton(QStringLiteral("&Font"), this);
    name(btFont, "btFont");
    btFont->setGeometry(484, 138, 100, 28);

    grInclude = new QGroupBox(
        QStringLiteral("Include selected items with the following characteristics :"), this);
    name(grInclude, "grInclude");
    grInclude->setGeometry(8, 174, 576, 190);
    // Hidden until "Select items?" is checked; AdjustScreenHeight places the buttons under
    // whichever of cbFilter or this group is shown.
    grInclude->setVisible(false);
    PageControl1 = new QTabWidget(grInclude);
    name(PageControl1, "PageControl1");
    PageControl1->setGeometry(8, 22, 560, 160);

    auto* flags = new QWidget;
    name(flags, "tsFlags");
    const QStringList choices[3] = {{QStringLiteral("All"), QStringLiteral("Insured items only"),
                                     QStringLiteral("Non-Insured items only")},
                                    {QStringLiteral("All"), QStringLiteral("Personal items only"),
                                     QStringLiteral("Non-Personal items only")},
                                    {QStringLiteral("All"), QStringLiteral("Marked items only"),
                                     QStringLiteral("Non-Marked items only")}};
    const char* const groupNames[3] = {"rgInsured", "rgPersonal", "rgMarked"};
    const char* const groupTexts[3] = {"Insured?", "Personal?", "Marked items?"};
    // The groups sit 182 pixels apart (x = 6, 188, 370), each starting on index 0, which
    // criteria() reads as the "All" choice.
    ui::RadioGroup* groups[3];
    for (int i = 0; i < 3; ++i) {
        groups[i] = new ui::RadioGroup(QString::fromLatin1(groupTexts[i]), flags);
        name(groups[i], groupNames[i]);
        groups[i]->setItems(choices[i]);
        groups[i]->setItemIndex(0);
        groups[i]->setGeometry(6 + i * 182, 6, 176, 112);
    }
    rgInsured = groups[0];
    rgPersonal = groups[1];
    rgMarked = groups[2];
    PageControl1->addTab(flags, QStringLiteral("Insured/Personal/Marked"));

    PopupMenu1 = new QMenu(this);
    name(PopupMenu1, "PopupMenu1");
    QAction* selectAll = PopupMenu1->addAction(QStringLiteral("Select all"));
    name(selectAll, "Selectall1");
    QAction* clearAll = PopupMenu1->addAction(QStringLiteral("Clear all"));
    name(clearAll, "Clearall1");
    // Both actions act on the focused pick list only, so the pop-up must give a list focus before
    // it opens.
    on(selectAll, &QAction::triggered, &TFrmReport::Selectall1Click);
    on(clearAll, &QAction::triggered, &TFrmReport::Clearall1Click);

    const char* const pageTexts[3] = {"Category/Locations", "Purchase", "Owner/Heir"};
    for (int page = 0; page < 3; ++page) {
        auto* tab = new QWidget;
        for (int side = 0; side < 2; ++side) {
            // For example page 1, side 1 gives c = 3: "Where Purchased?", PLWherePurchased and the
            // purchase-location list file.
            const int c = page * 2 + side;
            auto* check = new QCheckBox(QString::fromLatin1(kCheckTexts[c]), tab);
            name(check, kCheckNames[c]);
            check->setGeometry(6 + side * 274, 4, 260, 22);
            auto* list = new QListWidget(tab);
            name(list, kListNames[c]);
            list->setGeometry(6 + side * 274, 28, 260, 96);
            // MultiSelection lets each click toggle one row without clearing the others.
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            list->setVisible(false);
            // Tracking on the viewport delivers mouse moves without a button held; the filter on
            // the viewport sends them to eventFilter.
            list->setMouseTracking(true);
            list->viewport()->setMouseTracking(true);
            list->viewport()->installEventFilter(this);
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            // Focus comes first so Selectall1Click and Clearall1Click, which read focusWidget(),
            // act on this list; the position is in viewport coordinates, hence the viewport's
            // mapping.
            connect(list, &QWidget::customContextMenuRequested, this, [this, list](QPoint at) {
                list->setFocus();
                PopupMenu1->exec(list->viewport()->mapToGlobal(at));
            });
            // An unchecked list is only hidden; criteria() still reads its entries and selection,
            // with checked false.
            connect(check, &QCheckBox::toggled, list, &QWidget::setVisible);
            m_checks[c] = check;
            m_lists[c] = list;
        }
        PageControl1->addTab(tab, QString::fromLatin1(pageTexts[page]));
    }

    BtnPrint = new QPushButton(QStringLiteral("Preview"), this);
    name(BtnPrint, "BtnPrint");
    BtnPrint->setDefault(true);
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    name(BtnClose, "BtnClose");
    // Only sized here; AdjustScreenHeight moves them below the visible controls.
    BtnPrint->resize(90, 28);
    BtnClose->resize(90, 28);

    on(ListBox1, &QListWidget::itemClicked, &TFrmReport::ListBox1Click);
    // Both signals call the handler so a mouse click on the current row and a keyboard move each
    // pick the matching sort field.
    on(ListBox1, &QListWidget::currentRowChanged, &TFrmReport::ListBox1Click);
    on(cbThen, &QComboBox::currentIndexChanged, &TFrmReport::cbThenClick);
    on(cbFilter, &QCheckBox::toggled, &TFrmReport::cbFilterClick);
    on(btFont, &QPushButton::clicked, &TFrmReport::btFontClick);
    on(BtnPrint, &QPushButton::clicked, &TFrmReport::BtnPrintClick);
    // Close goes straight to reject; done() still saves the font on this path.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The default previewer opens a modal preview over this window; setPreviewer replaces it.
    m_previewer = [this](report::Pages& pages, const QString& title) {
        report::PreviewWindow preview(pages, core::translate, this);
        preview.setWindowTitle(title);
        preview.exec();
    };
    // Black Arial 9 holds until FormShow reads the saved font.
    m_font.font = QFont(QStringLiteral("Arial"), 9);
    m_font.color = Qt::black;

    // FormCreate
    setWindowTitle(QStringLiteral("Belongo"));
    resize(592, 403);
    AdjustScreenHeight();
}

TFrmReport::~TFrmReport() = default;

bool TFrmReport::isPickList(const QWidget* widget) const {
    // Compares pointers, so ListBox1, also a QListWidget, is never treated as a pick list.
    return std::find(m_lists.begin(), m_lists.end(), widget) != m_lists.end();
}

bool TFrmReport::eventFilter(QObject* watched, QEvent* event) {
    // Moving over a pick list makes it the active control, so the pop-up acts on it.
    if (event->type() == QEvent::MouseMove)
        for (QListWidget* list : m_lists)
            if (list->viewport() == watched)
                list->setFocus(Qt::MouseFocusReason);
    // The event is passed on, so moves still reach the list after the focus change.
    return QDialog::eventFilter(watched, event);
}

void TFrmReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only
    // the program's own show resets the lists.
    if (!event->spontaneous())
        FormShow();
}

void TFrmReport::FormShow() {
    // Without an items table both sort lists end empty with no current item (index -1).
    const QStringList fields = m_items ? m_items->fieldNames() : QStringList();
    for (QComboBox* box : {ComboSort, cbSort2}) {
        box->clear();
        box->addItems(fields);
        box->setCurrentIndex(fields.isEmpty() ? -1 : 0);
    }
    // Runs after the sort lists are filled, so the row change reaches ListBox1Click with fields to
    // choose from.
    ListBox1->setCurrentRow(0);
    for (int c = 0; c < kCriterionCount; ++c) {
        QListWidget* list = m_lists[c];
        QStringList entries;
        // Starting from the current entries means a failed load leaves the list as it was.
        for (int i = 0; i < list->count(); ++i) entries.append(list->item(i)->text());
        // A list file that cannot be read is reported; the list keeps what it had.
        ui::guarded([&] { lists::LoadChoiceList(entries, lists::ChoiceListPath(kListKinds[c])); });
        list->clear();
        list->addItems(entries);
        // A freshly loaded list has every entry selected.
        PlSelectAll(list);
    }
    AdjustScreenHeight();
    ListBox1->setFocus();
    // Read last, replacing the default or any font chosen earlier in the run.
    ReadReportFontSettings();
}

void TFrmReport::done(int result) {
    // FormClose
    ui::guarded([this] { SaveReportFontSettings(); });
    QDialog::done(result);
}

void TFrmReport::ListBox1Click() {
    const QStringList fields = [this] {
        QStringList names;
        for (int i = 0; i < ComboSort->count(); ++i) names.append(ComboSort->itemText(i));
        return names;
    }();
    // A negative result leaves the user's current sort field alone.
    const int field = reports::SortFieldFor(ListBox1->currentRow(), fields);
    if (field >= 0)
        ComboSort->setCurrentIndex(field);
}

void TFrmReport::cbThenClick() {
    const bool then = cbThen->currentIndex() == 1;
    cbSort2->setVisible(then);
    if (!then && cbSort2->count() > 0)
        cbSort2->setCurrentIndex(0);
}

void TFrmReport::cbFilterClick() {
    grInclude->setVisible(cbFilter->isChecked());
    AdjustScreenHeight();
}

void TFrmReport::PlSetAll(QListWidget* list, bool on) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(on);
}

void TFrmReport::Selectall1Click() {
    if (auto* list = qobject_cast<QListWidget*>(focusWidget()); list && isPickList(list))
        PlSetAll(list, true);
}

void TFrmReport::Clearall1Click() {
    if (auto* list = qobject_cast<QListWidget*>(focusWidget()); list && isPickList(list))
        PlSetAll(list, false);
}

void TFrmReport::AdjustScreenHeight() {
    // Worked numbers: with the filter group shown, top = 174 + 190 + 6 = 370 and the height is 370
    // + 28 + 5 = 403; without it, top = 140 + 24 + 6 = 170 and the height is 203.
    const QWidget* anchor = cbFilter->isChecked() ? static_cast<QWidget*>(grInclude) : cbFilter;
    const int top = anchor->y() + anchor->height() + 6;
    // The buttons sit 96 pixels apart, at x = 398 and 494.
    BtnPrint->move(494 - 96, top);
    BtnClose->move(494, top);
    setFixedSize(592, top + BtnPrint->height() + 5);
    if (const QScreen* s = screen()) {
        const int screenHeight = s->geometry().height();
        // A window reaching the screen's bottom is centred vertically instead.
        if (frameGeometry().bottom() >= screenHeight)
            move(x(), (screenHeight - frameGeometry().height()) / 2);
    }
}

void TFrmReport::ReadReportFontSettings() {
    m_font = lists::ReadFontSetting(kSection, QStringLiteral("label"));
}

void TFrmReport::SaveReportFontSettings() {
    lists::WriteFontSetting(kSection, QStringLiteral("label"), m_font);
}

void TFrmReport::btFontClick() {
    bool ok = false;
    // Asked through the installed dialogs; on Cancel ok stays false and the font is kept.
    const ui::FontChoice chosen = ui::dialogs().font(m_font, &ok);
    if (ok)
        m_font = chosen;
}

reports::ReportCriteria TFrmReport::criteria() const {
    reports::ReportCriteria c;
    c.sort1 = ComboSort->currentText();
    c.sort2 = cbSort2->currentText();
    c.sort2Visible = cbThen->currentIndex() == 1;
    c.descending = cbDescending->isChecked();
    c.filter = cbFilter->isChecked();
    // Every entry and its selected flag are copied as parallel lists, even for unchecked criteria
    // or with the filter off; AcceptsRow decides what applies.
    for (int i = 0; i < kCriterionCount; ++i) {
        reports::PickCriterion& p = c.lists[i];
        p.checked = m_checks[i]->isChecked();
        for (int row = 0; row < m_lists[i]->count(); ++row) {
            p.entries.append(m_lists[i]->item(row)->text());
            p.selected.push_back(m_lists[i]->item(row)->isSelected());
        }
    }
    c.insured = rgInsured->itemIndex();
    c.personal = rgPersonal->itemIndex();
    c.marked = rgMarked->itemIndex();
    return c;
}

bool TFrmReport::qryItemsFilterRecord(const table::Record& row) const {
    // The criteria are rebuilt from the widgets on each call, so each row sees the current
    // choices.
    return reports::AcceptsRow(criteria(), row);
}

void TFrmReport::DescribeReportCriteria(QStringList& lines) const {
    reports::DescribeReportCriteria(criteria(), lines);
}

void TFrmReport::BtnPrintClick() {
    const int index = ListBox1->currentRow();
    // Nothing happens without a selected catalogue row or an items table.
    if (index < 0 || !ListBox1->item(index)->isSelected() || !m_items)
        return;
    // A failure on the way (an order the engine refuses) goes to the guard of the button, with
    // the cursor restored and the layout gone; the window stays open.
    ui::WaitCursor cursor;
    std::unique_ptr<reports::ReportLayout> layout = reports::CreateReportLayout(index);
    layout->translateForm();
    layout->setTitle(ListBox1->item(index)->text());
    layout->setFont({m_font.font, m_font.color});
    // The window is modal behind the preview, so its choices hold for the whole run.
    const reports::ReportCriteria chosen = criteria();
    // The snapshot is copied into each lambda, so the description and filter don't read the
    // widgets while the preview runs.
    layout->describeCriteria = [chosen](QStringList& lines) {
        reports::DescribeReportCriteria(chosen, lines);
    };
    table::Query query;
    query.setDatabaseName(m_items->databaseName());
    query.setOnFilterRecord(
        [chosen](const table::Record& row) { return reports::AcceptsRow(chosen, row); });
    // The filter callback and the filtered flag are set before open().
    query.setFiltered(true);
    query.setSql(reports::ReportQueryText(chosen.sort1, chosen.sort2, chosen.descending));
    query.open();
    report::TableSource source(query);
    // Pages refers to the local layout, source and query, so a previewer must be done with it
    // before returning.
    report::Pages pages(layout->layout(), source, core::translate);
    // The wait cursor covers the query and page building but is gone before the modal preview
    // opens.
    cursor.release();
    m_previewer(pages, ListBox1->item(index)->text());
}

int ShowReportSelection(TFrmReport& window, QWidget& mainWindow, table::Table& tblItems) {
    // Set before exec so the show-time FormShow fills the sort lists from this table.
    window.setItemsTable(&tblItems);
    const QScreen* screen = mainWindow.screen();
    const int screenWidth = screen ? screen->geometry().width() : window.width();
    // For example a 1920-pixel screen and a 592-pixel window give x = 664; without a screen the
    // window's own width is used, giving x = 0.
    window.move((screenWidth - window.width()) / 2, mainWindow.y());
    return window.exec();
}
