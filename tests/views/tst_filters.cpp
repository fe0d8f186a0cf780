/*
 * Checks the views filter code against a small, fixed set of item records. Conditions are built by
 * local helpers and judged two ways: record by record through FilterList::passes on a separate
 * unfiltered cursor, and as a cursor filter through FilterList::apply. Both must give the same
 * comma-joined item names in item-name order. Further slots cover how smart values are parsed (or,
 * and, null, quotes, the % wildcard), conditions on documents with and without a document store,
 * and refusals that keep the filter in force and the current record. They also cover the list of
 * filterable fields and markAll, which walks the cursor setting Marked inside one transaction with
 * controls disabled. Each slot builds its own temporary table through a fixture, so only fill(),
 * kAll and the helpers are shared.
 */
#include "support/documents.h"
#include "support/items.h"

#include "core/createNew.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "views/filters.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

using views::FilterCondition;
using views::FilterList;
using views::MatchType;
using views::Subject;

// Registers FilterCondition with the meta-type system so it can serve as a QTest data column;
// addColumn<FilterCondition> and QFETCH need this.
Q_DECLARE_METATYPE(views::FilterCondition)

namespace {

// The item table's name, used by helpers that open a second cursor of their own on the fixture's
// folder.
const QString kItems = QString::fromLatin1(core::kItemsTable);

// An item table in a temporary folder, open on a cursor, with the date format and decimal
// separator pinned for the test.
using Items = fixture::PinnedItems;

// A default QVariant, written to leave a field null. Sofa's Marked and Insured and the Cyrillic
// item's Personal get it, so flag tests can check how null flags fall.
const QVariant kNull;

// In item-name order: Desk 50%, Lamp, lamp shade, Sofa, Table, Лампа.
void fill(Items& items) {
    // Lamp is the only item whose location has "Room" with a capital R, whose date falls in 2023
    // and whose model is set. Its TimeAdded of 9:30 lies below the 10:00 time bound.
    items.add({{"ItemName", "Lamp"},
               {"Model", "A1"},
               {"Location", "Living Room"},
               {"Category", "Lighting"},
               {"OriginalCost", 40},
               {"DatePurchased", QDate(2023, 3, 15)},
               {"WarrantyLife", 2},
               {"TimeAdded", QTime(9, 30)},
               {"Marked", true},
               {"Personal", true},
               {"Insured", false}});
    // An all-lowercase name, so case-sensitive prefix and suffix tests tell it apart from Lamp.
    // Its cost of 12.5 is the low bound of the inclusive range rows.
    items.add({{"ItemName", "lamp shade"},
               {"Location", "Bedroom"},
               {"Category", "Lighting"},
               {"OriginalCost", 12.5},
               {"DatePurchased", QDate(2024, 6, 12)},
               {"WarrantyLife", 10},
               {"TimeAdded", QTime(14, 5)},
               {"Marked", false},
               {"Personal", false},
               {"Insured", true}});
    // Sofa leaves Category, WarrantyLife and TimeAdded empty and has null Marked and Insured. It
    // is the only item matched by a null term and the one an empty field drops from a bound.
    items.add({{"ItemName", "Sofa"},
               {"Location", "Living room"},
               {"OriginalCost", 300},
               {"DatePurchased", QDate(2020, 1, 5)},
               {"Marked", kNull},
               {"Personal", true},
               {"Insured", kNull}});
    // Table has no DatePurchased, so date ranges exclude it and the negated date range takes it
    // back in.
    items.add({{"ItemName", "Table"},
               {"Location", "Kitchen"},
               {"Category", "Tables and chairs"},
               {"OriginalCost", 99.99},
               {"WarrantyLife", 1},
               {"TimeAdded", QTime(10, 0)},
               {"Marked", true},
               {"Personal", false},
               {"Insured", true}});
    // The Cyrillic name sorts last and checks that case folding works beyond ASCII letters.
    items.add({{"ItemName", QString::fromUtf8("Лампа")},
               {"Location", "Dacha"},
               {"Category", "Lighting"},
               {"OriginalCost", 1000},
               {"DatePurchased", QDate(2021, 7, 1)},
               {"WarrantyLife", 3},
               {"TimeAdded", QTime(8, 0)},
               {"Marked", false},
               {"Personal", kNull},
               {"Insured", false}});
    // A name holding a literal percent sign, which tells the wildcard apart from a quoted percent.
    // It sorts first.
    items.add({{"ItemName", "Desk 50%"},
               {"Location", "Study"},
               {"Category", "Office"},
               {"OriginalCost", 7.5},
               {"DatePurchased", QDate(2019, 12, 1)},
               {"WarrantyLife", 5},
               {"TimeAdded", QTime(10, 0)},
               {"Marked", false},
               {"Personal", true},
               {"Insured", false}});
}

// Every item name in the cursor's item-name order, joined as shown() and passing() join them. It
// is the expected result wherever nothing is filtered out.
const QString kAll = QString::fromUtf8("Desk 50%,Lamp,lamp shade,Sofa,Table,Лампа");

// The item names the cursor shows, in its order.
QString shown(table::Table& t) {
    QStringList names;
    // Starts at first(), so the cursor's earlier position is lost and the cursor ends at eof.
    for (t.first(); !t.eof(); t.next()) names << t.asString(QStringLiteral("ItemName"));
    return names.join(u',');
}

// The item names for which the list's own test passes, read on an unfiltered cursor.
QString passing(const FilterList& list, const QString& folder,
                documents::Store* documents = nullptr) {
    // A fresh cursor with no filter on the same folder. Testing each record here checks passes()
    // on its own, apart from whatever apply() left on the fixture's table.
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(kItems);
    t.open();
    QStringList names;
    // With documents null, the tests below expect no item to have any document.
    for (t.first(); !t.eof(); t.next())
        if (list.passes(t.record(), documents))
            names << t.asString(QStringLiteral("ItemName"));
    return names.join(u',');
}

FilterCondition condition(const QString& field, MatchType match, const QString& value,
                          bool caseSensitive = false, bool negate = false) {
    // Only the given members are set; minimum and maximum keep the defaults of FilterCondition.
    FilterCondition c;
    c.fieldName = field;
    c.matchType = match;
    c.value = value;
    c.caseSensitive = caseSensitive;
    c.negate = negate;
    return c;
}

FilterCondition range(const QString& field, const QString& minimum, const QString& maximum,
                      bool caseSensitive = false, bool negate = false) {
    // A Range condition leaves value empty. Its bounds stay text, read later by the field's type,
    // so a bound like "ten" on a number field is refused only when the list is used.
    FilterCondition c = condition(field, MatchType::Range, QString(), caseSensitive, negate);
    c.minimum = minimum;
    c.maximum = maximum;
    return c;
}

// A smart value as text: groups joined by " | ", terms by " & ", a term's parts in brackets
// (wildcards between them), the null term as NULL.
QString describe(const views::SmartValue& value) {
    // Example: "a and b or c" prints as "[a] & [b] | [c]". "l%p" has parts l and p and prints as
    // "[l][p]". A lone "%" prints as "[][]".
    QStringList groups;
    for (const auto& group : value.anyOf) {
        QStringList terms;
        for (const views::SmartTerm& t : group) {
            // A null term prints as NULL, unlike a quoted "null", which stays a text part and
            // prints as "[null]".
            if (t.null) {
                terms << QStringLiteral("NULL");
                continue;
            }
            QString s;
            // Every part is bracketed, so empty parts from a leading or trailing wildcard stay
            // visible.
            for (const QString& p : t.parts) s += u'[' + p + u']';
            terms << s;
        }
        groups << terms.join(QStringLiteral(" & "));
    }
    return groups.join(QStringLiteral(" | "));
}

}  // namespace

