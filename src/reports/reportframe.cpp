/*
 * Supplies the building blocks the report layouts combine: a title band with a design title and a
 * criteria memo, column captions, value rows, the item card, child bands for picture, notes and
 * appraisal, totals, a nothing-printed line, grouped bodies and the page footer. Each layout
 * constructor calls them after the base constructor has made the title band. Counts and sums are
 * registered by name, Count for the count and the field name for each sum. Totals and printIf
 * tests read them back by that name.
 */
#include "reportframe.h"

#include "core/translation.h"
#include "inventory/item.h"
#include "platform/table/table.h"

namespace reports {

using report::Align;
using report::Band;
using report::Element;

report::Style OwnFont(int points, bool bold, QColor color) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return {font, color};
}

ReportLayout::ReportLayout(double titleHeight, const QString& designTitle) {
    // The title label is added before the memo, which title() and memo() rely on as elements 0 and
    // 1.
    m_titleBand = &m_report.title(titleHeight);
    m_titleBand->addLabel(designTitle, 0, 1.1, m_report.bandWidth(), Align::Center).style =
        OwnFont(18);
    m_titleBand->addMemo(2.4, 10.6, 254.3, 12.7);
    // Runs before each print. It clears the memo and refills it only if describeCriteria is set,
    // so an old description is not carried into the next print.
    m_report.beforePrint = [this] {
        memo().lines.clear();
        if (describeCriteria)
            describeCriteria(memo().lines);
    };
}

ReportLayout::~ReportLayout() = default;

report::Element& ReportLayout::title() const {
    return m_titleBand->elements()[0];
}
report::Element& ReportLayout::memo() const {
    return m_titleBand->elements()[1];
}

void ReportLayout::translateForm() {
    // The title, column header and page footer translate labels and system-field texts, except the
    // design title, which keeps its text.
    for (Band* band :
         {m_report.titleBand(), m_report.columnHeaderBand(), m_report.pageFooterBand()})
        if (band)
            for (Element& e : band->elements())
                if (&e != &title() &&
                    (e.kind == Element::Kind::Label || e.kind == Element::Kind::System))
                    e.text = core::translate(e.text);
    // Row and summary bands translate only labels; fields, totals and other elements keep their
    // text.
    for (Band* band : m_report.rowBands())
        for (Element& e : band->elements())
            if (e.kind == Element::Kind::Label)
                e.text = core::translate(e.text);
    for (Band* band : m_report.summaryBands())
        for (Element& e : band->elements())
            if (e.kind == Element::Kind::Label)
                e.text = core::translate(e.text);
}

void ReportLayout::addCaptions(const std::vector<std::pair<const char*, double>>& captions) {
    Band& header = m_report.columnHeader(6.1);
    for (const auto& [caption, left] : captions) {
        Element& e = header.addLabel(QString::fromLatin1(caption), left, 1.1);
        e.style = OwnFont(10, true);
        e.ruleBelow = true;
    }
}

void ReportLayout::addValues(Band& band, const Values& fields, double top) {
    for (const auto& [field, left] : fields) band.addField(inventory::fieldName(field), left, top);
}

void ReportLayout::addPageFooter() {
    Band& footer = m_report.pageFooter(6.3);
    // The page number has a "Page " prefix at the left; the date and time are right-aligned across
    // the band width.
    footer.addSystem(report::SystemField::PageNumber, 0, 1.0, 0, Align::Left,
                     QStringLiteral("Page "));
    footer.addSystem(report::SystemField::DateTime, 0, 1.0, m_report.bandWidth(), Align::Right);
}

