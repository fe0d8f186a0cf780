/*
 * Builds the item notebook: a stacked widget of seven pages whose data-aware controls are created
 * from the kRows table and bound to one shared data source. Every data change of that source
 * recomputes the depreciation schedule, puts the item's name into the page titles, refills the
 * summary memo and refreshes the documents page. The list drop-downs are kept by kind in m_lists,
 * which serves loading, remembering typed entries and the list editors opened from the Edit menu
 * or a double click. The main window drives the page through focusName, nameText, SetInfo,
 * rememberTypedChoices, setCurrentIndex and DoDepreciation.
 */
#include "itempage.h"

#include "app/summary.h"
#include "app/widgets.h"
#include "core/commands.h"
#include "core/translation.h"
#include "documents/ui/documentspage.h"
#include "inventory/item.h"
#include "lists/choicelists.h"
#include "pictures/ImageDriver.h"
#include "platform/data/datasource.h"
#include "platform/data/dbcontrols.h"
#include "platform/data/dbdateedit.h"
#include "platform/data/dbimage.h"
#include "platform/richtext/dbrichedit.h"
#include "platform/system/clock.h"
#include "platform/ui/guard.h"
#include "platform/ui/radiogroup.h"
#include "views/Ivlncht.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <optional>

namespace app {

namespace {

// Picks which data-aware widget build's switch creates for a row.
enum class Control { Edit, List, Date, Check, Spin, Rich };

// One bound control of the item page, in the order the user tabs through them.
struct Row {
    ItemPage::Page page;
    Control control;
    const char* name;
    std::optional<inventory::Field> field;  // none for a list drop-down: its list's field
    inventory::Kind list;                   // List only
    // In page coordinates. The row's label is placed at the same y.
    QRect box;
    const char* label;  // the buddy label's text; a check box's caption
    // Left edge and width of the buddy label. Rows without a separate label leave these zero.
    int labelX;
    int labelWidth;
    const char* hint = nullptr;  // nullptr: the control's usual hint
};

using P = ItemPage::Page;
using C = Control;
using K = inventory::Kind;
using F = inventory::Field;
constexpr auto kNone = K::Category;  // unused for controls that are no drop-down

// Page 1 in two columns: labels at 4 and 306, fields at 120 and 402.
// clang-format off
const Row kRows[] = {
    {P::Basic, C::Edit, "edName", F::ItemName, kNone, {120, 32, 180, 21}, "Item Na&me:", 4, 112, "Item name must be unique"},
    {P::Basic, C::Edit, "edSerial", F::SerialNo, kNone, {120, 57, 180, 21}, "Serial No:", 4, 112},
    {P::Basic, C::List, "cbLocation", std::nullopt, K::Location, {120, 82, 180, 21}, "Location:", 4, 112},
    {P::Basic, C::List, "cbPurchase", std::nullopt, K::PurchaseMethod, {120, 107, 180, 21}, "How Purchased:", 4, 112},
    {P::Basic, C::Date, "edDate", F::DatePurchased, kNone, {120, 132, 120, 21}, "Date Purchased:", 4, 112},
    {P::Basic, C::List, "cbPurchasedAt", std::nullopt, K::PurchaseLocation, {120, 157, 180, 21}, "Purchased from:", 4, 112},
    {P::Basic, C::Edit, "edCost", F::OriginalCost, kNone, {120, 182, 120, 21}, "Original Cost:", 4, 112},
    {P::Basic, C::Edit, "edModel", F::Model, kNone, {402, 32, 200, 21}, "Model:", 306, 92},
    {P::Basic, C::List, "cbCategory", std::nullopt, K::Category, {402, 57, 200, 21}, "Category:", 306, 92},
    {P::Basic, C::List, "cbOwner", std::nullopt, K::Owner, {402, 82, 200, 21}, "Owner:", 306, 92},
    {P::Basic, C::List, "cbCondition", std::nullopt, K::Condition, {402, 107, 200, 21}, "Condition:", 306, 92},
    {P::Basic, C::List, "cbHeir", std::nullopt, K::Heir, {402, 132, 200, 21}, "Heir:", 306, 92},
    {P::Basic, C::Edit, "edQuantity", F::Quantity, kNone, {402, 157, 80, 21}, "Qty:", 306, 92},
    {P::Basic, C::Check, "cbInsured", F::Insured, kNone, {402, 182, 150, 21}, "&Insured?", 0, 0},
    {P::Basic, C::Check, "cbMarked", F::Marked, kNone, {402, 205, 150, 21}, "M&ark item?", 0, 0},
    {P::Basic, C::Check, "cbPersonal", F::Personal, kNone, {402, 228, 150, 21}, "&Personal use?", 0, 0},

    {P::Details, C::Spin, "edWarranty", F::WarrantyLife, kNone, {176, 32, 70, 21}, "Warranty Life (Months):", 4, 168},
    {P::Details, C::Edit, "edReplace", F::ReplaceCost, kNone, {176, 57, 110, 21}, "Replacement Cost:", 4, 168},
    {P::Details, C::Edit, "edWeight", F::Weight, kNone, {176, 82, 110, 21}, "Weight:", 4, 168},

    {P::Notes, C::Rich, "edNotes", F::Notes, kNone, {10, 30, 593, 218}, nullptr, 0, 0},

    {P::Depreciation, C::Edit, "edDepCost", F::OriginalCost, kNone, {110, 130, 90, 21}, "Original Cost:", 0, 106},
    {P::Depreciation, C::Edit, "edSalvage", F::SalvageValue, kNone, {110, 155, 90, 21}, "Salvage Value:", 0, 106},
    {P::Depreciation, C::Spin, "edLifetime", F::Lifetime, kNone, {110, 180, 60, 21}, "Lifetime (yrs):", 0, 106},

    {P::Appraisal, C::List, "cbAppraiser", std::nullopt, K::Appraiser, {130, 32, 200, 21}, "Appraised by:", 4, 122, ""},
    {P::Appraisal, C::Edit, "edAppraisalvalue", F::AppraisalValue, kNone, {130, 57, 110, 21}, "Appraised value:", 4, 122},
    {P::Appraisal, C::Date, "dtAppraisal", F::AppraisalDate, kNone, {130, 82, 120, 21}, "Appraisal Date:", 4, 122},
    {P::Appraisal, C::Rich, "edAppraisalNotes", F::AppraisalNotes, kNone, {130, 110, 473, 138}, "Appraisal Notes:", 4, 122},
};
// clang-format on

// The "Edit" menu's entries of the lists, in the menu's order.
struct ListEntry {
    const char* name;
    const char* caption;
    inventory::Kind kind;
};
// Each entry opens the list editor for its kind on that kind's drop-down.
const ListEntry kListEntries[] = {
    {"Appraisers1", "Appraisers", K::Appraiser},
    {"Condition1", "Condition", K::Condition},
    {"DefaultLocations1", "&Locations", K::Location},
    {"DefaultMethodsofPurchase1", "&Method of Purchase", K::PurchaseMethod},
    {"Categories1", "&Categories", K::Category},
    {"PurchaseLocation1", "&Purchase Locations", K::PurchaseLocation},
    {"Owners1", "&Owners", K::Owner},
    {"Heirs1", "&Heirs", K::Heir}};

// A data-aware control of type T on the field, named and placed.
template <class T>
T* bound(QWidget* parent, data::DataSource* source, const char* name, const QString& field,
         const QRect& box) {
    // The parent takes ownership of the widget. Every T used here must offer setDataSource and
    // setDataField.
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(box);
    w->setDataSource(source);
    w->setDataField(field);
    return w;
}

// In the palette, not a style sheet, so that the label font's colour can replace it.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    w->setPalette(palette);
}

// The label is right-aligned and as tall as a control. With its buddy set, the "&" mnemonic in the
// text moves focus to the control. For example, x 4 and width 112 end the label at 116, just
// before a field at 120.
QLabel* fieldLabel(QWidget* page, const char* text, int x, int y, int w, QWidget* buddy) {
    auto* l = new QLabel(QString::fromLatin1(text), page);
    l->setGeometry(x, y, w, 21);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFont(timesFont(13, true));
    l->setProperty("tag", 1);
    l->setBuddy(buddy);
    return l;
}

// Spans the top of the page, above the controls, which start at y 30 or below.
QLabel* pageTitle(QWidget* page, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), page);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(10, 4, 593, 22);
    l->setFont(timesFont(16, true, true));
    setTextColor(l, QColor(0x00, 0x00, 0x80));  // navy
    return l;
}

}  // namespace

