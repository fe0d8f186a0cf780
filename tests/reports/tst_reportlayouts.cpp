/*
 * Tests of the printed report layouts, driven through the selection window of an Inventory
 * fixture. Each case adds items and previews a report. It then reads either the per-page text or
 * the PDF words with their positions in millimetres, or it paints each page into a recording
 * device that notes where every text and picture lands. The checks cover criteria lines, group
 * headings, totals, "nothing printed" pages, page footers, the report font, element positions, and
 * captions that must not collide with their values under the longest known translation and under
 * the Russian table.
 */
#include "reportfixture.h"

#include "core/translation.h"
#include "platform/imaging/graphic.h"
#include "reports/reportframe.h"
#include "support/langfixture.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>

using fixture::Inventory;
using fixture::Word;

namespace {

// Row indices in the window's report list, passed to chooseReport and preview.
enum Report {
    Detail = 0,
    Location = 1,
    Summary = 2,
    Appraisal = 3,
    Notes = 4,
    Picture = 5,
    Listing = 6,
    Category = 7,
    Condition = 8,
    Value = 9
};

constexpr double kTolerance = 0.5;  // mm, for text boxes as pdftotext measures them

// The lines of a page without the blanks that centre and align them.
QStringList linesOf(const QString& page) {
    // simplified() also folds runs of blanks into one, so a line painted as "Count:    2" compares
    // as "Count: 2".
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    return lines;
}

// Where each text and picture of a page is painted, in the page's dots.
class PaintRecorder : public QPaintDevice {
public:
    // One painted item, with its box already mapped into device dots.
    struct Drawn {
        QString text;  // empty for a picture
        QRectF box;
    };

    // The engine keeps a reference to drawn, so the recorder must outlive every painter on it; the
    // caller scopes its painter in braces for that reason.
    explicit PaintRecorder(const QSizeF& size) : m_size(size.toSize()), m_engine(drawn) {}
    ~PaintRecorder() override = default;

    // paintEngine() is const but returns the engine for painting, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

