#pragma once

// The page frame every report layout shares (title with its criteria memo, column captions,
// page footer) and the pieces the item-card reports have in common.

#include "inventory/fields.h"
#include "platform/report/report.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace reports {

using inventory::Field;

// Arial in a size of its own, for the elements that keep their font whatever the report font.
report::Style OwnFont(int points, bool bold = false, QColor color = Qt::black);

class ReportLayout {
public:
    virtual ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    report::Report& layout() { return m_report; }
    // The title field (QRSysData1) and the criteria memo (QRMemo1) of the title band.
    report::Element& title() const;
    report::Element& memo() const;
    void setTitle(const QString& text) { title().text = text; }
    void setFont(const report::Style& font) { m_report.font = font; }

    // Fills the criteria memo when the report starts (the report-start event).
    std::function<void(QStringList& lines)> describeCriteria;

    // Translates every caption once: labels and the texts before system fields. Values and
    // the title (set from the translated catalogue entry) are left alone.
    void translateForm();

protected:
    ReportLayout(double titleHeight, const QString& designTitle);

    // Column captions in Arial 10 pt bold, each with a rule under it.
    void addCaptions(const std::vector<std::pair<const char*, double>>& captions);
    // Values on one line of a band, one per field at its left edge.
    using Values = std::vector<std::pair<Field, double>>;
    static void addValues(report::Band& band, const Values& fields, double top);
    void addPageFooter();

    // The labelled values under the item's column line; the Item Detail report adds the row
    // of stamps.
    static void addCard(report::Band& detail, bool withStamps);
    report::Band& addPictureBand(report::Band& parent, double height, double boxWidth,
                                 double boxHeight, bool ownLabelFont);
    report::Band& addNotesBand(report::Band& parent, double height, double left, double width,
                               bool ownLabelFont);
    report::Band& addAppraisalBand(report::Band& parent, double height);

    // "Report Totals" over the rows the detail band printed. Values at their left edges per
    // row; labels right-aligned in boxes ending before their values, or at the given lefts.
    struct TotalsPlace {
        std::vector<double> values;      // 7 left edges, in the order of the rows
        std::vector<double> labelLefts;  // empty: right-aligned before the values
    };
    report::Band& addReportTotals(double height, const TotalsPlace& place, bool ruleOnTop);
    report::Band& addNothingPrinted(const char* text, bool ownFont);

    // The body of a grouped report: a heading on each change of the field's exact value, one
    // line per row and "Total Count" under a rule.
    using Columns = std::vector<std::pair<const char*, double>>;
    void addGroupedBody(Field groupField, const Columns& captions, const Values& values);

    report::Report m_report;
    report::Band* m_titleBand = nullptr;
};

// The row conditions of the item-card reports.
bool HasPicture(const report::Context& context);
bool HasNotes(const report::Context& context);
bool HasAppraisal(const report::Context& context);

}  // namespace reports