ItemPage::ItemPage(data::DataSource* source, QWidget* parent)
    : QStackedWidget(parent), m_source(source) {
    setObjectName(QStringLiteral("Notebook1"));
    build();
    // Data changes are routed through ui::guarded before the page is refreshed.
    connect(m_source, &data::DataSource::dataChanged, this,
            [this] { ui::guarded([this] { dsItemsDataChange(); }); });
}

void ItemPage::build() {
    QWidget* pages[PageCount];
    const char* const pageNames[] = {"pgBasic",        "pgDetails",   "pgNotes",    "pgPicture",
                                     "pgDepreciation", "pgAppraisal", "pgDocuments"};
    // Pages are added in enum order, so a page's stack index equals its Page value, and the tab
    // bar's indexes rely on that. Only the Documents page is a custom widget.
    for (int i = 0; i < PageCount; ++i) {
        if (i == Documents)
            m_documents = new documents::DocumentsPage;
        pages[i] = i == Documents ? m_documents : new QWidget;
        pages[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        addWidget(pages[i]);
    }

    // Creates the controls of one page in kRows order, labels them, and chains their tab order. It
    // returns the controls in that same order.
    auto addRows = [&](Page page) {
        QWidget* const parent = pages[page];
        QList<QWidget*> order;
        for (const Row& r : kRows) {
            if (r.page != page)
                continue;
            // A list row has no field of its own and is bound to its list kind's field.
            const QString& field =
                inventory::fieldName(r.field ? *r.field : inventory::ListField(r.list));
            QWidget* w = nullptr;
            switch (r.control) {
                case Control::Edit:
                    w = bound<data::DBEdit>(parent, m_source, r.name, field, r.box);
                    break;
                case Control::List: {
                    auto* c = bound<data::DBComboBox>(parent, m_source, r.name, field, r.box);
                    c->setInsertPolicy(QComboBox::NoInsert);
                    c->setMaxVisibleItems(8);
                    c->setToolTip(
                        QStringLiteral("Double click to edit drop-down choices.  Alt+DownArrow to "
                                       "access choices from keyboard"));
                    const inventory::Kind kind = r.list;
                    connect(c, &data::DBComboBox::doubleClicked, this, [this, kind] {
                        ui::guarded([this, kind] { DefaultLocations1Click(kind); });
                    });
                    // Indexed by kind. Each list kind appears in only one row, so no entry is
                    // overwritten.
                    m_lists[std::size_t(kind)] = c;
                    w = c;
                    break;
                }
                case Control::Date:
                    w = bound<data::DBDateEdit>(parent, m_source, r.name, field, r.box);
                    w->setToolTip(
                        QStringLiteral("Alt+DownArrow to access date popup from keyboard"));
                    break;
                case Control::Check: {
                    auto* c = bound<data::DBCheckBox>(parent, m_source, r.name, field, r.box);
                    c->setText(QString::fromLatin1(r.label));
                    c->setFont(timesFont(13, true));
                    c->setProperty("tag", 1);
                    w = c;
                    break;
                }
                case Control::Spin: {
                    auto* s = bound<data::DBSpinEdit>(parent, m_source, r.name, field, r.box);
                    s->setRange(0, 200);
                    s->setSingleStep(1);
                    w = s;
                    break;
                }
                case Control::Rich:
                    w = bound<data::DBRichEdit>(parent, m_source, r.name, field, r.box);
                    w->setToolTip(QStringLiteral("Right click for more options"));
                    break;
            }
            // A row's hint replaces the tooltip set by its control kind.
            if (r.hint)
                w->setToolTip(QString::fromLatin1(r.hint));
            // Check boxes carry their text as a caption, and rows with a null label, such as
            // Notes, get no label.
            if (r.label && r.control != Control::Check)
                fieldLabel(parent, r.label, r.labelX, r.box.y(), r.labelWidth, w);
            order << w;
        }
        // Pairwise setTabOrder calls make Tab follow the table order within this page.
        for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
        return order;
    };

    // 1. Basic information.
    pageTitle(pages[Basic], "lblBasic", "Basic Information");
    const QList<QWidget*> basic = addRows(Basic);
    // edName is the first Basic row, so reordering kRows would point m_name at a different
    // control.
    m_name = static_cast<data::DBEdit*>(basic.value(0));
    m_purchaseDate = findChild<data::DBDateEdit*>(QStringLiteral("edDate"));

    // 2. Details.
    QWidget* details = pages[Details];
    m_detailTitle = pageTitle(details, "LblDetail", "Detailed Information");
    addRows(Details);
    auto* stamps = new QGroupBox(details);
    stamps->setObjectName(QStringLiteral("gbStamps"));
    stamps->setGeometry(10, 116, 280, 130);
    const struct {
        const char* caption;
        int y;
        const char* dateName;
        F date;
        const char* timeName;
        F time;
    } stampRows[] = {{"Date/time Item was added:", 10, "lblDateAdded", F::DateAdded, "lblTimeAdded",
                      F::TimeAdded},
                     {"Last date/time item changed", 66, "lblDateChanged", F::DateChanged,
                      "lblTimeChanged", F::TimeChanged}};
    // Two groups of caption, date and time. The stamps sit 22 pixels below their caption: the
    // added stamp at y 32, the changed stamp at 88.
    for (const auto& s : stampRows) {
        auto* caption = new QLabel(QString::fromLatin1(s.caption), stamps);
        caption->setGeometry(10, s.y, 260, 20);
        caption->setFont(timesFont(13, true));
        caption->setProperty("tag", 1);
        bound<data::DBText>(stamps, m_source, s.dateName, inventory::fieldName(s.date),
                            {20, s.y + 22, 110, 20});
        bound<data::DBText>(stamps, m_source, s.timeName, inventory::fieldName(s.time),
                            {140, s.y + 22, 110, 20});
    }
    m_summary = new QTextEdit(details);
    m_summary->setObjectName(QStringLiteral("Memo1"));
    m_summary->setGeometry(300, 32, 303, 214);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Plain text only. FillMemo fills it with the item's summary lines.
    m_summary->setAcceptRichText(false);
    m_summary->setStyleSheet(QStringLiteral("QTextEdit { background: palette(button); }"));

    // 3. Notes.
    m_notesTitle = pageTitle(pages[Notes], "lblNotes", "Notes:");
    addRows(Notes);

    // 4. Picture.
    QWidget* picture = pages[Picture];
    m_pictureTitle = pageTitle(picture, "lblPicture", "Picture ");
    // The buttons are only created and named here. attachPicturePage then gets the whole page and
    // the data source.
    m_picture = bound<data::DBImage>(picture, m_source, "db1", inventory::fieldName(F::Graphic),
                                     {10, 30, 470, 218});
    const struct {
        const char* name;
        const char* caption;
        int y;
    } pictureButtons[] = {{"btLoad", "Load Picture", 30}, {"btClearGraphic", "Clear", 62}};
    for (const auto& b : pictureButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), picture);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(490, b.y, 110, 25);
    }
    pictures::attachPicturePage(picture, m_source);

    // 5. Depreciation.
    QWidget* depreciation = pages[Depreciation];
    m_depreciationTitle = pageTitle(depreciation, "LblName", "Depreciation Schedules");
    m_method = new ui::RadioGroup(depreciation);
    m_method->setObjectName(QStringLiteral("RadioGroup1"));
    m_method->setTitle(QStringLiteral("Type"));
    m_method->setItems({QStringLiteral("Double Declining Balance"), QStringLiteral("Straight Line"),
                        QStringLiteral("Sum-of-Years")});
    // Index 0, Double Declining Balance, is the default. The selected index is passed on each time
    // the schedule is computed.
    m_method->setItemIndex(0);
    // As wide as the room left of the schedule allows, with narrow side margins, so that the
    // longest choice is not cut.
    m_method->setGeometry(10, 30, 198, 92);
    QMargins margins = m_method->layout()->contentsMargins();
    margins.setLeft(6);
    margins.setRight(4);
    m_method->layout()->setContentsMargins(margins);
    connect(m_method, &ui::RadioGroup::clicked, this,
            [this] { ui::guarded([this] { RadioGroup1Click(); }); });
    addRows(Depreciation);
    // Four fixed columns whose widths add up to 377 of the 395-pixel width. Cells cannot be
    // edited.
    m_schedule = new QTableWidget(depreciation);
    m_schedule->setObjectName(QStringLiteral("SgDec"));
    m_schedule->setGeometry(210, 30, 395, 190);
    m_schedule->setColumnCount(4);
    m_schedule->horizontalHeader()->hide();
    m_schedule->verticalHeader()->hide();
    const int widths[] = {56, 113, 107, 101};
    for (int c = 0; c < 4; ++c) m_schedule->setColumnWidth(c, widths[c]);
    m_schedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hidden at start and handed to views::DoDepreciation with the schedule.
    m_noSchedule = new QLabel(QStringLiteral("Unable to calculate.  Check cost and/or lifetime."),
                              depreciation);
    m_noSchedule->setObjectName(QStringLiteral("LBLNO"));
    m_noSchedule->setGeometry(210, 224, 300, 22);
    m_noSchedule->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(m_noSchedule, Qt::red);
    m_noSchedule->hide();
    auto* charts = new QPushButton(QStringLiteral("Charts"), depreciation);
    charts->setObjectName(QStringLiteral("BtnLineGraph"));
    charts->setGeometry(10, 212, 100, 27);
    connect(charts, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { BtnLineGraphClick(); }); });

    // 6. Appraisal.
    m_appraisalTitle = pageTitle(pages[Appraisal], "lblAppraise", "Appraisal Information");

    // 7. Documents: the page lays itself out; its title looks like the others'.
    if (auto* title = m_documents->findChild<QLabel*>(QStringLiteral("lblDocuments"))) {
        // If the documents page has no such label, it is left unstyled.
        title->setFont(timesFont(16, true, true));
        setTextColor(title, QColor(0x00, 0x00, 0x80));
    }
    // Appraisal rows are added last. Their tab order is chained only among themselves, like every
    // page's.
    addRows(Appraisal);
}

