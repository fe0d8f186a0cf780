/*
 * Tests the report criteria functions. DescribeReportCriteria writes the lines that describe
 * sorting and filters, ReportQueryText builds the query, SortFieldFor picks a report's default
 * sort field, and AcceptsRow tests a record against the filters. A last test captures every word
 * the description looks up and checks that each shipped language table translates it. Helpers
 * build pick lists of entries named E1 to En, with the chosen ones selected.
 */
#include "core/createNew.h"
#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/table/table.h"
#include "reports/criteria.h"
#include "support/langfixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using reports::PickCriterion;
using reports::ReportCriteria;

namespace {

// Entries count from 1: n = 3 gives E1, E2, E3.
QStringList numbered(int n) {
    QStringList entries;
    for (int i = 1; i <= n; ++i) entries.append(QStringLiteral("E%1").arg(i));
    return entries;
}

// A checked list of n entries of which the named ones are selected.
PickCriterion listOf(int n, const QList<int>& selected) {
    PickCriterion p;
    p.checked = true;
    p.entries = numbered(n);
    // Selection numbers are 1-based, matching the E numbers, so listOf(4, {2}) selects only E2.
    p.selected.assign(n, false);
    for (int i : selected) p.selected[i - 1] = true;
    return p;
}

QStringList describe(const ReportCriteria& criteria) {
    // Seeded with a stray line that no expected result contains, so the tests also show the
    // function clears the list before writing.
    QStringList lines{QStringLiteral("left over")};
    reports::DescribeReportCriteria(criteria, lines);
    return lines;
}

}  // namespace

class TestCriteria : public QObject {
    Q_OBJECT

private slots:
    void sortLine_data() {
        QTest::addColumn<bool>("then");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("line");
        QTest::newRow("one key") << false << false << "Report is sorted by Location";
        QTest::newRow("two keys") << true << false << "Report is sorted by Location then by Model";
        QTest::newRow("descending")
            << false << true << "Report is sorted by Location (descending order)";
        QTest::newRow("both") << true << true
                              << "Report is sorted by Location then by Model (descending order)";
    }
    void sortLine() {
        QFETCH(bool, then);
        QFETCH(bool, descending);
        QFETCH(QString, line);
        ReportCriteria c;
        c.sort1 = QStringLiteral("Location");
        c.sort2 = QStringLiteral("Model");
        c.sort2Visible = then;
        c.descending = descending;
        // The second key appears only when sort2Visible is set, and the descending note comes
        // once, at the end.
        QCOMPARE(describe(c), QStringList{line});
    }

