#pragma once

// Runs a report layout over its rows and makes pages of it.
//
// Pages are laid out one after another; for each page only where it starts is kept (the row,
// the band, how much of a split band was printed, the totals and the group values so far), so
// painting page N seeks its rows there instead of reading from the first row, and neither the
// rows nor the pages are ever held in memory. The page footer is painted when a page ends with
// more to come, so the last page has none, and a one-page report none at all.
//
// Everything is laid out at kDpi dots per inch against one measuring device, so the page breaks
// are the same on the screen, in a PDF and on paper; painters of other resolutions are scaled.

#include "platform/report/report.h"

#include <QDateTime>
#include <QImage>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace report {

class RowSource;

class Pages {
public:
    static constexpr int kDpi = 1200;

    Pages(Report& report, RowSource& rows, Translate translate = {});
    ~Pages();
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // Starts the run again from the first row (the report's beforePrint is called again). The
    // first use of the object starts it.
    void restart();

    // The number of pages laid out so far, and whether that is all of them.
    int knownPages();
    bool complete();
    // Lays out at most `count` more pages; true once every page is known.
    bool paginate(int count);
    // Lays out every page; 0 when the rows are empty.
    int pageCount();
    // Lays out as far as the start of the page (0-based); false when there is no such page.
    bool hasPage(int index);

    // The paper in the painting units, dots at kDpi.
    QSizeF paperDots() const;
    // Paints a page with the painter's origin at the paper's top-left corner, one unit being a
    // dot at kDpi (scale the painter for other resolutions). Throws Error when there is no such
    // page or a row cannot be read.
    void paint(int index, QPainter& painter);

    // Writes every page to a PDF file. The file appears under its name only when it is complete;
    // on failure no file is left there and Error says why.
    void writePdf(const QString& path);
    // Prints the printer's page range (every page when it has none).
    void print(QPrinter& printer);

    QString tr(const QString& text) const { return m_translate ? m_translate(text) : text; }

private:
    struct Font;
    struct Prepared;
    struct Laid;
    enum class Stage { Title, Rows, Summary };
    struct Checkpoint {
        Stage stage = Stage::Title;
        qint64 row = 0;
        std::size_t band = 0;
        double done = 0;  // dots of the band printed on earlier pages
        bool forceGroups = false;
        std::vector<double> totals;
        std::vector<std::optional<QString>> groups;
    };

    void ensureStarted();
    void prepare();
    // Lays out one page from its start, painting when a painter is given; the start of the
    // next page, or nothing when the report ends on this one.
    std::optional<Checkpoint> run(const Checkpoint& from, int page, QPainter* painter);
    // Records the page that a run found to follow.
    void noteNext(int page, const std::optional<Checkpoint>& next);

    bool considers(const Band& band, Checkpoint& state, const Context& context,
                   bool* groupChanged) const;
    void accumulate(const Band& band, Checkpoint& state) const;
    void measure(const Band& band, Laid& laid, const Context& context);
    // Where a slice of a band that ends at `limit` is cut: above the first line of text that
    // would not fit whole (dots from the band's top).
    double cutBefore(const Band& band, const Laid& laid, double from, double limit) const;
    // Paints the part of a band between `from` and `to` (dots from its top; `to` may be
    // infinite); `top` is where the band's top lies on the page.
    void paintBand(QPainter& painter, const Band& band, const Laid& laid, double top, double from,
                   double to, const Context& context);
    void paintElement(QPainter& painter, const Element& element, const Laid& laid, double top,
                      double from, double to, const Context& context);
    // mm the caption may take: its fitWidth, else its box, else the room before the next
    // element on its line.
    double captionRoom(const Band& band, const Element& caption) const;
    const Prepared& prepared(const Element& element) const;
    const Font& fontOf(const Element& element) const;
    void useFont(QPainter& painter, const Font& font);
    QString textOf(const Element& element, const Context& context) const;

    Report& m_report;
    RowSource& m_rows;
    Translate m_translate;
    bool m_started = false;
    bool m_complete = false;
    bool m_empty = false;
    std::vector<Checkpoint> m_starts;  // where each known page begins
    std::vector<Band*> m_rowBands;
    std::vector<QString> m_totalNames;
    std::vector<int> m_totalFields;
    std::vector<int> m_groupFields;
    QDateTime m_now;
    QImage m_measure;  // the device every text is measured against
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::unordered_map<const Element*, std::unique_ptr<Prepared>> m_prepared;
    const Font* m_painterFont = nullptr;
};

}  // namespace report