// Every slot builds its own fixture, so no table state passes from one slot to the next.
class TestFilters : public QObject {
    Q_OBJECT

private slots:
    void evaluation_data() {
        // Each row holds one condition and the names expected to pass it, in item-name order; an
        // empty string means none.
        QTest::addColumn<FilterCondition>("cond");
        QTest::addColumn<QString>("expected");

        // Short aliases keep each data row on one line.
        const auto S = MatchType::StartOfText;
        const auto A = MatchType::AnyPart;
        const auto E = MatchType::Exact;
        const auto N = MatchType::EndOfText;
        const QString name = QStringLiteral("ItemName");
        const QString cyr = QString::fromUtf8("Лампа");

        // The match types and letter case.
        QTest::newRow("start ignores case") << condition(name, S, "LAMP") << "Lamp,lamp shade";
        // With case on, "lamp" matches only the lowercase "lamp shade", not "Lamp".
        QTest::newRow("start with case") << condition(name, S, "lamp", true) << "lamp shade";
        // "ROOM" is found in "Living Room", "Bedroom" and "Living room" once case is ignored.
        QTest::newRow("any part") << condition("Location", A, "ROOM") << "Lamp,lamp shade,Sofa";
        // With case on, only Lamp's "Living Room" holds "Room"; "Bedroom" and "Living room" have
        // it in lowercase.
        QTest::newRow("any part with case") << condition("Location", A, "Room", true) << "Lamp";
        QTest::newRow("exact ignores case") << condition(name, E, "LAMP") << "Lamp";
        // Exact compares the whole text, so the prefix "lam" matches no name.
        QTest::newRow("exact is the whole text") << condition(name, E, "lam") << "";
        QTest::newRow("end of text") << condition(name, N, "SHADE") << "lamp shade";
        // The only name ending in "shade" has it in lowercase, so a case-sensitive "Shade" finds
        // nothing.
        QTest::newRow("end of text with case") << condition(name, N, "Shade", true) << "";
        // An uppercase Cyrillic prefix finds the Cyrillic name once case is ignored.
        QTest::newRow("every letter ignores case")
            << condition(name, S, QString::fromUtf8("ЛАМ")) << cyr;
        // With case on, a lowercase Cyrillic prefix fails because the name begins with an
        // uppercase letter.
        QTest::newRow("every letter with case")
            << condition(name, S, QString::fromUtf8("лам"), true) << "";
        // Negation turns the result around: every item except Lamp and lamp shade.
        QTest::newRow("negate") << condition(name, S, "lamp", false, true)
                                << QString::fromUtf8("Desk 50%,Sofa,Table,Лампа");
        // MatchType::None passes every record whatever its value, and negating it still passes
        // every record.
        QTest::newRow("none tests nothing") << condition(name, MatchType::None, "zzz") << kAll;
        QTest::newRow("none negated still passes")
            << condition(name, MatchType::None, "zzz", false, true) << kAll;

        // Every field type is matched by its text.
        QTest::newRow("number as text") << condition("OriginalCost", S, "12.5") << "lamp shade";
        QTest::newRow("number exact") << condition("OriginalCost", E, "99.99") << "Table";
        // The fixture's pinned date format puts the year last after a slash, and only Lamp was
        // bought in 2023.
        QTest::newRow("date as text") << condition("DatePurchased", N, "/2023") << "Lamp";
        // "RU" is found in the text "True" with case ignored. Sofa's null Insured has no text, so
        // only lamp shade and Table pass.
        QTest::newRow("flag as text") << condition("Insured", A, "RU") << "lamp shade,Table";
        // Sofa's null Marked gives no text, so it matches neither "True" nor "False".
        QTest::newRow("True skips a null flag") << condition("Marked", S, "True") << "Lamp,Table";
        QTest::newRow("False skips a null flag")
            << condition("Marked", S, "false") << QString::fromUtf8("Desk 50%,lamp shade,Лампа");
        // A null flag fails the plain test, so negating that test lets Sofa through.
        QTest::newRow("negated True keeps a null flag")
            << condition("Marked", S, "True", false, true)
            << QString::fromUtf8("Desk 50%,lamp shade,Sofa,Лампа");

        // Smart values.
        QTest::newRow("or") << condition(name, E, "sofa or table") << "Sofa,Table";
        // Both words must be in the location: "Living Room" and "Living room" pass, "Bedroom"
        // lacks "living".
        QTest::newRow("and") << condition("Location", A, "living and room") << "Lamp,Sofa";
        // This reads as sofa | (lamp & shade): Lamp fails because it has no "shade", lamp shade
        // passes the second group, and Sofa passes the first.
        QTest::newRow("and binds tighter than or")
            << condition(name, A, "sofa or lamp and shade") << "lamp shade,Sofa";
        QTest::newRow("operators in any case")
            << condition(name, E, "sofa OR Table") << "Sofa,Table";
        // The null term matches an empty field; Sofa alone has no Category.
        QTest::newRow("null") << condition("Category", E, "null") << "Sofa";
        // Negated, null keeps every item that has a Category.
        QTest::newRow("null negated") << condition("Category", E, "NULL", false, true)
                                      << QString::fromUtf8("Desk 50%,Lamp,lamp shade,Table,Лампа");
        // Sofa passes through null and Desk through "Office" containing "office".
        QTest::newRow("null or a word")
            << condition("Category", A, "null or office") << "Desk 50%,Sofa";
        // The null term works on a flag field too and finds Sofa's null Marked.
        QTest::newRow("null flag") << condition("Marked", S, "null") << "Sofa";
        // Quotes keep "and" as text, so the whole category is compared exactly.
        QTest::newRow("quoted operators are text")
            << condition("Category", E, "\"tables and chairs\"") << "Table";
        // Unquoted, this needs one category exactly equal to "tables" and also to "chairs", and no
        // category is.
        QTest::newRow("unquoted operators join")
            << condition("Category", E, "tables and chairs") << "";
        // Runs of blanks collapse to one space within a term, so the exact match is against
        // "living room" with case ignored.
        QTest::newRow("words of a term")
            << condition("Location", E, "living   ROOM") << "Lamp,Sofa";

        // The wildcard.
        QTest::newRow("wildcard, exact") << condition(name, E, "l%p") << "Lamp";
        // "l%e" needs a leading l and a final e, which only "lamp shade" has.
        QTest::newRow("wildcard, exact to the end") << condition(name, E, "l%e") << "lamp shade";
        // With StartOfText, the name begins with l and holds "sh" later on.
        QTest::newRow("wildcard, start") << condition(name, S, "l%sh") << "lamp shade";
        // With EndOfText, a p is followed later by an ending "e" with case ignored; Lamp has p but
        // ends there.
        QTest::newRow("wildcard, end") << condition(name, N, "p%E") << "lamp shade";
        // With AnyPart, an m must be followed later by an h, which only "lamp shade" has.
        QTest::newRow("wildcard, any part") << condition(name, A, "m%h") << "lamp shade";
        // A lone "%" has two empty parts and so matches every name.
        QTest::newRow("wildcard alone") << condition(name, E, "%") << kAll;
        QTest::newRow("wildcard with case") << condition(name, E, "L%p", true) << "Lamp";
        // With case on, "l%P" needs a lowercase l first and an uppercase P last, and no name has
        // both.
        QTest::newRow("wildcard with case, no match") << condition(name, E, "l%P", true) << "";
        // The parts must be found one after the other without sharing letters; Lamp would need its
        // p twice.
        QTest::newRow("wildcard parts do not overlap") << condition(name, E, "lamp%p") << "";
        // Unquoted, the percent is a wildcard at the end, so this matches any name beginning with
        // "desk 5".
        QTest::newRow("wildcard in the middle of a term")
            << condition(name, E, "desk 5%") << "Desk 50%";
        // Quoted, the percent is literal and Exact needs the whole name to be "desk 5%", which no
        // name is.
        QTest::newRow("quoted percent is a percent") << condition(name, E, "\"desk 5%\"") << "";
        QTest::newRow("quoted percent matches itself")
            << condition(name, E, "\"desk 50%\"") << "Desk 50%";

        // Ranges.
        QTest::newRow("numbers by value")
            << range("OriginalCost", "100", "") << QString::fromUtf8("Sofa,Лампа");
        // Both bounds are inclusive, so the costs 12.5 and 99.99 pass along with 40.
        QTest::newRow("bounds are inclusive")
            << range("OriginalCost", "12.5", "99.99") << "Lamp,lamp shade,Table";
        // A minimum of only blanks counts as no bound, so 7.5 and 12.5 pass.
        QTest::newRow("open low end")
            << range("OriginalCost", " ", "12.5") << "Desk 50%,lamp shade";
        // Warranty lives of 10, 3 and 5 reach 3; Sofa has none.
        QTest::newRow("integers by value")
            << range("WarrantyLife", "3", "") << QString::fromUtf8("Desk 50%,lamp shade,Лампа");
        // Sofa's empty WarrantyLife fails even the bound 100 that every other item meets.
        QTest::newRow("an empty field fails a bound")
            << range("WarrantyLife", "", "100")
            << QString::fromUtf8("Desk 50%,Lamp,lamp shade,Table,Лампа");
        // With both bounds empty there is nothing to fail, and even Sofa's empty field passes.
        QTest::newRow("no bounds pass all") << range("WarrantyLife", "", "") << kAll;
        // Bounds are read in the pinned month/day/year form. 2023-03-15 and 2021-07-01 fall
        // inside, Sofa's 2020-01-05 is before February, and Table has no date.
        QTest::newRow("dates by value")
            << range("DatePurchased", "2/1/2020", "12/31/2023") << QString::fromUtf8("Lamp,Лампа");
        // An ISO-form bound is read as a date too; only the 2024 purchase is on or after it.
        QTest::newRow("date bound in ISO form")
            << range("DatePurchased", "2024-01-01", "") << "lamp shade";
        // Negated, the range passes the items bought before 2021 and Table, whose empty date fails
        // the bound.
        QTest::newRow("range negated")
            << range("DatePurchased", "1/1/2021", "", false, true) << "Desk 50%,Sofa,Table";
        // 10:00, 14:05 and 10:00 reach 10:00; 9:30 and 8:00 do not, and Sofa has no time.
        QTest::newRow("times by value")
            << range("TimeAdded", "10:00", "") << "Desk 50%,lamp shade,Table";
        // With case ignored, "bedroom", "kitchen" and "dacha" lie between b and l. "living room"
        // is longer than "l", so it lies above the top bound.
        QTest::newRow("texts ignore case")
            << range("Location", "b", "l") << QString::fromUtf8("lamp shade,Table,Лампа");
        // With case on and uppercase bounds, the same three locations pass.
        QTest::newRow("texts with case")
            << range("Location", "B", "L", true) << QString::fromUtf8("lamp shade,Table,Лампа");
        // Every location begins with an uppercase letter, and none lies between lowercase b and l
        // when case counts.
        QTest::newRow("texts with case, lower bounds") << range("Location", "b", "l", true) << "";
        // Flags are compared as text: "True" reaches "true" with case ignored, "False" does not,
        // and null flags have no text.
        QTest::newRow("flags by text") << range("Marked", "true", "") << "Lamp,Table";
    }