void ReportLayout::addCard(Band& detail, bool withStamps) {
    struct Pair {
        double top;
        double label;
        const char* caption;
        double value;
        Field field;
    };
    // Five rows at fixed tops. The last two rows put an extra pair at 47.6 between the first and
    // middle columns and leave the right column empty.
    static const Pair pairs[] = {
        {7.4, 7.4, "Owner:", 26.5, Field::Owner},
        {7.4, 109.0, "Purchase Method:", 145.0, Field::PurchaseMethod},
        {7.4, 193.7, "Quantity", 219.1, Field::Quantity},
        {13.8, 7.4, "Serial no:", 26.5, Field::SerialNo},
        {13.8, 109.0, "Original Cost", 145.0, Field::OriginalCost},
        {13.8, 193.7, "Weight", 219.1, Field::Weight},
        {20.9, 7.4, "Heir", 26.5, Field::Heir},
        {20.9, 109.0, "Replacement Cost:", 145.0, Field::ReplaceCost},
        {20.9, 193.7, "Warranty life:", 219.1, Field::WarrantyLife},
        {27.3, 7.4, "Insured?", 26.5, Field::Insured},
        {27.3, 47.6, "Marked?", 64.7, Field::Marked},
        {27.3, 109.0, "Salvage value:", 145.0, Field::SalvageValue},
        {33.6, 7.4, "Personal?", 26.5, Field::Personal},
        {33.6, 47.6, "Paid?", 64.7, Field::Paid},
        {33.6, 109.0, "Lifetime:", 145.0, Field::Lifetime},
    };
    // A caption keeps clear of its value, however long its translation.
    constexpr double kGap = 0.8;
    for (const Pair& p : pairs) {
        // For example, "Owner:" gets 26.5 − 7.4 − 0.8 = 18.3 before its value starts.
        detail.addLabel(QString::fromLatin1(p.caption), p.label, p.top).fitWidth =
            p.value - p.label - kGap;
        detail.addField(inventory::fieldName(p.field), p.value, p.top);
    }
    if (!withStamps)
        return;
    detail.addLabel(QStringLiteral("Added:"), 7.4, 39.7).fitWidth = 26.5 - 7.4 - kGap;
    addValues(detail, {{Field::DateAdded, 26.5}, {Field::TimeAdded, 45.5}}, 39.7);
    detail.addLabel(QStringLiteral("Changed:"), 109.0, 39.7).fitWidth = 145.0 - 109.0 - kGap;
    addValues(detail, {{Field::DateChanged, 145.0}, {Field::TimeChanged, 164.0}}, 39.7);
}

Band& ReportLayout::addPictureBand(Band& parent, double height, double boxWidth, double boxHeight,
                                   bool ownLabelFont) {
    // A child of the given band; the picture box starts at 25.4, to the right of the label.
    Band& band = m_report.child(parent, height);
    Element& label = band.addLabel(QStringLiteral("Picture"), 7.4, 1.9);
    if (ownLabelFont)
        label.style = OwnFont(10, true);
    band.addPicture(inventory::fieldName(Field::Graphic), 25.4, 0, boxWidth, boxHeight);
    band.printIf = HasPicture;
    return band;
}

Band& ReportLayout::addNotesBand(Band& parent, double height, double left, double width,
                                 bool ownLabelFont) {
    Band& band = m_report.child(parent, height);
    Element& label = band.addLabel(QStringLiteral("Notes"), 7.4, 1.9);
    if (ownLabelFont)
        label.style = OwnFont(10, true);
    // The rich-text box is 24.9 high whatever band height is passed in.
    band.addRichText(inventory::fieldName(Field::Notes), left, 2.1, width, 24.9);
    band.printIf = HasNotes;
    return band;
}

Band& ReportLayout::addAppraisalBand(Band& parent, double height) {
    Band& band = m_report.child(parent, height);
    // Labels fit in 37.0 − 7.4 − 0.8 = 28.8 before their values at 37.0. The appraisal notes sit
    // to the right, at 118.5.
    static const std::pair<const char*, Field> rows[] = {
        {"Appraised By:", Field::AppraisedBy},
        {"Appraisal Date:", Field::AppraisalDate},
        {"Appraisal Value:", Field::AppraisalValue}};
    const double tops[] = {1.9, 8.2, 14.6};
    for (int i = 0; i < 3; ++i) {
        band.addLabel(QString::fromLatin1(rows[i].first), 7.4, tops[i]).fitWidth = 37.0 - 7.4 - 0.8;
        band.addField(inventory::fieldName(rows[i].second), 37.0, tops[i]);
    }
    band.addRichText(inventory::fieldName(Field::AppraisalNotes), 118.5, 2.1, 104.0, 17.7);
    band.printIf = HasAppraisal;
    return band;
}

