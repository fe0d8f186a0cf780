/*
 * Tests the report engine without a window. Each test fills a temporary Things table and builds a
 * report::Report layout of bands and elements measured in millimetres. report::Pages then lays it
 * out over a row source. Results are checked either by writing a PDF and reading back words and
 * page texts through the fixture helpers, or by painting into a QImage. Listing is a shared
 * layout, and CountingSource wraps TableSource to record how the engine moves through the rows.
 * Other tests call formatTotal, displayText and formatStamp directly. Positions are compared with
 * a 279.4 × 215.9 mm page and 10 mm margins.
 */
#include "fixture.h"

#include "platform/imaging/graphic.h"
#include "platform/report/values.h"
#include "platform/system/clock.h"

#include <QDir>
#include <QFile>
#include <QPainter>

using fixture::Things;
using fixture::Word;
using report::Align;
using report::Element;
using report::Mask;
using report::Style;

namespace {

// Allowed difference between a measured and an expected position.
constexpr double kTolerance = 0.4;  // mm, for text boxes as pdftotext measures them

// A fixed Arial font, so text measurements do not depend on the default font.
Style ownFont(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return {font, Qt::black};
}

// A listing in the page frame: title with its memo, captions, one line per row, a footer.
struct Listing {
    report::Report layout;
    // Point into layout so tests can change the detail condition or the memo lines after
    // construction.
    report::Band* detail = nullptr;
    Element* memo = nullptr;

    Listing() {
        report::Band& title = layout.title(24.1);
        // Centred across the whole band; the tests expect its centre at 10 + 259.4 / 2, which is
        // the band width between the margins.
        title.addLabel(QStringLiteral("Listing"), 0, 1.1, layout.bandWidth(), Align::Center).style =
            ownFont(18);
        // Left 2.4, top 10.6, width 254.3 and height 12.7 mm within the title band.
        memo = &title.addMemo(2.4, 10.6, 254.3, 12.7);
        memo->lines = {QStringLiteral("Sorted by name")};
        report::Band& header = layout.columnHeader(6.1);
        for (auto [caption, left] : {std::pair{"Name", 1.1}, std::pair{"Cost", 54.0}}) {
            Element& e = header.addLabel(QString::fromLatin1(caption), left, 1.1);
            e.style = ownFont(10, true);
            e.ruleBelow = true;
        }
        detail = &layout.detail(6.6);
        detail->addField(QStringLiteral("Name"), 1.1, 1.3);
        detail->addField(QStringLiteral("Cost"), 54.0, 1.3);
        report::Band& footer = layout.pageFooter(6.3);
        footer.addSystem(report::SystemField::PageNumber, 0, 0, 0, Align::Left,
                         QStringLiteral("Page "));
        // Right-aligned over the band width, so the stamp ends at the right margin (279.4 - 10).
        footer.addSystem(report::SystemField::DateTime, 0, 0, layout.bandWidth(), Align::Right);
    }
};

// Cost is 1.5 times the row number, so only row 2 prints $3.00, which gives one word to find.
void fillNumbered(Things& things, int count) {
    things.addMany(count,
                   [](table::Table& t, int i) { t.setValue(QStringLiteral("Cost"), i * 1.5); });
}

// Counts what the engine asks of the rows.
class CountingSource final : public report::RowSource {
public:
    // Forwards every call to a TableSource, counting first, next and seek calls and remembering
    // the last position sought.
    explicit CountingSource(table::Table& table) : m_inner(table) {}
    bool first() override {
        ++firsts;
        return m_inner.first();
    }
    bool next() override {
        ++nexts;
        return m_inner.next();
    }
    qint64 position() const override { return m_inner.position(); }
    void seek(qint64 position) override {
        ++seeks;
        lastSeek = position;
        m_inner.seek(position);
    }
    const table::Record& record() const override { return m_inner.record(); }

    int firsts = 0;
    int nexts = 0;
    int seeks = 0;
    qint64 lastSeek = -1;

private:
    report::TableSource m_inner;
};

// Horizontal middle of a word's box, used for centred texts.
double centre(const Word& w) {
    return (w.left + w.right) / 2;
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fixture::useUsFormats(); }