    void evaluation() {
        // The same expectation is checked through passes() and through apply(), so the two ways of
        // testing must agree.
        QFETCH(FilterCondition, cond);
        QFETCH(QString, expected);
        Items items;
        fill(items);
        FilterList list;
        list.append(cond);
        QCOMPARE(passing(list, items.folder()), expected);
        list.apply(items.table);
        QVERIFY(items.table.filtered());
        QCOMPARE(shown(items.table), expected);
        // Splitting an empty string yields one element, so an empty expectation is counted as zero
        // records.
        QCOMPARE(items.table.recordCount(),
                 expected.isEmpty() ? 0 : int(expected.split(u',').size()));
    }

    // Marked true keeps Lamp and Table, and "room" keeps Lamp, lamp shade and Sofa. Conditions
    // join with and, so only Lamp passes both.
    void conditionsJoinWithAnd() {
        Items items;
        fill(items);
        FilterList list;
        list.append(views::flagCondition("Marked", true));
        list.append(condition("Location", MatchType::AnyPart, "room"));
        QCOMPARE(passing(list, items.folder()), "Lamp");
        list.apply(items.table);
        QCOMPARE(shown(items.table), "Lamp");
    }

    // With the items of fill(): Lamp has a receipt and a photo, Sofa only a photo, the rest no
    // document. A household without a store has no documents at all.
    void documentTests_data() {
        // withStore is the expectation when the document store is passed; withoutStore is the one
        // for a null store.
        QTest::addColumn<QVector<FilterCondition>>("conditions");
        QTest::addColumn<QString>("withStore");
        QTest::addColumn<QString>("withoutStore");
        // The flag chooses the negated condition, here "lacks a receipt".
        const auto receipt = [](bool negate) {
            return views::documentCondition(Subject::HasReceipt, negate);
        };
        // The flag chooses the negated condition, here "has documents".
        const auto nothing = [](bool negate) {
            return views::documentCondition(Subject::HasNoDocuments, negate);
        };
        // Personal true keeps Desk 50%, Lamp and Sofa; the Cyrillic item's null Personal fails.
        const FilterCondition personal = views::flagCondition("Personal", true);
        const QString others = QString::fromUtf8("Desk 50%,lamp shade,Table,Лампа");
        // Only Lamp has a receipt. Without a store no item has one, so nothing passes.
        QTest::newRow("has a receipt") << QVector{receipt(false)} << "Lamp"
                                       << "";
        // Without a store every item lacks a receipt, so all pass.
        QTest::newRow("lacks a receipt")
            << QVector{receipt(true)} << QString::fromUtf8("Desk 50%,lamp shade,Sofa,Table,Лампа")
            << kAll;
        // Without a store every item has no documents.
        QTest::newRow("has no documents") << QVector{nothing(false)} << others << kAll;
        // With a store only Lamp and Sofa have documents; without a store none has.
        QTest::newRow("has documents") << QVector{nothing(true)} << "Lamp,Sofa"
                                       << "";
        // Of the personal items, only Lamp has a receipt. Without a store, every personal item
        // passes.
        QTest::newRow("lacks a receipt, personal")
            << QVector{receipt(true), personal} << "Desk 50%,Sofa"
            << "Desk 50%,Lamp,Sofa";
        QTest::newRow("personal, no documents") << QVector{personal, nothing(false)} << "Desk 50%"
                                                << "Desk 50%,Lamp,Sofa";
        // Of the items with no documents, only lamp shade's "Bedroom" holds "room". Without a
        // store, every "room" location passes.
        QTest::newRow("no documents, a room")
            << QVector{nothing(false), condition("Location", MatchType::AnyPart, "room")}
            << "lamp shade"
            << "Lamp,lamp shade,Sofa";
        // Having a receipt and having no documents cannot both hold, so nothing passes either way.
        QTest::newRow("both tests") << QVector{receipt(false), nothing(false)} << ""
                                    << "";
    }

