/*
 * Lays a report out into pages on demand and paints them to a PDF file, a printer or any painter,
 * all in dots at kDpi. restart resolves the report's fields, totals, group fields and fonts once.
 * After that, each page is replayed from a Checkpoint saved in m_starts: run walks the title, each
 * row's bands and the summary bands, measures each band with measure, and either paints it or only
 * moves on. A band that does not fit moves to the next page, or, when even a fresh page cannot
 * hold it, is cut into slices at points chosen by cutBefore. Counting pages runs the same loop
 * without a painter, so painting page n needs only pages 0 to n-1 to have been paged through, and
 * totals and group values travel inside the checkpoints.
 */
#include "pages.h"

#include "platform/imaging/graphic.h"
#include "platform/report/rowsource.h"
#include "platform/report/values.h"
#include "platform/richtext/rtf.h"
#include "platform/system/clock.h"
#include "platform/table/table.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace report {

namespace {

// Dots per millimetre at kDpi; 25.4 mm make one inch.
constexpr double kDotsPerMm = Pages::kDpi / 25.4;
// Pictures are drawn at their size on a 96 dpi screen.
constexpr double kPictureScale = Pages::kDpi / 96.0;
// A little slack for sums of millimetres that should meet exactly.
constexpr double kSlack = 0.01 * kDotsPerMm;
// A split band needs at least this much room on a page, else the frame leaves none for bands.
constexpr double kLeastSlice = 1.0 * kDotsPerMm;
// Rules under captions and on top of bands are a quarter millimetre thick.
constexpr double kRuleWidth = 0.25 * kDotsPerMm;
// What a caption leaves free before the next thing on its line, mm.
constexpr double kCaptionGap = 0.8;

// Paints a band to its end.
constexpr double kWhole = std::numeric_limits<double>::infinity();

// Report geometry is kept in millimetres; all layout and painting works in dots at kDpi.
double dots(double mm) {
    return mm * kDotsPerMm;
}

// QPageLayout takes the page size upright and the orientation apart: a 297 × 210 mm paper gives a
// 210 × 297 page turned to landscape. Margins are zero because run places bands itself inside the
// report's own margins.
QPageLayout pageLayout(const QSizeF& paper) {
    const bool landscape = paper.width() > paper.height();
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

}  // namespace

// A font as the layout draws it: sized in dots, so that it keeps its size under a scaled painter.
struct Pages::Font {
    QFont font;
    QColor color;
    QFont pointFont;  // the font in points, for rich text laid out on the measuring device
    // ascent, height and lineSpacing are read once from metrics, in dots on the measuring image,
    // and place baselines, one-line elements and memo lines.
    double ascent = 0;
    double height = 0;
    double lineSpacing = 0;
    // Measures against m_measure, so widths come out in the same dots the layout draws in.
    std::unique_ptr<QFontMetricsF> metrics;
};

// Per-element results of prepare, looked up by element address in m_prepared, so painting does no
// name lookups.
struct Pages::Prepared {
    const Font* font = nullptr;
    // Column of the element's field in the record, or -1 when the element names none.
    int field = -1;
    // Index into the report's totals and into each Checkpoint's totals, or -1 for elements that
    // are not totals.
    int total = -1;
    double fit = 0;  // dots a caption may take; a wider one is condensed. 0: no limit
};

// A band measured for the current row: its height and what its growing elements hold.
struct Pages::Laid {
    double height = 0;
    // A growing element's content: a rich text document when it is rich text, else its wrapped
    // memo lines.
    struct Text {
        const Element* element;
        std::unique_ptr<QTextDocument> document;
        std::vector<std::pair<QString, double>> lines;  // memo lines and their widths
    };
    std::vector<Text> texts;
    // Linear search; null for elements that do not grow and for rich text that was skipped because
    // it had no record or no bytes.
    const Text* find(const Element* element) const {
        for (const Text& t : texts)
            if (t.element == element)
                return &t;
        return nullptr;
    }
};

// A 1 × 1 image whose resolution is set to kDpi serves as the measuring device for fonts, text
// layouts and rich text documents, so every measurement is in dots.
Pages::Pages(Report& report, RowSource& rows, Translate translate)
    : m_report(report), m_rows(rows), m_translate(std::move(translate)) {
    m_measure = QImage(1, 1, QImage::Format_RGB32);
    // Dots per metre: kDpi per inch divided by 0.0254 m per inch.
    const int dotsPerMeter = qRound(kDpi / 0.0254);
    m_measure.setDotsPerMeterX(dotsPerMeter);
    m_measure.setDotsPerMeterY(dotsPerMeter);
}

// Defined here, where Font and Prepared are complete, since the unique_ptrs that own them need the
// full types to delete them.
Pages::~Pages() = default;

// Starts the layout again from the first row: runs the report's beforePrint hook, fixes the time
// that system fields print, and sets up the first page's checkpoint with zero totals and no group
// values seen.
void Pages::restart() {
    m_started = true;
    m_complete = false;
    m_empty = false;
    m_starts.clear();
    if (m_report.beforePrint)
        m_report.beforePrint();
    // Taken once, so every page prints the same time.
    m_now = sys::now();
    // With no rows the report has no pages: m_starts stays empty, so knownPages and pageCount give
    // 0 and hasPage(0) is false.
    if (!m_rows.first()) {
        m_complete = true;
        m_empty = true;
        return;
    }
    prepare();
    Checkpoint first;
    first.totals.assign(m_totalNames.size(), 0.0);
    first.groups.assign(m_groupFields.size(), std::nullopt);
    m_starts.push_back(std::move(first));
}

// Every public entry point calls this, so the layout starts lazily on first use.
void Pages::ensureStarted() {
    if (!m_started)
        restart();
}

// Resolves names to indices once per restart and throws Error for a field or total the table or
// report does not have, before any page is laid out.
void Pages::prepare() {
    const table::Record& record = m_rows.record();
    const auto fieldIndex = [&](const QString& name) {
        const int index = record.fieldIndex(name);
        if (index < 0)
            throw Error(
                tr(QStringLiteral("The report prints the field %1, which the table does not have."))
                    .arg(name));
        return index;
    };

    // Group headers are taken in row-band order, so the nth group header tests the nth entry of
    // m_groupFields.
    m_rowBands = m_report.rowBands();
    m_totalNames.clear();
    m_totalFields.clear();
    for (const Report::Total& total : m_report.totals()) {
        m_totalNames.push_back(total.name);
        // A total without a field counts rows; -1 marks that case for accumulate.
        m_totalFields.push_back(total.field.isEmpty() ? -1 : fieldIndex(total.field));
    }
    m_groupFields.clear();
    for (const Band* band : m_rowBands)
        if (band->kind() == BandKind::GroupHeader)
            m_groupFields.push_back(fieldIndex(band->groupField));

    m_fonts.clear();
    m_prepared.clear();
    // Builds a dot-sized Font for a style; each call adds a new Font to m_fonts, which owns it,
    // and elements keep plain pointers into it.
    const auto makeFont = [&](const Style& style) {
        auto font = std::make_unique<Font>();
        font->pointFont = style.font;
        font->font = style.font;
        // A font given in pixels is taken as pixels at 96 dpi, 0.75 points each; it then gets
        // points × kDpi / 72 pixels, at least 1.
        const double points =
            style.font.pointSizeF() > 0 ? style.font.pointSizeF() : style.font.pixelSize() * 0.75;
        font->font.setPixelSize(std::max(1, qRound(points * kDpi / 72.0)));
        // Without a valid colour, text is black.
        font->color = style.color.isValid() ? style.color : QColor(Qt::black);
        font->metrics = std::make_unique<QFontMetricsF>(font->font, &m_measure);
        font->ascent = font->metrics->ascent();
        font->height = font->metrics->height();
        font->lineSpacing = font->metrics->lineSpacing();
        m_fonts.push_back(std::move(font));
        return m_fonts.back().get();
    };
    const Font* reportFont = makeFont(m_report.font);

    // Every band whose elements can be painted: row bands, title, column header, page footer and
    // summary bands.
    std::vector<Band*> bands = m_rowBands;
    for (Band* band :
         {m_report.titleBand(), m_report.columnHeaderBand(), m_report.pageFooterBand()})
        if (band)
            bands.push_back(band);
    bands.insert(bands.end(), m_report.summaryBands().begin(), m_report.summaryBands().end());
    for (const Band* band : bands) {
        for (const Element& element : band->elements()) {
            // Each element gets a Prepared entry, styled ones their own font, the rest the report
            // font.
            auto p = std::make_unique<Prepared>();
            p->font = element.style ? makeFont(*element.style) : reportFont;
            if (!element.field.isEmpty())
                p->field = fieldIndex(element.field);
            if (element.kind == Element::Kind::Total) {
                const auto it = std::find(m_totalNames.begin(), m_totalNames.end(), element.total);
                if (it == m_totalNames.end())
                    throw Error(tr(QStringLiteral(
                                       "The report prints the total %1, which it does not keep."))
                                    .arg(element.total));
                p->total = int(it - m_totalNames.begin());
            }
            m_prepared[&element] = std::move(p);
        }
        // A second pass, because captionRoom reads the fonts of the other elements in the band,
        // which exist only once the first pass has prepared all of them.
        for (const Element& element : band->elements())
            if (element.kind == Element::Kind::Label)
                m_prepared[&element]->fit = dots(captionRoom(*band, element));
    }
}

// Room in mm a caption may fill before it is condensed: its fitWidth, else its width, else the
// free space to its right.
double Pages::captionRoom(const Band& band, const Element& caption) const {
    if (caption.fitWidth > 0)
        return caption.fitWidth;
    if (caption.width > 0)
        return caption.width;
    // Up to the next element that starts right of it on its line, or to the band's edge: a
    // caption, translated into a longer word, never runs into its value.
    const auto bottomOf = [this](const Element& e) {
        return e.top + (e.height > 0 ? e.height : fontOf(e).height / kDotsPerMm);
    };
    const double top = caption.top;
    const double bottom = bottomOf(caption);
    double right = m_report.bandWidth();
    // Only elements to the right whose vertical span overlaps the caption's count. Example: a
    // caption at left 10 mm with a value at left 40 mm on the same line gets 40 − 10 − 0.8 = 29.2
    // mm.
    for (const Element& other : band.elements())
        if (&other != &caption && other.left > caption.left && other.top < bottom &&
            top < bottomOf(other))
            right = std::min(right, other.left);
    // Never negative, even when the next element starts within the gap.
    return std::max(0.0, right - caption.left - kCaptionGap);
}

const Pages::Prepared& Pages::prepared(const Element& element) const {
    return *m_prepared.at(&element);
}

const Pages::Font& Pages::fontOf(const Element& element) const {
    return *prepared(element).font;
}

// Pages whose start is known so far; grows as pages are laid out.
int Pages::knownPages() {
    ensureStarted();
    return int(m_starts.size());
}

bool Pages::complete() {
    ensureStarted();
    return m_complete;
}

// Records the start of the page after page, but only when page is the last one known and the
// layout is not complete, so repainting an earlier page changes nothing. No next checkpoint means
// the report ended on this page.
void Pages::noteNext(int page, const std::optional<Checkpoint>& next) {
    if (std::size_t(page) + 1 != m_starts.size() || m_complete)
        return;
    if (next)
        m_starts.push_back(*next);
    else
        m_complete = true;
}

// Lays out up to count more pages without painting, each from the last known checkpoint, and tells
// whether the whole report is now paged.
bool Pages::paginate(int count) {
    ensureStarted();
    for (int i = 0; i < count && !m_complete; ++i) {
        const int page = int(m_starts.size()) - 1;
        noteNext(page, run(m_starts.back(), page, nullptr));
    }
    return m_complete;
}

int Pages::pageCount() {
    // Pages through in batches of 64 until the end; the count is then the number of page starts,
    // since the last page adds no further start.
    while (!paginate(64)) {
    }
    return int(m_starts.size());
}

// Lays out pages one at a time only until the asked page is known, so reaching page 5 does not
// page through the rest.
bool Pages::hasPage(int index) {
    ensureStarted();
    if (index < 0)
        return false;
    while (std::size_t(index) >= m_starts.size() && !m_complete) paginate(1);
    return std::size_t(index) < m_starts.size();
}

// Paper size in dots, the coordinates that paint draws in.
QSizeF Pages::paperDots() const {
    return QSizeF(dots(m_report.paperSize.width()), dots(m_report.paperSize.height()));
}

// Repaints one page from its saved checkpoint; a page beyond the known ones is first paged through
// by hasPage.
void Pages::paint(int index, QPainter& painter) {
    if (!hasPage(index))
        throw Error(tr(QStringLiteral("The report has no page %1.")).arg(index + 1));
    // The painter may be a new one or have changed font and pen since the last call, so the cached
    // font is forgotten.
    m_painterFont = nullptr;
    const Checkpoint from = m_starts[std::size_t(index)];
    noteNext(index, run(from, index, &painter));
}

// Decides whether a band prints for the current row. A group header prints only when its field's
// value differs from the one its level last saw, when none was seen yet, or when an outer group
// changed in this row; then the band's printIf, if any, decides.
bool Pages::considers(const Band& band, Checkpoint& state, const Context& context,
                      bool* groupChanged) const {
    *groupChanged = false;
    if (band.kind() == BandKind::GroupHeader) {
        // The level is the number of group headers before this band among the row bands.
        std::size_t level = 0;
        for (std::size_t i = 0; i < state.band; ++i)
            level += m_rowBands[i]->kind() == BandKind::GroupHeader ? 1 : 0;
        const QString value = context.record->asString(m_groupFields[level]);
        const std::optional<QString>& before = state.groups[level];
        *groupChanged = state.forceGroups || !before || *before != value;
        if (!*groupChanged)
            return false;
    }
    return !band.printIf || band.printIf(context);
}

// Adds the current row to each total kept over this band: 1 for a counting total, else the field's
// value read as a number.
void Pages::accumulate(const Band& band, Checkpoint& state) const {
    const std::vector<Report::Total>& totals = m_report.totals();
    for (std::size_t i = 0; i < totals.size(); ++i) {
        if (totals[i].over != &band)
            continue;
        const int field = m_totalFields[i];
        state.totals[i] += field < 0 ? 1.0 : m_rows.record().asFloat(m_report.totals()[i].field);
    }
}

// Sets laid.height to the band's height plus the most any growing element needs beyond its own
// box, and keeps what those elements hold for painting and cutting. Example: a 10 mm band whose 5
// mm memo wraps into three 4 mm lines grows by 7 mm to 17 mm; a band never shrinks.
void Pages::measure(const Band& band, Laid& laid, const Context& context) {
    laid.texts.clear();
    double growth = 0;
    for (const Element& element : band.elements()) {
        if (!element.grows())
            continue;
        const Font& font = fontOf(element);
        const double width = dots(element.width);
        Laid::Text text{&element, nullptr, {}};
        double height = 0;
        if (element.kind == Element::Kind::RichText) {
            // Rich text needs a record; without one, or with an empty value, it is left out and
            // paints nothing.
            if (!context.record)
                continue;
            const QByteArray bytes = context.record->value(prepared(element).field).toByteArray();
            if (bytes.isEmpty())
                continue;
            auto document = std::make_unique<QTextDocument>();
            // Laid out on the measuring image so its size is in dots.
            document->documentLayout()->setPaintDevice(&m_measure);
            document->setDefaultFont(font.pointFont);
            document->setDocumentMargin(0);
            // A note that does not read as RTF prints as the plain text it holds.
            if (!richtext::fromRtf(bytes, document.get()))
                document->setPlainText(QString::fromUtf8(bytes));
            document->setTextWidth(width);
            height = document->size().height();
            text.document = std::move(document);
        } else {
            QTextOption option;
            // Words too long for the width are broken anywhere, so each line fits the element.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            for (const QString& line : element.lines) {
                QTextLayout layout(line, font.font, &m_measure);
                layout.setTextOption(option);
                layout.beginLayout();
                bool any = false;
                for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                    l.setLineWidth(width);
                    // Each wrapped line keeps its natural width, which paintElement needs to
                    // centre or right-align it.
                    text.lines.emplace_back(line.mid(l.textStart(), l.textLength()).trimmed(),
                                            l.naturalTextWidth());
                    any = true;
                }
                layout.endLayout();
                // An empty source line still takes one line, so blank lines in a memo keep their
                // space.
                if (!any)
                    text.lines.emplace_back(QString(), 0.0);
            }
            height = double(text.lines.size()) * font.lineSpacing;
        }
        growth = std::max(growth, height - dots(element.height));
        laid.texts.push_back(std::move(text));
    }
    laid.height = dots(band.height()) + growth;
}

