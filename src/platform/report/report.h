#pragma once

// A banded report layout, measured in millimetres: title, column header, group headers, one
// detail band with chains of child bands, summary bands and a page footer, each holding
// elements placed relative to the band's top-left corner. The layout says what to print; Pages
// (pages.h) runs it over the rows of a table.

#include "platform/error/usererror.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace table {
class Record;
}

namespace report {

// A failure the user should read; the text is complete.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// Maps an English text to the user's language; the platform layer cannot reach the program's
// translation table, so the caller hands this in.
using Translate = std::function<QString(const QString&)>;

enum class BandKind { Title, ColumnHeader, GroupHeader, Detail, Child, Summary, PageFooter };
enum class Align { Left, Center, Right };

// Masks of totals. Dollars is "$#0.00", DollarsGrouped "$,#0.00"; None prints the general
// number form.
enum class Mask { None, Dollars, DollarsGrouped };
enum class SystemField { PageNumber, DateTime };

struct Style {
    QFont font;
    QColor color = Qt::black;
};

// What a print condition sees: the current row (none in the title, summary and footer bands),
// the totals so far and the page being laid out (1-based).
class Context {
public:
    const table::Record* record = nullptr;
    int page = 1;
    double total(const QString& name) const;

private:
    friend class Pages;
    const std::vector<QString>* m_names = nullptr;
    const std::vector<double>* m_values = nullptr;
};

// Print conditions are asked again whenever a page is painted, so they must answer the same
// for the same row and totals and change nothing.
using Condition = std::function<bool(const Context&)>;

struct Element {
    enum class Kind { Label, Field, RichText, Picture, Total, System, Memo };
    Kind kind = Kind::Label;
    double left = 0;    // mm from the band's left edge (the left margin)
    double top = 0;     // mm from the band's top
    double width = 0;   // mm; 0: as wide as the text, which then starts at left
    double height = 0;  // mm; 0: one line of the element's font. The least height of growing ones
    Align align = Align::Left;
    QString text;   // the caption of a label; the text before a system field ("Page ")
    QString field;  // Field, RichText, Picture
    QString total;  // Total: the name of a sum or count of the report
    Mask mask = Mask::None;
    SystemField system = SystemField::PageNumber;
    QStringList lines;       // Memo: the lines to print, word-wrapped and growing downwards
    bool ruleBelow = false;  // a rule under the text (captions)
    // mm; a caption (label) wider than this is drawn condensed to fit it, so a long one (a
    // translated one) does not run into the value beside it. 0: the label's box when it has a
    // width, else the room up to the next element on its line or to the band's right edge.
    double fitWidth = 0;
    std::optional<Style> style{};  // its own font; otherwise the report's

    bool grows() const { return kind == Kind::RichText || kind == Kind::Memo; }
};

class Band {
public:
    Band(BandKind kind, double height, Band* parent = nullptr)
        : m_kind(kind), m_height(height), m_parent(parent) {}

    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }  // the least height, mm
    Band* parent() const { return m_parent; }

    // The band prints only where this holds (child, detail, summary bands); empty: always.
    Condition printIf;
    // A rule along the band's top edge.
    bool ruleOnTop = false;
    // Group headers: the field whose exact value starts a new group.
    QString groupField;

    Element& addLabel(const QString& text, double left, double top, double width = 0,
                      Align align = Align::Left);
    Element& addField(const QString& field, double left, double top, double width = 0,
                      Align align = Align::Left);
    // Rich text of a memo field (RTF, or plain text); the band grows with it.
    Element& addRichText(const QString& field, double left, double top, double width,
                         double minHeight);
    // The stored picture at its own size from the box's top-left corner, cut off at the box.
    Element& addPicture(const QString& field, double left, double top, double width, double height);
    Element& addTotal(const QString& total, double left, double top, Mask mask = Mask::None,
                      double width = 0, Align align = Align::Left);
    Element& addSystem(SystemField what, double left, double top, double width = 0,
                       Align align = Align::Left, const QString& prefix = {});
    // Lines centred and word-wrapped in the width; the band grows with them.
    Element& addMemo(double left, double top, double width, double minHeight);

    std::vector<Element>& elements() { return m_elements; }
    const std::vector<Element>& elements() const { return m_elements; }

private:
    Element& add(Element element);

    BandKind m_kind;
    double m_height;
    Band* m_parent;
    std::vector<Element> m_elements;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // US Letter landscape with 10 mm margins unless changed.
    QSizeF paperSize{279.4, 215.9};
    QMarginsF margins{10, 10, 10, 10};
    // The report font: every element without a style of its own takes it.
    Style font;
    // Called each time a run starts, before the first band is measured (fills memos).
    std::function<void()> beforePrint;

    double bandWidth() const { return paperSize.width() - margins.left() - margins.right(); }

    Band& title(double height);
    Band& columnHeader(double height);
    // Group headers nest in the order they are added, the outermost first.
    Band& groupHeader(const QString& field, double height);
    Band& detail(double height);
    // A child of the detail band or of another child; considered every time its parent is.
    Band& child(Band& parent, double height);
    Band& summary(double height);
    Band& pageFooter(double height);

    // A sum of a field, or a count, over the rows on which `over` printed.
    void addSum(const QString& name, const QString& field, const Band& over);
    void addCount(const QString& name, const Band& over);

    struct Total {
        QString name;
        QString field;  // empty for a count
        const Band* over = nullptr;
    };

    Band* titleBand() const { return m_title; }
    Band* columnHeaderBand() const { return m_columnHeader; }
    Band* detailBand() const { return m_detail; }
    Band* pageFooterBand() const { return m_footer; }
    // Group headers, the detail band and its children in the order they are considered per row.
    std::vector<Band*> rowBands() const;
    const std::vector<Band*>& summaryBands() const { return m_summaries; }
    const std::vector<Total>& totals() const { return m_totals; }

private:
    Band& make(BandKind kind, double height, Band* parent = nullptr);
    Band*& single(BandKind kind);

    std::vector<std::unique_ptr<Band>> m_bands;
    Band* m_title = nullptr;
    Band* m_columnHeader = nullptr;
    Band* m_detail = nullptr;
    Band* m_footer = nullptr;
    std::vector<Band*> m_groups;
    std::vector<Band*> m_summaries;
    std::vector<Total> m_totals;
};

}  // namespace report