    void documentTests() {
        QFETCH(QVector<FilterCondition>, conditions);
        QFETCH(QString, withStore);
        QFETCH(QString, withoutStore);
        fixture::DocumentedItems items;
        fill(items);
        // Documents are linked by item name after fill() has added the rows.
        items.addDocument("Lamp", documents::Kind::Photo);
        items.addDocument("Lamp", documents::Kind::Receipt);
        items.addDocument("Sofa", documents::Kind::Photo);
        FilterList list;
        for (const FilterCondition& c : conditions) list.append(c);

        QCOMPARE(passing(list, items.folder(), &items.store()), withStore);
        list.apply(items.table, &items.store());
        QCOMPARE(shown(items.table), withStore);

        QCOMPARE(passing(list, items.folder()), withoutStore);
        // Applying again with a null store replaces the earlier filter on the same cursor.
        list.apply(items.table, nullptr);
        QCOMPARE(shown(items.table), withoutStore);
    }

    // The documents are read when the list is applied: a document added later counts from the
    // next application on.
    void documentsAsTheyAreWhenApplied() {
        fixture::DocumentedItems items;
        fill(items);
        // Sofa's manual keeps it out of the no-documents condition from the first application.
        items.addDocument("Sofa", documents::Kind::Manual);
        FilterList list;
        list.append(views::documentCondition(Subject::HasNoDocuments));
        list.append(views::flagCondition("Personal", true));
        list.apply(items.table, &items.store());
        // Desk 50% and Lamp are personal and have no documents yet.
        QCOMPARE(shown(items.table), "Desk 50%,Lamp");
        items.addDocument("Lamp", documents::Kind::Receipt);
        // A refilter runs the filter already in force without reading the store again, so Lamp's
        // new receipt does not count yet.
        items.table.refilter();
        QCOMPARE(shown(items.table), "Desk 50%,Lamp");
        // A new apply reads the store afresh and drops Lamp.
        list.apply(items.table, &items.store());
        QCOMPARE(shown(items.table), "Desk 50%");
    }