// Lays out one page from a checkpoint, painting it when painter is given, and returns the
// checkpoint for the next page, or nullopt when the report ends on this page. State moves through
// the stages Title, Rows and Summary; band indexes the next band in the stage, row the current
// record, and done how many dots of a split band earlier pages printed.
std::optional<Pages::Checkpoint> Pages::run(const Checkpoint& from, int page, QPainter* painter) {
    Checkpoint state = from;
    try {
        // The summary needs no row; rows resume at the saved row and the title stage at the first
        // row.
        if (state.stage != Stage::Summary)
            m_rows.seek(state.stage == Stage::Rows ? state.row : 0);
    } catch (const Error& e) {
        // An Error from the source is rethrown with its text translated.
        throw Error(tr(e.text()));  // the source's texts are fixed English ones
    }

    const QMarginsF& margins = m_report.margins;
    const Band* footer = m_report.pageFooterBand();
    const double paperHeight = dots(m_report.paperSize.height());
    // The page footer's height is kept free above the bottom margin on every page.
    const double bottom =
        paperHeight - dots(margins.bottom()) - (footer ? dots(footer->height()) : 0);
    double y = dots(margins.top());
    bool fresh = true;  // nothing but the column header on the page yet
    // The column header goes on every page, once, before the first band that is not the title.
    bool headerDone = false;
    Laid laid;

    Context context;
    context.page = page + 1;
    context.m_names = &m_totalNames;

    // Ends the page: paints the footer at the reserved bottom with the totals so far and no
    // record, and hands on the state as the next page's start.
    const auto endPage = [&]() -> std::optional<Checkpoint> {
        if (painter && footer) {
            Context footerContext = context;
            footerContext.record = nullptr;
            footerContext.m_values = &state.totals;
            measure(*footer, laid, footerContext);
            paintBand(*painter, *footer, laid, bottom, 0, kWhole, footerContext);
        }
        return state;
    };

    for (;;) {
        const Band* band = nullptr;
        switch (state.stage) {
            case Stage::Title:
                band = m_report.titleBand();
                if (!band) {
                    state.stage = Stage::Rows;
                    state.band = 0;
                    continue;
                }
                break;
            case Stage::Rows:
                // All row bands for this row are done: move to the next row with band 0 and
                // forceGroups cleared, or go on to the summary when rows run out.
                if (state.band >= m_rowBands.size()) {
                    state.band = 0;
                    state.forceGroups = false;
                    if (m_rows.next()) {
                        state.row = m_rows.position();
                    } else {
                        state.stage = Stage::Summary;
                    }
                    continue;
                }
                band = m_rowBands[state.band];
                break;
            case Stage::Summary:
                // Past the last summary band the report is complete.
                if (state.band >= m_report.summaryBands().size())
                    return std::nullopt;
                band = m_report.summaryBands()[state.band];
                break;
        }

        if (!headerDone && band->kind() != BandKind::Title) {
            headerDone = true;
            if (const Band* header = m_report.columnHeaderBand()) {
                context.record = nullptr;
                context.m_values = &state.totals;
                measure(*header, laid, context);
                if (painter)
                    paintBand(*painter, *header, laid, y, 0, kWhole, context);
                y += laid.height;
            }
        }

        context.record = state.stage == Stage::Rows ? &m_rows.record() : nullptr;
        context.m_values = &state.totals;
        bool groupChanged = false;
        // A band resumed after a split, with done above 0, was already accepted and is not tested
        // again.
        if (state.done == 0 && !considers(*band, state, context, &groupChanged)) {
            ++state.band;
            continue;
        }
        measure(*band, laid, context);

        if (state.done == 0) {
            // Only on a page that already holds a band; moved from a fresh page, the next page
            // would be the same and repeat forever, so it is sliced below instead.
            if (!fresh && y + laid.height > bottom + kSlack)
                return endPage();  // the band moves whole to the next page
            // Totals and group values change only once the band is sure to start on this page;
            // when it moves, endPage hands on the state from before, so the next page counts the
            // row once.
            accumulate(*band, state);
            if (groupChanged) {
                std::size_t level = 0;
                for (std::size_t i = 0; i < state.band; ++i)
                    level += m_rowBands[i]->kind() == BandKind::GroupHeader ? 1 : 0;
                state.groups[level] = context.record->asString(m_groupFields[level]);
                state.forceGroups = true;  // inner groups start again under a new outer one
            }
        }

        // What is left of the band; the whole of it unless earlier pages printed its first slices.
        const double remaining = laid.height - state.done;
        if (y + remaining <= bottom + kSlack) {
            if (painter)
                paintBand(*painter, *band, laid, y - state.done, state.done, kWhole, context);
            y += remaining;
            state.done = 0;
            fresh = false;
            ++state.band;
            // The title prints once; after it the rows begin.
            if (state.stage == Stage::Title) {
                state.stage = Stage::Rows;
                state.band = 0;
            }
            continue;
        }

        // Taller than the room a page has: printed in slices, page after page, each cut above
        // the first line of text that would not fit whole.
        if (bottom - y < kLeastSlice)
            throw Error(tr(QStringLiteral("The page leaves no room for the report's bands.")));
        // The slice ends at the room left or higher, above any line of text that would be cut.
        // Example: room for 25 dots of a band whose lines span 0–10, 10–20 and 20–30 cuts at 20,
        // and the next page resumes there.
        const double cut = cutBefore(*band, laid, state.done, state.done + (bottom - y));
        if (painter) {
            painter->save();
            // Clipped to the slice's height, so growing elements and pictures, which paintBand
            // always paints, show nothing below the cut.
            painter->setClipRect(QRectF(0, y, dots(m_report.paperSize.width()), cut - state.done));
            paintBand(*painter, *band, laid, y - state.done, state.done, cut, context);
            painter->restore();
            // restore brings back a font and pen the cache no longer matches.
            m_painterFont = nullptr;
        }
        state.done = cut;
        return endPage();
    }
}