    void elementsStandAtTheirMillimetres() {
        Things things;
        fillNumbered(things, 3);
        Listing listing;
        const QString pdf =
            fixture::writePdf(listing.layout, things.table(), things.path("out.pdf"));
        const QList<Word> words = fixture::pdfWords(pdf);

        const QList<Word> title = fixture::wordsOf(words, "Listing");
        QCOMPARE(title.size(), 1);
        // The title's centre lies on the page's centre line, and its top is 10 + 1.1.
        QVERIFY(qAbs(centre(title[0]) - (10 + 259.4 / 2)) < kTolerance);
        QVERIFY(qAbs(title[0].top - 11.1) < kTolerance);

        const QList<Word> memo = fixture::wordsOf(words, "by");
        QCOMPARE(memo.size(), 1);
        // Memo lines are checked with a looser horizontal tolerance than kTolerance.
        QVERIFY(qAbs(centre(memo[0]) - (10 + 2.4 + 254.3 / 2)) < 2);
        QVERIFY(qAbs(memo[0].top - 20.6) < kTolerance);

        const QList<Word> caption = fixture::wordsOf(words, "Name");
        QCOMPARE(caption.size(), 1);
        QVERIFY2(qAbs(caption[0].left - 11.1) < kTolerance,
                 qPrintable(QString::number(caption[0].left)));
        // Captions start below the 24.1 mm title: 10 + 24.1 + 1.1 = 35.2.
        QVERIFY2(qAbs(caption[0].top - 35.2) < kTolerance,
                 qPrintable(QString::number(caption[0].top)));

        const QList<Word> names = fixture::wordsOf(words, "Item");
        const QList<Word> costs = fixture::wordsOf(words, "$3.00");
        QCOMPARE(names.size(), 3);
        QCOMPARE(costs.size(), 1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(names[i].left - 11.1) < kTolerance);
            // Row i is placed after the title and captions plus i detail lines of 6.6 mm; row 0
            // comes to 41.5 mm.
            QVERIFY2(qAbs(names[i].top - (10 + 24.1 + 6.1 + 1.3 + 6.6 * i)) < kTolerance,
                     qPrintable(QString::number(names[i].top)));
        }
        // The cost field stands 54 mm into the band, which is 64 mm from the paper edge.
        QVERIFY(qAbs(costs[0].left - 64.0) < kTolerance);
        // $3.00 belongs to row 2, so it shares that row's line.
        QVERIFY(qAbs(costs[0].top - names[1].top) < 0.05);
        // One page: no footer.
        QVERIFY(fixture::wordsOf(words, "Page").isEmpty());
    }

    void memoGrowsItsBandDownwards() {
        Things things;
        fillNumbered(things, 1);
        Listing listing;
        for (int i = 0; i < 9; ++i)
            listing.memo->lines << QStringLiteral("Line%1 of criteria").arg(i);
        const QList<Word> words = fixture::pdfWords(
            fixture::writePdf(listing.layout, things.table(), things.path("out.pdf")));
        const QList<Word> last = fixture::wordsOf(words, "Line8");
        const QList<Word> caption = fixture::wordsOf(words, "Name");
        QCOMPARE(last.size(), 1);
        QCOMPARE(caption.size(), 1);
        // Ten lines need more than the memo's 12.7 mm: the header follows the grown band.
        QVERIFY(caption[0].top > last[0].bottom);
        // The band grows only as far as the text needs.
        QVERIFY(caption[0].top - last[0].bottom < 3);
    }

    void pageFooterOnEveryPageButTheLast_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Page 1 holds 24 lines under the title, later pages 27.
        QTest::newRow("one page") << 3 << 1;
        // 24 rows fill page 1 exactly without opening a second page.
        QTest::newRow("page 1 full") << 24 << 1;
        QTest::newRow("one more") << 25 << 2;
        // 24 + 27 = 51 rows on two pages, then 9 more on a third.
        QTest::newRow("three pages") << 60 << 3;
    }
    void pageFooterOnEveryPageButTheLast() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        // Fixes the time that the DateTime field prints, so the footer text is known in advance.
        const sys::ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        Things things;
        fillNumbered(things, rows);
        Listing listing;
        const QString pdf =
            fixture::writePdf(listing.layout, things.table(), things.path("out.pdf"));
        const QStringList text = fixture::pdfPages(pdf);
        QCOMPARE(text.size(), pages);
        int printed = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString footer = QStringLiteral("Page %1").arg(page);
            // The footer is printed on every page except the last.
            QCOMPARE(text[page - 1].contains(footer), page < pages);
            QCOMPARE(text[page - 1].contains("3/5/2024 2:07:09 PM"), page < pages);
            QCOMPARE(text[page - 1].count("Name"), 1);  // captions on every page
            printed += text[page - 1].count("Item ");
        }
        // Every row is printed exactly once across the pages.
        QCOMPARE(printed, rows);
        QVERIFY(text[0].contains("Listing"));
        for (int page = 2; page <= pages; ++page) QVERIFY(!text[page - 1].contains("Listing"));

        const QList<Word> words = fixture::pdfWords(pdf);
        for (const Word& w : fixture::wordsOf(words, "Page")) {
            QVERIFY(qAbs(w.left - 10) < kTolerance);
            // The footer band sits on the bottom margin: 215.9 - 10 - 6.3 = 199.6 mm.
            QVERIFY(qAbs(w.top - (215.9 - 10 - 6.3)) < kTolerance);
        }
        for (const Word& w : fixture::wordsOf(words, "PM"))
            QVERIFY(qAbs(w.right - (279.4 - 10)) < kTolerance);
        if (pages > 1) {
            // Later pages begin with the captions at the top margin.
            const QList<Word> captions = fixture::wordsOf(words, "Name");
            // Without the title, the captions of later pages start at 10 + 1.1.
            QVERIFY(qAbs(captions[1].top - 11.1) < kTolerance);
        }
    }

    void noRowsNoPage() {
        Things things;
        Listing listing;
        int starts = 0;
        // Counts how often the report starts.
        listing.layout.beforePrint = [&] { ++starts; };
        report::TableSource source(things.table());
        report::Pages pages(listing.layout, source);
        QCOMPARE(pages.pageCount(), 0);
        QVERIFY(!pages.hasPage(0));
        QVERIFY_THROWS_EXCEPTION(report::Error, pages.writePdf(things.path("none.pdf")));
        QVERIFY(!QFile::exists(things.path("none.pdf")));
        // beforePrint still runs once even though no page results.
        QCOMPARE(starts, 1);
    }

    void bandThatDoesNotFitMovesWhole() {
        Things things;
        fillNumbered(things, 6);
        report::Report layout;
        // A 40 mm band holding the row name at its top and "end" 35 mm down.
        report::Band& detail = layout.detail(40);
        detail.addField(QStringLiteral("Name"), 0, 1);
        detail.addLabel(QStringLiteral("end"), 0, 35);
        const QList<Word> words =
            fixture::pdfWords(fixture::writePdf(layout, things.table(), things.path("out.pdf")));
        const QList<Word> starts = fixture::wordsOf(words, "Item");
        const QList<Word> ends = fixture::wordsOf(words, "end");
        QCOMPARE(starts.size(), 6);
        QCOMPARE(ends.size(), 6);
        // 195.9 mm hold four bands of 40 mm; the fifth goes whole to page 2.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(starts[i].page, i < 4 ? 1 : 2);
            QCOMPARE(ends[i].page, starts[i].page);
            // Each page restarts at the top margin; on page 2, rows 5 and 6 take slots 0 and 1.
            QVERIFY(qAbs(starts[i].top - (10 + 1 + 40 * (i % 4))) < kTolerance);
            // Both parts of a band stay 35 - 1 = 34 mm apart, so no band is split.
            QVERIFY(qAbs(ends[i].top - starts[i].top - 34) < kTolerance);
        }
    }

    void bandTallerThanAPageIsSplitNotLost() {
        Things things;
        QStringList paragraphs;
        for (int i = 1; i <= 90; ++i)
            paragraphs << QStringLiteral("\\par L%1").arg(i, 3, 10, QChar('0'));
        // 90 numbered paragraphs in one RTF note, far more than one page can hold.
        const QByteArray rtf = "{\\rtf1 Start" + paragraphs.join(QString()).toLatin1() + "}";
        things.add({{"Name", "A"}, {"Notes", rtf}});
        things.add({{"Name", "B"}});
        report::Report layout;
        report::Band& detail = layout.detail(6);
        detail.addField(QStringLiteral("Name"), 0, 1);
        // The notes child band is 10 mm high, but its 8 mm rich text element has to grow to fit
        // the note.
        report::Band& notes = layout.child(detail, 10);
        notes.addLabel(QStringLiteral("Notes"), 0, 1);
        notes.addRichText(QStringLiteral("Notes"), 20, 1, 200, 8);
        layout.pageFooter(6).addSystem(report::SystemField::PageNumber, 0, 0, 0, Align::Left,
                                       QStringLiteral("Page "));
        const QString pdf = fixture::writePdf(layout, things.table(), things.path("out.pdf"));
        const QStringList pages = fixture::pdfPages(pdf);
        QVERIFY(pages.size() >= 2);
        const QString all = pages.join(QString());
        // Every line once, in order, none cut in two at a page break.
        int at = all.indexOf("Start");
        QVERIFY(at >= 0);
        for (int i = 1; i <= 90; ++i) {
            const QString line = QStringLiteral("L%1").arg(i, 3, 10, QChar('0'));
            QCOMPARE(all.count(line), 1);
            const int next = all.indexOf(line);
            QVERIFY(next > at);
            at = next;
        }
        // \b keeps a match to a standalone B, so letters inside other words are not counted.
        QVERIFY(pages.last().contains(QRegularExpression("\\bB\\b")));
        const QList<Word> words = fixture::pdfWords(pdf);
        for (const Word& w : words) {
            // Nothing runs into the footer.
            if (w.text.startsWith('L'))
                QVERIFY2(w.bottom <= 215.9 - 10 - 6 + 0.1, qPrintable(w.text));
        }
    }

    void groupHeadingOnChangeOfValue_data() {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("one group") << QStringList{"Attic", "Attic"} << QStringList{"Attic"};
        QTest::newRow("each change") << QStringList{"Attic", "Attic", "Barn", "Attic"}
                                     << QStringList{"Attic", "Barn", "Attic"};
        // Values are compared case-sensitively, so "attic" followed by "Attic" prints two
        // headings.
        QTest::newRow("case counts")
            << QStringList{"attic", "Attic"} << QStringList{"attic", "Attic"};
        // An empty value still opens a group with its own heading, which prints as an empty
        // string.
        QTest::newRow("empty value") << QStringList{"", "", "Barn"} << QStringList{"", "Barn"};
    }
    void groupHeadingOnChangeOfValue() {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, headings);
        Things things;
        things.addMany(int(groups.size()), [&](table::Table& t, int i) {
            t.setValue(QStringLiteral("Grp"), groups[i - 1]);
        });
        report::Report layout;
        report::Band& heading = layout.groupHeader(QStringLiteral("Grp"), 6.6);
        heading.addLabel(QStringLiteral("Heading:"), 2.1, 1.3);
        heading.addField(QStringLiteral("Grp"), 30, 1.3);
        layout.detail(5.8).addField(QStringLiteral("Name"), 24.3, 0.8);
        const QStringList lines =
            fixture::pdfPages(fixture::writePdf(layout, things.table(), things.path("out.pdf")))
                .join(QString())
                .split('\n', Qt::SkipEmptyParts);
        QStringList seen;
        for (const QString& line : lines)
            if (line.contains("Heading:"))
                seen << line.section("Heading:", 1).trimmed();
        QCOMPARE(seen, headings);
        QCOMPARE(lines.filter("Item").size(), groups.size());
    }

    void groupHeadingNotRepeatedOnAContinuationPage() {
        Things things;
        // 40 Attic rows overflow page 1; the last 5 rows start the Barn group on page 2.
        things.addMany(45, [](table::Table& t, int i) {
            t.setValue(QStringLiteral("Grp"), i <= 40 ? "Attic" : "Barn");
        });
        report::Report layout;
        layout.columnHeader(6.1).addLabel(QStringLiteral("Caption"), 1.1, 1.1);
        report::Band& heading = layout.groupHeader(QStringLiteral("Grp"), 6.6);
        heading.addField(QStringLiteral("Grp"), 2.1, 1.3);
        layout.detail(5.8).addField(QStringLiteral("Name"), 24.3, 0.8);
        const QString pdf = fixture::writePdf(layout, things.table(), things.path("out.pdf"));
        const QList<Word> words = fixture::pdfWords(pdf);
        const QList<Word> attic = fixture::wordsOf(words, "Attic");
        const QList<Word> barn = fixture::wordsOf(words, "Barn");
        QCOMPARE(attic.size(), 1);
        QCOMPARE(barn.size(), 1);
        // The captions repeat on page 2, but the Attic heading does not.
        QCOMPARE(fixture::wordsOf(words, "Caption").size(), 2);
        const QList<Word> items = fixture::wordsOf(words, "Item");
        QCOMPARE(items.size(), 45);
        QCOMPARE(items.last().page, 2);
        // Page 2 goes on with Attic's rows right under the captions.
        const auto firstOnPage2 =
            std::find_if(items.begin(), items.end(), [](const Word& w) { return w.page == 2; });
        // The first row on page 2 sits directly under the 6.1 mm captions, with the field 0.8 mm
        // into its band.
        QVERIFY(qAbs(firstOnPage2->top - (10 + 6.1 + 0.8)) < kTolerance);
        // Barn's heading comes right before its first row.
        QCOMPARE(barn[0].page, 2);
        // items[40] is the first Barn row. It is 6.1 mm below the heading text: the 6.6 mm heading
        // band, less the 1.3 mm field offset, plus the 0.8 mm field offset of the row.
        QVERIFY(qAbs(items[40].top - barn[0].top - (6.6 - 1.3 + 0.8)) < kTolerance);
    }

    void childBandsHaveTheirOwnConditions() {
        Things things;
        // Name, detail prints (Months), child 1 prints (Flag), grandchild prints (Notes).
        things.add({{"Name", "a"}, {"Months", 1}, {"Flag", true}, {"Notes", "n"}});
        things.add({{"Name", "b"}, {"Months", 1}, {"Flag", false}, {"Notes", "n"}});
        things.add({{"Name", "c"}, {"Months", 0}, {"Flag", true}});
        things.add({{"Name", "d"}, {"Months", 0}, {"Flag", false}});
        report::Report layout;
        const auto has = [](const char* field) {
            // A field counts as set unless it is null, "0" or "False".
            return [name = QString::fromLatin1(field)](const report::Context& c) {
                return !c.record->isNull(name) && c.record->asString(name) != "0" &&
                       c.record->asString(name) != "False";
            };
        };
        report::Band& detail = layout.detail(6);
        detail.addField(QStringLiteral("Name"), 0, 1).text = QString();
        detail.addLabel(QStringLiteral("Detail"), 20, 1);
        detail.printIf = has("Months");
        report::Band& child = layout.child(detail, 6);
        child.addLabel(QStringLiteral("Child"), 20, 1);
        child.addField(QStringLiteral("Name"), 40, 1);
        child.printIf = has("Flag");
        report::Band& grandchild = layout.child(child, 6);
        grandchild.addLabel(QStringLiteral("Grandchild"), 20, 1);
        grandchild.addField(QStringLiteral("Name"), 40, 1);
        grandchild.printIf = has("Notes");
        QStringList lines =
            fixture::pdfPages(fixture::writePdf(layout, things.table(), things.path("out.pdf")))
                .join(QString())
                .split('\n', Qt::SkipEmptyParts);
        for (QString& line : lines) line = line.simplified();
        // A child is considered whenever its parent is, printed or not.
        QCOMPARE(lines, QStringList({"a Detail", "Child a", "Grandchild a", "b Detail",
                                     "Grandchild b", "Child c"}));
    }

    void totalsCoverPrintedRowsOnly_data() {
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two of three")
            << QList<bool>{true, false, true} << "Total: $1,234.50 $1234.50 2 1 rows printed";
        // With no printed rows the count is 0, so the other summary band prints instead.
        QTest::newRow("none") << QList<bool>{false, false} << "Nothing was printed.";
    }
    void totalsCoverPrintedRowsOnly() {
        QFETCH(QList<bool>, flags);
        QFETCH(QString, expected);
        const double costs[] = {1000.25, 99, 234.25};
        Things things;
        things.addMany(int(flags.size()), [&](table::Table& t, int i) {
            t.setValue(QStringLiteral("Flag"), flags[i - 1]);
            t.setValue(QStringLiteral("Cost"), costs[i - 1]);
            if (i == 1)
                t.setValue(QStringLiteral("Notes"), "note");
        });
        report::Report layout;
        report::Band& detail = layout.detail(6);
        detail.addField(QStringLiteral("Name"), 0, 1);
        detail.printIf = [](const report::Context& c) {
            return c.record->asBoolean(QStringLiteral("Flag"));
        };
        report::Band& notes = layout.child(detail, 6);
        notes.printIf = [](const report::Context& c) {
            return !c.record->isNull(QStringLiteral("Notes"));
        };
        // The sum and the counts are tied to bands, so only rows whose band prints are added.
        layout.addSum(QStringLiteral("cost"), QStringLiteral("Cost"), detail);
        layout.addCount(QStringLiteral("count"), detail);
        layout.addCount(QStringLiteral("notes"), notes);
        report::Band& nothing = layout.summary(6.9);
        nothing.addLabel(QStringLiteral("Nothing was printed."), 43.4, 0.8);
        nothing.printIf = [](const report::Context& c) { return c.total("count") == 0; };
        report::Band& totals = layout.summary(6.9);
        totals.ruleOnTop = true;
        totals.printIf = [](const report::Context& c) { return c.total("count") > 0; };
        totals.addLabel(QStringLiteral("Total:"), 0.8, 0.8);
        totals.addTotal(QStringLiteral("cost"), 20, 0.8, Mask::DollarsGrouped);
        totals.addTotal(QStringLiteral("cost"), 60, 0.8, Mask::Dollars);
        totals.addTotal(QStringLiteral("count"), 100, 0.8);
        totals.addTotal(QStringLiteral("notes"), 120, 0.8);
        totals.addLabel(QStringLiteral("rows printed"), 130, 0.8);
        const QString text =
            fixture::pdfPages(fixture::writePdf(layout, things.table(), things.path("out.pdf")))
                .join(QString());
        // Compares the last words of the text, as many as expected holds, so the summary line must
        // end the report.
        QCOMPARE(text.simplified().section(' ', -int(expected.count(' ')) - 1), expected);
    }

    void totalMasks_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("text");
        const int plain = int(Mask::None);
        const int dollars = int(Mask::Dollars);
        const int grouped = int(Mask::DollarsGrouped);
        QTest::newRow("grouped") << 1234.5 << grouped << "$1,234.50";
        QTest::newRow("not grouped") << 1234.5 << dollars << "$1234.50";
        QTest::newRow("millions") << 1234567.891 << grouped << "$1,234,567.89";
        // Rounding to cents comes before grouping, so 999.999 gains a fourth digit and a
        // separator.
        QTest::newRow("three digits") << 999.999 << grouped << "$1,000.00";
        QTest::newRow("zero") << 0.0 << dollars << "$0.00";
        QTest::newRow("cents") << 0.05 << dollars << "$0.05";
        QTest::newRow("negative") << -1234.5 << grouped << "-$1,234.50";
        // A value that rounds to zero prints without a minus sign.
        QTest::newRow("negative rounding to zero") << -0.001 << dollars << "$0.00";
        // With no mask the number prints in its shortest form.
        QTest::newRow("general") << 1234.5 << plain << "1234.5";
        QTest::newRow("count") << 3.0 << plain << "3";
    }
    void totalMasks() {
        QFETCH(double, value);
        QFETCH(int, mask);
        QFETCH(QString, text);
        QCOMPARE(report::formatTotal(value, Mask(mask)), text);
    }

    void masksFollowTheSeparators() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The decimal separator comes from formatSettings, while grouping follows the default
        // locale.
        sys::formatSettings().decimalSeparator = QLatin1Char(',');
        const QString grouped = report::formatTotal(1234567.5, Mask::DollarsGrouped);
        // Restored before QCOMPARE, because a failing compare returns at once and would leave
        // German formats for the tests that follow.
        fixture::useUsFormats();
        QCOMPARE(grouped, QStringLiteral("$1.234.567,50"));
    }

    void valueForms_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "Grp" << QVariant("Attic") << "Attic";
        QTest::newRow("currency") << "Cost" << QVariant(1234.5) << "$1,234.50";
        // Float values print with 15 significant digits.
        QTest::newRow("general number") << "Qty" << QVariant(2.0 / 3) << "0.666666666666667";
        // A whole float prints without decimals.
        QTest::newRow("whole number") << "Qty" << QVariant(1200.0) << "1200";
        QTest::newRow("integer") << "Months" << QVariant(36) << "36";
        QTest::newRow("true") << "Flag" << QVariant(true) << "True";
        QTest::newRow("false") << "Flag" << QVariant(false) << "False";
        // Follows the short date format that useUsFormats sets.
        QTest::newRow("date") << "Day" << QVariant(QDate(2024, 3, 5)) << "3/5/2024";
        QTest::newRow("time") << "At" << QVariant(QTime(14, 7, 9)) << "2:07:09 PM";
        // Null values print as empty text, whatever the field type.
        QTest::newRow("null currency") << "Cost" << QVariant() << "";
        QTest::newRow("null logical") << "Flag" << QVariant() << "";
        QTest::newRow("null date") << "Day" << QVariant() << "";
    }
    void valueForms() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        Things things;
        things.table().insert();
        // Name is the primary key, so every row needs a value for it.
        things.table().setValue(QStringLiteral("Name"), "x");
        things.table().setValue(field, value);
        things.table().post();
        const table::Record& record = things.table().record();
        QCOMPARE(report::displayText(record, record.fieldIndex(field)), text);
    }

    void stampLeavesOutMidnight() {
        // At exactly midnight only the date is printed; one second later the time is printed too.
        QCOMPARE(report::formatStamp(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                 QStringLiteral("3/5/2024"));
        QCOMPARE(report::formatStamp(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))),
                 QStringLiteral("3/5/2024 12:00:01 AM"));
    }

    void picturesAndNotesThatDoNotReadDoNotStopTheReport() {
        QImage red(300, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        Things things;
        things.add({{"Name", "Good"},
                    {"Graphic", imaging::encodeStoredImage(red)},
                    {"Notes", QByteArray("{\\rtf1 \\b Bold\\b0  words}")}});
        things.add({{"Name", "Broken"},
                    {"Graphic", QByteArray("\x01\x00\x00\x01garbage", 11)},
                    {"Notes", QByteArray("{\\rtf1 open {\\b group")}});
        things.add({{"Name", "Plain"}, {"Notes", QByteArray("just words")}});
        report::Report layout;
        report::Band& detail = layout.detail(6);
        detail.addField(QStringLiteral("Name"), 0, 1);
        detail.addRichText(QStringLiteral("Notes"), 30, 1, 150, 4);
        report::Band& picture = layout.child(detail, 35);
        // Good and Broken both have a Graphic value, so the picture band is considered for both
        // rows.
        picture.printIf = [](const report::Context& c) {
            return !c.record->isNull(QStringLiteral("Graphic"));
        };
        picture.addPicture(QStringLiteral("Graphic"), 25.4, 0, 50, 30);
        const QString pdf = fixture::writePdf(layout, things.table(), things.path("out.pdf"));
        const QString text = fixture::pdfPages(pdf).join(QString());
        QVERIFY(text.contains("Bold words"));
        // The note is rendered as formatted text, not printed as raw RTF.
        QVERIFY(!text.contains("rtf1 \\b"));
        // A damaged note prints as the text it holds.
        QVERIFY(text.contains("{\\rtf1 open {\\b group"));
        QVERIFY(text.contains("just words"));
        QVERIFY(text.contains("Broken") && text.contains("Plain"));
        const QStringList images =
            fixture::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .split('\n', Qt::SkipEmptyParts);
        // pdfimages -list prints two heading lines and then one line per image, so only Good's
        // picture is embedded.
        QCOMPARE(images.size(), 2 + 1);  // two heading lines, one picture
    }

    void pictureAtItsOwnSizeCutOffAtTheBox() {
        QImage red(300, 200, QImage::Format_RGB32);  // 79.4 x 52.9 mm at 96 dpi
        red.fill(Qt::red);
        Things things;
        things.add({{"Name", "Good"}, {"Graphic", imaging::encodeStoredImage(red)}});
        report::Report layout;
        // A 50 × 30 mm box, smaller than the picture's own size.
        layout.detail(40).addPicture(QStringLiteral("Graphic"), 25.4, 0, 50, 30);
        report::TableSource source(things.table());
        report::Pages pages(layout, source);
        // Painting at 4 pixels per millimetre.
        constexpr double pxPerMm = 4;
        QImage page(qRound(279.4 * pxPerMm), qRound(215.9 * pxPerMm), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            // Scales from the page's kDpi dots to 4 px per mm, since an inch is 25.4 mm.
            painter.scale(pxPerMm * 25.4 / report::Pages::kDpi,
                          pxPerMm * 25.4 / report::Pages::kDpi);
            pages.paint(0, painter);
        }
        const auto at = [&](double x, double y) {
            // Converts millimetres inside the margins to pixel positions.
            return page.pixelColor(qRound((10 + x) * pxPerMm), qRound((10 + y) * pxPerMm));
        };
        QCOMPARE(at(25.4 + 1, 1), QColor(Qt::red));
        QCOMPARE(at(25.4 + 49, 29), QColor(Qt::red));
        // At 52 mm the point lies inside the picture's 79.4 mm width but past the 50 mm box.
        QCOMPARE(at(25.4 + 52, 10), QColor(Qt::white));  // inside the picture, outside the box
        // 32 mm lies below the 30 mm box height.
        QCOMPARE(at(25.4 + 10, 32), QColor(Qt::white));
        QCOMPARE(at(24, 10), QColor(Qt::white));
    }

    void aPageIsPaintedFromWhereItStarts() {
        Things things;
        fillNumbered(things, 200);
        Listing listing;
        CountingSource source(things.table());
        report::Pages pages(listing.layout, source);
        const int count = pages.pageCount();
        QCOMPARE(count, 8);  // 24 + 6 * 27 + 14
        // Reset after counting, so only the moves made for painting are counted.
        source.nexts = source.seeks = 0;
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        pages.paint(count - 2, painter);
        // The engine jumps straight to the page's start instead of reading forward from the first
        // row.
        QCOMPARE(source.seeks, 1);
        // Page 7 begins after 24 rows on page 1 and 27 on each of pages 2 to 6, which is 159 rows.
        QCOMPARE(source.lastSeek, 24 + 5 * 27);
        // One page reads at most 27 rows, plus a step that finds the next row or the end.
        QVERIFY(source.nexts <= 28);
    }

    void pagesAreTheSameWhicheverWayTheyAreReached() {
        Things things;
        fillNumbered(things, 100);
        Listing listing;
        report::TableSource source(things.table());
        report::Pages pages(listing.layout, source);
        const auto render = [&](int page) {
            QImage image(280, 216, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Scales the paper width in dots down to 280 pixels.
            painter.scale(280.0 / pages.paperDots().width(), 280.0 / pages.paperDots().width());
            pages.paint(page, painter);
            return image;
        };
        const QImage third = render(2);
        render(0);
        render(3);
        // Rendering other pages in between does not change the result for page 3.
        QCOMPARE(render(2), third);
        // 100 rows: 24 + 27 + 27 + 22.
        QCOMPARE(pages.pageCount(), 4);
    }

    void aFailedWriteLeavesNoFile() {
        Things things;
        fillNumbered(things, 60);
        Listing listing;
        // A row that cannot be printed half way through the report.
        listing.detail->printIf = [](const report::Context& c) {
            // Item 0050 lies on page 2, so page 1 could already have been written when the error
            // comes.
            if (c.record->asString(QStringLiteral("Name")) == QLatin1String("Item 0050"))
                throw report::Error(QStringLiteral("The row cannot be read."));
            return true;
        };
        const QString target = things.path("out.pdf");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // An existing file the failed write must leave unchanged.
            old.write("old content");
        }
        const QStringList before = QDir(things.path(".")).entryList(QDir::Files);
        report::TableSource source(things.table());
        report::Pages pages(listing.layout, source);
        QVERIFY_THROWS_EXCEPTION(report::Error, pages.writePdf(target));
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        // No other file, such as a partly written PDF, is left in the folder.
        QCOMPARE(QDir(things.path(".")).entryList(QDir::Files), before);
    }

    void aFileThatCannotBeMadeIsAnError_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing/out.pdf";
        // A path that already exists as a folder, made below, cannot be written as a file.
        QTest::newRow("a folder") << "folder";
    }
    void aFileThatCannotBeMadeIsAnError() {
        QFETCH(QString, name);
        Things things;
        fillNumbered(things, 2);
        QVERIFY(QDir(things.path(".")).mkdir("folder"));
        Listing listing;
        report::TableSource source(things.table());
        report::Pages pages(listing.layout, source, [](const QString& s) { return "T:" + s; });
        try {
            pages.writePdf(things.path(name));
            QFAIL("no error");
        } catch (const report::Error& e) {
            // The message goes through the text function and names the path, followed by a reason.
            QVERIFY2(
                e.text().startsWith("T:The file " + things.path(name) + " could not be written: "),
                qPrintable(e.text()));
        }
        // Neither case leaves a regular file at the path.
        QVERIFY(!QFileInfo(things.path(name)).isFile());
    }

    void anUnknownFieldIsAnError() {
        Things things;
        fillNumbered(things, 1);
        report::Report layout;
        // The table has no field named Colour.
        layout.detail(6).addField(QStringLiteral("Colour"), 0, 0);
        report::TableSource source(things.table());
        report::Pages pages(layout, source);
        // The unknown field is reported as soon as pages are counted.
        QVERIFY_THROWS_EXCEPTION(report::Error, pages.pageCount());
    }
};

// Makes the application object and runs the private slots. The moc include is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