    void emptyListShowsAll() {
        Items items;
        fill(items);
        FilterList list;
        // An empty list passes every record.
        QCOMPARE(passing(list, items.folder()), kAll);
        list.append(views::flagCondition("Marked", true));
        list.apply(items.table);
        QCOMPARE(shown(items.table), "Lamp,Table");
        // After clear(), apply removes the filter altogether, and the table reports that it is not
        // filtered.
        list.clear();
        QCOMPARE(list.count(), 0);
        list.apply(items.table);
        QVERIFY(!items.table.filtered());
        QCOMPARE(shown(items.table), kAll);
    }

    void quickFilters_data() {
        // Each row is a flag field, the wanted value and the names expected to pass.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("expected");
        const QString cyr = QString::fromUtf8("Лампа");
        QTest::newRow("marked") << "Marked" << true << "Lamp,Table";
        // Sofa's null Marked is in neither the marked nor the unmarked result; the same holds for
        // null Personal and null Insured below.
        QTest::newRow("unmarked") << "Marked" << false << "Desk 50%,lamp shade," + cyr;
        QTest::newRow("personal") << "Personal" << true << "Desk 50%,Lamp,Sofa";
        QTest::newRow("non-personal") << "Personal" << false << "lamp shade,Table";
        QTest::newRow("insured") << "Insured" << true << "lamp shade,Table";
        QTest::newRow("non-insured") << "Insured" << false << "Desk 50%,Lamp," + cyr;
    }

    void quickFilters() {
        QFETCH(QString, field);
        QFETCH(bool, value);
        QFETCH(QString, expected);
        // A quick filter is a StartOfText test of "True" or "False" with case ignored, not
        // negated, and labelled with the field name.
        const FilterCondition c = views::flagCondition(field, value);
        QCOMPARE(c.fieldName, field);
        QCOMPARE(c.label(), field);
        QCOMPARE(c.matchType, MatchType::StartOfText);
        QCOMPARE(c.value, value ? "True" : "False");
        QVERIFY(!c.caseSensitive);
        QVERIFY(!c.negate);
        Items items;
        fill(items);
        FilterList list;
        list.append(c);
        list.apply(items.table);
        QCOMPARE(shown(items.table), expected);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        // Each row gives the text, the SmartValue as describe() prints it, and the parse error
        // message.
        QTest::addColumn<QString>("parsed");  // empty when refused
        QTest::addColumn<QString>("error");

        QTest::newRow("word") << "lamp"
                              << "[lamp]"
                              << "";
        // Leading and trailing blanks and tabs are dropped.
        QTest::newRow("blanks around") << "  lamp\t"
                                       << "[lamp]"
                                       << "";
        QTest::newRow("words of one term") << "lamp   shade"
                                           << "[lamp shade]"
                                           << "";
        QTest::newRow("or") << "lamp or desk"
                            << "[lamp] | [desk]"
                            << "";
        // "and" binds tighter, so groups are split at "or" and terms at "and".
        QTest::newRow("and before or") << "a and b or c"
                                       << "[a] & [b] | [c]"
                                       << "";
        QTest::newRow("or before and") << "a or b and c"
                                       << "[a] | [b] & [c]"
                                       << "";
        QTest::newRow("operators in any case") << "A OR b AnD c"
                                               << "[A] | [b] & [c]"
                                               << "";
        // Operators count only as whole words, so "orange" and "andes" stay text.
        QTest::newRow("operators are whole words") << "orange and andes"
                                                   << "[orange] & [andes]"
                                                   << "";
        QTest::newRow("null") << "null"
                              << "NULL"
                              << "";
        QTest::newRow("null in any case") << "NULL or lamp"
                                          << "NULL | [lamp]"
                                          << "";
        // null is the null term only when it stands alone; next to a word it is text.
        QTest::newRow("null among words is text") << "null lamp"
                                                  << "[null lamp]"
                                                  << "";
        QTest::newRow("quoted null is text") << "\"null\""
                                             << "[null]"
                                             << "";
        QTest::newRow("wildcard") << "l%p"
                                  << "[l][p]"
                                  << "";
        // The wildcard splits a term into parts, and a lone "%" leaves two empty ones.
        QTest::newRow("wildcard alone") << "%"
                                        << "[][]"
                                        << "";
        // A trailing percent leaves an empty last part.
        QTest::newRow("wildcard at the end") << "50%"
                                             << "[50][]"
                                             << "";
        QTest::newRow("quoted wildcard") << "\"50%\""
                                         << "[50%]"
                                         << "";
        QTest::newRow("quoted operators") << "\"black and decker\" or bosch"
                                          << "[black and decker] | [bosch]"
                                          << "";
        QTest::newRow("quoted spaces kept") << "\" a  b \""
                                            << "[ a  b ]"
                                            << "";
        // Inside quotes, a doubled quotation mark stands for one quotation mark.
        QTest::newRow("doubled quote") << "\"a \"\"b\"\"\""
                                       << "[a \"b\"]"
                                       << "";
        QTest::newRow("empty quotes") << "\"\""
                                      << "[]"
                                      << "";
        // A quotation mark that does not begin a word is plain text.
        QTest::newRow("quote inside a word") << "32\" tv"
                                             << "[32\" tv]"
                                             << "";
        // A quoted word joins the plain words around it in one term, and its percent stays
        // literal, so there is one part.
        QTest::newRow("quoted and plain words") << "drill \"50%\" off"
                                                << "[drill 50% off]"
                                                << "";
        // The wildcard splits the term, and the space before the quoted word stays in the next
        // part, giving " x".
        QTest::newRow("wildcard then quoted") << "5% \"x\""
                                              << "[5][ x]"
                                              << "";
        // Parentheses do not group; they stay with the words they touch.
        QTest::newRow("parentheses are text") << "(lamp or desk)"
                                              << "[(lamp] | [desk)]"
                                              << "";

        QTest::newRow("empty") << ""
                               << ""
                               << "The value is empty.";
        QTest::newRow("blank") << "   "
                               << ""
                               << "The value is empty.";
        // A lone operator is reported as a leading one.
        QTest::newRow("operator alone")
            << "and"
            << ""
            << "The value begins with \"and\" or \"or\"; put a word before it.";
        QTest::newRow("leading operator")
            << "OR lamp"
            << ""
            << "The value begins with \"and\" or \"or\"; put a word before it.";
        QTest::newRow("trailing operator")
            << "lamp or"
            << ""
            << "The value ends with \"and\" or \"or\"; put a word after it.";
        QTest::newRow("two operators") << "lamp and or desk"
                                       << ""
                                       << "Two operators stand together; put a word between them.";
        QTest::newRow("unclosed quote") << "\"lamp"
                                        << ""
                                        << "A quotation mark is not closed.";
        // The doubled quote reads as an escaped quotation mark, so the opening quote is never
        // closed.
        QTest::newRow("unclosed after doubled quote") << "\"a\"\""
                                                      << ""
                                                      << "A quotation mark is not closed.";
        // A closing quotation mark must be followed by a space, not by more text.
        QTest::newRow("text after closing quote")
            << "\"lamp\"shade"
            << ""
            << "A closing quotation mark must be followed by a space.";
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QFETCH(QString, error);
        const views::SmartParse p = views::parseSmartValue(text);
        // The error text is compared word for word, and ok() must hold exactly when the error is
        // empty.
        QCOMPARE(p.error, error);
        QCOMPARE(p.ok(), error.isEmpty());
        if (p.ok())
            QCOMPARE(describe(p.value), parsed);
    }