    void listLines_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("lines");
        const QString w = QStringLiteral("Categories : ");
        // How much of the list is selected decides the lines: 2 of 10 (20 %) names only the
        // selected entries, 8 of 10 only the unselected ones, and 1 of 4 (25 %) or 3 of 10 (30 %)
        // both. All and none get their own words, and an empty list counts as all selected.
        QTest::newRow("1 of 4 is 25 %: both lines")
            << 4 << QList<int>{2} << QStringList{w + "E2 selected", w + "E1 E3 E4 NOT selected"};
        QTest::newRow("2 of 10: the selected ones")
            << 10 << QList<int>{3, 7} << QStringList{w + "E3 E7 selected"};
        QTest::newRow("8 of 10: the unselected ones")
            << 10 << QList<int>{1, 2, 3, 5, 6, 7, 8, 10} << QStringList{w + "E4 E9 NOT selected"};
        QTest::newRow("3 of 10 is 30 %: both lines")
            << 10 << QList<int>{1, 2, 3}
            << QStringList{w + "E1 E2 E3 selected", w + "E4 E5 E6 E7 E8 E9 E10 NOT selected"};
        QTest::newRow("all") << 3 << QList<int>{1, 2, 3} << QStringList{w + "all selected"};
        QTest::newRow("none") << 3 << QList<int>{} << QStringList{w + "nothing selected"};
        QTest::newRow("an empty list") << 0 << QList<int>{} << QStringList{w + "all selected"};
    }
    void listLines() {
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, lines);
        ReportCriteria c;
        c.sort1 = c.sort2 = QStringLiteral("ItemName");
        c.filter = true;
        c.lists[reports::Categories] = listOf(count, selected);
        // Every expected result starts with the one-key sort line.
        lines.prepend(QStringLiteral("Report is sorted by ItemName"));
        QCOMPARE(describe(c), lines);
    }

    void criteriaInOrderWithAttributes() {
        ReportCriteria c;
        c.sort1 = c.sort2 = QStringLiteral("ItemName");
        c.filter = true;
        c.lists[reports::Heir] = listOf(2, {});
        c.lists[reports::Locations] = listOf(2, {1, 2});
        c.lists[reports::Owner] = listOf(2, {1});
        c.lists[reports::Owner].checked = false;  // an unchecked list says nothing
        c.insured = reports::OnlyFalse;
        c.marked = reports::OnlyTrue;
        // Heir is set first but Locations is described first, so the lines follow a fixed
        // criterion order, not the order of assignment. The insured choice OnlyFalse reads
        // "Non-Insured items" and the marked choice OnlyTrue reads "Marked items".
        QCOMPARE(describe(c),
                 (QStringList{"Report is sorted by ItemName", "Locations : all selected",
                              "Heir : nothing selected", "Non-Insured items", "Marked items"}));
        c.filter = false;  // "Select items?" unchecked: the sort line alone
        QCOMPARE(describe(c), QStringList{"Report is sorted by ItemName"});
    }

    void queryText() {
        QCOMPARE(reports::ReportQueryText("Location", "ItemName", false),
                 (QStringList{"Select * from items", "order by Location, ItemName"}));
        // Descending applies to both keys, not just the first.
        QCOMPARE(reports::ReportQueryText("Location", "Model", true),
                 (QStringList{"Select * from items", "order by Location desc, Model desc"}));
    }

    void sortFieldRule_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("index");
        const QStringList fields{"ItemName", "location", "Category", "Condition"};
        // The report number picks a field, matched ignoring case, and the result is its index in
        // fields. Reports 0 and 9 choose none, and a field not in the list gives -1.
        QTest::newRow("detail chooses none") << 0 << fields << -1;
        QTest::newRow("location, any case") << 1 << fields << 1;
        QTest::newRow("category") << 7 << fields << 2;
        QTest::newRow("condition") << 8 << fields << 3;
        QTest::newRow("value chooses none") << 9 << fields << -1;
        QTest::newRow("field missing") << 8 << QStringList{"ItemName"} << -1;
    }
    void sortFieldRule() {
        QFETCH(int, report);
        QFETCH(QStringList, fields);
        QFETCH(int, index);
        QCOMPARE(reports::SortFieldFor(report, fields), index);
    }

    void rowFilter_data() {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("insured");
        QTest::addColumn<int>("insuredChoice");
        QTest::addColumn<bool>("accepted");
        // Pick list "Tools" (selected), "Books" (not selected).
        QTest::newRow("selected entry") << true << "Tools" << false << 0 << true;
        QTest::newRow("unselected entry") << true << "Books" << false << 0 << false;
        // Entry names match case-sensitively: "books" isn't the unselected "Books", so the row
        // passes, as do values not in the list at all and empty ones.
        QTest::newRow("other case is not the entry") << true << "books" << false << 0 << true;
        QTest::newRow("value not in the list") << true << "Toys" << false << 0 << true;
        QTest::newRow("empty value") << true << "" << false << 0 << true;
        QTest::newRow("filter off") << false << "Books" << false << 1 << true;
        QTest::newRow("insured only, not insured") << true << "Tools" << false << 1 << false;
        QTest::newRow("insured only, insured") << true << "Tools" << true << 1 << true;
        QTest::newRow("non-insured only, insured") << true << "Tools" << true << 2 << false;
        // A row with no Insured value counts as not insured.
        QTest::newRow("non-insured only, no value") << true << "Tools" << false << 2 << true;
    }
    void rowFilter() {
        QFETCH(bool, filter);
        QFETCH(QString, category);
        QFETCH(bool, insured);
        QFETCH(int, insuredChoice);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        table::files::create(dir.path(), QStringLiteral("items"), inventory::ItemsTableDef(false));
        table::Table items;
        items.setDatabaseName(dir.path());
        items.setTableName(QStringLiteral("items"));
        items.open();
        items.insert();
        items.setValue(QStringLiteral("ItemName"), QStringLiteral("Hammer"));
        items.setValue(QStringLiteral("Category"), category);
        if (insured)
            items.setValue(QStringLiteral("Insured"), true);
        items.post();

        ReportCriteria c;
        c.filter = filter;
        PickCriterion& list = c.lists[reports::Categories];
        list.checked = true;
        list.entries = {QStringLiteral("Tools"), QStringLiteral("Books")};
        list.selected = {true, false};
        c.insured = insuredChoice;
        // The filtering takes the table's current record, the single row just posted.
        QCOMPARE(reports::AcceptsRow(c, items.record()), accepted);
    }

    // Every word the description looks up, through a variable or not, has a translation in
    // every shipped language (a German report once printed "Categories : A ausgewählt").
    void everyWordHasATranslation() {
        QSet<QString> asked;
        // The hook records every text the description asks for and returns no translation; it
        // works only while the language is marked open.
        core::setTranslationLookup([&asked](const QString& text) -> std::optional<QString> {
            asked.insert(text);
            return std::nullopt;
        });
        core::setLangOpen(true);
        for (int attribute : {reports::OnlyTrue, reports::OnlyFalse}) {
            ReportCriteria c;
            c.sort1 = QStringLiteral("Location");
            c.sort2Visible = true;
            c.descending = true;
            c.filter = true;
            // All, nothing, a few and most selected, and half of them.
            const QList<QList<int>> picks{{1, 2, 3, 4}, {}, {1}, {1, 2, 3}, {1, 2}, {2, 3}};
            for (int i = 0; i < reports::kCriterionCount; ++i) c.lists[i] = listOf(4, picks[i]);
            // Two passes cover both attribute values, so the words for each state are asked at
            // least once.
            c.insured = c.personal = c.marked = attribute;
            describe(c);
        }
        core::setLangOpen(false);
        // The hook and language state are reset before checking, so the capture ends here.
        core::setTranslationLookup({});
        for (int i = 0; i < reports::kCriterionCount; ++i)
            QVERIFY(asked.contains(QString::fromLatin1(reports::CriterionWord(i))));

        QTemporaryDir dir;
        const QStringList tables =
            QDir(QStringLiteral(BELONGO_LANG_DIR)).entryList({QStringLiteral("?????.dat")});
        // Every language table matching the name pattern is copied into a temporary folder and
        // read from there.
        QCOMPARE(tables.size(), 9);
        for (const QString& name : tables) {
            QVERIFY(QFile::copy(QDir(QStringLiteral(BELONGO_LANG_DIR)).filePath(name),
                                dir.filePath(name)));
            QHash<QString, QString> translations;
            for (const auto& [english, other] : fixture::readTable(dir.path(), name))
                translations.insert(english, other);
            for (const QString& text : asked) {
                QVERIFY2(translations.contains(text), qPrintable(name + u' ' + text));
                // Each text asked must have an entry in every table and a non-empty one in all
                // except engli.dat.
                QVERIFY2(name == QLatin1String("engli.dat") || !translations[text].isEmpty(),
                         qPrintable(name + u' ' + text));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCriteria)
#include "tst_criteria.moc"