    std::vector<Drawn> drawn;

protected:
    // Reports the page size in dots at the report resolution and derives millimetres as dots ×
    // 25.4 / kDpi, rounded. If kDpi were 300, a width of 2480 dots would report 210 mm.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmWidthMM:
                return qRound(m_size.width() * 25.4 / report::Pages::kDpi);
            case PdmHeightMM:
                return qRound(m_size.height() * 25.4 / report::Pages::kDpi);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return report::Pages::kDpi;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return std::numeric_limits<int>::max();
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Any metric not listed falls through to 0.
        return 0;
    }

private:
    // Records only pixmaps, images and text items. Paths and polygons are dropped, so frames and
    // rules never count as collisions.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(std::vector<Drawn>& out) : QPaintEngine(AllFeatures), m_out(out) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add({}, r); }
        void drawImage(const QRectF& r, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {
            add({}, r);
        }
        // The text item is placed at its baseline, so the box starts one ascent above it and is
        // ascent + descent tall.
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            add(item.text(),
                QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    private:
        // combinedTransform() maps the box through the painter's world and view transforms, so
        // every box lands in device dots whatever scaling the report applies.
        void add(const QString& text, const QRectF& box) {
            m_out.push_back({text, painter()->combinedTransform().mapRect(box)});
        }
        std::vector<Drawn>& m_out;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// Every caption of the shipped tables replaced by the longest of its nine translations.
QHash<QString, QString> longestTranslations() {
    QTemporaryDir dir;
    const QFontMetricsF measure(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    QHash<QString, QString> longest;
    const QStringList tables =
        QDir(QStringLiteral(BELONGO_LANG_DIR)).entryList({QStringLiteral("?????.dat")});
    // A table count other than nine only logs a warning; the longest-translation search still runs
    // on whatever tables were found.
    if (tables.size() != 9)
        qWarning("%d language tables", int(tables.size()));
    for (const QString& name : tables) {
        QFile::copy(QDir(QStringLiteral(BELONGO_LANG_DIR)).filePath(name), dir.filePath(name));
        for (const auto& [english, other] : fixture::readTable(dir.path(), name))
            if (measure.horizontalAdvance(other) >
                measure.horizontalAdvance(longest.value(english, english)))
                longest.insert(english, other);
    }
    return longest;
}

// Four items in two locations. Sorted by name, Chair, Desk, Lamp and Sofa fall in Kitchen,
// Bedroom, Bedroom, Kitchen, which gives the headings Kitchen, Bedroom, Kitchen.
void addThings(Inventory& inv) {
    inv.add({{"ItemName", "Chair"}, {"Location", "Kitchen"}, {"Category", "Furniture"}});
    inv.add({{"ItemName", "Lamp"}, {"Location", "Bedroom"}, {"Category", "Lighting"}});
    inv.add({{"ItemName", "Sofa"}, {"Location", "Kitchen"}, {"Category", "Furniture"}});
    inv.add({{"ItemName", "Desk"}, {"Location", "Bedroom"}, {"Category", "Furniture"}});
}

}  // namespace

class TestReportLayouts : public QObject {
    Q_OBJECT

private slots:
    // US formats fix the "$", the thousands comma and the decimal point that the expected totals
    // are written with.
    void initTestCase() { fixture::useUsFormats(); }

    // Without a filter, the sort line follows the title directly. With three filtered lists, each
    // list's criteria line is expected under the sort line. For owners, eight of ten are picked,
    // and only O4 and O9 appear, as "NOT selected". Categories and locations each give the exact
    // lines listed.
    void criteriaLinesUnderTheTitle() {
        Inventory inv;
        inv.writeList("CCATEG.TXT", {"C1", "C2", "C3", "C4"});
        QStringList locations, owners;
        for (int i = 1; i <= 10; ++i) {
            locations << QStringLiteral("L%1").arg(i);
            owners << QStringLiteral("O%1").arg(i);
        }
        inv.writeList("CLOCAT.TXT", locations);
        inv.writeList("COWNER.TXT", owners);
        inv.add({{"ItemName", "Kettle"}, {"Category", "C1"}, {"Location", "L2"}, {"Owner", "O3"}});

        QStringList page = linesOf(inv.preview(Listing).value(0));
        QCOMPARE(page.mid(0, 2),
                 (QStringList{"Simple Listing Report", "Report is sorted by ItemName"}));
        QVERIFY(page.at(2).startsWith(QLatin1String("Item Name Model")));

        inv.child<QCheckBox>("cbFilter")->setChecked(true);
        for (const char* box : {"cbCategories", "cbLocations", "cbOwner"})
            inv.child<QCheckBox>(box)->setChecked(true);
        inv.pick("PLCategories", {"C1"});
        inv.pick("PLLocations", {"L1", "L2"});
        owners.removeAll(QStringLiteral("O4"));
        owners.removeAll(QStringLiteral("O9"));
        inv.pick("PlOwner", owners);
        page = linesOf(inv.previewShown().value(0));
        // mid(1, 5) skips the title and takes the sort line and the four criteria lines.
        QCOMPARE(page.mid(1, 5),
                 (QStringList{"Report is sorted by ItemName", "Categories : C1 selected",
                              "Categories : C2 C3 C4 NOT selected", "Locations : L1 L2 selected",
                              "Owner : O4 O9 NOT selected"}));
        QVERIFY(page.join('\n').contains(QLatin1String("Kettle")));
    }

    void locationHeadingsFollowTheOrder_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("by location") << "Location" << QStringList{"Bedroom", "Kitchen"};
        QTest::newRow("by name") << "ItemName" << QStringList{"Kitchen", "Bedroom", "Kitchen"};
    }
    // Only lines that are exactly a location name are taken as headings. Sorting by Location
    // groups each place once; sorting by name starts a new heading whenever the place changes.
    void locationHeadingsFollowTheOrder() {
        QFETCH(QString, sort);
        QFETCH(QStringList, headings);
        Inventory inv;
        addThings(inv);
        inv.window.show();
        inv.chooseReport(Location);
        QCOMPARE(inv.child<QComboBox>("ComboSort")->currentText(), QStringLiteral("Location"));
        inv.setSort(sort);
        const QStringList lines = linesOf(inv.previewShown().value(0));
        QStringList found;
        for (const QString& line : lines)
            if (line == QLatin1String("Kitchen") || line == QLatin1String("Bedroom"))
                found.append(line);
        QCOMPARE(found, headings);
        QVERIFY(lines.contains(QStringLiteral("Total Count 4")));
    }

    // Vase has no location and still gets its own heading, just an empty one. Vase's top is
    // expected 6.1 − 1.1 + 6.6 + 0.8 = 12.4 mm below the column caption. Chair follows 5.8 + 6.6 =
    // 12.4 mm below Vase: one row, then a heading.
    void emptyGroupValueHasAnEmptyHeading() {
        Inventory inv;
        inv.add({{"ItemName", "Vase"}});
        inv.add({{"ItemName", "Chair"}, {"Location", "Kitchen"}});
        inv.preview(Location);
        const QList<Word> words = fixture::pdfWords(inv.pdf);
        const Word caption = fixture::firstWord(words, QStringLiteral("Name"));
        const Word vase = fixture::firstWord(words, QStringLiteral("Vase"));
        const Word kitchen = fixture::firstWord(words, QStringLiteral("Kitchen"));
        const Word chair = fixture::firstWord(words, QStringLiteral("Chair"));
        // Column header 6.1 mm, an empty heading of 6.6 mm, the line's values 0.8 mm down.
        QVERIFY(qAbs(vase.top - caption.top - (6.1 - 1.1 + 6.6 + 0.8)) < kTolerance);
        QVERIFY(kitchen.top > vase.top);
        QVERIFY(qAbs(chair.top - vase.top - (5.8 + 6.6)) < kTolerance);
    }

    // An item counts as appraised when it has an appraisal value, even 0.0, or an appraiser. Clock
    // and Rug count, Stool does not. The totals give 100 + 200 = $300.00 with a count of 2.
    void appraisalTotalsCoverAppraisedItemsOnly() {
        Inventory inv;
        inv.add({{"ItemName", "Clock"}, {"OriginalCost", 100.0}, {"AppraisalValue", 0.0}});
        inv.add(
            {{"ItemName", "Rug"}, {"OriginalCost", 200.0}, {"AppraisedBy", "Appraisal office"}});
        inv.add({{"ItemName", "Stool"}, {"OriginalCost", 1000.0}});
        const QString text = inv.preview(Appraisal).join('\n');
        QVERIFY(text.contains(QLatin1String("Clock")));
        QVERIFY(!text.contains(QLatin1String("Stool")));
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("Total original value:\\s+\\$300\\.00"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Count:\\s+2\\b"))));
        QVERIFY(!text.contains(QLatin1String("nothing printed")));
    }

    void nothingPrintedLine_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("line");
        QTest::newRow("notes")
            << int(Notes) << "There was nothing printed since there were no items that had notes.";
        QTest::newRow("pictures")
            << int(Picture)
            << "There was nothing printed since there were no items that had pictures.";
        QTest::newRow("appraisal")
            << int(Appraisal)
            << "There was nothing printed since there were no items that were appraised.";
    }
    // One item lacking notes, pictures and appraisal still yields a single page with title and
    // sort line. It carries the matching explanation instead of the item and totals.
    void nothingPrintedLine() {
        QFETCH(int, report);
        QFETCH(QString, line);
        Inventory inv;
        inv.add({{"ItemName", "Chair"}, {"OriginalCost", 5.0}});
        const QStringList pages = inv.preview(report);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = linesOf(pages.first());
        QCOMPARE(lines.value(1), QStringLiteral("Report is sorted by ItemName"));
        QVERIFY(lines.contains(line));
        QVERIFY(!pages.first().contains(QLatin1String("Chair")));
        QVERIFY(!pages.first().contains(QLatin1String("Report Totals")));
    }

    // A filter that matches no item gives no pages for any report and a pageCount of 0, not the -1
    // of a refused order.
    void noItemNoPage() {
        Inventory inv;
        inv.writeList("CCATEG.TXT", {"Books", "Tools"});
        inv.add({{"ItemName", "Chair"}, {"Category", "Tools"}});
        inv.window.show();
        inv.child<QCheckBox>("cbFilter")->setChecked(true);
        inv.child<QCheckBox>("cbCategories")->setChecked(true);
        inv.pick("PLCategories", {"Books"});
        for (int report = 0; report < reports::kReportCount; ++report) {
            inv.chooseReport(report);
            QVERIFY(inv.previewShown().isEmpty());
            QCOMPARE(inv.pageCount, 0);
        }
    }

    // One item fits on a page with no footer. With 61 items, from Chair and Box 00 to Box 59,
    // every page but the last carries "Page n", and the last carries the item count instead.
    void footerOnEveryPageButTheLast() {
        Inventory inv;
        inv.add({{"ItemName", "Chair"}});
        QStringList pages = inv.preview(Listing);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.first().contains(QLatin1String("Page")));

        for (int i = 0; i < 60; ++i)
            inv.add({{"ItemName", QStringLiteral("Box %1").arg(i, 2, 10, QChar('0'))}});
        pages = inv.previewShown();
        QVERIFY(pages.size() >= 2);
        for (int p = 0; p + 1 < pages.size(); ++p)
            QVERIFY2(pages[p].contains(QStringLiteral("Page %1").arg(p + 1)), qPrintable(pages[p]));
        QVERIFY(!pages.last().contains(QLatin1String("Page ")));
        QVERIFY(linesOf(pages.last()).contains(QStringLiteral("Number of items: 61")));
    }

    // Values are summed per column: 1000 + 234.5 = $1,234.50 original, $1,200.00 replacement from
    // Piano alone, and -$5.00 salvage from Bench alone.
    void valueSumsWithGroupedThousands() {
        Inventory inv;
        inv.add({{"ItemName", "Piano"}, {"OriginalCost", 1000.0}, {"ReplaceCost", 1200.0}});
        inv.add({{"ItemName", "Bench"}, {"OriginalCost", 234.5}, {"SalvageValue", -5.0}});
        const QStringList lines = linesOf(inv.preview(Value).value(0));
        QVERIFY2(lines.contains(QStringLiteral("Count: 2 $1,234.50 $1,200.00 -$5.00")),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.join('\n').contains(QLatin1String("Piano $1,000.00 $1,200.00")));
    }

    void reportFontChangesCardsOnly_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("cardGrows");
        QTest::addColumn<QString>("titleWord");
        QTest::newRow("summary") << int(Summary) << true << "Summary";
        QTest::newRow("picture card keeps its font") << int(Picture) << false << "Picture";
    }
    // For each font size, a fresh Inventory is built, the font is picked through the dialog, and
    // the report is previewed. The heights of four words are then measured: the card's value and
    // label, the title, and a column caption.
    void reportFontChangesCardsOnly() {
        QFETCH(int, report);
        QFETCH(bool, cardGrows);
        QFETCH(QString, titleWord);
        const auto heights = [&](int points) {
            Inventory inv;
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            inv.add({{"ItemName", "Chair"},
                     {"Owner", "Household"},
                     {"Graphic", imaging::encodeStoredImage(picture)}});
            inv.window.show();
            inv.dialogs.expectFont(
                ui::FontChoice{QFont(QStringLiteral("Arial"), points), Qt::black});
            inv.window.btFontClick();
            inv.preview(report);
            const QList<Word> words = fixture::pdfWords(inv.pdf);
            QList<double> h;
            for (const QString& text : {QStringLiteral("Household"), QStringLiteral("Owner:"),
                                        titleWord, QStringLiteral("Date")}) {
                const Word w = fixture::firstWord(words, text);
                h.append(w.bottom - w.top);
            }
            return h;
        };
        const QList<double> small = heights(9);
        const QList<double> large = heights(14);
        for (int i = 0; i < 2; ++i)  // the card's value and label
            QCOMPARE(large[i] > small[i] * 1.3, cardGrows);
        for (int i = 2; i < 4; ++i)  // the title and a column caption
            QVERIFY(qAbs(large[i] - small[i]) < 0.05);
        // For the picture card, the value must also stay within 0.05 mm, which is tighter than
        // failing the 1.3 test.
        if (!cardGrows)
            QVERIFY(qAbs(large[0] - small[0]) < 0.05);
    }