void ItemPage::registerCommands(core::Commands& commands) {
    // The kind is copied so each command opens its own list.
    for (const ListEntry& e : kListEntries) {
        const inventory::Kind kind = e.kind;
        commands.add({QStringLiteral("N7Edit1"),
                      QString::fromLatin1(e.name),
                      QString::fromLatin1(e.caption),
                      {},
                      [this, kind](const core::Context&) { DefaultLocations1Click(kind); }});
    }
}

void ItemPage::loadLists() {
    // Each kind's list is loaded from its own path in a separate guarded call.
    for (const inventory::Kind kind : inventory::kKinds)
        ui::guarded([&] { lists::LoadChoiceList(listCombo(kind), lists::ChoiceListPath(kind)); });
}

void ItemPage::rememberTypedChoices() {
    for (const inventory::Kind kind : inventory::kKinds) {
        // Typed entries for Condition and Appraiser are not written back to their lists.
        if (kind == inventory::Kind::Condition || kind == inventory::Kind::Appraiser)
            continue;
        lists::RememberChoice(listCombo(kind), lists::ChoiceListPath(kind));
    }
}

void ItemPage::DefaultLocations1Click(inventory::Kind kind) {
    // Serves every list kind despite its name. The editor works on that kind's drop-down within
    // this window.
    lists::EditChoiceList(window(), kind, listCombo(kind));
}