    void applyRefuses_data() {
        // Each row gives a condition that apply() refuses and the text of the table::Error it
        // throws.
        QTest::addColumn<FilterCondition>("cond");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field")
            << condition("Colour", MatchType::AnyPart, "red")
            << "The filter tests the field Colour, which the table does not have.";
        // Notes is a memo field, and memo and graphic fields cannot be filtered.
        QTest::newRow("memo field") << condition("Notes", MatchType::AnyPart, "red")
                                    << "The memo or graphic field Notes cannot be filtered.";
        // The parse error is wrapped in a message that names the field.
        QTest::newRow("unreadable value")
            << condition("ItemName", MatchType::AnyPart, "lamp or")
            << "The filter value of ItemName cannot be read: The value ends with \"and\" "
               "or \"or\"; put a word after it.";
        QTest::newRow("number bound")
            << range("OriginalCost", "ten", "")
            << "The range of OriginalCost needs numbers; \"ten\" is not one.";
        // The bound is not a valid date in the pinned month/day/year form.
        QTest::newRow("date bound")
            << range("DatePurchased", "", "13/45/2020")
            << "The range of DatePurchased needs dates; \"13/45/2020\" is not one.";
        QTest::newRow("time bound") << range("TimeAdded", "noon", "")
                                    << "The range of TimeAdded needs times; \"noon\" is not one.";
    }

    // A list that cannot be used changes nothing: the filter in force stays, and so does the
    // current record.
    void applyRefuses() {
        QFETCH(FilterCondition, cond);
        QFETCH(QString, message);
        Items items;
        fill(items);
        // The filter in force keeps Desk 50%, Lamp and Sofa; last() then stands on Sofa.
        FilterList before;
        before.append(views::flagCondition("Personal", true));
        before.apply(items.table);
        items.table.last();
        FilterList list;
        // A valid first condition shows that one bad condition refuses the whole list before
        // anything changes.
        list.append(views::flagCondition("Marked", true));
        list.append(cond);
        try {
            list.apply(items.table);
            QFAIL("the list was applied");
        } catch (const table::Error& e) {
            QCOMPARE(e.text(), message);
        }
        // The refusal keeps both the current record and the filter in force.
        QCOMPARE(items.table.asString("ItemName"), "Sofa");
        QCOMPARE(shown(items.table), "Desk 50%,Lamp,Sofa");
        // passes() refuses the same list too, rather than judging the record.
        QVERIFY_THROWS_EXCEPTION(table::Error, list.passes(items.table.record()));
    }

    // Applying posts a pending edit first; when that post fails, the old filter stays.
    void applyWithFailingPost() {
        Items items;
        fill(items);
        // Every post throws, so the pending edit cannot be saved.
        items.table.onBeforePost = [](table::Table&) {
            throw table::Error(QStringLiteral("refused"));
        };
        items.table.first();
        // Leaves an unposted change on the first record for apply() to post.
        items.table.edit();
        items.table.setValue("Location", "Garage");
        FilterList list;
        list.append(views::flagCondition("Marked", true));
        // apply() posts the pending edit before filtering; the failed post propagates and no
        // filter is set.
        QVERIFY_THROWS_EXCEPTION(table::Error, list.apply(items.table));
        QVERIFY(!items.table.filtered());
        QVERIFY(items.table.editing());
        // Cancel drops the unsaved change, and the hook is cleared before shown() moves the
        // cursor.
        items.table.cancel();
        items.table.onBeforePost = nullptr;
        QCOMPARE(shown(items.table), kAll);
    }

    // Filtering reads the fields it tests and never a memo or a picture.
    void filterLoadsNoBlobs() {
        Items items;
        // Every record carries a memo, a 2000-byte graphic and appraisal notes, so any blob read
        // during filtering would show in the counter.
        for (int i = 0; i < 40; ++i)
            items.add({{"ItemName", QStringLiteral("Item %1").arg(i)},
                       {"Location", i % 2 ? "Attic" : "Cellar"},
                       {"Notes", QStringLiteral("notes %1").arg(i)},
                       {"Graphic", QByteArray(2000, char(i))},
                       {"AppraisalNotes", "appraised"},
                       {"Marked", i % 3 == 0}});
        table::Table t;
        t.setDatabaseName(items.folder());
        t.setTableName(kItems);
        t.open();
        // The blob-load count before filtering; it must be the same after filtering, reading and
        // marking.
        const quint64 before = table::stats().blobLoads;
        FilterList list;
        // Every location begins with "Attic" or "Cellar", so this condition passes all 40 items.
        list.append(condition("Location", MatchType::StartOfText, "att or cell"));
        // Items 0, 3, 6 and so on up to 39 are marked.
        list.append(views::flagCondition("Marked", true));
        // With case ignored, "Item 1" to "Item 3" takes in Item 1, 10 to 19, 2, 20 to 29 and 3.
        // "Item 30" is longer than "item 3" and lies above it.
        list.append(range("ItemName", "item 1", "item 3"));
        list.apply(t);
        QCOMPARE(t.recordCount(), 7);  // Item 12, 15, 18, 21, 24, 27 and 3
        for (t.first(); !t.eof(); t.next()) (void)t.asString("ItemName");
        // Clearing Marked takes each record out of the Marked filter, so none is left.
        QVERIFY(views::markAll(t, false));
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(table::stats().blobLoads, before);
    }