    // "Totals" keeps the same height at 9 and 14 points, so the summary heading ignores the report
    // font.
    void reportTotalsHeadingKeepsItsFont() {
        const auto height = [](int points) {
            Inventory inv;
            inv.add({{"ItemName", "Chair"}});
            inv.window.show();
            inv.dialogs.expectFont(
                ui::FontChoice{QFont(QStringLiteral("Arial"), points), Qt::black});
            inv.window.btFontClick();
            inv.preview(Summary);
            const Word w = fixture::firstWord(fixture::pdfWords(inv.pdf), QStringLiteral("Totals"));
            return w.bottom - w.top;
        };
        QVERIFY(qAbs(height(14) - height(9)) < 0.05);
    }

    // Expected left edges in millimetres, each measured from the 10 mm left margin.
    void elementsAtTheirMillimetres_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("left");
        const double m = 10;  // the left margin
        QTest::newRow("detail caption Model") << int(Detail) << "Model" << m + 45.5;
        QTest::newRow("detail value model") << int(Detail) << "X200" << m + 45.5;
        QTest::newRow("detail Owner:") << int(Detail) << "Owner:" << m + 7.4;
        QTest::newRow("detail owner value") << int(Detail) << "Household" << m + 26.5;
        QTest::newRow("detail Purchase") << int(Detail) << "Purchase" << m + 109.0;
        QTest::newRow("detail quantity") << int(Detail) << "Quantity" << m + 193.7;
        QTest::newRow("detail Changed:") << int(Detail) << "Changed:" << m + 109.0;
        QTest::newRow("listing Date caption") << int(Listing) << "Date" << m + 225.4;
        QTest::newRow("listing location") << int(Listing) << "Kitchen" << m + 98.4;
        QTest::newRow("listing category") << int(Listing) << "Furniture" << m + 147.1;
        QTest::newRow("listing count label") << int(Listing) << "Number" << m + 0.8;
        QTest::newRow("condition category value") << int(Condition) << "Furniture" << m + 166.2;
        QTest::newRow("condition heading") << int(Condition) << "Worn" << m + 2.1;
    }
    void elementsAtTheirMillimetres() {
        QFETCH(int, report);
        QFETCH(QString, word);
        QFETCH(double, left);
        Inventory inv;
        inv.add({{"ItemName", "Chair"},
                 {"Model", "X200"},
                 {"Owner", "Household"},
                 {"Location", "Kitchen"},
                 {"Category", "Furniture"},
                 {"Condition", "Worn"},
                 {"DateChanged", QDate(2024, 3, 1)}});
        inv.preview(report);
        const Word w = fixture::firstWord(fixture::pdfWords(inv.pdf), word);
        QVERIFY2(qAbs(w.left - left) < kTolerance,
                 qPrintable(QStringLiteral("%1 at %2 mm").arg(word).arg(w.left)));
    }

    // Card rows are measured from the top of the item name. Each expected top is its offset minus
    // 1.3 mm; Household, for example, is expected 7.4 − 1.3 = 6.1 mm below Chair.
    void cardRowsAtTheirMillimetres() {
        Inventory inv;
        inv.add({{"ItemName", "Chair"},
                 {"Owner", "Household"},
                 {"SerialNo", "SN1"},
                 {"Heir", "Family"},
                 {"DateAdded", QDate(2024, 3, 1)}});
        inv.preview(Detail);
        const QList<Word> words = fixture::pdfWords(inv.pdf);
        const double line = fixture::firstWord(words, QStringLiteral("Chair")).top;
        const std::pair<const char*, double> rows[] = {
            {"Household", 7.4}, {"SN1", 13.8}, {"Family", 20.9}, {"Added:", 39.7}};
        for (const auto& [text, top] : rows) {
            const Word w = fixture::firstWord(words, QString::fromLatin1(text));
            QVERIFY2(qAbs(w.top - line - (top - 1.3)) < kTolerance, text);
        }
    }

    // Each layout printed with the longest translation of every caption, in the default report
    // font and a large one: no caption is painted into its value or another text or picture.
    void noCaptionRunsIntoItsValue_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("points");
        for (int points : {9, 14})
            for (int index = Detail; index <= Value; ++index)
                QTest::addRow("report %d, %d pt", index, points) << index << points;
    }
    void noCaptionRunsIntoItsValue() {
        QFETCH(int, report);
        QFETCH(int, points);
        // Built once, on first use, and shared by all twenty data rows, because copying and
        // reading every table is slow.
        static const QHash<QString, QString> longest = longestTranslations();
        // Guards against a run where no table was found and nothing was replaced, which would make
        // the check meaningless.
        QVERIFY(longest.value(QStringLiteral("Total Count")) != QLatin1String("Total Count"));
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            return longest.value(english);
        });
        core::setLangOpen(true);
        // The destructor turns translation off even when a QVERIFY below returns early, so later
        // tests run in English.
        struct Off {
            ~Off() {
                core::setLangOpen(false);
                core::setTranslationLookup({});
            }
        } off;

        // The caption texts are taken from a separate translated layout, and its title element is
        // left out. Each painted text can then be classified as caption or not.
        QStringList captions;
        {
            const std::unique_ptr<reports::ReportLayout> layout =
                reports::CreateReportLayout(report);
            layout->translateForm();
            report::Report& r = layout->layout();
            std::vector<report::Band*> bands = r.rowBands();
            bands.insert(bands.end(), r.summaryBands().begin(), r.summaryBands().end());
            for (report::Band* band : {r.titleBand(), r.columnHeaderBand(), r.pageFooterBand()})
                if (band)
                    bands.push_back(band);
            for (const report::Band* band : bands)
                for (const report::Element& e : band->elements())
                    if (e.kind == report::Element::Kind::Label && &e != &layout->title())
                        captions << e.text;
        }

        // Values that no caption holds, so that each painted text is known for what it is.
        Inventory inv;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        inv.add({{"ItemName", "Zqa"},
                 {"Model", "Zqb"},
                 {"Location", "Zqc"},
                 {"Category", "Zqd"},
                 {"Condition", "Zqe"},
                 {"DatePurchased", QDate(2024, 3, 1)},
                 {"Owner", "Zqf"},
                 {"SerialNo", "Zqg"},
                 {"Heir", "Zqh"},
                 {"PurchaseMethod", "Zqi"},
                 {"OriginalCost", 12.5},
                 {"ReplaceCost", 20},
                 {"SalvageValue", 2},
                 {"Quantity", 2},
                 {"Weight", 3},
                 {"WarrantyLife", 1},
                 {"Lifetime", 5},
                 {"Insured", true},
                 {"Marked", true},
                 {"Personal", true},
                 {"Paid", true},
                 {"Notes", "Zqj"},
                 {"AppraisedBy", "Zqk"},
                 {"AppraisalDate", QDate(2024, 4, 2)},
                 {"AppraisalValue", 30},
                 {"AppraisalNotes", "Zql"},
                 {"Graphic", imaging::encodeStoredImage(picture)}});
        inv.window.show();
        inv.dialogs.expectFont(ui::FontChoice{QFont(QStringLiteral("Arial"), points), Qt::black});
        inv.window.btFontClick();

        QStringList faults;
        int pagesSeen = 0;
        int captionsSeen = 0;
        // The previewer is replaced, so each page is painted into the recorder instead of being
        // shown. Every caption's box is then checked against every other painted item, including
        // other captions and pictures.
        inv.window.setPreviewer([&](report::Pages& pages, const QString&) {
            for (int page = 0; page < pages.pageCount(); ++page) {
                ++pagesSeen;
                PaintRecorder recorder(pages.paperDots());
                {
                    QPainter painter(&recorder);
                    pages.paint(page, painter);
                }
                // A painted text counts as a caption when some caption contains it, since one
                // caption may be painted as several text items. Blank texts never count.
                const auto isCaption = [&](const QString& text) {
                    return !text.trimmed().isEmpty() &&
                           std::any_of(captions.cbegin(), captions.cend(),
                                       [&](const QString& c) { return c.contains(text); });
                };
                // A tenth of a millimetre of slack: boxes that only touch do not collide.
                const double slack = 0.1 * report::Pages::kDpi / 25.4;
                const auto& drawn = recorder.drawn;
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    if (!isCaption(drawn[i].text))
                        continue;
                    ++captionsSeen;
                    // The box is shrunk by the slack on each side, so overlap must exceed a tenth
                    // of a millimetre to count.
                    const QRectF caption = drawn[i].box.adjusted(slack, slack, -slack, -slack);
                    for (std::size_t j = 0; j < drawn.size(); ++j)
                        if (j != i && caption.intersects(drawn[j].box))
                            faults << QStringLiteral("page %1: \"%2\" runs into \"%3\"")
                                          .arg(page + 1)
                                          .arg(drawn[i].text, drawn[j].text.isEmpty()
                                                                  ? QStringLiteral("a picture")
                                                                  : drawn[j].text);
                }
            }
        });
        inv.chooseReport(report);
        // BtnPrintClick runs the report straight into the previewer set above.
        inv.window.BtnPrintClick();
        QVERIFY(pagesSeen > 0);
        // At least three captions must be seen, so a layout that painted none cannot pass by
        // default.
        QVERIFY(captionsSeen >= 3);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Only "Model" and "Page " are translated; every other caption gets no answer and stays
    // English. Forty items give at least two pages, so page one has the "Seite 1" footer.
    // Translation is turned off before the checks so that a failure leaves none behind.
    void captionsTranslated() {
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            if (english == QLatin1String("Model"))
                return QStringLiteral("Modell");
            if (english == QLatin1String("Page "))
                return QStringLiteral("Seite ");
            return std::nullopt;
        });
        core::setLangOpen(true);
        Inventory inv;
        for (int i = 0; i < 40; ++i)
            inv.add({{"ItemName", QStringLiteral("Box %1").arg(i)}, {"Model", "M"}});
        const QStringList pages = inv.preview(Listing);
        core::setLangOpen(false);
        core::setTranslationLookup({});
        QVERIFY(pages.first().contains(QLatin1String("Modell")));
        QVERIFY(pages.first().contains(QLatin1String("Seite 1")));
    }

    // A caption longer than its slot is condensed to fit: it never runs into its value.
    void longCaptionsKeepClearOfTheirValues() {
        // Two captions are made far longer than their slots. The last word of each must end before
        // its value begins, and its right edge must be positive.
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            if (english == QLatin1String("Owner:"))
                return QStringLiteral("Propriétaire principal du bien:");
            if (english == QLatin1String("Replacement Cost:"))
                return QStringLiteral("Coût de remplacement estimé aujourd'hui:");
            return std::nullopt;
        });
        core::setLangOpen(true);
        Inventory inv;
        inv.add({{"ItemName", "Chair"}, {"Owner", "Household"}, {"ReplaceCost", 12.5}});
        inv.preview(Detail);
        core::setLangOpen(false);
        core::setTranslationLookup({});
        const QList<Word> words = fixture::pdfWords(inv.pdf);
        const std::pair<const char*, const char*> pairs[] = {{"bien:", "Household"},
                                                             {"aujourd'hui:", "$12.50"}};
        for (const auto& [captionEnd, value] : pairs) {
            const Word caption = fixture::firstWord(words, QString::fromUtf8(captionEnd));
            const Word shown = fixture::firstWord(words, QString::fromLatin1(value));
            QVERIFY2(caption.right > 0 && caption.right < shown.left,
                     qPrintable(QStringLiteral("%1 ends at %2 mm, %3 starts at %4 mm")
                                    .arg(QString::fromUtf8(captionEnd))
                                    .arg(caption.right)
                                    .arg(QString::fromLatin1(value))
                                    .arg(shown.left)));
        }
    }

    // With the shipped Russian table in force, a report's title, captions, total and footer
    // and the items' own Cyrillic texts come out of the PDF as written.
    void russianTableInThePdf() {
        Inventory inv;
        const QString folder = sys::exeFolder();
        // QFile::copy does not overwrite, so this fails if a lang.dat is already in the folder.
        QVERIFY(QFile::copy(QStringLiteral(BELONGO_LANG_DIR "/russi.dat"),
                            folder + QStringLiteral("/lang.dat")));
        table::Table lang;
        lang.setDatabaseName(folder);
        lang.setTableName(QString::fromLatin1(core::kLangTable));
        lang.open();
        core::attachTranslationTable(&lang);
        core::setLangOpen(true);
        core::translateForm(&inv.window);
        inv.add({{"ItemName", QStringLiteral("Настольная лампа")},
                 {"Model", QStringLiteral("Эра-5")},
                 {"Location", QStringLiteral("Спальня")}});
        // Enough for a second page, so that the first has its footer.
        for (int i = 0; i < 40; ++i) inv.add({{"ItemName", QStringLiteral("Коробка %1").arg(i)}});
        const QString text = inv.preview(Listing).join(u'\n');
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
        for (const QString& expected :
             {QStringLiteral("Простой список"), QStringLiteral("Название"),
              QStringLiteral("Модель"), QStringLiteral("Место"), QStringLiteral("Категория"),
              QStringLiteral("Дата покупки"), QStringLiteral("Число предметов:"),
              QStringLiteral("Страница 1"), QStringLiteral("Настольная лампа"),
              QStringLiteral("Эра-5"), QStringLiteral("Спальня")})
            QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
        // The absence of replacement characters shows that the Cyrillic text survived encoding
        // into the PDF and extraction from it.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // The English column caption is gone, so the table really replaced it.
        QVERIFY(!text.contains(QLatin1String("Item Name")));
    }
};

QTEST_MAIN(TestReportLayouts)
#include "tst_reportlayouts.moc"