void ItemPage::focusName() {
    m_name->setFocus();
}

QString ItemPage::nameText() const {
    return m_name->text();
}

void ItemPage::dsItemsDataChange() {
    // Runs on every data change of the source, including field edits, so each step must stay cheap
    // and must not run an event loop.
    DoDepreciation();
    SetInfo();
    FillMemo();
    m_documents->refresh();
}

bool ItemPage::setItemPicture(const QImage& image) {
    return m_picture->setImage(image);
}

void ItemPage::SetInfo() {
    table::Table* t = m_source->table();
    // With no open table the name is empty, and titles show their bare prefix.
    const QString name = t && t->active() ? inventory::Item(t->record()).name() : QString();
    const std::pair<QLabel*, const char*> titles[] = {
        {m_depreciationTitle, "Depreciation Schedules - %s"},
        {m_notesTitle, "Notes - %s"},
        {m_detailTitle, "Detailed Information - %s"},
        {m_appraisalTitle, "Appraisal Information - %s"},
        {m_pictureTitle, "Picture - %s"}};
    m_documents->setItemName(name);
    for (const auto& [label, format] : titles) {
        // The format is translated first, and then only the first "%s" is replaced. For example,
        // "Notes - %s" for "Camera" gives "Notes - Camera". A translation without "%s" shows no
        // name.
        QString text = core::translate(QString::fromLatin1(format));
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, name);
        label->setText(text);
    }
    // No event loop is run here: this is called while a field hands over its value (focus
    // leaving it), and a nested loop there could take the mouse press that moved the focus.
}

