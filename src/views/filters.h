#pragma once

// The item filter: one ordered list of field conditions shared by the quick filters of the
// "Filter" menu and the advanced filter dialog. A record passes when it meets every condition.
//
// A text match (start of text, any part, exact, end of text) compares the field's text as the
// record shows it ("True"/"False" for a flag, numbers in the short general form, dates in the
// short date format), ignoring the case of every letter unless the condition is case-sensitive.
// Its value is a smart value:
//
//   value    := group { "or" group }          "and" binds tighter than "or":
//   group    := term { "and" term }           a and b or c  =  (a and b) or c
//   term     := word { word }                 words of one term are joined by one space
//   word     := plain-word | "quoted text"
//
// - "or" and "and" are operators in any letter case; a term that is the single unquoted word
//   "null" (any case) matches an empty field.
// - In an unquoted word "%" stands for any run of characters, none included, so the value is a
//   like-pattern held to the match type: "lamp%shade" exact is the whole text, start of text
//   "l%p" is any text that begins with l and later has a p.
// - Quoted text is taken as it is, spaces, "%", "and", "or" and "null" included; a doubled quote
//   inside it is one quote. A quote opens quoted text only at the start of a word (32" TV is two
//   plain words) and must be followed by a space or the end. Parentheses are ordinary characters.
//
// A range compares numbers for integer, float and currency fields, dates for date fields and
// times for time fields, by value; text otherwise (letter case as above). Bounds are inclusive
// and trimmed; an empty bound leaves that side open. An empty field fails a range that has a
// bound. Match type None tests nothing: the condition passes, negated or not. Negate inverts the
// outcome of every other test.
//
// Two conditions test the item's documents instead of a field: "has a receipt" (a document of the
// kind Receipt) and "has no documents". They ignore the match type, value, bounds and letter case;
// Negate inverts them like the rest. Applying the list reads the documents once, as they are then,
// never per record. A household without a store has no documents: no item has a receipt and
// every item has none. The list lives as long as the window that holds it; it is not saved.

#include <QString>
#include <QStringList>
#include <QVector>

namespace documents {
class Store;
}

namespace table {
class Record;
class Table;
struct FieldDef;
enum class FieldType;
}  // namespace table

namespace views {

enum class MatchType { StartOfText, AnyPart, Exact, EndOfText, Range, None };

// What a condition tests: a field of the record, or the item's documents.
enum class Subject { Field, HasReceipt, HasNoDocuments };
inline constexpr Subject kDocumentSubjects[] = {Subject::HasReceipt, Subject::HasNoDocuments};
// The translated name of a documents test ("Has a receipt", "Has no documents").
QString subjectLabel(Subject subject);

struct FilterCondition {
    Subject subject = Subject::Field;
    QString fieldName;     // empty for a documents test
    QString displayLabel;  // what the dialog shows; the field name (or the test's name) when empty
    MatchType matchType = MatchType::AnyPart;
    QString value;  // a smart value, for the text matches
    QString minimum;
    QString maximum;
    bool caseSensitive = false;
    bool negate = false;

    QString label() const;
    bool operator==(const FilterCondition&) const = default;
};

// A documents test, negated or not.
FilterCondition documentCondition(Subject subject, bool negate = false);

// The quick filter on a flag: start of text "True" or "False", so that exactly the records whose
// flag holds that value pass (an empty flag passes neither).
FilterCondition flagCondition(const QString& fieldName, bool value);

// Whether a text match type (start of text, any part, exact, end of text).
bool isTextMatch(MatchType type);

// One term of a smart value.
struct SmartTerm {
    bool null = false;  // the word null: the field is empty
    // The text, split where an unquoted "%" stands; one part when there is no wildcard.
    QStringList parts;
    bool operator==(const SmartTerm&) const = default;
};

// Alternatives joined by "or", each a group of terms joined by "and".
struct SmartValue {
    QVector<QVector<SmartTerm>> anyOf;
};

struct SmartParse {
    SmartValue value;
    QString error;  // why the text cannot be read, a complete sentence; empty when it can
    bool ok() const { return error.isEmpty(); }
};

SmartParse parseSmartValue(const QString& text);

// Whether the field's text meets the smart value under the match type (a text match).
bool matchesSmartValue(const SmartValue& value, MatchType type, const QString& text,
                       bool caseSensitive);

enum class RangeKind { Number, Date, Time, Text };
RangeKind rangeKind(table::FieldType type);
// Whether the bound reads as a value of the kind; an empty (or blank) bound does.
bool isReadableBound(const QString& bound, RangeKind kind);

class FilterList {
public:
    void clear() { m_conditions.clear(); }
    void append(const FilterCondition& condition) { m_conditions.append(condition); }
    int count() const { return int(m_conditions.size()); }
    bool isEmpty() const { return m_conditions.isEmpty(); }
    const QVector<FilterCondition>& conditions() const { return m_conditions; }

    // Whether the record meets every condition; documents: the items' documents, null when the
    // household keeps none. Throws table::Error when a condition names no field of the record, a
    // memo or graphic field, or holds a value or bound that cannot be read.
    bool passes(const table::Record& record, documents::Store* documents = nullptr) const;

    // Makes the table show only the records that pass, as they and their documents are now; an
    // empty list switches the table's filter off. The documents are read here, in one pass for
    // each documents test the list holds. The table goes to the first record that passes. A
    // pending edit is posted first; when the conditions cannot be used (as for passes) or that
    // post fails, the table is left as it was and the failure is thrown.
    void apply(table::Table& table, documents::Store* documents = nullptr) const;

private:
    QVector<FilterCondition> m_conditions;
};

// The fields a filter can test on the table, in field order: every field but memos and graphics.
// Read from the open cursor, or from the table's files when it is closed.
QVector<table::FieldDef> filterableFields(const table::Table& table);

// Sets the Marked flag of every record the table's filter lets through to mark, posting each
// one (so the table's before-post handler runs for each), in one transaction that is rolled back
// when a post fails. The display is held back and the hourglass shown during the walk.
// Afterwards the cursor goes to the first record, in item-name order, whose item name equals the
// one it stood on ignoring letter case, or to the first record when none of that name passes,
// and the table is refreshed. Returns false and changes nothing while the table is being edited
// or inserted into; failures are thrown after the display and the mouse pointer are given back.
bool markAll(table::Table& table, bool mark);

}  // namespace views