// Returns where to end a slice of a band that starts at from and may reach limit, both in dots
// from the band's top. The result is always past from, since limit is at least kLeastSlice past it
// and the cut moves only to line tops more than kSlack past from.
double Pages::cutBefore(const Band& band, const Laid& laid, double from, double limit) const {
    // The lines of text in the band, top and bottom in dots from its top.
    std::vector<std::pair<double, double>> lines;
    for (const Element& element : band.elements()) {
        const double top = dots(element.top);
        // Growing elements give each line they laid out; other elements except pictures count as
        // one line of their font, and pictures may be cut anywhere.
        if (const Laid::Text* text = laid.find(&element)) {
            if (text->document) {
                QAbstractTextDocumentLayout* layout = text->document->documentLayout();
                for (QTextBlock block = text->document->begin(); block.isValid();
                     block = block.next()) {
                    const QRectF box = layout->blockBoundingRect(block);
                    const QTextLayout* lineLayout = block.layout();
                    for (int i = 0; lineLayout && i < lineLayout->lineCount(); ++i) {
                        const QTextLine line = lineLayout->lineAt(i);
                        // Block box and line position are relative to the document, which starts
                        // at the element's top.
                        const double lineTop = top + box.top() + line.y();
                        lines.emplace_back(lineTop, lineTop + line.height());
                    }
                }
            } else {
                const double spacing = fontOf(element).lineSpacing;
                for (std::size_t i = 0; i < text->lines.size(); ++i)
                    lines.emplace_back(top + double(i) * spacing, top + double(i + 1) * spacing);
            }
        } else if (element.kind != Element::Kind::Picture) {
            lines.emplace_back(top, top + fontOf(element).height);
        }
    }
    double cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [top, bottom] : lines) {
            // A line starting at or before from belongs to an earlier slice and never moves the
            // cut.
            if (top > from + kSlack && top < cut - kSlack && bottom > cut + kSlack) {
                cut = top;
                moved = true;
            }
        }
    }
    return cut;
}