    void filterableFields() {
        Items items;
        QStringList names;
        // filterableFields leaves out the memo and graphic fields and keeps the table's field
        // order.
        for (const table::FieldDef& f : views::filterableFields(items.table)) names << f.name;
        QVERIFY(!names.contains("Notes"));
        QVERIFY(!names.contains("Graphic"));
        QVERIFY(!names.contains("AppraisalNotes"));
        QCOMPARE(names.size(), 29);
        QCOMPARE(names.first(), "ItemName");
        QCOMPARE(names.last(), "TimeChanged");
        // The list is the same when the table is closed.
        items.table.close();
        QStringList closed;
        for (const table::FieldDef& f : views::filterableFields(items.table)) closed << f.name;
        QCOMPARE(closed, names);
    }

    // Marking

    void markAll_data() {
        // Each row gives the mark to set, an optional flag filter, an optional index, the record
        // to stand on, the records posted and where the cursor ends.
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("filterField");  // empty: no filter
        QTest::addColumn<bool>("filterValue");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("standOn");  // item name / model
        QTest::addColumn<QString>("visited");  // in item-name order
        QTest::addColumn<QString>("after");    // where the cursor ends; empty: nothing passes

        // The five items in item-name order, written as ItemName/Model as the local key lambda
        // does.
        const QString all = "Bench/,Lamp/A1,LAMP/B2,Stool/,Vase/";
        // The cursor stood on LAMP/B2 and ends on Lamp/A1. markAll returns to the first record
        // with that name in item-name order, and "Lamp" and "LAMP" count as the same name.
        QTest::newRow("mark all") << true << "" << false << ""
                                  << "LAMP/B2" << all << "Lamp/A1";
        QTest::newRow("clear all") << false << "" << false << ""
                                   << "LAMP/B2" << all << "Lamp/A1";
        // Stool, LAMP and Vase are personal; LAMP is the only one of its name under the filter, so
        // the cursor stays there.
        QTest::newRow("mark the personal items") << true << "Personal" << true << ""
                                                 << "LAMP/B2"
                                                 << "LAMP/B2,Stool/,Vase/"
                                                 << "LAMP/B2";
        // Clearing Marked does not change Personal, so the filter still shows Stool and the cursor
        // stays on it.
        QTest::newRow("clear the personal items") << false << "Personal" << true << ""
                                                  << "Stool/"
                                                  << "LAMP/B2,Stool/,Vase/"
                                                  << "Stool/";
        // Clearing the marks of the marked items takes each one out of the filter as it goes;
        // none may be skipped.
        QTest::newRow("clear the marked items") << false << "Marked" << true << ""
                                                << "LAMP/B2"
                                                << "Lamp/A1,LAMP/B2,Stool/"
                                                << "";
        // Bench and Vase are unmarked; once marked, both leave the filter.
        QTest::newRow("mark the unmarked items") << true << "Marked" << false << ""
                                                 << "Vase/"
                                                 << "Bench/,Vase/"
                                                 << "";
        // Under LocationIndex the walk goes Attic, Bedroom, Hall. The sorted list of posts is
        // still in item-name order, and the cursor ends on Vase.
        QTest::newRow("location order") << true << "Personal" << true << "LocationIndex"
                                        << "Vase/"
                                        << "LAMP/B2,Stool/,Vase/"
                                        << "Vase/";
        QTest::newRow("cost order") << false << "" << false << "CostIndex"
                                    << "LAMP/B2" << all << "Lamp/A1";
    }

    void markAll() {
        QFETCH(bool, mark);
        QFETCH(QString, filterField);
        QFETCH(bool, filterValue);
        QFETCH(QString, index);
        QFETCH(QString, standOn);
        QFETCH(QString, visited);
        QFETCH(QString, after);

        Items items;
        // Old stamps that only a post can replace, so the check cursor can tell which records were
        // posted.
        const QDate old(2001, 2, 3);
        const QTime oldTime(4, 5, 6);
        auto add = [&](const char* name, const char* model, bool marked, bool personal,
                       const char* location, int cost) {
            items.add({{"ItemName", name},
                       {"Model", model},
                       {"Marked", marked},
                       {"Personal", personal},
                       {"Location", location},
                       {"OriginalCost", cost},
                       {"DateChanged", old},
                       {"TimeChanged", oldTime}});
        };
        add("Stool", "", true, true, "Attic", 5);
        add("Lamp", "A1", true, false, "Cellar", 30);
        add("LAMP", "B2", true, true, "Bedroom", 20);
        add("Vase", "", false, true, "Hall", 10);
        add("Bench", "", false, false, "Garden", 50);
        auto key = [](const table::Table& t) {
            // An empty key stands for an empty table, which matches an empty expected end
            // position.
            return t.isEmpty() ? QString() : t.asString("ItemName") + u'/' + t.asString("Model");
        };

        table::Table& t = items.table;
        if (!index.isEmpty())
            t.setIndexName(index);
        FilterList list;
        if (!filterField.isEmpty())
            list.append(views::flagCondition(filterField, filterValue));
        list.apply(t);
        // Walks the filtered cursor until it stands on the record named in the row.
        for (t.first(); !t.eof() && key(t) != standOn; t.next()) {
        }
        QCOMPARE(key(t), standOn);

        const QDate stampDate(2030, 1, 2);
        const QTime stampTime(12, 34, 56);
        QStringList posted;
        bool heldDuringPosts = true;
        bool transactionDuringPosts = true;
        // Runs before each post. It logs the record, checks that controls are disabled and a
        // transaction is open for every post, and writes new stamps.
        t.onBeforePost = [&](table::Table& tt) {
            posted << key(tt);
            heldDuringPosts = heldDuringPosts && tt.controlsDisabled();
            transactionDuringPosts = transactionDuringPosts && tt.inTransaction();
            tt.setValue("DateChanged", stampDate);
            tt.setValue("TimeChanged", stampTime);
        };
        // markAll must emit dataChanged once, at the end, and not once per record.
        QSignalSpy display(&t, &table::Table::dataChanged);
        QVERIFY(views::markAll(t, mark));
        t.onBeforePost = nullptr;
        QCOMPARE(display.count(), 1);  // the display hears of the walk once, at its end
        QVERIFY(heldDuringPosts);
        QVERIFY(transactionDuringPosts);
        QVERIFY(!t.controlsDisabled());
        QVERIFY(!t.inTransaction());
        QCOMPARE(t.state(), table::State::Browse);
        QCOMPARE(t.indexName(), index);
        QCOMPARE(key(t), after);

        // Posts come in cursor order, so they are sorted case-insensitively to compare with the
        // item-name list.
        posted.sort(Qt::CaseInsensitive);
        QCOMPARE(posted.join(u','), visited);

        // Every visited item has the mark and a fresh stamp; the others are as they were.
        table::Table check;
        // A separate cursor reads what was stored, unaffected by the fixture table's filter.
        check.setDatabaseName(items.folder());
        check.setTableName(kItems);
        check.open();
        int checked = 0;
        for (check.first(); !check.eof(); check.next(), ++checked) {
            const bool wasVisited = posted.contains(key(check));
            // The items marked by add() before the walk.
            const bool wasMarked = QStringList{"Stool/", "Lamp/A1", "LAMP/B2"}.contains(key(check));
            QCOMPARE(check.asBoolean("Marked"), wasVisited ? mark : wasMarked);
            QCOMPARE(check.asDate("DateChanged"), wasVisited ? stampDate : old);
            QCOMPARE(check.asTime("TimeChanged"), wasVisited ? stampTime : oldTime);
        }
        // Every one of the five rows was checked.
        QCOMPARE(checked, 5);
    }