Band& ReportLayout::addReportTotals(double height, const TotalsPlace& place, bool ruleOnTop) {
    // Sums and the count run over the detail band, which must already exist when this is called.
    const Band& over = *m_report.detailBand();
    struct Total {
        const char* caption;
        std::optional<Field> field;  // none: the count
        report::Mask mask;
        double top;
    };
    // Seven totals in three rows. place.values, and place.labelLefts when it is given, need one
    // entry per total in this order.
    static const Total totals[] = {
        {"Total original value:", Field::OriginalCost, report::Mask::Dollars, 6.1},
        {"Total salvage value:", Field::SalvageValue, report::Mask::Dollars, 6.1},
        {"Total replacement cost:", Field::ReplaceCost, report::Mask::Dollars, 12.2},
        {"Total appraisal value:", Field::AppraisalValue, report::Mask::Dollars, 12.2},
        {"Count:", std::nullopt, report::Mask::None, 18.0},
        {"Total quantity:", Field::Quantity, report::Mask::None, 18.0},
        {"Total weight:", Field::Weight, report::Mask::None, 18.0},
    };
    Band& band = m_report.summary(height);
    band.ruleOnTop = ruleOnTop;
    band.addLabel(QStringLiteral("Report Totals"), 3.2, 0.8).style = OwnFont(10, true);
    double previousEnd = 0;
    double previousTop = -1;
    for (std::size_t i = 0; i < std::size(totals); ++i) {
        const Total& t = totals[i];
        // A sum is named after its field.
        const QString name = t.field ? inventory::fieldName(*t.field) : QStringLiteral("Count");
        // Registering each sum or count here ties its name to the total added below and to any
        // printIf that reads Count.
        if (t.field)
            m_report.addSum(name, name, over);
        else
            m_report.addCount(name, over);
        const double value = place.values[i];
        // With no label lefts, each label is right-aligned in a box ending 0.5 before its value.
        if (place.labelLefts.empty()) {
            // The box reaches back to the previous value on the row, leaving it room.
            const double start = t.top == previousTop ? previousEnd : 0;
            band.addLabel(QString::fromLatin1(t.caption), start, t.top, value - 0.5 - start,
                          Align::Right)
                .fitWidth = value - 0.5 - start;
        } else {
            band.addLabel(QString::fromLatin1(t.caption), place.labelLefts[i], t.top).fitWidth =
                value - 0.8 - place.labelLefts[i];
        }
        band.addTotal(name, value, t.top, t.mask);
        previousTop = t.top;
        previousEnd = value + 25.0;
    }
    return band;
}

Band& ReportLayout::addNothingPrinted(const char* text, bool ownFont) {
    Band& band = m_report.summary(6.9);
    Element& line = band.addLabel(QString::fromLatin1(text), 43.4, 0.8);
    if (ownFont)
        line.style = OwnFont(10, true);
    // Reads Count, so the layout must register a counter of that name. The band shows only when
    // that counter is zero.
    band.printIf = [](const report::Context& c) { return c.total(QStringLiteral("Count")) == 0; };
    return band;
}

void ReportLayout::addGroupedBody(Field groupField, const Columns& captions, const Values& values) {
    addCaptions(captions);
    const QString& field = inventory::fieldName(groupField);
    // The heading prints the grouping field itself, bold 11 pt in its own color at the left edge.
    m_report.groupHeader(field, 6.6).addField(field, 2.1, 1.3).style =
        OwnFont(11, true, QColor(0, 0, 128));
    Band& detail = m_report.detail(5.8);
    addValues(detail, values, 0.8);
    // The count runs over the detail band, one per printed item line, and the summary prints it as
    // Total Count.
    m_report.addCount(QStringLiteral("Count"), detail);
    Band& summary = m_report.summary(5.8);
    summary.ruleOnTop = true;
    summary.addLabel(QStringLiteral("Total Count"), 0, 0.8);
    summary.addTotal(QStringLiteral("Count"), 19.6, 0.8);
    addPageFooter();
}

bool HasPicture(const report::Context& context) {
    return context.record && inventory::Item(*context.record).hasPicture();
}

bool HasNotes(const report::Context& context) {
    return context.record && inventory::Item(*context.record).hasNotes();
}

bool HasAppraisal(const report::Context& context) {
    if (!context.record)
        return false;
    const inventory::Item item(*context.record);
    // Text in any one of appraiser, date or value is enough; the appraisal notes alone do not
    // count.
    for (const Field field : {Field::AppraisedBy, Field::AppraisalDate, Field::AppraisalValue})
        if (!item.text(field).isEmpty())
            return true;
    return false;
}

}  // namespace reports