// Sets font and pen only when they change; any code that sets the pen or restores the painter must
// clear m_painterFont, or the next text would draw with a stale pen.
void Pages::useFont(QPainter& painter, const Font& font) {
    if (m_painterFont == &font)
        return;
    painter.setFont(font.font);
    painter.setPen(font.color);
    m_painterFont = &font;
}

// Paints the part of the band between from and to, in dots from its top, with the band's top at
// top on the page.
void Pages::paintBand(QPainter& painter, const Band& band, const Laid& laid, double top,
                      double from, double to, const Context& context) {
    const double left = dots(m_report.margins.left());
    // Only the first slice of a band carries its top rule.
    if (band.ruleOnTop && from == 0) {
        painter.setPen(QPen(Qt::black, kRuleWidth));
        m_painterFont = nullptr;
        painter.drawLine(QPointF(left, top), QPointF(left + dots(m_report.bandWidth()), top));
    }
    for (const Element& element : band.elements()) {
        // In a slice, a line of text belongs to the slice its top is in.
        const double elementTop = dots(element.top);
        // Growing elements and pictures paint whole and rely on the clip and their own slice
        // checks; other elements paint only in the slice that holds their top.
        if (!element.grows() && element.kind != Element::Kind::Picture &&
            (elementTop < from - kSlack || elementTop >= to - kSlack))
            continue;
        paintElement(painter, element, laid, top, from, to, context);
    }
}