    void markAllReturnsToTheName() {
        Items items;
        // Three items share one name in different cases, at locations Attic, Bedroom and Zoo, so
        // cursor order and item-name order differ.
        items.add({{"ItemName", "Chair"}, {"Location", "Attic"}});
        items.add({{"ItemName", "LAMP"}, {"Model", "B2"}, {"Location", "Bedroom"}});
        items.add({{"ItemName", "lamp"}, {"Model", "A1"}, {"Location", "Zoo"}});
        items.add({{"ItemName", "Lamp"}, {"Model", "C3"}, {"Location", "Attic"}});
        table::Table& t = items.table;
        t.setIndexName("LocationIndex");
        QVERIFY(t.findKey({"Attic"}));
        // Walks within Attic to the C3 lamp, whichever order the Attic records have.
        for (; t.asString("Model") != "C3"; t.next()) {
        }
        QVERIFY(views::markAll(t, true));
        // The first of the name in item-name order, whatever the cursor's order.
        QCOMPARE(t.asString("ItemName"), "lamp");
        QCOMPARE(t.asString("Model"), "A1");
        QCOMPARE(t.indexName(), "LocationIndex");
        t.next();
        // Zoo is the last location, so the next step is eof, which shows the cursor kept location
        // order.
        QVERIFY(t.eof());  // Zoo is the last location
    }

    void markAllRefusesWhileEditing_data() {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("editing") << false;
        QTest::newRow("inserting") << true;
    }

    void markAllRefusesWhileEditing() {
        QFETCH(bool, inserting);
        Items items;
        items.add({{"ItemName", "Chair"}, {"Marked", false}});
        items.add({{"ItemName", "Desk"}, {"Marked", false}});
        table::Table& t = items.table;
        int posts = 0;
        // Counts posts; none may happen while markAll refuses.
        t.onBeforePost = [&](table::Table&) { ++posts; };
        t.first();
        if (inserting) {
            t.insert();
            t.setValue("ItemName", "Easel");
        } else {
            t.edit();
            t.setValue("Location", "Hall");
        }
        // With a pending edit or insert, markAll returns false. It posts nothing, disables
        // nothing, opens no transaction and keeps the pending change.
        QVERIFY(!views::markAll(t, true));
        QVERIFY(t.editing());
        QVERIFY(!t.controlsDisabled());
        QVERIFY(!t.inTransaction());
        QCOMPARE(posts, 0);
        QCOMPARE(t.asString(inserting ? "ItemName" : "Location"), inserting ? "Easel" : "Hall");
        t.cancel();
        // Cancelling drops the pending change, and no record was marked.
        for (t.first(); !t.eof(); t.next()) QVERIFY(!t.asBoolean("Marked"));
        t.onBeforePost = nullptr;
    }

    // A post that fails rolls the whole walk back and gives the display back.
    void markAllFailure_data() {
        // "abort" makes the third post throw table::Abort, "error" a table::Error.
        QTest::addColumn<bool>("abort");
        QTest::newRow("error") << false;
        QTest::newRow("abort") << true;
    }

    void markAllFailure() {
        QFETCH(bool, abort);
        Items items;
        for (const char* name : {"Chair", "Desk", "Easel", "Fan"})
            items.add({{"ItemName", name}, {"Marked", false}});
        table::Table& t = items.table;
        t.last();
        int posts = 0;
        // The third post throws, after two records have already been posted in the transaction.
        t.onBeforePost = [&](table::Table&) {
            if (++posts == 3) {
                if (abort)
                    throw table::Abort();
                throw table::Error(QStringLiteral("The disk is full."));
            }
        };
        if (abort)
            QVERIFY_THROWS_EXCEPTION(table::Abort, views::markAll(t, true));
        else
            QVERIFY_THROWS_EXCEPTION(table::Error, views::markAll(t, true));
        // The walk stops at the failing post.
        QCOMPARE(posts, 3);
        QVERIFY(!t.controlsDisabled());
        QVERIFY(!t.inTransaction());
        QVERIFY(!t.editing());
        t.onBeforePost = nullptr;
        table::Table check;
        check.setDatabaseName(items.folder());
        check.setTableName(kItems);
        check.open();
        // The rollback undoes the two posts that succeeded, so no record is marked in the stored
        // table.
        for (check.first(); !check.eof(); check.next()) QVERIFY(!check.asBoolean("Marked"));
        // The table can take the next bulk change.
        QVERIFY(views::markAll(t, true));
        // The check cursor is refreshed so that it reads the values just stored.
        for (check.refresh(), check.first(); !check.eof(); check.next())
            QVERIFY(check.asBoolean("Marked"));
    }

    void markAllOnAnEmptyTable() {
        Items items;
        // An empty table has nothing to walk; markAll still returns true and leaves no transaction
        // open.
        QVERIFY(views::markAll(items.table, true));
        QVERIFY(items.table.isEmpty());
        QVERIFY(!items.table.inTransaction());
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
