/*
 * Filters table records by an ordered list of conditions and marks the records a filter lets
 * through. Field conditions carry either a smart text value or a pair of range bounds; document
 * conditions test whether the item appears in a set of item ids read from a documents store.
 * parseSmartValue first splits text into word and operator tokens, then folds them into
 * or-alternatives of and-groups of terms, which matchesTerm tests one at a time. compile turns the
 * conditions into Test values once, finding field indexes, parsing values and bounds and fetching
 * document sets through a DocumentFacts cache; passesAll then runs those tests per record.
 * FilterList::apply installs a closure over the compiled tests as the table's record filter, and
 * markAll writes the Marked field of each filtered record and then repositions the cursor.
 */
#include "filters.h"

#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QSet>
#include <QTime>

#include <memory>
#include <vector>

namespace views {

FilterCondition flagCondition(const QString& fieldName, bool value) {
    FilterCondition c;
    c.fieldName = fieldName;
    // Setting the label to the field name means label() never falls back to the field name or
    // subjectLabel; the subject stays Field by default.
    c.displayLabel = fieldName;
    c.matchType = MatchType::StartOfText;
    c.value = value ? QStringLiteral("True") : QStringLiteral("False");
    return c;
}

// Subject::Field has no name of its own: the switch breaks and the empty string is returned.
QString subjectLabel(Subject subject) {
    switch (subject) {
        case Subject::HasReceipt:
            return QCoreApplication::translate("filters", "Has a receipt");
        case Subject::HasNoDocuments:
            return QCoreApplication::translate("filters", "Has no documents");
        case Subject::Field:
            break;
    }
    return {};
}

QString FilterCondition::label() const {
    if (!displayLabel.isEmpty())
        return displayLabel;
    // A non-empty displayLabel always wins; otherwise a field test shows its field name and a
    // documents test its translated name.
    return subject == Subject::Field ? fieldName : subjectLabel(subject);
}

// fieldName and matchType keep their defaults; compile ignores both for any subject other than
// Field.
FilterCondition documentCondition(Subject subject, bool negate) {
    FilterCondition c;
    c.subject = subject;
    c.negate = negate;
    return c;
}

// Only Range and None are left out; compile parses a smart value just for these four types.
bool isTextMatch(MatchType type) {
    return type == MatchType::StartOfText || type == MatchType::AnyPart ||
           type == MatchType::Exact || type == MatchType::EndOfText;
}

// Smart values

namespace {

// An unquoted word spelled "or" or "and" in any case becomes an operator; quoted text always stays
// a Word, so it can be neither an operator nor the null word.
struct Token {
    enum Kind { Word, Or, And } kind = Word;
    QString text;
    bool quoted = false;
};

// The error text is non-empty, so ok() is false and the value is left empty.
SmartParse failed(const char* why) {
    SmartParse p;
    p.error = QString::fromUtf8(why);
    return p;
}

bool isOperator(const Token& t) {
    return t.kind != Token::Word;
}

}  // namespace

// Works in two passes: the text is split into tokens, then the tokens are folded into
// result.value.anyOf.
SmartParse parseSmartValue(const QString& text) {
    QVector<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (text[i] == u'"') {
            t.quoted = true;
            bool closed = false;
            // The loop starts after the opening quote: a doubled quote adds one quote and skips
            // its twin, a single quote closes. Example: "a""b" yields the text a"b.
            for (++i; i < n; ++i) {
                if (text[i] != u'"') {
                    t.text += text[i];
                } else if (i + 1 < n && text[i + 1] == u'"') {
                    t.text += u'"';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed)
                return failed("A quotation mark is not closed.");
            // "ab"c is refused here, because the character after the closing quote is not
            // whitespace.
            if (i < n && !text[i].isSpace())
                return failed("A closing quotation mark must be followed by a space.");
        } else {
            // A plain word runs to the next whitespace, so a quote inside it is an ordinary
            // character: 32" stays one word.
            const qsizetype start = i;
            while (i < n && !text[i].isSpace()) ++i;
            t.text = text.mid(start, i - start);
            if (t.text.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
                t.kind = Token::Or;
            else if (t.text.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
                t.kind = Token::And;
        }
        tokens.append(t);
    }

    if (tokens.isEmpty())
        return failed("The value is empty.");
    // Because the first token is never an operator, the tokens[k - 1] lookup in the fold loop
    // never reads before the start.
    if (isOperator(tokens.first()))
        return failed("The value begins with \"and\" or \"or\"; put a word before it.");
    if (isOperator(tokens.last()))
        return failed("The value ends with \"and\" or \"or\"; put a word after it.");

    SmartParse result;
    QVector<SmartTerm> group;
    SmartTerm term;
    int words = 0;
    bool onlyNullWord = false;
    // A term turns null only when it has exactly one word and that word was the unquoted null;
    // "null lamp" keeps the single part "null lamp".
    auto closeTerm = [&] {
        if (words == 1 && onlyNullWord) {
            term.parts.clear();
            term.null = true;
        }
        group.append(term);
        term = SmartTerm();
        words = 0;
    };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (isOperator(t)) {
            if (isOperator(tokens[k - 1]))
                return failed("Two operators stand together; put a word between them.");
            closeTerm();
            // "and" only closes the current term; "or" also moves the open group into anyOf.
            // Example: a b and c or d gives [["a b", "c"], ["d"]].
            if (t.kind == Token::Or) {
                result.value.anyOf.append(group);
                group.clear();
            }
            continue;
        }
        // An unquoted word splits at each %: "l%p" gives ["l", "p"] and "%lamp" gives ["",
        // "lamp"]; quoted text is always one part.
        const QStringList parts = t.quoted ? QStringList{t.text} : t.text.split(u'%');
        if (words == 0) {
            term.parts = parts;
            onlyNullWord =
                !t.quoted && t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
        } else {
            // Words of one term are joined by one space; a wildcard stays where it stood.
            term.parts.last() += u' ' + parts.first();
            // Example: lamp% then shade gives ["lamp", ""], then the last part becomes " shade",
            // so the parts are ["lamp", " shade"]; any further parts of the new word are appended
            // after it.
            term.parts += parts.mid(1);
        }
        ++words;
    }
    // The last token is never an operator, so this closes a real term and the final group appended
    // is never empty.
    closeTerm();
    result.value.anyOf.append(group);
    return result;
}

namespace {

bool matchesTerm(const SmartTerm& term, MatchType type, QStringView text, Qt::CaseSensitivity cs) {
    // A null term ignores the match type: it matches only empty text.
    if (term.null)
        return text.isEmpty();
    const QStringList& parts = term.parts;
    // Without a wildcard the single part is compared plainly; Range, None or any other type
    // reaches the default case and fails.
    if (parts.size() == 1) {
        const QString& p = parts.first();
        switch (type) {
            case MatchType::StartOfText:
                return text.startsWith(p, cs);
            case MatchType::AnyPart:
                return text.contains(p, cs);
            case MatchType::Exact:
                return text.compare(p, cs) == 0;
            case MatchType::EndOfText:
                return text.endsWith(p, cs);
            default:
                return false;
        }
    }
    // A like-pattern: the first and last parts are held to the ends the match type anchors; the
    // parts between are taken leftmost first, which finds a match whenever there is one.
    const bool anchorStart = type == MatchType::StartOfText || type == MatchType::Exact;
    const bool anchorEnd = type == MatchType::EndOfText || type == MatchType::Exact;
    qsizetype from = 0;
    qsizetype end = text.size();
    qsizetype first = 0;
    qsizetype last = parts.size();
    // Under an anchored start the text must begin with the first part, and the search for the
    // remaining parts resumes right after it.
    if (anchorStart) {
        if (!text.startsWith(parts.first(), cs))
            return false;
        from = parts.first().size();
        first = 1;
    }
    if (anchorEnd) {
        const QString& tail = parts.last();
        // The size check keeps the tail from overlapping the start prefix. Example: exact "ab%ba"
        // on "aba": from is 2, and the tail size 2 exceeds 3 - 2 = 1, so the match fails.
        if (tail.size() > end - from || !text.endsWith(tail, cs))
            return false;
        end -= tail.size();
        last = parts.size() - 1;
    }
    // Cutting the view at end keeps the middle parts out of the anchored tail. Unanchored, every
    // part is searched for in order: "l%p" on "a lamp" finds l at 2 and then p at 5.
    const QStringView window = text.first(end);
    for (qsizetype k = first; k < last; ++k) {
        const qsizetype at = window.indexOf(parts[k], from, cs);
        if (at < 0)
            return false;
        from = at + parts[k].size();
    }
    return true;
}

}  // namespace

// The value matches when some group has every term matching. An empty anyOf gives false; an empty
// group would give true.
bool matchesSmartValue(const SmartValue& value, MatchType type, const QString& text,
                       bool caseSensitive) {
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QVector<SmartTerm>& group : value.anyOf) {
        bool all = true;
        for (const SmartTerm& term : group) {
            if (!matchesTerm(term, type, text, cs)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// Ranges

RangeKind rangeKind(table::FieldType type) {
    // Only Integer, Float and Currency compare as numbers; every other type that is not a date or
    // time falls to Text.
    switch (type) {
        case table::FieldType::Integer:
        case table::FieldType::Float:
        case table::FieldType::Currency:
            return RangeKind::Number;
        case table::FieldType::Date:
            return RangeKind::Date;
        case table::FieldType::Time:
            return RangeKind::Time;
        default:
            return RangeKind::Text;
    }
}

namespace {

QDate readDate(const QString& text) {
    const QString t = text.trimmed();
    // ISO yyyy-MM-dd is tried first, then sys::parseShortDate; the result is an invalid QDate when
    // neither reads the text.
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = sys::parseShortDate(t);
    return d;
}

QTime readTime(const QString& text) {
    const QString t = text.trimmed();
    // Formats are tried in turn: HH:mm:ss, then HH:mm, then sys::parseLongTime.
    QTime v = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!v.isValid())
        v = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!v.isValid())
        v = sys::parseLongTime(t);
    return v;
}

bool readNumber(const QString& text, double* value) {
    return sys::parseFloat(text.trimmed(), value);
}

}  // namespace

bool isReadableBound(const QString& bound, RangeKind kind) {
    // A blank bound counts as readable because it leaves that side open; Text bounds always read.
    if (bound.trimmed().isEmpty())
        return true;
    double d = 0;
    switch (kind) {
        case RangeKind::Number:
            return readNumber(bound, &d);
        case RangeKind::Date:
            return readDate(bound).isValid();
        case RangeKind::Time:
            return readTime(bound).isValid();
        case RangeKind::Text:
            return true;
    }
    return false;
}

// The condition list

namespace {

using ItemSet = std::shared_ptr<const QSet<qint64>>;

// A condition made ready for testing records: its field found, its value parsed and its bounds
// read once, not per record; for a documents test, the items that have what it asks for.
struct Test {
    Subject subject = Subject::Field;
    // Shared, so tests with the same subject in one compile hold the same set from DocumentFacts.
    ItemSet items;
    // Stays -1 until compile finds the field; only field tests use it.
    int field = -1;
    MatchType match = MatchType::None;
    RangeKind kind = RangeKind::Text;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    bool negate = false;
    SmartValue smart;
    // Set by readBound only for a non-blank bound that reads; a min or max value counts only while
    // its flag is set.
    bool hasMin = false;
    bool hasMax = false;
    double minNumber = 0;
    double maxNumber = 0;
    QDate minDate, maxDate;
    QTime minTime, maxTime;
    QString minText, maxText;
};

// The refusal of a bound that is not of the field's kind: %1 the field, %2 the bound.
QString notOfKind(RangeKind kind) {
    // Time and Text both fall through to the times sentence; readBound never throws for Text,
    // because ok stays true.
    switch (kind) {
        case RangeKind::Number:
            return QCoreApplication::translate("filters",
                                               "The range of %1 needs numbers; \"%2\" is not one.");
        case RangeKind::Date:
            return QCoreApplication::translate("filters",
                                               "The range of %1 needs dates; \"%2\" is not one.");
        case RangeKind::Time:
        case RangeKind::Text:
            break;
    }
    return QCoreApplication::translate("filters",
                                       "The range of %1 needs times; \"%2\" is not one.");
}

// Writes the side chosen by isMin. A blank bound returns early, so its flag stays false and that
// side stays open; an unreadable one throws table::Error with the label and the trimmed bound.
void readBound(const FilterCondition& c, const QString& text, Test& t, bool isMin) {
    const QString bound = text.trimmed();
    if (bound.isEmpty())
        return;
    bool ok = true;
    switch (t.kind) {
        case RangeKind::Number:
            ok = readNumber(bound, isMin ? &t.minNumber : &t.maxNumber);
            break;
        case RangeKind::Date:
            (isMin ? t.minDate : t.maxDate) = readDate(bound);
            ok = (isMin ? t.minDate : t.maxDate).isValid();
            break;
        case RangeKind::Time:
            (isMin ? t.minTime : t.maxTime) = readTime(bound);
            ok = (isMin ? t.minTime : t.maxTime).isValid();
            break;
        case RangeKind::Text:
            (isMin ? t.minText : t.maxText) = bound;
            break;
    }
    if (!ok)
        throw table::Error(notOfKind(t.kind).arg(c.label(), bound));
    (isMin ? t.hasMin : t.hasMax) = true;
}

// The items with a receipt and the items with any document, each read from the store when first
// asked for and then kept; empty sets without a store.
class DocumentFacts {
public:
    explicit DocumentFacts(documents::Store* store) : m_store(store) {}

    ItemSet itemsFor(Subject subject) {
        // Every subject other than HasReceipt uses m_documented. The first call reads the store;
        // later calls return the same shared set.
        ItemSet& set = subject == Subject::HasReceipt ? m_receipts : m_documented;
        if (!set)
            set = std::make_shared<const QSet<qint64>>(read(subject));
        return set;
    }

private:
    QSet<qint64> read(Subject subject) const {
        if (!m_store)
            return {};
        if (subject == Subject::HasReceipt)
            return m_store->itemsWith(documents::Kind::Receipt);
        // The items with any document are the keys of countsByItem; the counts themselves are not
        // used.
        const QHash<qint64, int> counts = m_store->countsByItem();
        QSet<qint64> items;
        items.reserve(counts.size());
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) items.insert(it.key());
        return items;
    }

    documents::Store* m_store;
    ItemSet m_receipts, m_documented;
};

// Throws on the first condition that cannot be used, so no partial list is returned. The
// DocumentFacts cache is local, so each subject's set is read at most once per call.
std::vector<Test> compile(const QVector<FilterCondition>& conditions,
                          const QVector<table::FieldDef>& fields, documents::Store* store) {
    std::vector<Test> tests;
    tests.reserve(std::size_t(conditions.size()));
    DocumentFacts facts(store);
    for (const FilterCondition& c : conditions) {
        Test t;
        t.negate = c.negate;
        if (c.subject != Subject::Field) {
            t.subject = c.subject;
            t.items = facts.itemsFor(c.subject);
            tests.push_back(std::move(t));
            continue;
        }
        // The first field whose name matches without regard to case wins; the loop stops once
        // t.field is set.
        for (int i = 0; i < fields.size() && t.field < 0; ++i)
            if (fields[i].name.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                t.field = i;
        if (t.field < 0)
            throw table::Error(
                QCoreApplication::translate(
                    "filters", "The filter tests the field %1, which the table does not have.")
                    .arg(c.fieldName));
        const table::FieldDef& f = fields[t.field];
        // Memo and graphic fields are refused before their value or bounds are looked at.
        if (table::isBlobType(f.type))
            throw table::Error(QCoreApplication::translate(
                                   "filters", "The memo or graphic field %1 cannot be filtered.")
                                   .arg(f.name));
        t.match = c.matchType;
        t.kind = rangeKind(f.type);
        t.cs = c.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // A Range condition reads its bounds here; a None condition keeps an empty smart value and
        // no bounds, and passesAll skips it.
        if (isTextMatch(c.matchType)) {
            SmartParse p = parseSmartValue(c.value);
            if (!p.ok())
                throw table::Error(QCoreApplication::translate(
                                       "filters", "The filter value of %1 cannot be read: %2")
                                       .arg(c.label(), ui::tx(p.error)));
            t.smart = std::move(p.value);
        } else if (c.matchType == MatchType::Range) {
            readBound(c, c.minimum, t, true);
            readBound(c, c.maximum, t, false);
        }
        tests.push_back(std::move(t));
    }
    return tests;
}

bool inRange(const Test& t, const table::Record& r) {
    // With no bound at all the test passes, even for a null value; once a bound exists, a null
    // value fails.
    if (!t.hasMin && !t.hasMax)
        return true;
    const QVariant v = r.value(t.field);
    if (v.isNull())
        return false;
    switch (t.kind) {
        case RangeKind::Number: {
            const double d = v.toDouble();
            return (!t.hasMin || d >= t.minNumber) && (!t.hasMax || d <= t.maxNumber);
        }
        case RangeKind::Date: {
            const QDate d = v.toDate();
            return (!t.hasMin || d >= t.minDate) && (!t.hasMax || d <= t.maxDate);
        }
        case RangeKind::Time: {
            const QTime d = v.toTime();
            return (!t.hasMin || d >= t.minTime) && (!t.hasMax || d <= t.maxTime);
        }
        case RangeKind::Text:
            break;
    }
    // Text ranges compare the shown string under the condition's case sensitivity.
    const QString s = r.asString(t.field);
    return (!t.hasMin || s.compare(t.minText, t.cs) >= 0) &&
           (!t.hasMax || s.compare(t.maxText, t.cs) <= 0);
}

bool meets(const Test& t, const table::Record& r) {
    switch (t.subject) {
        case Subject::HasReceipt:
            // Both documents tests look up the record's id; HasNoDocuments passes for the ids
            // missing from the documented set.
            return t.items->contains(r.recordId());
        case Subject::HasNoDocuments:
            return !t.items->contains(r.recordId());
        case Subject::Field:
            break;
    }
    return t.match == MatchType::Range ? inRange(t, r)
                                       : matchesSmartValue(t.smart, t.match, r.asString(t.field),
                                                           t.cs == Qt::CaseSensitive);
}

// An empty list passes every record.
bool passesAll(const std::vector<Test>& tests, const table::Record& r) {
    for (const Test& t : tests) {
        if (t.subject == Subject::Field && t.match == MatchType::None)
            continue;
        const bool met = meets(t, r);
        // met == negate means failure: a plain test must be met, a negated one must not be. Field
        // tests with None are skipped before this point, so they pass whether negated or not.
        if (met == t.negate)
            return false;
    }
    return true;
}

QVector<table::FieldDef> allFields(const table::Table& table) {
    // A closed table takes its field list from the definition in its files; an open one reads it
    // from the cursor.
    if (!table.active())
        return table::files::definition(table.databaseName(), table.tableName()).fields;
    QVector<table::FieldDef> fields;
    for (int i = 0; i < table.fieldCount(); ++i) fields.append(table.fieldDef(i));
    return fields;
}

}  // namespace

// Compiles afresh on every call, with the fields taken from the record itself, so the documents
// are read again each time.
bool FilterList::passes(const table::Record& record, documents::Store* documents) const {
    QVector<table::FieldDef> fields;
    for (int i = 0; i < record.fieldCount(); ++i) fields.append(record.fieldDef(i));
    return passesAll(compile(m_conditions, fields, documents), record);
}

// The conditions are compiled before anything touches the table, so a throw from compile leaves
// the old filter in place.
void FilterList::apply(table::Table& table, documents::Store* documents) const {
    std::shared_ptr<const std::vector<Test>> tests;
    if (!m_conditions.isEmpty())
        tests = std::make_shared<const std::vector<Test>>(
            compile(m_conditions, allFields(table), documents));
    // Post a pending edit now, so that a failing post leaves the old filter in place.
    if (table.active())
        table.checkBrowseMode();
    // A null tests pointer comes only from an empty condition list; the filter callback is removed
    // and filtering is turned off.
    if (!tests) {
        table.setOnFilterRecord(nullptr);
        table.setFiltered(false);
        return;
    }
    // The closure holds the shared pointer by value, which keeps the compiled tests alive for as
    // long as the table keeps the callback.
    table.setOnFilterRecord([tests](const table::Record& r) { return passesAll(*tests, r); });
    table.setFiltered(true);
}

QVector<table::FieldDef> filterableFields(const table::Table& table) {
    QVector<table::FieldDef> fields;
    // Blob types are left out, matching what compile refuses.
    for (const table::FieldDef& f : allFields(table))
        if (!table::isBlobType(f.type))
            fields.append(f);
    return fields;
}

// Marking

namespace {

// Holds the display and shows the hourglass for a walk, and gives both back on every exit.
class HeldDisplay {
public:
    explicit HeldDisplay(table::Table& t) : m_table(t) { m_table.disableControls(); }
    // The destructor runs on every exit, throws included: the wait cursor is given back first,
    // then the table's controls.
    ~HeldDisplay() {
        m_cursor.release();
        m_table.enableControls();
    }
    HeldDisplay(const HeldDisplay&) = delete;
    HeldDisplay& operator=(const HeldDisplay&) = delete;

private:
    table::Table& m_table;
    ui::WaitCursor m_cursor;
};

}  // namespace

bool markAll(table::Table& table, bool mark) {
    // While the table is editing, nothing is held or changed and false is returned.
    if (table.editing())
        return false;
    const QString& markedName = inventory::fieldName(inventory::Field::Marked);
    const QString& nameName = inventory::fieldName(inventory::Field::ItemName);
    HeldDisplay held(table);
    // The item name is read before the walk so the cursor can be brought back to it afterwards.
    const QString name = table.asString(nameName);
    // Looked up after held is built, so the throw below still re-enables the controls.
    const int marked = table.fieldIndex(markedName);
    if (marked < 0)
        throw table::Error(
            QCoreApplication::translate("filters", "The field %1 is not found in %2.")
                .arg(markedName, table.tableName()));

    // One unit: every record the filter lets through is marked and stamped, or none is.
    table.editEach([marked, mark](table::Table& t) { t.setValue(marked, mark); });

    bool found = false;
    if (!name.isEmpty()) {
        // The first of the name in item-name order, whichever order the cursor is in.
        const QString index = table.indexName();
        // The index is cleared for the findKey lookup and put back afterwards, whether the name
        // was found or not.
        if (!index.isEmpty())
            table.setIndexName(QString());
        found = table.findKey({name});
        if (!index.isEmpty())
            table.setIndexName(index);
    }
    // An empty name or a failed lookup leaves the cursor on the first record.
    if (!found)
        table.first();
    table.refresh();
    return true;
}

}  // namespace views