// Text for one-line elements; pictures, memos and rich text are painted elsewhere and get an empty
// string.
QString Pages::textOf(const Element& element, const Context& context) const {
    switch (element.kind) {
        case Element::Kind::Label:
            return element.text;
        case Element::Kind::Field:
            return context.record ? displayText(*context.record, prepared(element).field)
                                  : QString();
        case Element::Kind::Total:
            // Totals read the values of the checkpoint being painted, so a footer shows the totals
            // up to its page.
            return formatTotal((*context.m_values)[std::size_t(prepared(element).total)],
                               element.mask);
        case Element::Kind::System:
            // System fields print their text followed by the page number or the time fixed at
            // restart.
            return element.text + (element.system == SystemField::PageNumber
                                       ? QString::number(context.page)
                                       : formatStamp(m_now));
        default:
            break;
    }
    return {};
}

void Pages::paintElement(QPainter& painter, const Element& element, const Laid& laid, double top,
                         double from, double to, const Context& context) {
    const double x = dots(m_report.margins.left() + element.left);
    const double y = top + dots(element.top);
    const double width = dots(element.width);
    const Font& font = fontOf(element);

    switch (element.kind) {
        case Element::Kind::Picture: {
            if (!context.record)
                return;
            const QImage image = imaging::decodeStoredImage(
                context.record->value(prepared(element).field).toByteArray());
            // A picture that does not decode leaves its box empty.
            if (image.isNull())
                return;
            painter.save();
            // Clipped to its box, a picture larger than the box shows only its top left part.
            painter.setClipRect(QRectF(x, y, width, dots(element.height)), Qt::IntersectClip);
            // Drawn at its size on a 96 dpi screen, scaled to dots, not stretched to the box.
            painter.drawImage(
                QRectF(x, y, image.width() * kPictureScale, image.height() * kPictureScale), image);
            painter.restore();
            m_painterFont = nullptr;
            return;
        }
        case Element::Kind::RichText: {
            const Laid::Text* text = laid.find(&element);
            if (!text || !text->document)
                return;
            painter.save();
            painter.translate(x, y);
            QAbstractTextDocumentLayout::PaintContext paint;
            paint.palette.setColor(QPalette::Text, font.color);
            if (to != kWhole || from > 0) {
                // Only the lines of this slice; one dot inside, so a line ending at the cut
                // stays out of the next slice.
                const double first = from - dots(element.top) + 1;
                // laid.height stands in for to in the last slice, where to is infinite.
                const double last = std::min(to, laid.height) - dots(element.top) - 1;
                paint.clip = QRectF(0, first, width, std::max(0.0, last - first));
            }
            text->document->documentLayout()->draw(&painter, paint);
            painter.restore();
            m_painterFont = nullptr;
            return;
        }
        case Element::Kind::Memo: {
            const Laid::Text* text = laid.find(&element);
            if (!text)
                return;
            useFont(painter, font);
            // lineTop follows each line's top from the band's top, to test it against the slice;
            // baseline follows where on the page it is drawn.
            double baseline = y + font.ascent;
            double lineTop = dots(element.top);
            for (const auto& [line, lineWidth] : text->lines) {
                const bool inSlice = lineTop >= from - kSlack && lineTop < to - kSlack;
                lineTop += font.lineSpacing;
                const double at = element.align == Align::Center  ? x + (width - lineWidth) / 2
                                  : element.align == Align::Right ? x + width - lineWidth
                                                                  : x;
                // Lines of other slices and blank lines are skipped but still advance the
                // baseline.
                if (inSlice && !line.isEmpty())
                    painter.drawText(QPointF(at, baseline), line);
                baseline += font.lineSpacing;
            }
            return;
        }
        default:
            break;
    }

    const QString text = textOf(element, context);
    if (text.isEmpty() && !element.ruleBelow)
        return;
    double at = x;
    double textWidth = -1;
    // The text is measured only when it is aligned or underlined.
    if (element.align != Align::Left || element.ruleBelow)
        textWidth = font.metrics->horizontalAdvance(text);
    // Alignment needs a box; without a width, text starts at the element's left.
    if (element.width > 0 && element.align != Align::Left)
        at += element.align == Align::Right ? width - textWidth : (width - textWidth) / 2;
    useFont(painter, font);
    // Only captions are condensed; other kinds print at their natural width.
    const double fit = element.kind == Element::Kind::Label ? prepared(element).fit : 0;
    if (!text.isEmpty()) {
        const double natural =
            fit > 0 ? (textWidth >= 0 ? textWidth : font.metrics->horizontalAdvance(text)) : 0;
        // Condensed horizontally by fit / natural, with the baseline kept: a 120-dot caption with
        // 90 dots of room is drawn at 0.75 of its width.
        if (natural > fit && fit > 0) {
            // Condensed, it fills its box from the box's own start.
            painter.save();
            painter.translate(element.width > 0 ? x : at, y + font.ascent);
            painter.scale(fit / natural, 1);
            painter.drawText(QPointF(0, 0), text);
            painter.restore();
        } else {
            painter.drawText(QPointF(at, y + font.ascent), text);
        }
    }
    if (element.ruleBelow) {
        const double ruleY = y + font.height;
        // The rule spans the box when the element has a width, else the drawn text, no longer than
        // the condensed width.
        const double ruleEnd =
            element.width > 0 ? x + width : at + (fit > 0 ? std::min(textWidth, fit) : textWidth);
        painter.setPen(QPen(Qt::black, kRuleWidth));
        m_painterFont = nullptr;
        painter.drawLine(QPointF(element.width > 0 ? x : at, ruleY), QPointF(ruleEnd, ruleY));
    }
}