void ItemPage::FillMemo() {
    // Cleared first so an inactive table leaves the memo empty.
    m_summary->clear();
    table::Table* t = m_source->table();
    if (!t || !t->active())
        return;
    m_summary->setPlainText(app::itemSummary(t->record(), sys::now()).join(QLatin1Char('\n')));
}

bool ItemPage::DoDepreciation() {
    table::Table* t = m_source->table();
    if (!t || !t->active())
        return false;
    // The purchase date is taken from the date control's text rather than the record. The three
    // series m_double, m_line and m_sum are passed in and later used by the chart.
    return views::DoDepreciation(views::depreciationInput(t->record(), m_purchaseDate->text()),
                                 m_schedule, m_double, m_line, m_sum, m_noSchedule,
                                 m_method->itemIndex());
}

void ItemPage::RadioGroup1Click() {
    DoDepreciation();
}

void ItemPage::BtnLineGraphClick() {
    table::Table* t = m_source->table();
    if (!t || !t->active())
        return;
    const views::DepreciationInput in =
        views::depreciationInput(t->record(), m_purchaseDate->text());
    // Otherwise the page already shows why nothing can be charted; so it does without a
    // readable purchase date.
    if (!views::canCalculate(in.cost, in.lifetime) || !DoDepreciation())
        return;
    // The chart uses the series that DoDepreciation filled just above.
    TFrmLineGraph frmLineGraph(m_double, m_line, m_sum, inventory::Item(t->record()).name(),
                               window());
    core::translateForm(&frmLineGraph);
    frmLineGraph.exec();
}

}  // namespace app