// Writes every page into a PDF at kDpi, so no scaling is needed. QSaveFile replaces the file only
// on commit, so an exception on the way leaves an existing file as it was.
void Pages::writePdf(const QString& path) {
    ensureStarted();
    if (!hasPage(0))
        throw Error(tr(QStringLiteral("The report has no pages to write.")));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(tr(QStringLiteral("The file %1 could not be written: %2"))
                        .arg(path, file.errorString()));
    {
        // Scoped so the writer is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setPageLayout(pageLayout(m_report.paperSize));
        writer.setCreator(QStringLiteral("Belongo"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(tr(QStringLiteral("The file %1 could not be written: %2"))
                            .arg(path, file.errorString()));
        // Pages are laid out as they are written, until hasPage finds no more.
        for (int page = 0; hasPage(page); ++page) {
            if (page > 0 && !writer.newPage())
                throw Error(tr(QStringLiteral("The file %1 could not be written: %2"))
                                .arg(path, file.errorString()));
            paint(page, painter);
        }
        painter.end();
    }
    if (!file.commit())
        throw Error(tr(QStringLiteral("The file %1 could not be written: %2"))
                        .arg(path, file.errorString()));
}

// Prints the printer's page range, where pages count from 1 and 0 means no limit, at full page on
// the report's paper.
void Pages::print(QPrinter& printer) {
    ensureStarted();
    if (!hasPage(0))
        throw Error(tr(QStringLiteral("The report has no pages to print.")));
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(m_report.paperSize));
    printer.setResolution(kDpi);
    // Example: a range of 2 to 3 prints pages 1 and 2 counted from 0; no range prints from page 0
    // to the end.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : std::numeric_limits<int>::max();
    if (!hasPage(first))
        throw Error(tr(QStringLiteral("The report has no page %1.")).arg(first + 1));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(tr(QStringLiteral("The printer could not be started.")));
    // The printer may not use the resolution asked for, so the painter is scaled to keep the
    // layout's dots at kDpi.
    const double scale = double(printer.resolution()) / kDpi;
    painter.scale(scale, scale);
    for (int page = first; page <= last && hasPage(page); ++page) {
        if (page > first && !printer.newPage())
            throw Error(tr(QStringLiteral("The printer stopped before the report was printed.")));
        paint(page, painter);
    }
    // A printer that failed while printing is reported even when end succeeds.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Error(tr(QStringLiteral("The printer stopped before the report was printed.")));
}

}  // namespace report
