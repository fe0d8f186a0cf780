/*
 * Provides a cursor over one table kept in SQLite files, plus the file-level operations on such
 * tables. Table holds an ordered list of record ids (m_rows) that it reads from the database in
 * growing steps, with one cached filter verdict per row. It loads the current record lazily, and
 * in read-ahead batches during a walk. Each write goes through the Database and then places the
 * record in the list, instead of rebuilding it. Every move first posts or cancels a pending edit
 * and then compares the database version with its own, so that writes made through other cursors
 * rebuild the list. Query turns a restricted select text into a custom order on a Table, and the
 * files namespace creates, restructures, verifies and sets aside the files of a table.
 */
#include "table.h"

#include "database.h"

#include "platform/system/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace table {

// One set of counters for the whole process, made on first use; buildRows and scanShown add to it.
Stats& stats() {
    static Stats s;
    return s;
}

// Memo and Graphic are the two blob types: their values are loaded only when read, scanShown skips
// them, and a query cannot order by them.
bool isBlobType(FieldType type) {
    return type == FieldType::Memo || type == FieldType::Graphic;
}

// The type names written into catalogue_fields; a value outside the enum gives an empty text.
QString fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::String:
            return QStringLiteral("String");
        case FieldType::Integer:
            return QStringLiteral("Integer");
        case FieldType::Float:
            return QStringLiteral("Float");
        case FieldType::Currency:
            return QStringLiteral("Currency");
        case FieldType::Boolean:
            return QStringLiteral("Boolean");
        case FieldType::Date:
            return QStringLiteral("Date");
        case FieldType::Time:
            return QStringLiteral("Time");
        case FieldType::Memo:
            return QStringLiteral("Memo");
        case FieldType::Graphic:
            return QStringLiteral("Graphic");
    }
    return {};
}

// A value of an index key as SQLite orders it: nulls, then numbers, then texts (bytewise).
struct KeyPart {
    // comparePart compares kind before anything else, so any null sorts before any number and any
    // number before any text; readKey gives blobs the text kind.
    int kind = 0;  // 0 null, 1 number, 2 text
    double number = 0;
    QByteArray text;
};

namespace {

// Written as format_version when a table is created; upgrade compares a table's stored value with
// it.
constexpr int kFormatVersion = 1;

// String, Date and Time fall to TEXT, which is why searchKey builds keys for dates and times as
// texts in the formats engineText writes.
QString columnType(FieldType t) {
    switch (t) {
        case FieldType::Integer:
        case FieldType::Boolean:
            return QStringLiteral("INTEGER");
        case FieldType::Float:
        case FieldType::Currency:
            return QStringLiteral("REAL");
        case FieldType::Memo:
        case FieldType::Graphic:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
    }
}

// Gives the text form stored for a field's default in the catalogue. Floats keep 17 significant
// digits so the text reads back as the same double; for example 0.1 is written as
// 0.10000000000000001. Dates are written year first, so their texts sort in date order bytewise.
QString engineText(const FieldDef& f, const QVariant& v) {
    switch (f.type) {
        case FieldType::Boolean:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Integer:
            return QString::number(v.toInt());
        case FieldType::Float:
        case FieldType::Currency:
            return QString::number(v.toDouble(), 'g', 17);
        case FieldType::Date:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case FieldType::Time:
            return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        default:
            return v.toString();
    }
}

// Gives rid first, then one typed column per entry of dataFields, then one fold column per folded
// field. A fold column is NOT NULL with an empty default, so a row written without it still sorts
// as the empty text. For example, a folded String Name and an Integer Age give rid, "Name" TEXT,
// "Age" INTEGER and then the fold column of Name.
QStringList recordsColumns(const Schema& s) {
    QStringList cols{QStringLiteral("rid INTEGER PRIMARY KEY")};
    for (int f : s.dataFields)
        cols << sql::quoted(s.def.fields[f].name) + QLatin1Char(' ') +
                    columnType(s.def.fields[f].type);
    for (int f = 0; f < s.def.fields.size(); ++f)
        if (s.folded[f])
            cols << sql::quoted(foldColumn(s.def.fields[f].name)) +
                        QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    return cols;
}

// Finds the field by its lower-cased name, so index field names match fields whatever their case.
// A case-insensitive index uses the fold column only where the field has one, and the index's
// descending flag applies to every column.
QString indexColumn(const Schema& s, const IndexDef& ix, const QString& name) {
    const int f = s.byName.value(name.toLower());
    const QString col =
        ix.caseInsensitive && s.folded[f] ? foldColumn(s.def.fields[f].name) : s.def.fields[f].name;
    return sql::quoted(col) + (ix.descending ? QStringLiteral(" DESC") : QString());
}

// Non-unique indexes end with rid, so every entry is distinct and ties fall in rid order, the same
// tie-break as the row-set query of Order. The primary index is always named index_primary; the
// name is quoted, so index names with spaces still work.
QStringList indexStatements(const Schema& s, const QString& schemaName) {
    QStringList out;
    for (const IndexDef& ix : s.def.indexes) {
        QStringList cols;
        for (const QString& name : ix.fields) cols << indexColumn(s, ix, name);
        if (!ix.unique)
            cols << QStringLiteral("rid");
        const QString name =
            ix.primary ? QStringLiteral("index_primary") : QStringLiteral("index_") + ix.name;
        out << QStringLiteral("CREATE %1INDEX %2.%3 ON records (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), schemaName,
                        sql::quoted(name), cols.join(QLatin1String(", ")));
    }
    return out;
}

// Creates table_meta if it is missing. INSERT OR REPLACE overwrites a key that is already there,
// which is how upgrade rewrites format_version. The statement is reset after each row so that it
// can run again with the next pair.
void writeMeta(sqlite3* db, const QString& schema, const QList<QPair<QString, QString>>& pairs) {
    sql::exec(
        db,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1.table_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
            .arg(schema));
    sql::Statement s(
        db, QStringLiteral("INSERT OR REPLACE INTO %1.table_meta (key, value) VALUES (?, ?)")
                .arg(schema));
    for (const auto& [k, v] : pairs) {
        s.bind(1, k.toUtf8());
        s.bind(2, v.toUtf8());
        s.exec();
        s.reset();
    }
}

// Clears both catalogue tables and fills them again, so create and restructure can share it. Rows
// are numbered from 1 in definition order, which keeps that order. A default that converts to null
// is stored as NULL. Index fields are joined with ';', the same joined form that shapeDifference
// compares.
void writeCatalogue(sqlite3* db, const QString& schema, const TableDef& def) {
    sql::exec(db, QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS %1.catalogue_fields (no INTEGER PRIMARY KEY, "
                      "name TEXT NOT NULL, type TEXT NOT NULL, size INTEGER NOT NULL, "
                      "required INTEGER NOT NULL, default_value TEXT)")
                      .arg(schema));
    sql::exec(db, QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS %1.catalogue_indexes (no INTEGER PRIMARY KEY, "
                      "name TEXT NOT NULL, fields TEXT NOT NULL, is_primary INTEGER NOT NULL, "
                      "is_unique INTEGER NOT NULL, case_insensitive INTEGER NOT NULL, "
                      "descending INTEGER NOT NULL)")
                      .arg(schema));
    sql::exec(db, QStringLiteral("DELETE FROM %1.catalogue_fields").arg(schema));
    sql::exec(db, QStringLiteral("DELETE FROM %1.catalogue_indexes").arg(schema));
    sql::Statement f(
        db,
        QStringLiteral("INSERT INTO %1.catalogue_fields VALUES (?, ?, ?, ?, ?, ?)").arg(schema));
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef& fd = def.fields[i];
        f.bind(1, qint64(i + 1));
        f.bind(2, fd.name.toUtf8());
        f.bind(3, fieldTypeName(fd.type).toUtf8());
        f.bind(4, qint64(fd.size));
        f.bind(5, qint64(fd.required ? 1 : 0));
        const QVariant dv = convertValue(fd, fd.defaultValue);
        if (dv.isNull())
            f.bindNull(6);
        else
            f.bind(6, engineText(fd, dv).toUtf8());
        f.exec();
        f.reset();
    }
    sql::Statement x(db,
                     QStringLiteral("INSERT INTO %1.catalogue_indexes VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(schema));
    for (int i = 0; i < def.indexes.size(); ++i) {
        const IndexDef& ix = def.indexes[i];
        x.bind(1, qint64(i + 1));
        x.bind(2, ix.name.toUtf8());
        x.bind(3, ix.fields.join(QLatin1Char(';')).toUtf8());
        x.bind(4, qint64(ix.primary));
        x.bind(5, qint64(ix.unique));
        x.bind(6, qint64(ix.caseInsensitive));
        x.bind(7, qint64(ix.descending));
        x.exec();
        x.reset();
    }
}

// A new SQLite file written under a temporary name; renamed into place by the caller.
class NewFile {
public:
    // Removes a leftover file and journal from an earlier attempt, so the database starts empty
    // and SQLite finds no stray journal to roll into it. A failed sqlite3_open_v2 can still hand
    // back a handle that holds the message, so the handle is closed; no handle at all means SQLite
    // could not allocate one. Folding is registered before anything is written, and everything
    // written goes into the single transaction opened here and committed by finish().
    explicit NewFile(const QString& finalPath)
        : m_final(finalPath), m_temp(finalPath + QStringLiteral(".new")) {
        QFile::remove(m_temp);
        QFile::remove(m_temp + QStringLiteral("-journal"));
        const QByteArray path = QFile::encodeName(m_temp);
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw Error(QCoreApplication::translate("table", "The file %1 cannot be created: %2.")
                            .arg(QDir::toNativeSeparators(m_final), why));
        }
        sql::registerFolding(m_db);
        sql::exec(m_db, QStringLiteral("PRAGMA synchronous = FULL"));
        sql::exec(m_db, QStringLiteral("BEGIN"));
    }
    // If finish() was never reached, closing the connection discards the uncommitted transaction.
    // The temporary file is removed unless place() moved it to its final name.
    ~NewFile() {
        if (m_db)
            sqlite3_close_v2(m_db);
        if (!m_placed)
            QFile::remove(m_temp);
    }
    sqlite3* db() const { return m_db; }
    // Must come before place(): the commit and close leave the file whole on disk under its
    // temporary name before it is renamed.
    void finish() {
        sql::exec(m_db, QStringLiteral("COMMIT"));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // Never over a file that appeared meanwhile: it would be another table's.
    void place() {
        // When the rename fails, isPresent tells whether something took the final name or whether
        // the rename itself failed, and the message says which.
        if (!sql::renameWithoutReplacing(m_temp, m_final))
            throw Error(
                (sql::isPresent(m_final)
                     ? QCoreApplication::translate("table", "The file %1 is in the way.")
                     : QCoreApplication::translate("table", "The file %1 cannot be written."))
                    .arg(QDir::toNativeSeparators(m_final)));
        m_placed = true;
    }
    // Takes a placed file back, when a later file of the table could not be placed.
    void unplace() {
        // The file is marked as no longer placed only once its removal succeeds; the destructor
        // then finds nothing at the temporary name to remove.
        if (m_placed && QFile::remove(m_final))
            m_placed = false;
    }

private:
    QString m_final, m_temp;
    sqlite3* m_db = nullptr;
    bool m_placed = false;
};

// Numbers compare as doubles, and texts compare bytewise with the shorter text first on a common
// prefix. For example, "ab" against "abc" compares 2 equal bytes and then gives -1 for the shorter
// one. Two nulls compare equal.
int comparePart(const KeyPart& a, const KeyPart& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == 2) {
        const int n = int(std::min(a.text.size(), b.text.size()));
        const int c = std::memcmp(a.text.constData(), b.text.constData(), size_t(n));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
    }
    return 0;
}

}  // namespace

// The order of a cursor: its terms, the statement that lists the row set, and the statement that
// reads one row's key for placing a posted record.
struct Table::Order {
    // One sort column: the field it comes from, its direction, whether it reads the fold column,
    // and the quoted name of that column.
    struct Term {
        int field;
        bool descending;
        bool folded;
        QString column;
    };
    QVector<Term> terms;
    // Holds one bit per ordered field. post and editEach test the changed fields against it to
    // know whether a written record may move in the row set.
    quint64 keyMask = 0;
    // Always ends with rid, so the order is total and matches the trailing rid of non-unique
    // indexes; insertPosition relies on this.
    QString rowsSql;
    QString keySql;
    sql::Statement* keyStatement = nullptr;  // owned by the database's statement cache
    // Set to false for a custom order: its strings sort by the FOLD collation, which the bytewise
    // KeyPart compare does not reproduce, so findKey and findNearest decline.
    bool placeable = true;                   // keys compare in C++ exactly as SQLite orders them
};

// Record

int Record::fieldCount() const {
    // A Record not bound to a database, such as a default one, has no fields.
    return m_db ? int(m_db->schema().def.fields.size()) : 0;
}

// Tries an exact name match first, then a case-insensitive one through the lower-cased byName
// table; returns -1 when both miss.
int Record::fieldIndex(const QString& name) const {
    if (!m_db)
        return -1;
    const Schema& s = m_db->schema();
    const int exact = s.exactField(name);
    return exact >= 0 ? exact : s.byName.value(name.toLower(), -1);
}

const FieldDef& Record::fieldDef(int index) const {
    return m_db->schema().def.fields.at(index);
}

// Throws with the table's label, or with "the table" for an unbound record.
int Record::checkedIndex(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) {
        const QString table = m_db ? m_db->paths().label : QStringLiteral("the table");
        throw Error(QCoreApplication::translate("table", "The field %1 is not found in %2.")
                        .arg(name, table));
    }
    return i;
}

// A blob is read from storage on the first read of that field only. A flag list shorter than the
// values, as in a default record, means there is nothing to load. A null byte array becomes a null
// QVariant, so isNull holds for a missing blob.
void Record::loadBlob(int index) const {
    if (index < m_blobLoaded.size() && !m_blobLoaded[index]) {
        const QByteArray b = m_db->loadBlob(m_rid, index);
        m_values[index] = b.isNull() ? QVariant() : QVariant(b);
        m_blobLoaded[index] = true;
    }
}

// Works one of two ways. With a read-ahead row, it converts just this field from the batch and
// clears its pending bit. Otherwise it loads the whole stored record once and copies in only the
// fields still pending, so values set by setValue, whose bits are already clear, are not
// overwritten.
void Record::loadPending(int index) const {
    if (m_raw) {
        const FieldDef& def = fieldDef(index);
        m_values[index] = m_raw->value(m_rawRow, m_db->schema().loadColumn[index], def);
        m_pending &= ~(quint64(1) << index);
        return;
    }
    QVector<QVariant> stored;
    m_db->load(m_rid, stored);
    for (int i = 0; i < m_values.size(); ++i)
        if (m_pending & (quint64(1) << i))
            m_values[i] = std::move(stored[i]);
    m_pending = 0;
}

// An index out of range gives a null value instead of throwing. Pending data is resolved before
// the blob check, so both kinds of lazy field come back filled.
QVariant Record::value(int index) const {
    if (index < 0 || index >= m_values.size())
        return {};
    if (m_pending & (quint64(1) << index))
        loadPending(index);
    if (isBlobType(fieldDef(index).type))
        loadBlob(index);
    return m_values[index];
}

QVariant Record::value(const QString& name) const {
    return value(checkedIndex(name));
}
bool Record::isNull(const QString& name) const {
    return value(name).isNull();
}

// While a field is still pending in a read-ahead row, its text is formatted straight from the
// batch, and the field stays pending.
QString Record::asString(int index) const {
    if (index < 0 || index >= m_values.size())
        return {};
    if (m_raw && (m_pending & (quint64(1) << index)))
        return m_raw->text(m_rawRow, m_db->schema().loadColumn[index], fieldDef(index));
    return displayText(fieldDef(index), value(index));
}

QString Record::asString(const QString& name) const {
    return asString(checkedIndex(name));
}

double Record::asFloat(const QString& name) const {
    const QVariant v = value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

// A double is rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. A null gives 0.
int Record::asInteger(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return v.toInt();
}

// A null counts as false.
bool Record::asBoolean(const QString& name) const {
    const QVariant v = value(name);
    return !v.isNull() && v.toBool();
}

QDate Record::asDate(const QString& name) const {
    return value(name).toDate();
}
QTime Record::asTime(const QString& name) const {
    return value(name).toTime();
}
QByteArray Record::asBlob(const QString& name) const {
    return value(name).toByteArray();
}

// RawRecord

namespace {
// The statement is carried as an untyped pointer in RawRecord and turned back into a Statement
// here.
sql::Statement& rawStatement(void* p) {
    return *static_cast<sql::Statement*>(p);
}
}  // namespace

bool RawRecord::isNull(int field) const {
    // A field without a column (-1 in the map, or beyond its end, since value() gives the -1
    // default there) reads as null.
    const int c = m_columns->value(field, -1);
    return c < 0 || rawStatement(m_statement).columnType(c) == SQLITE_NULL;
}

double RawRecord::number(int field) const {
    const int c = m_columns->value(field, -1);
    return c < 0 ? 0.0 : rawStatement(m_statement).columnDouble(c);
}

qint64 RawRecord::integer(int field) const {
    const int c = m_columns->value(field, -1);
    return c < 0 ? 0 : rawStatement(m_statement).columnInt(c);
}

// The view points into SQLite's own buffer and is valid only until the statement steps or is
// reset. A NULL column gives an empty view.
QByteArrayView RawRecord::text(int field) const {
    const int c = m_columns->value(field, -1);
    if (c < 0)
        return {};
    sqlite3_stmt* h = rawStatement(m_statement).handle();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
    return data ? QByteArrayView(data, sqlite3_column_bytes(h, c)) : QByteArrayView();
}

namespace {

// Returns -1 when the text is too short or holds a non-digit; QDate and QTime then treat the whole
// value as invalid.
int storedDigits(QByteArrayView b, int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= b.size() || b[i] < '0' || b[i] > '9')
            return -1;
        v = v * 10 + (b[i] - '0');
    }
    return v;
}

}  // namespace

// Reads the year, month and day at the offsets of the yyyy-MM-dd form; an empty text gives -1
// parts and so an invalid date.
QDate RawRecord::date(int field) const {
    const QByteArrayView b = text(field);
    return QDate(storedDigits(b, 0, 4), storedDigits(b, 5, 2), storedDigits(b, 8, 2));
}

// Milliseconds are read only when the text has at least 12 bytes. For example, "12:30:05.250"
// gives 12, 30, 5 and 250 ms, while "12:30:05" gives 0 ms.
QTime RawRecord::time(int field) const {
    const QByteArrayView b = text(field);
    return QTime(storedDigits(b, 0, 2), storedDigits(b, 3, 2), storedDigits(b, 6, 2),
                 b.size() >= 12 ? storedDigits(b, 9, 3) : 0);
}

// Table

Table::Table(QObject* parent) : QObject(parent) {}

// Defined here, where Order is a complete type, so the unique_ptr that holds it can be destroyed.
Table::~Table() = default;

// The folder is taken only while the table is closed, because the open database was acquired for
// the old folder and name.
void Table::setDatabaseName(const QString& folder) {
    if (active())
        throw Error(
            QCoreApplication::translate("table", "The folder of an open table cannot be changed."));
    m_folder = folder;
}

void Table::setTableName(const QString& name) {
    if (active())
        throw Error(
            QCoreApplication::translate("table", "The name of an open table cannot be changed."));
    m_tableName = name;
}

// Looks only for the data file.
bool Table::exists() const {
    return files::exists(m_folder, m_tableName);
}

// Keeps a copy; open() compares the shape of the table on disk with it.
void Table::setExpectedDefinition(const TableDef& def) {
    if (active())
        throw Error(QCoreApplication::translate(
            "table", "The definition of an open table cannot be changed."));
    m_expected = std::make_unique<TableDef>(def);
}

namespace {

// Same fields and indexes; defaults and required flags are the table's own to keep.
QString shapeDifference(const TableDef& expected, const TableDef& actual) {
    // Fields are compared by position: names match whatever their case, types must be equal, and
    // size counts only for String. Returns the first kind of difference found; an empty text means
    // the shapes match.
    if (expected.fields.size() != actual.fields.size())
        return QCoreApplication::translate("table", "it has other fields");
    for (int i = 0; i < expected.fields.size(); ++i) {
        const FieldDef& e = expected.fields[i];
        const FieldDef& a = actual.fields[i];
        if (e.name.compare(a.name, Qt::CaseInsensitive) != 0 || e.type != a.type ||
            (e.type == FieldType::String && e.size != a.size))
            return QCoreApplication::translate("table", "it has other fields");
    }
    if (expected.indexes.size() != actual.indexes.size())
        return QCoreApplication::translate("table", "it has other indexes");
    // Indexes are compared by position too. Field lists are compared as ';'-joined texts with case
    // ignored, so "A;B" matches "a;b"; every flag must be equal.
    for (int i = 0; i < expected.indexes.size(); ++i) {
        const IndexDef& e = expected.indexes[i];
        const IndexDef& a = actual.indexes[i];
        if (e.name.compare(a.name, Qt::CaseInsensitive) != 0 ||
            e.fields.join(QLatin1Char(';'))
                    .compare(a.fields.join(QLatin1Char(';')), Qt::CaseInsensitive) != 0 ||
            e.primary != a.primary || e.unique != a.unique ||
            e.caseInsensitive != a.caseInsensitive || e.descending != a.descending)
            return QCoreApplication::translate("table", "it has other indexes");
    }
    return {};
}

}  // namespace

void Table::checkActive() const {
    if (!active())
        throw Error(QCoreApplication::translate(
            "table", "Cannot perform this operation on a closed table."));
}

void Table::checkEditing() const {
    checkActive();
    if (!editing())
        throw Error(
            QCoreApplication::translate("table", "The table is not in edit or insert mode."));
}

// Emits stateChanged only when the state really changes.
void Table::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

// While controls are disabled, a change is only remembered; enableControls then sends one
// dataChanged(-1). -1 stands for the whole record.
void Table::notify(int field) {
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    emit dataChanged(field);
}

// Every check runs before m_db is set, so a refused open leaves the cursor closed and holding
// nothing. The Database object may be the one other cursors on this table hold: takeRowsFrom
// compares these objects directly.
void Table::open() {
    if (active())
        return;
    if (m_tableName.isEmpty())
        throw Error(QCoreApplication::translate("table", "No table name is set."));
    auto db = Database::acquire(m_folder, m_tableName);
    const Schema& schema = db->schema();
    const auto refuse = [&](const QString& why) {
        throw Error(QCoreApplication::translate("table", "The table %1 in %2 cannot be opened: %3.")
                        .arg(db->paths().label, QDir::toNativeSeparators(db->paths().folder), why));
    };
    if (m_expected)
        if (const QString why = shapeDifference(*m_expected, schema.def); !why.isEmpty())
            refuse(QCoreApplication::translate("table", "it is not the table expected here (%1)")
                       .arg(why));
    // A custom order ignores the index, so an unknown index name is accepted then.
    if (!m_hasCustomOrder && schema.indexByName(m_indexName) < 0 && !m_indexName.isEmpty())
        throw Error(QCoreApplication::translate("table", "The index %1 is not found in %2.")
                        .arg(m_indexName, db->paths().label));
    m_db = std::move(db);
    // Any order and record from an earlier open belong to another schema, so both are dropped.
    m_order.reset();
    m_record = Record();
    m_record.m_db = m_db;
    m_modified = false;
    // A damaged page shows only when the rows are listed or the first record is read; a cursor
    // that fails here keeps nothing, so that the files are free for a check or a repair.
    try {
        // Lists the row set and reads the first record. The state is set directly rather than
        // through setState, so the signal is sent once at the end.
        buildRows();
        m_state = State::Browse;
        land(0, 1, true);
    } catch (const sql::Failure& f) {
        const Paths paths = m_db->paths();
        release();
        // A lock held by another connection is not damage, so it is reported as LockedError to let
        // callers tell the two apart.
        if (f.locked())
            throw LockedError(QCoreApplication::translate(
                                  "table", "The table %1 in %2 is in use by another program.")
                                  .arg(paths.label, QDir::toNativeSeparators(paths.folder)));
        throw Error(QCoreApplication::translate(
                        "table", "The table %1 in %2 cannot be opened: the file is damaged (%3).")
                        .arg(paths.label, QDir::toNativeSeparators(paths.folder), f.detail));
    } catch (...) {
        release();
        throw;
    }
    // Emitted unconditionally, since m_state was set without setState.
    emit stateChanged();
    notify(-1);
}

void Table::release() {
    // The row reader is a statement on the database's connection, so it goes before the database
    // is let go. No signal is sent; close() decides whether to send one.
    m_rowReader.reset();
    m_rowReaderSql.clear();
    m_rowsPending = false;
    m_rows.clear();
    m_verdict.clear();
    m_ahead.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_record = Record();
    m_saved = Record();
    m_modified = false;
    m_changed = 0;
    m_order.reset();
    m_db.reset();
    m_state = State::Inactive;
}

void Table::close() {
    // Only a cursor that was open sends the closing signals.
    const bool wasActive = active();
    release();  // also what a failed open may have left
    if (!wasActive)
        return;
    emit stateChanged();
    notify(-1);
}

// Built on first use and cached until open, setIndexName or setCustomOrder resets it. For example,
// a descending case-insensitive index on Name and Age gives ORDER BY the fold column of Name DESC,
// "Age" DESC, rid. With no index name there are no terms, and the order is by rid alone.
const Table::Order& Table::order() const {
    if (m_order)
        return *m_order;
    auto o = std::make_unique<Order>();
    const Schema& s = m_db->schema();
    if (m_hasCustomOrder) {
        o->placeable = false;
        // A custom term reads the plain column: fields have fold columns only for case-insensitive
        // indexes.
        for (const OrderTerm& t : m_customOrder) {
            const FieldDef& f = s.def.fields.at(t.field);
            o->terms.append({t.field, t.descending, false, f.name});
        }
    } else {
        const int ix = s.indexByName(m_indexName);
        if (ix >= 0) {
            const IndexDef& def = s.def.indexes[ix];
            for (const QString& name : def.fields) {
                const int f = s.byName.value(name.toLower());
                const bool folded = def.caseInsensitive && s.folded[f];
                o->terms.append({f, def.descending, folded,
                                 folded ? foldColumn(s.def.fields[f].name) : s.def.fields[f].name});
            }
        }
    }
    QStringList orderBy, keys;
    for (const Order::Term& t : o->terms) {
        QString expr = sql::quoted(t.column);
        // A custom order folds strings at sort time through the FOLD collation, since a fold
        // column may not exist for the field.
        if (m_hasCustomOrder && s.def.fields[t.field].type == FieldType::String)
            expr += QStringLiteral(" COLLATE FOLD");
        if (t.descending)
            expr += QStringLiteral(" DESC");
        orderBy << expr;
        keys << sql::quoted(t.column);
        o->keyMask |= quint64(1) << t.field;
    }
    orderBy << QStringLiteral("rid");
    o->rowsSql = QStringLiteral("SELECT rid FROM main.records ORDER BY %1")
                     .arg(orderBy.join(QLatin1String(", ")));
    // keySql reads one record's sort columns and its rid; readKey expects them in exactly this
    // order.
    keys << QStringLiteral("rid");
    o->keySql = QStringLiteral("SELECT %1 FROM main.records WHERE rid = ?")
                    .arg(keys.join(QLatin1String(", ")));
    // The statement comes from the database's cache, so repeated placements and searches do not
    // prepare it again.
    o->keyStatement = &m_db->statement(o->keySql);
    m_order = std::move(o);
    return *m_order;
}

// The reader statement is kept and only reset when the SQL has not changed. Only the first rows
// are read here; readRows fetches the rest on demand. The version noted here is what syncRows
// compares later.
void Table::buildRows() {
    const Order& o = order();
    m_rows.clear();
    m_verdict.clear();
    if (!m_rowReader || m_rowReaderSql != o.rowsSql) {
        m_rowReader = std::make_unique<sql::Statement>(m_db->handle(), o.rowsSql);
        m_rowReaderSql = o.rowsSql;
    } else {
        m_rowReader->reset();
    }
    m_rowsPending = true;
    m_rowsVersion = m_db->version();
    ++stats().rowSetBuilds;
    // Enough for the first record and the first batch read ahead of it.
    readRows(std::size_t(Database::kBatch) + 1);
}

// Asks for at least double the rows held plus 1024. For example, with 1024 rows held and 1025
// wanted, the target is 3072. When the statement runs out before the target, the set is complete,
// and resetting the reader releases its read lock. Returns whether at least count rows exist.
bool Table::readRows(std::size_t count) const {
    if (m_rowsPending && m_rows.size() < count) {
        // In growing steps: a walk asks one row further each time.
        const std::size_t target = std::max(count, m_rows.size() * 2 + 1024);
        try {
            while (m_rows.size() < target && m_rowReader->step())
                m_rows.push_back(m_rowReader->columnInt(0));
        } catch (...) {
            m_rowsPending = false;
            m_rowReader->reset();
            m_rowsVersion = 0;  // only the first rows are held: build the set again when used
            throw;
        }
        if (m_rows.size() < target) {
            m_rowsPending = false;
            m_rowReader->reset();
        }
        // New rows get verdict 0, meaning the filter has not been asked yet.
        m_verdict.resize(m_rows.size(), 0);
    }
    return m_rows.size() >= count;
}

void Table::completeRows() const {
    readRows(std::numeric_limits<std::size_t>::max());
}

// A version different from the one the set was built at means some cursor wrote since then. If the
// current record is still listed, only m_pos moves to it and the buffer stays as it is. If it is
// gone, the position is kept but clamped to the new size: old position 7 with 5 rows gives 4, and
// -1 gives 0. The record is then reloaded unless an edit holds the buffer.
void Table::syncRows() const {
    if (!m_db || m_rowsVersion == m_db->version())
        return;
    // Another cursor changed the table: rebuild the row set and stay on the same record.
    auto* self = const_cast<Table*>(this);
    const qint64 rid = m_pos >= 0 && std::size_t(m_pos) < m_rows.size() ? m_rows[m_pos] : 0;
    const std::ptrdiff_t oldPos = m_pos;
    self->buildRows();
    completeRows();
    if (m_rows.empty()) {
        self->m_pos = -1;
        return;
    }
    auto it = std::find(m_rows.begin(), m_rows.end(), rid);
    if (it != m_rows.end()) {
        self->m_pos = it - m_rows.begin();
        return;
    }
    self->m_pos = std::min<std::ptrdiff_t>(std::max<std::ptrdiff_t>(oldPos, 0),
                                           std::ptrdiff_t(m_rows.size()) - 1);
    if (!editing())
        self->loadCurrent();
}

// Verdicts are cached per row: 0 not asked, 1 shown, 2 hidden. The filter sees a record whose
// blobs are marked unloaded, so it loads them only if it reads them.
bool Table::passes(std::size_t pos) const {
    if (!m_filtered || !m_filter)
        return true;
    if (m_verdict[pos] == 0) {
        Record r;
        r.m_db = m_db;
        r.m_rid = m_rows[pos];
        fetch(pos, r);  // may read more rows (and move the verdicts)
        r.m_blobLoaded.fill(false, r.m_values.size());
        m_verdict[pos] = m_filter(r) ? 1 : 2;
    }
    return m_verdict[pos] == 1;
}

// With fromEnd, a forward landing sets BOF and a backward one sets EOF, as first() and last()
// need. When nothing passes, the cursor is emptied with both flags set.
bool Table::land(std::ptrdiff_t pos, int step, bool fromEnd) {
    if (!seekFrom(pos, step)) {
        setCurrentEmpty();
        return false;
    }
    loadCurrent();
    m_bof = fromEnd && step > 0;
    m_eof = fromEnd && step < 0;
    return true;
}

bool Table::seekFrom(std::ptrdiff_t pos, int step) {
    // Reads further rows as the walk needs them and stops at position -1 or past the last row.
    // m_pos changes only when a passing row is found.
    for (; pos >= 0 && (std::size_t(pos) < m_rows.size() || readRows(std::size_t(pos) + 1));
         pos += step) {
        if (passes(std::size_t(pos))) {
            m_pos = pos;
            return true;
        }
    }
    return false;
}

// Read-ahead from an older version is dropped. Each step to a neighbouring position grows the run:
// 2, then 6, then 14, then 30, up to kBatch. A jump to any other position sets the run back to 0,
// and the record is then loaded alone. A hit in the read-ahead keeps the run but moves
// m_lastFetch, so the next step still counts as a neighbour.
void Table::fetch(std::size_t pos, Record& r) const {
    const qint64 rid = m_rows.at(pos);
    if (m_aheadVersion != m_db->version()) {
        m_ahead.clear();
        m_aheadRows.reset();
        m_aheadVersion = m_db->version();
    }
    const auto lazy = [&](const AheadRow& row) {
        // The values start null with every data field pending, and the batch rows are shared, so
        // fields are converted only when read.
        r.m_values = m_db->schema().nullValues;
        r.m_raw = m_aheadRows;
        r.m_rawRow = row.row;
        r.m_pending = m_db->schema().dataMask;
        m_lastFetch = std::ptrdiff_t(pos);
    };
    if (const AheadRow* row = findAhead(rid)) {
        lazy(*row);
        return;
    }
    // A walk reads the records ahead of it in growing batches; a jump reads one record.
    const std::ptrdiff_t p = std::ptrdiff_t(pos);
    const int direction = p == m_lastFetch + 1 ? 1 : p == m_lastFetch - 1 ? -1 : 0;
    m_run = direction == 0 ? 0 : std::min(m_run * 2 + 2, int(Database::kBatch));
    m_lastFetch = p;
    if (m_run < 2) {
        r.m_raw.reset();
        r.m_pending = 0;
        m_db->load(rid, r.m_values);
        return;
    }
    // A forward run may pass the rows read so far; they are read first, so the batch can be
    // filled.
    if (direction > 0)
        readRows(std::size_t(p) + std::size_t(m_run));
    // m_run never exceeds kBatch, so n stays within this array.
    qint64 batch[Database::kBatch];
    int n = 0;
    for (std::ptrdiff_t i = p; n < m_run && i >= 0 && i < std::ptrdiff_t(m_rows.size());
         i += direction)
        batch[n++] = m_rows[std::size_t(i)];
    m_aheadRows = m_db->loadMany(batch, n);
    m_ahead.clear();
    for (int i = 0; i < m_aheadRows->rowCount(); ++i) m_ahead.push_back({m_aheadRows->rid(i), i});
    // Sorted by rid, so findAhead can search by binary search.
    std::sort(m_ahead.begin(), m_ahead.end(),
              [](const AheadRow& a, const AheadRow& b) { return a.rid < b.rid; });
    const AheadRow* row = findAhead(rid);
    if (!row)
        throw Error(
            QCoreApplication::translate("table", "The record has been deleted by another user."));
    lazy(*row);
}

// Requires m_ahead sorted by rid; returns null when the record is not in the batch.
const Table::AheadRow* Table::findAhead(qint64 rid) const {
    auto it = std::lower_bound(m_ahead.begin(), m_ahead.end(), rid,
                               [](const AheadRow& a, qint64 r) { return a.rid < r; });
    return it != m_ahead.end() && it->rid == rid ? &*it : nullptr;
}

void Table::keepReadAhead(quint64 versionBefore, qint64 changed) {
    // This cursor's own write changed one record: the rest read ahead is still true.
    if (m_aheadVersion == versionBefore)
        m_aheadVersion = m_db->version();
    auto it = std::lower_bound(m_ahead.begin(), m_ahead.end(), changed,
                               [](const AheadRow& a, qint64 r) { return a.rid < r; });
    if (it != m_ahead.end() && it->rid == changed)
        m_ahead.erase(it);
}

// Blobs are marked unloaded because fetch fills only the stored data fields.
void Table::loadCurrent() {
    m_record.m_db = m_db;
    m_record.m_rid = m_rows.at(std::size_t(m_pos));
    fetch(std::size_t(m_pos), m_record);
    m_record.m_blobLoaded.fill(false, m_record.m_values.size());
    m_modified = false;
}

// A record of nulls with every blob marked loaded, so no blob load is tried for a record that has
// no row.
void Table::setCurrentEmpty() {
    m_pos = -1;
    m_bof = m_eof = true;
    m_record = Record();
    m_record.m_db = m_db;
    m_record.m_values.resize(m_db->schema().def.fields.size());
    m_record.m_blobLoaded.fill(true, m_record.m_values.size());
}

void Table::first() {
    checkActive();
    // Any pending edit is posted or cancelled before the row set is synchronised, so the move
    // starts from stored data.
    checkBrowseMode();
    syncRows();
    land(0, 1, true);
    notify(-1);
}

void Table::last() {
    checkActive();
    checkBrowseMode();
    syncRows();
    // The last row is known only after the whole set is read.
    completeRows();
    land(std::ptrdiff_t(m_rows.size()) - 1, -1, true);
    notify(-1);
}

// At the end, the cursor stays on its record and sets EOF; BOF is cleared only when there is a
// record, so an empty cursor keeps both set.
void Table::next() {
    checkActive();
    checkBrowseMode();
    syncRows();
    if (m_pos >= 0 && seekFrom(m_pos + 1, 1)) {
        loadCurrent();
        m_bof = m_eof = false;
        notify(-1);
    } else {
        m_eof = true;
        if (m_pos >= 0)
            m_bof = false;
    }
}

void Table::prior() {
    checkActive();
    checkBrowseMode();
    syncRows();
    if (m_pos >= 0 && seekFrom(m_pos - 1, -1)) {
        loadCurrent();
        m_bof = m_eof = false;
        notify(-1);
    } else {
        m_bof = true;
        if (m_pos >= 0)
            m_eof = false;
    }
}

// Steps one passing record at a time but loads only the record it stops on. Returns how far it
// moved, whatever the direction: count -5 with 3 records before the current one moves -3, returns
// 3 and sets BOF. A count of 0 changes nothing.
int Table::moveBy(int count) {
    checkActive();
    checkBrowseMode();
    syncRows();
    int moved = 0;
    const int step = count < 0 ? -1 : 1;
    while (moved != count && m_pos >= 0 && seekFrom(m_pos + step, step)) moved += step;
    if (moved != 0) {
        loadCurrent();
        m_bof = m_eof = false;
        notify(-1);
    }
    if (moved != count)
        (step > 0 ? m_eof : m_bof) = true;
    return moved < 0 ? -moved : moved;
}

bool Table::isEmpty() const {
    checkActive();
    syncRows();
    // Stops at the first passing record and reads rows only as far as that.
    for (std::size_t i = 0; i < m_rows.size() || readRows(i + 1); ++i)
        if (passes(i))
            return false;
    return true;
}

// Without a filter, a complete set gives its size. With a filter, every row must be read and
// judged.
int Table::recordCount() const {
    checkActive();
    syncRows();
    if (!m_filtered || !m_filter) {
        if (!m_rowsPending)
            return int(m_rows.size());
        // Every record is shown: SQLite counts them quicker than the row set can be read.
        sql::Use s(m_db->statement(QStringLiteral("SELECT count(*) FROM main.records")));
        return s->step() ? int(s->columnInt(0)) : 0;
    }
    completeRows();
    int n = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) n += passes(i) ? 1 : 0;
    return n;
}

// Counts from 1. With a filter, it counts the passing rows up to and including the current one. A
// record being inserted has no number, so it gives 0.
int Table::recNo() const {
    checkActive();
    if (m_state == State::Insert)
        return 0;
    syncRows();
    if (m_pos < 0)
        return 0;
    if (!m_filtered || !m_filter)
        return int(m_pos) + 1;
    int n = 0;
    for (std::ptrdiff_t i = 0; i <= m_pos; ++i) n += passes(std::size_t(i)) ? 1 : 0;
    return n;
}

// The position is kept so that cancel can return to it. Defaults that convert to a value are
// marked changed, so the insert writes them. If onNewRecord throws, the insert is cancelled first.
// The record then counts as unmodified, so leaving it without further input cancels it rather than
// posting it.
void Table::insert() {
    checkActive();
    if (m_readOnly)
        throw Error(
            QCoreApplication::translate("table", "The result of a query cannot be changed."));
    checkBrowseMode();
    syncRows();
    m_posBeforeInsert = m_pos;
    Record fresh;
    fresh.m_db = m_db;
    const auto& fields = m_db->schema().def.fields;
    fresh.m_values.resize(fields.size());
    fresh.m_blobLoaded.fill(true, fields.size());
    for (int i = 0; i < fields.size(); ++i)
        fresh.m_values[i] = convertValue(fields[i], fields[i].defaultValue);
    m_record = fresh;
    m_changed = 0;
    for (int i = 0; i < fields.size(); ++i)
        if (!m_record.m_values[i].isNull())
            m_changed |= quint64(1) << i;
    setState(State::Insert);
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            cancel();
            throw;
        }
    }
    m_modified = false;
    notify(-1);
}

// Editing an empty cursor starts an insert instead. The copy in m_saved is what cancel restores.
void Table::edit() {
    checkActive();
    if (m_readOnly)
        throw Error(
            QCoreApplication::translate("table", "The result of a query cannot be changed."));
    if (editing())
        return;
    syncRows();
    if (m_pos < 0) {
        insert();
        return;
    }
    m_saved = m_record;
    m_changed = 0;
    setState(State::Edit);
}

// The pending bit is cleared so a later lazy load cannot overwrite the new value. A blob is marked
// loaded so the stored blob does not replace it. The field's bit in m_changed limits the update to
// the fields written.
void Table::setValue(int index, const QVariant& value) {
    checkEditing();
    const auto& fields = m_db->schema().def.fields;
    if (index < 0 || index >= fields.size())
        throw Error(QCoreApplication::translate("table", "The field is not found."));
    m_record.m_values[index] = convertValue(fields[index], value);
    m_record.m_pending &= ~(quint64(1) << index);
    if (index < m_record.m_blobLoaded.size())
        m_record.m_blobLoaded[index] = true;
    m_changed |= quint64(1) << index;
    m_modified = true;
    notify(index);
}

void Table::setValue(const QString& name, const QVariant& value) {
    setValue(m_record.checkedIndex(name), value);
}

void Table::setAsString(const QString& name, const QString& text) {
    setValue(name, QVariant(text));
}

// If onBeforePost throws, the record stays in edit. The whole row set is read first, because
// placeRow searches all of it. The version noted before the write lets keepReadAhead keep
// read-ahead that this write did not make stale.
void Table::post() {
    checkActive();
    if (!editing())
        return;
    emit updateRecord();
    if (onBeforePost)
        onBeforePost(*this);  // Abort leaves the record as it is
    const bool inserting = m_state == State::Insert;
    syncRows();
    completeRows();  // the written record is placed in the whole row set
    const quint64 versionBefore = m_db->version();
    qint64 rid = m_record.m_rid;
    try {
        WriteScope write(*m_db);
        rid = writeCurrent(inserting);
        try {
            write.commit();
        } catch (const Error& e) {
            throw Error(
                QCoreApplication::translate("table", "The record could not be written to %1: %2")
                    .arg(m_db->paths().label, e.text()));
        }
    } catch (const Error& e) {
        // onPostError can turn the failure into Abort; otherwise the original error goes on.
        const PostErrorAction action = onPostError ? onPostError(*this, e) : PostErrorAction::Fail;
        if (action == PostErrorAction::Abort)
            throw Abort();
        throw;
    }
    // An insert always needs placing; an edit needs it only when an ordered field was written.
    const bool keyChanged = inserting || (m_changed & order().keyMask) != 0;
    keepReadAhead(versionBefore, rid);
    m_record.m_rid = rid;
    placeRow(rid, inserting, keyChanged);
    // The set now includes this write, so syncRows does not take it for another cursor's change.
    m_rowsVersion = m_db->version();
    m_saved = Record();
    m_changed = 0;
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Browse);
    notify(-1);
}

// A field set to null counts as missing, while one never loaded is not checked, since it holds
// whatever was stored.
void Table::checkRequired() const {
    const auto& fields = m_db->schema().def.fields;
    for (int i = 0; i < fields.size(); ++i)
        // A field not read since it was stored is as it was stored.
        if (fields[i].required && !(m_record.m_pending & (quint64(1) << i)) &&
            m_record.value(i).isNull())
            throw Error(QCoreApplication::translate("table", "The field %1 must have a value.")
                            .arg(fields[i].name));
}

// A unique or primary-key violation names the primary index's fields; for fields Code and Branch
// the message says "Code and Branch". Any other failure carries SQLite's detail.
Error Table::writeError(const sql::Failure& f) const {
    if (f.code == SQLITE_CONSTRAINT_UNIQUE || f.code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        const Schema& s = m_db->schema();
        const int pk = s.primaryIndex();
        const QString keys =
            pk >= 0 ? s.def.indexes[pk].fields.join(QStringLiteral(" and ")) : QString();
        return Error(QCoreApplication::translate(
                         "table", "Key violation: %1 already holds a record with the same %2.")
                         .arg(m_db->paths().label, keys));
    }
    return Error(QCoreApplication::translate("table", "The record could not be written to %1: %2.")
                     .arg(m_db->paths().label, f.detail));
}

// An insert returns the new rid. An update writes only the fields whose bits are set in m_changed.
qint64 Table::writeCurrent(bool inserting) {
    checkRequired();
    qint64 rid = m_record.m_rid;
    try {
        if (inserting)
            rid = m_db->insert(m_record.m_values);
        else
            m_db->update(rid, m_record.m_values, m_changed);
    } catch (const sql::Failure& f) {
        throw writeError(f);
    }
    return rid;
}

// Visits every passing record in cursor order, lets change and onBeforePost edit each one in
// place, and writes the records in stored order, grouping those given equal values. Returns how
// many records were visited, changed or not. Any failure rolls everything back and leaves the
// cursor in browse mode on synchronised rows.
int Table::editEach(const std::function<void(Table&)>& change) {
    checkActive();
    if (m_readOnly)
        throw Error(
            QCoreApplication::translate("table", "The result of a query cannot be changed."));
    checkBrowseMode();
    syncRows();
    completeRows();
    // The records to change, as a walk would meet them; the filter is asked before anything
    // changes, as the walk asks it of each record before changing it.
    std::vector<std::ptrdiff_t> visit;
    // The filter is asked of every row before the first change, so a change cannot alter which
    // records are visited.
    for (std::size_t pos = 0; pos < m_rows.size(); ++pos)
        if (passes(pos))
            visit.push_back(std::ptrdiff_t(pos));
    if (visit.empty()) {
        setCurrentEmpty();
        notify(-1);
        return 0;
    }
    // Taken in cursor order before sorting, so the walk can end on the record a cursor walk would
    // end on.
    const std::ptrdiff_t lastPos = visit.back();
    // Every record of the table is changed: neighbours by id are written as one range.
    const bool everyRecord = visit.size() == m_rows.size();
    // Stored order: neighbouring records share pages, so each page is written once.
    std::sort(visit.begin(), visit.end(), [this](std::ptrdiff_t a, std::ptrdiff_t b) {
        // Sorting by rid follows the order of storage.
        return m_rows[std::size_t(a)] < m_rows[std::size_t(b)];
    });

    const Schema& schema = m_db->schema();
    const int fieldCount = int(schema.def.fields.size());
    const quint64 dataMask = schema.dataMask;
    // Without a caller's transaction, the walk opens its own, and marks the database as in a user
    // transaction so that WriteScopes inside do not commit on their own.
    const bool inOwnTransaction = !m_db->userTransaction();
    // One write scope for the whole walk: a savepoint inside the caller's transaction, else a
    // transaction of its own. Nothing reaches storage unless every record was written.
    std::optional<WriteScope> scope(std::in_place, *m_db);
    if (inOwnTransaction)
        m_db->setUserTransaction(true);  // the before-post step may post nothing of its own
    const qint64 lastRid = m_rows[std::size_t(lastPos)];
    bool keyChanged = false;
    std::vector<qint64> batch;
    QVector<QVariant> batchValues;
    quint64 batchMask = 0;
    // updateMany may decline a batch by returning false; then each record is updated on its own
    // with the same values and mask. The batch is cleared before the error goes on, so its records
    // are not written a second time.
    auto flush = [&] {
        if (batch.empty())
            return;
        try {
            if (!m_db->updateMany(batch.data(), int(batch.size()), batchValues, batchMask,
                                  everyRecord))
                for (qint64 rid : batch) m_db->update(rid, batchValues, batchMask);
        } catch (const sql::Failure& f) {
            batch.clear();
            throw writeError(f);
        }
        batch.clear();
    };
    // Whether the record's values are null but for the fields written (the previous record read
    // nothing): then only those are cleared for the next one.
    bool onlyWritten = false;
    // The one record buffer is reused for every row, and its fields are marked pending so any read
    // loads the stored record through Database::load.
    try {
        for (std::ptrdiff_t pos : visit) {
            m_pos = pos;
            Record& r = m_record;
            r.m_db = m_db;
            r.m_rid = m_rows[std::size_t(pos)];
            if (onlyWritten) {
                // Only the written slots can be non-null, because nothing else was loaded into the
                // buffer. For example, after a change that set field 3 without reading anything,
                // only slot 3 is cleared rather than all fieldCount slots.
                for (quint64 m = m_changed; m; m &= m - 1) r.m_values[std::countr_zero(m)] = {};
            } else {
                r.m_values.fill(QVariant(), fieldCount);
            }
            r.m_blobLoaded.fill(false, fieldCount);
            r.m_raw.reset();
            r.m_pending = dataMask;
            m_changed = 0;
            m_modified = false;
            // Set directly, so the walk sends no state signals for each record.
            m_state = State::Edit;
            change(*this);
            if (onBeforePost)
                onBeforePost(*this);
            if (m_changed) {
                try {
                    checkRequired();
                    // Records given the same values go to storage together.
                    if (!sameChange(batchMask, batchValues))
                        flush();
                    if (batch.empty()) {
                        batchMask = m_changed;
                        batchValues = r.m_values;
                    }
                    batch.push_back(r.m_rid);
                    // A batch is flushed once it reaches kUpdateBatch records.
                    if (int(batch.size()) == Database::kUpdateBatch)
                        flush();
                } catch (const Error& e) {
                    if (onPostError && onPostError(*this, e) == PostErrorAction::Abort)
                        throw Abort();
                    throw;
                }
            } else if (everyRecord) {
                // A record left as it is ends the run: a range must not reach over it.
                flush();
            }
            // Kept as a running flag: one record with a changed ordered field means the rows must
            // be listed again.
            keyChanged |= (m_changed & order().keyMask) != 0;
            // Reading any pending field loads the whole record and clears every pending bit, so
            // this holds only when nothing was read. For example, with a dataMask of 0b111 and
            // only field 1 written, the test gives 0 and holds; after a read, pending is 0 and the
            // test gives 0b101, so it fails. Each blob must be either unread or written.
            onlyWritten = (dataMask & ~r.m_pending & ~m_changed) == 0;
            for (int f : schema.blobFields)
                onlyWritten = onlyWritten && (!r.m_blobLoaded[f] || (m_changed >> f) & 1);
        }
        try {
            flush();
        } catch (const Error& e) {
            if (onPostError && onPostError(*this, e) == PostErrorAction::Abort)
                throw Abort();
            throw;
        }
        // The flag is turned back before the commit, because it tells the WriteScope whether the
        // commit is its own to do.
        if (inOwnTransaction)
            m_db->setUserTransaction(false);
        scope->commit();
    } catch (...) {
        if (inOwnTransaction)
            m_db->setUserTransaction(false);
        scope.reset();  // rolls back
        m_state = State::Browse;
        m_changed = 0;
        m_modified = false;
        m_ahead.clear();
        m_db->bumpVersion();
        syncRows();
        if (m_pos >= 0 && std::size_t(m_pos) < m_rows.size())
            loadCurrent();
        else
            land(0, 1, true);
        notify(-1);
        throw;
    }
    scope.reset();
    m_state = State::Browse;
    m_changed = 0;
    m_modified = false;
    m_saved = Record();
    m_ahead.clear();
    // With no key changed and no filter, the existing set still holds the same rows in the same
    // order.
    if (keyChanged || m_filtered)
        buildRows();  // new keys reorder the rows; new values may change the filter's verdicts
    m_rowsVersion = m_db->version();
    // When the last record moved, it is looked up by rid; if it is not found, the cursor stays at
    // its old position. It ends with EOF set, as a walk to the end would.
    const std::size_t at = keyChanged ? rowPosition(lastRid) : std::size_t(lastPos);
    m_pos = at < m_rows.size() ? std::ptrdiff_t(at) : std::ptrdiff_t(lastPos);
    loadCurrent();
    m_bof = false;
    m_eof = true;
    notify(-1);
    return int(visit.size());
}

// True only when the same fields were written with equal values; fields outside the mask are not
// compared.
bool Table::sameChange(quint64 mask, const QVector<QVariant>& values) const {
    if (mask != m_changed)
        return false;
    for (int i = 0; i < values.size(); ++i)
        if ((mask & (quint64(1) << i)) && values[i] != m_record.m_values[i])
            return false;
    return true;
}

// A cancelled insert returns to the position held before it, clamped to the current number of
// rows, since rows may have gone meanwhile. A cancelled edit restores the copy taken by edit().
void Table::cancel() {
    checkActive();
    if (!editing())
        return;
    if (m_state == State::Insert) {
        syncRows();
        completeRows();
        m_pos = std::min<std::ptrdiff_t>(m_posBeforeInsert, std::ptrdiff_t(m_rows.size()) - 1);
        if (m_pos >= 0) {
            loadCurrent();
            m_bof = m_eof = false;
        } else {
            setCurrentEmpty();
        }
    } else {
        m_record = m_saved;
    }
    m_saved = Record();
    m_changed = 0;
    m_modified = false;
    setState(State::Browse);
    notify(-1);
}

// updateRecord lets controls push their pending input first. A modified record is posted and an
// unmodified one cancelled.
void Table::checkBrowseMode() {
    if (!editing())
        return;
    emit updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

// Cancelling is how an unposted insert is deleted. The row is removed from the set in place rather
// than rebuilding it. The cursor then lands on the next passing record, which now sits at the same
// position, or else the one before, with fromEnd false so BOF and EOF stay clear.
void Table::deleteRecord() {
    checkActive();
    if (m_readOnly)
        throw Error(
            QCoreApplication::translate("table", "The result of a query cannot be changed."));
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    syncRows();
    completeRows();
    if (m_pos < 0)
        throw Error(QCoreApplication::translate(
            "table", "Cannot perform this operation on an empty table."));
    const qint64 rid = m_rows[std::size_t(m_pos)];
    const quint64 versionBefore = m_db->version();
    {
        WriteScope write(*m_db);
        m_db->remove(rid);
        write.commit();
    }
    keepReadAhead(versionBefore, rid);
    m_rows.erase(m_rows.begin() + m_pos);
    m_verdict.erase(m_verdict.begin() + m_pos);
    m_rowsVersion = m_db->version();
    m_saved = Record();
    m_changed = 0;
    m_modified = false;
    const std::ptrdiff_t from = m_pos;
    if (!land(from, 1, false))
        land(from - 1, -1, false);
    setState(State::Browse);
    notify(-1);
}

// The current row is checked first; otherwise it is a linear search of the whole set. Returns the
// set's size when the rid is absent.
std::size_t Table::rowPosition(qint64 rid) const {
    if (m_pos >= 0 && std::size_t(m_pos) < m_rows.size() && m_rows[m_pos] == rid)
        return std::size_t(m_pos);
    completeRows();
    auto it = std::find(m_rows.begin(), m_rows.end(), rid);
    return it == m_rows.end() ? m_rows.size() : std::size_t(it - m_rows.begin());
}

namespace {

// Reads count term columns plus rid, matching keySql. Integers and floats both become numbers; any
// other non-null type is read as bytes.
std::vector<KeyPart> readKey(sql::Statement& s, int count) {
    std::vector<KeyPart> key(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        KeyPart& p = key[std::size_t(i)];
        switch (s.columnType(i)) {
            case SQLITE_NULL:
                p.kind = 0;
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                p.kind = 1;
                p.number = s.columnDouble(i);
                break;
            default:
                p.kind = 2;
                p.text = s.columnBytes(i);
        }
    }
    return key;
}

}  // namespace

// Finds the first row that sorts after the record, comparing the terms and then rid, so the place
// is unique even among equal keys. Each probe reads that row's key through the key statement.
// Direction flips the terms but never rid. For example, among ascending keys A, B, B, C, a new B
// with a rid above both existing B rows lands just before C.
std::size_t Table::insertPosition(qint64 rid) const {
    completeRows();
    const Order& o = order();
    const int n = int(o.terms.size());
    auto keyOf = [&](qint64 r) {
        sql::Use s(*o.keyStatement);
        s->bind(1, r);
        if (!s->step())
            throw Error(QCoreApplication::translate(
                "table", "The record has been deleted by another user."));
        return readKey(*s, n);
    };
    const std::vector<KeyPart> key = keyOf(rid);
    // First row that sorts after the record: (terms..., rid) compared as the row set is ordered.
    std::size_t lo = 0, hi = m_rows.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::vector<KeyPart> other = keyOf(m_rows[mid]);
        int c = 0;
        for (int i = 0; i <= n && c == 0; ++i) {
            c = comparePart(other[std::size_t(i)], key[std::size_t(i)]);
            if (i < n && o.terms[i].descending)
                c = -c;
        }
        if (c <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// An edit that kept its key stays in place, but its verdict is cleared because new values may be
// judged differently. Otherwise the row is taken out and put back at its sorted place.
void Table::placeRow(qint64 rid, bool isNew, bool keyChanged) {
    completeRows();
    if (!isNew) {
        const std::size_t at = rowPosition(rid);
        if (!keyChanged && at < m_rows.size()) {
            m_verdict[at] = 0;
            m_pos = std::ptrdiff_t(at);
            return;
        }
        if (at < m_rows.size()) {
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(at));
            m_verdict.erase(m_verdict.begin() + std::ptrdiff_t(at));
        }
    }
    const std::size_t pos = insertPosition(rid);
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(pos), rid);
    m_verdict.insert(m_verdict.begin() + std::ptrdiff_t(pos), std::uint8_t(0));
    m_pos = std::ptrdiff_t(pos);
}

// Converts search values into key parts that compare like the stored columns. A folded term always
// compares fold() text, and a null becomes the empty text, as in a fold column's default. Dates
// and times use their stored text forms. Only the first count terms are built.
std::vector<KeyPart> Table::searchKey(const QVariantList& values, int count) const {
    const Order& o = order();
    const Schema& schema = m_db->schema();
    std::vector<KeyPart> key(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Order::Term& t = o.terms[i];
        const FieldDef& f = schema.def.fields[t.field];
        const QVariant v = convertValue(f, values[i]);
        KeyPart& want = key[std::size_t(i)];
        if (t.folded) {
            want.kind = 2;
            want.text = v.isNull() ? QByteArray("") : sql::fold(v.toString());
        } else if (!v.isNull()) {
            switch (f.type) {
                case FieldType::String:
                    want.kind = 2;
                    want.text = v.toString().toUtf8();
                    break;
                case FieldType::Date:
                    want.kind = 2;
                    want.text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                    break;
                case FieldType::Time:
                    want.kind = 2;
                    want.text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
                    break;
                case FieldType::Boolean:
                    want.kind = 1;
                    want.number = v.toBool() ? 1 : 0;
                    break;
                default:
                    want.kind = 1;
                    want.number = v.toDouble();
            }
        }
    }
    return key;
}

// Compares only as many terms as the key has, so a partial key matches every row that starts with
// it. Negative means the row sorts before the key. A row that has vanished counts as after it.
int Table::keyCompare(const std::vector<KeyPart>& key, qint64 rid) const {
    const Order& o = order();
    sql::Use s(*o.keyStatement);
    s->bind(1, rid);
    if (!s->step())
        return 1;
    const std::vector<KeyPart> row = readKey(*s, int(o.terms.size()));
    for (std::size_t i = 0; i < key.size(); ++i) {
        int c = comparePart(row[i], key[i]);
        if (o.terms[int(i)].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// Gives the first row whose key, over the terms given, is not before the search key; requires the
// whole set read.
std::size_t Table::lowerBound(const std::vector<KeyPart>& key) const {
    completeRows();
    std::size_t lo = 0, hi = m_rows.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (keyCompare(key, m_rows[mid]) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Searches on as many terms as both the values and the order have, and lands on the first passing
// row among the matches. No terms, or an order that cannot be placed, finds nothing.
bool Table::findKey(const QVariantList& values) {
    checkActive();
    checkBrowseMode();
    syncRows();
    const int n = std::min(int(values.size()), int(order().terms.size()));
    if (n == 0 || !order().placeable)
        return false;
    const std::vector<KeyPart> key = searchKey(values, n);
    for (std::size_t pos = lowerBound(key);
         pos < m_rows.size() && keyCompare(key, m_rows[pos]) == 0; ++pos) {
        if (passes(pos)) {
            m_pos = std::ptrdiff_t(pos);
            loadCurrent();
            m_bof = m_eof = false;
            notify(-1);
            return true;
        }
    }
    return false;
}

// With no values the key is empty, every row compares equal, lowerBound gives 0 and the cursor
// goes to the first passing record. Otherwise it lands on the first passing row at or after the
// key.
bool Table::findNearest(const QVariantList& values) {
    checkActive();
    checkBrowseMode();
    syncRows();
    const int n = std::min(int(values.size()), int(order().terms.size()));
    if (!order().placeable)
        return false;
    if (!seekFrom(std::ptrdiff_t(lowerBound(searchKey(values, n))), 1))
        return false;
    loadCurrent();
    m_bof = m_eof = false;
    notify(-1);
    return true;
}

// When closed, the names come from the table's stored definition; unnamed indexes are left out.
QStringList Table::indexNames() const {
    QStringList names;
    if (!m_db) {
        if (!files::exists(m_folder, m_tableName))
            return names;
        for (const IndexDef& ix : files::definition(m_folder, m_tableName).indexes)
            if (!ix.name.isEmpty())
                names << ix.name;
        return names;
    }
    for (const IndexDef& ix : m_db->schema().def.indexes)
        if (!ix.name.isEmpty())
            names << ix.name;
    return names;
}

// While closed, the name is only stored, and open checks it. When open, the cursor keeps its
// record by rid if the new order still lists it, else it goes to the first record.
void Table::setIndexName(const QString& name) {
    if (!active()) {
        m_indexName = name;
        return;
    }
    if (m_db->schema().indexByName(name) < 0 && !name.isEmpty())
        throw Error(QCoreApplication::translate("table", "The index %1 is not found in %2.")
                        .arg(name, m_db->paths().label));
    checkBrowseMode();
    syncRows();
    const qint64 rid = m_pos >= 0 ? m_rows[std::size_t(m_pos)] : 0;
    m_indexName = name;
    m_order.reset();
    buildRows();
    const std::size_t at = rowPosition(rid);
    if (at < m_rows.size()) {
        m_pos = std::ptrdiff_t(at);
        m_bof = m_eof = false;
    } else {
        land(0, 1, true);
    }
    notify(-1);
}

// Takes effect at once on an open table; a closed one uses it from its next open.
void Table::setOnFilterRecord(FilterFunc filter) {
    m_filter = std::move(filter);
    if (active())
        refilter();
}

void Table::setFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (active())
        refilter();
}

// Every cached verdict is cleared, so the filter judges each row again.
void Table::refilter() {
    checkActive();
    checkBrowseMode();
    syncRows();
    std::fill(m_verdict.begin(), m_verdict.end(), std::uint8_t(0));
    // A changed filter starts again from the first record that passes it.
    land(0, 1, true);
    notify(-1);
}

// Rebuilds the rows even when the version is unchanged. The cursor keeps its record if it still
// exists and passes; otherwise it takes the first passing record from the same position on, or
// else the last passing record.
void Table::refresh() {
    checkActive();
    checkBrowseMode();
    const qint64 rid =
        m_pos >= 0 && std::size_t(m_pos) < m_rows.size() ? m_rows[std::size_t(m_pos)] : 0;
    const std::ptrdiff_t oldPos = m_pos;
    buildRows();
    const std::size_t at = rowPosition(rid);
    if (at < m_rows.size() && passes(at)) {
        m_pos = std::ptrdiff_t(at);
        loadCurrent();
    } else if (!land(std::min<std::ptrdiff_t>(std::max<std::ptrdiff_t>(oldPos, 0),
                                              std::ptrdiff_t(m_rows.size()) - 1),
                     1, false)) {
        land(std::ptrdiff_t(m_rows.size()) - 1, -1, false);
    }
    notify(-1);
}

// Copies another cursor's complete row set when both use the same database object at the current
// version and list rows with the same SQL. Otherwise it returns false, and the caller builds its
// own. This cursor's reader is reset, since its set is no longer read from it.
bool Table::takeRowsFrom(const Table& other) {
    if (!active() || editing() || !other.active() || other.m_db != m_db || other.m_rowsPending ||
        other.m_rowsVersion != m_db->version() || m_rowsVersion != m_db->version() ||
        order().rowsSql != other.order().rowsSql)
        return false;
    const qint64 rid = m_pos >= 0 ? m_rows[std::size_t(m_pos)] : 0;
    if (m_rowsPending) {
        m_rowsPending = false;
        m_rowReader->reset();
    }
    m_rows = other.m_rows;
    // The verdicts belong to the other cursor's filter: this one asks its own again.
    m_verdict.assign(m_rows.size(), 0);
    m_ahead.clear();
    // Both lists are the same records in the same order: the record keeps its place.
    if (m_pos >= 0 && (std::size_t(m_pos) >= m_rows.size() || m_rows[std::size_t(m_pos)] != rid)) {
        land(0, 1, true);
        notify(-1);
    }
    return true;
}

// Only checks that the table is open.
void Table::flushBuffers() {
    // Every post is committed and synced to disk when it returns; only an open transaction
    // holds writes back, and it is the caller's to commit.
    checkActive();
}

void Table::disableControls() {
    ++m_disableCount;
}

// An extra enable has no effect; the held notification goes out when the count reaches zero.
void Table::enableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        emit dataChanged(-1);
    }
}

void Table::startTransaction() {
    checkActive();
    if (m_db->userTransaction())
        throw Error(QCoreApplication::translate("table", "A transaction is already in progress."));
    // IMMEDIATE takes the write lock at once, so a conflict shows here rather than at the first
    // post.
    sql::exec(m_db->handle(), QStringLiteral("BEGIN IMMEDIATE"));
    m_db->setUserTransaction(true);
}

void Table::commit() {
    checkActive();
    if (!m_db->userTransaction())
        throw Error(QCoreApplication::translate("table", "No transaction is in progress."));
    sql::exec(m_db->handle(), QStringLiteral("COMMIT"));
    m_db->setUserTransaction(false);
}

// A pending edit is cancelled first. The rollback undoes writes other cursors may have seen, so
// the version is bumped and the rows are synchronised again.
void Table::rollback() {
    checkActive();
    if (!m_db->userTransaction())
        throw Error(QCoreApplication::translate("table", "No transaction is in progress."));
    if (editing())
        cancel();
    sql::exec(m_db->handle(), QStringLiteral("ROLLBACK"));
    m_db->setUserTransaction(false);
    m_db->bumpVersion();
    syncRows();
    if (m_pos >= 0)
        loadCurrent();
    else
        land(0, 1, true);
    notify(-1);
}

bool Table::inTransaction() const {
    return m_db && m_db->userTransaction();
}

int Table::fieldCount() const {
    if (m_db)
        return int(m_db->schema().def.fields.size());
    return 0;
}

int Table::fieldIndex(const QString& name) const {
    return m_record.fieldIndex(name);
}
const FieldDef& Table::fieldDef(int index) const {
    checkActive();
    return m_db->schema().def.fields.at(index);
}

QStringList Table::fieldNames() const {
    QStringList names;
    if (m_db)
        for (const FieldDef& f : m_db->schema().def.fields) names << f.name;
    return names;
}

// Formats each passing record, in cursor order, into its own line and hands the lines to sink in
// batches of up to kBatch. visitMany may deliver rows in any order, so places maps each rid to its
// slot in the batch. A record that is not delivered is sunk as an empty text. Ends standing on the
// last record formatted.
void Table::formatAll(const RawFormatter& format,
                      const std::function<void(const QByteArray&)>& sink) {
    checkActive();
    checkBrowseMode();
    syncRows();
    completeRows();
    const Schema& schema = m_db->schema();
    // Field -> column of the batch statement (the record id comes first).
    QVector<int> columns(schema.def.fields.size(), -1);
    // The batch statement has rid in column 0, so data field i reads column i + 1; blob fields
    // stay at -1 and read as null.
    for (int i = 0; i < schema.dataFields.size(); ++i) columns[schema.dataFields[i]] = i + 1;
    RawRecord raw;
    raw.m_columns = &columns;

    std::vector<qint64> batch;
    std::vector<std::pair<qint64, int>> places;  // record id -> place in the batch, sorted by id
    std::vector<QByteArray> out(Database::kBatch);
    std::ptrdiff_t last = -1;
    const auto n = std::ptrdiff_t(m_rows.size());
    for (std::ptrdiff_t pos = 0; pos < n;) {
        batch.clear();
        for (; pos < n && int(batch.size()) < Database::kBatch; ++pos) {
            if (!passes(std::size_t(pos)))
                continue;
            batch.push_back(m_rows[std::size_t(pos)]);
            last = pos;
        }
        if (batch.empty())
            break;
        places.clear();
        for (int i = 0; i < int(batch.size()); ++i) places.push_back({batch[std::size_t(i)], i});
        std::sort(places.begin(), places.end());
        // Emptied, not freed: each line is written into the room the last one left.
        for (int i = 0; i < int(batch.size()); ++i) out[std::size_t(i)].truncate(0);
        m_db->visitMany(batch.data(), int(batch.size()), [&](qint64 rid, sql::Statement& s) {
            auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(rid, -1));
            if (it == places.end() || it->first != rid)
                return;
            raw.m_statement = &s;
            raw.m_rid = rid;
            format(raw, out[std::size_t(it->second)]);
        });
        for (int i = 0; i < int(batch.size()); ++i) sink(out[std::size_t(i)]);
    }
    standAtEnd(last);
}

// Merges two lists in rid order: the shown records sorted by rid, and one pass over records
// ordered by rid. visit receives each record's place in cursor order. Fields out of range, blob
// fields and repeated fields are skipped. Every stored row read counts as a row load, shown or
// not.
void Table::scanShown(const QVector<int>& fields, const FieldVisitor& visit) {
    checkActive();
    checkBrowseMode();
    syncRows();
    completeRows();
    const Schema& schema = m_db->schema();
    // The records shown, by record id, with their places in the cursor's order.
    std::vector<std::pair<qint64, qsizetype>> shown;
    std::ptrdiff_t last = -1;
    for (std::size_t pos = 0; pos < m_rows.size(); ++pos) {
        if (!passes(pos))
            continue;
        shown.push_back({m_rows[pos], qsizetype(shown.size())});
        last = std::ptrdiff_t(pos);
    }
    std::sort(shown.begin(), shown.end());
    QVector<int> columns(schema.def.fields.size(), -1);
    QString names;
    int column = 0;
    for (int f : fields) {
        if (f < 0 || f >= schema.def.fields.size() || isBlobType(schema.def.fields[f].type) ||
            columns[f] >= 0)
            continue;
        names += QStringLiteral(", ") + sql::quoted(schema.def.fields[f].name);
        columns[f] = ++column;
    }
    if (!shown.empty()) {
        sql::Use s(m_db->statement(
            QStringLiteral("SELECT rid%1 FROM main.records ORDER BY rid").arg(names)));
        RawRecord raw;
        raw.m_columns = &columns;
        raw.m_statement = &*s;
        // Both run in record id order: merge them.
        auto next = shown.cbegin();
        while (next != shown.cend() && s->step()) {
            ++stats().rowLoads;
            const qint64 rid = s->columnInt(0);
            while (next != shown.cend() && next->first < rid) ++next;
            if (next != shown.cend() && next->first == rid) {
                raw.m_rid = rid;
                visit(next->second, raw);
            }
        }
    }
    standAtEnd(last);
}

// A field out of range, or one that is not a blob, gives an empty array.
QByteArray Table::loadBlob(qint64 recordId, int field) const {
    checkActive();
    if (field < 0 || field >= m_db->schema().def.fields.size() ||
        !isBlobType(m_db->schema().def.fields[field].type))
        return {};
    return m_db->loadBlob(recordId, field);
}

// Stands on the given record with EOF set, or empties the cursor when nothing was shown.
void Table::standAtEnd(std::ptrdiff_t last) {
    if (last >= 0) {
        m_pos = last;
        loadCurrent();
        m_bof = false;
        m_eof = true;
    } else {
        setCurrentEmpty();
    }
    notify(-1);
}

const Record& Table::record() const {
    checkActive();
    return m_record;
}

qint64 Table::recordId() const {
    checkActive();
    return m_record.m_rid;
}

QString Table::tableId() const {
    checkActive();
    return m_db->tableId();
}

// Looks the rid up in the complete row set; an unknown rid leaves the cursor where it was and
// returns false.
bool Table::gotoRecordId(qint64 id) {
    checkActive();
    checkBrowseMode();
    syncRows();
    const std::size_t at = rowPosition(id);
    if (at >= m_rows.size())
        return false;
    m_pos = std::ptrdiff_t(at);
    loadCurrent();
    m_bof = m_eof = false;
    notify(-1);
    return true;
}

// Only resets the cached order; the new one is built on next use, as Query::open does before
// opening.
void Table::setCustomOrder(const QVector<OrderTerm>& order) {
    m_customOrder = order;
    m_hasCustomOrder = true;
    m_order.reset();
}

// Query

Query::Query(QObject* parent) : Table(parent) {
    // A query cannot be changed: insert, edit, delete and editEach refuse on it.
    setReadOnly(true);
}

// Closes an open query, because the new text may name another table.
void Query::setSql(const QStringList& lines) {
    if (active())
        close();
    m_sql = lines;
}

// Accepts only "select * from <name>", with an optional .dat suffix and an order by, after
// whitespace is collapsed, and with case ignored. For example, "SELECT * FROM Customers.dat ORDER
// BY Name desc, Code" opens Customers ordered by Name descending, then by Code ascending. The
// stored definition is read first so order terms can be turned into field numbers.
void Query::open() {
    if (active())
        return;
    const QString text = m_sql.join(QLatin1Char(' ')).simplified();
    static const QRegularExpression form(
        QStringLiteral("^select \\* from ([A-Za-z][A-Za-z0-9_]*)(?:\\.dat)?(?: order by (.+))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(text);
    if (!m.hasMatch())
        throw Error(QCoreApplication::translate(
                        "table",
                        "The query cannot be read: \"%1\". It must be \"Select * from <table>\" "
                        "with an optional \"order by\" line.")
                        .arg(text));
    setTableName(m.captured(1));
    const TableDef def = files::definition(databaseName(), m.captured(1));
    QVector<OrderTerm> terms;
    if (m.hasCaptured(2)) {
        static const QRegularExpression termForm(
            QStringLiteral("^([A-Za-z][A-Za-z0-9_]*)(?: (asc|desc))?$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : m.captured(2).split(QLatin1Char(','))) {
            const auto t = termForm.match(part.trimmed());
            if (!t.hasMatch())
                throw Error(QCoreApplication::translate(
                                "table", "The query's order cannot be read at \"%1\".")
                                .arg(part.trimmed()));
            int field = -1;
            for (int i = 0; i < def.fields.size(); ++i)
                if (def.fields[i].name.compare(t.captured(1), Qt::CaseInsensitive) == 0)
                    field = i;
            if (field < 0)
                throw Error(
                    QCoreApplication::translate(
                        "table", "The query orders by %1, which is not a field of the table.")
                        .arg(t.captured(1)));
            if (isBlobType(def.fields[field].type))
                throw Error(QCoreApplication::translate(
                                "table", "The query cannot order by the memo or graphic field %1.")
                                .arg(def.fields[field].name));
            terms.append(
                {field, t.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
        }
    }
    setCustomOrder(terms);
    Table::open();
}

// files

namespace files {

// Reports the format version that create writes and upgrade brings a table to.
int currentFormatVersion() {
    return kFormatVersion;
}

bool exists(const QString& folder, const QString& tableName) {
    return QFileInfo::exists(pathsFor(folder, tableName).dat);
}

// The data file is always listed, even when absent. The index file is listed for a split table,
// and the blob file when any field is a blob.
QStringList fileNames(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    QStringList names{QFileInfo(p.dat).fileName()};
    if (!exists(folder, tableName))
        return names;
    const TableDef def = definition(folder, tableName);
    if (!def.singleFile)
        names << QFileInfo(p.idx).fileName();
    if (std::any_of(def.fields.begin(), def.fields.end(),
                    [](const FieldDef& f) { return isBlobType(f.type); }))
        names << QFileInfo(p.blb).fileName();
    return names;
}

// Writes each file completely under a temporary name and commits it before anything is renamed.
// The index and blob files are placed first and the data file last. If a placement fails, the
// files already placed are removed again. One id goes into every file's table_meta, tying the
// files together. The format version goes into the file that holds the catalogue.
void create(const QString& folder, const QString& tableName, const TableDef& def) {
    validate(def);
    const Paths p = pathsFor(folder, tableName);
    // isPresent counts any kind of entry, a broken link included, so nothing is created over it.
    if (sql::isPresent(p.dat))
        throw Error(
            QCoreApplication::translate("table", "The table %1 already exists.").arg(p.label));
    if (!QFileInfo(folder).isDir())
        throw Error(QCoreApplication::translate("table", "The folder %1 does not exist.")
                        .arg(QDir::toNativeSeparators(folder)));
    const Schema s = makeSchema(def);
    // What is left of an earlier table of that name may hold the user's only copy of its data.
    QStringList writes;
    if (!def.singleFile)
        writes << p.idx;
    if (s.hasBlobs())
        writes << p.blb;
    for (const QString& path : writes)
        if (sql::isPresent(path))
            throw Error(QCoreApplication::translate(
                            "table", "The table %1 cannot be created: the file %2 is in the way.")
                            .arg(p.label, QDir::toNativeSeparators(path)));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString version = QString::number(kFormatVersion);

    std::unique_ptr<NewFile> idx, blb;
    if (!def.singleFile) {
        idx = std::make_unique<NewFile>(p.idx);
        writeMeta(idx->db(), QStringLiteral("main"),
                  {{QStringLiteral("table_id"), id},
                   {QStringLiteral("file_role"), QStringLiteral("catalogue")},
                   {QStringLiteral("format_version"), version}});
        writeCatalogue(idx->db(), QStringLiteral("main"), def);
        idx->finish();
    }
    if (s.hasBlobs()) {
        blb = std::make_unique<NewFile>(p.blb);
        QStringList cols{QStringLiteral("rid INTEGER PRIMARY KEY")};
        for (int f : s.blobFields)
            cols << sql::quoted(def.fields[f].name) + QStringLiteral(" BLOB");
        sql::exec(blb->db(),
                  QStringLiteral("CREATE TABLE blobs (%1)").arg(cols.join(QLatin1String(", "))));
        writeMeta(blb->db(), QStringLiteral("main"),
                  {{QStringLiteral("table_id"), id},
                   {QStringLiteral("file_role"), QStringLiteral("blobs")}});
        blb->finish();
    }
    // If anything below throws, the NewFile destructors remove the temporary files, so only
    // complete files are ever renamed into place.
    NewFile dat(p.dat);
    sql::exec(dat.db(), QStringLiteral("CREATE TABLE records (%1)")
                            .arg(recordsColumns(s).join(QLatin1String(", "))));
    for (const QString& stmt : indexStatements(s, QStringLiteral("main")))
        sql::exec(dat.db(), stmt);
    QList<QPair<QString, QString>> meta{
        {QStringLiteral("table_id"), id},
        {QStringLiteral("file_role"), QStringLiteral("data")},
        {QStringLiteral("layout"),
         def.singleFile ? QStringLiteral("single") : QStringLiteral("split")},
        {QStringLiteral("blobs"), s.hasBlobs() ? QStringLiteral("1") : QStringLiteral("0")}};
    if (def.singleFile) {
        meta.append({QStringLiteral("format_version"), version});
        writeCatalogue(dat.db(), QStringLiteral("main"), def);
    }
    writeMeta(dat.db(), QStringLiteral("main"), meta);
    dat.finish();
    // The data file goes last: until it is in place the table does not exist.
    try {
        if (idx)
            idx->place();
        if (blb)
            blb->place();
        dat.place();
    } catch (const Error&) {
        if (blb)
            blb->unplace();
        if (idx)
            idx->unplace();
        throw;
    }
}

// Refuses before moving anything if another process locks any of the files. Each file and its
// journal share one free "kept" name: if the name with the stamp is taken, -2, -3 and so on are
// added. A failed rename moves back, in reverse order, everything already moved. Returns the moves
// made.
QVector<MovedFile> setAside(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    for (const QString& path : {p.dat, p.idx, p.blb})
        if (sql::isRegularFile(path) && sql::lockedByOther(path))
            throw LockedError(QCoreApplication::translate(
                                  "table", "The table %1 in %2 is in use by another program.")
                                  .arg(p.label, QDir::toNativeSeparators(folder)));
    const QString stamp = sys::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString journal = QStringLiteral("-journal");
    QVector<MovedFile> moved;
    const auto undo = [&] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            sql::renameWithoutReplacing(it->to, it->from);
    };
    for (const QString& path : {p.dat, p.idx, p.blb}) {
        const bool file = sql::isPresent(path), hasJournal = sql::isPresent(path + journal);
        if (!file && !hasJournal)
            continue;
        // One number for the file and its journal, free for both.
        QString target = path + QStringLiteral(".kept-") + stamp;
        for (int n = 2; sql::isPresent(target) || sql::isPresent(target + journal); ++n)
            target = path + QStringLiteral(".kept-%1-%2").arg(stamp).arg(n);
        const QPair<QString, QString> moves[] = {{path, target},
                                                 {path + journal, target + journal}};
        for (const auto& [from, to] : moves) {
            if (!sql::isPresent(from))
                continue;
            if (!sql::renameWithoutReplacing(from, to)) {
                undo();
                throw Error(QCoreApplication::translate("table", "The file %1 cannot be renamed.")
                                .arg(QDir::toNativeSeparators(from)));
            }
            moved.append({from, to});
        }
    }
    return moved;
}

// Works on a private connection and refuses a table open in this process. A field carries its old
// values only when a field of the same name, case ignored, and type existed; for example, Qty
// turning from Integer to Float starts null. Records and blobs are copied into new tables that
// replace the old ones, fold columns are computed with the fold() function, and the catalogue is
// rewritten. All of it runs in one transaction, and any exception rolls it back.
void restructure(const QString& folder, const QString& tableName, const TableDef& def) {
    validate(def);
    const Paths p = pathsFor(folder, tableName);
    if (Database::isOpenInProcess(p))
        throw Error(QCoreApplication::translate(
                        "table", "The table %1 is in use and cannot be restructured.")
                        .arg(p.label));
    auto db = Database::openPrivate(p, false);
    const Schema& old = db->schema();
    const Schema now = makeSchema(def);
    if (def.singleFile != old.def.singleFile || now.hasBlobs() != old.hasBlobs())
        throw Error(QCoreApplication::translate(
                        "table", "Restructuring cannot change which files the table %1 has.")
                        .arg(p.label));
    sqlite3* h = db->handle();
    auto oldField = [&](const FieldDef& f) -> int {
        const int i = old.byName.value(f.name.toLower(), -1);
        return i >= 0 && old.def.fields[i].type == f.type ? i : -1;
    };
    sql::exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        QStringList cols{QStringLiteral("rid")}, sources{QStringLiteral("rid")};
        for (int f : now.dataFields) {
            const int o = oldField(def.fields[f]);
            if (o < 0)
                continue;
            cols << sql::quoted(def.fields[f].name);
            sources << sql::quoted(old.def.fields[o].name);
        }
        for (int f = 0; f < def.fields.size(); ++f) {
            if (!now.folded[f])
                continue;
            const int o = oldField(def.fields[f]);
            cols << sql::quoted(foldColumn(def.fields[f].name));
            sources << (o >= 0 ? QStringLiteral("fold(%1)").arg(sql::quoted(old.def.fields[o].name))
                               : QStringLiteral("''"));
        }
        sql::exec(h, QStringLiteral("CREATE TABLE main.records_new (%1)")
                         .arg(recordsColumns(now).join(QLatin1String(", "))));
        sql::exec(h, QStringLiteral("INSERT INTO main.records_new (%1) SELECT %2 FROM main.records")
                         .arg(cols.join(QLatin1String(", ")), sources.join(QLatin1String(", "))));
        sql::exec(h, QStringLiteral("DROP TABLE main.records"));
        sql::exec(h, QStringLiteral("ALTER TABLE main.records_new RENAME TO records"));
        for (const QString& stmt : indexStatements(now, QStringLiteral("main"))) sql::exec(h, stmt);
        if (now.hasBlobs()) {
            QStringList bdefs{QStringLiteral("rid INTEGER PRIMARY KEY")},
                bcols{QStringLiteral("rid")}, bsrc{QStringLiteral("rid")};
            for (int f : now.blobFields) {
                bdefs << sql::quoted(def.fields[f].name) + QStringLiteral(" BLOB");
                const int o = oldField(def.fields[f]);
                if (o < 0)
                    continue;
                bcols << sql::quoted(def.fields[f].name);
                bsrc << sql::quoted(old.def.fields[o].name);
            }
            sql::exec(h, QStringLiteral("CREATE TABLE blb.blobs_new (%1)")
                             .arg(bdefs.join(QLatin1String(", "))));
            sql::exec(h, QStringLiteral("INSERT INTO blb.blobs_new (%1) SELECT %2 FROM blb.blobs")
                             .arg(bcols.join(QLatin1String(", ")), bsrc.join(QLatin1String(", "))));
            sql::exec(h, QStringLiteral("DROP TABLE blb.blobs"));
            sql::exec(h, QStringLiteral("ALTER TABLE blb.blobs_new RENAME TO blobs"));
        }
        writeCatalogue(h, db->catalogueSchema(), def);
        sql::exec(h, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Does nothing for a missing table or one open in this process. Otherwise it writes the current
// version into the catalogue's table_meta in one transaction.
void upgrade(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    if (!QFileInfo::exists(p.dat))
        return;
    if (Database::isOpenInProcess(p))
        return;  // it opened, so its format is current
    auto db = Database::openPrivate(p, true);
    if (db->formatVersion() == kFormatVersion)
        return;
    // Each format step rewrites what changed from the version before and records the new version;
    // the first format is the current one, so no step exists yet.
    sqlite3* h = db->handle();
    sql::exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        writeMeta(h, db->catalogueSchema(),
                  {{QStringLiteral("format_version"), QString::number(kFormatVersion)}});
        sql::exec(h, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// integrity_check(1) gives "ok" or the first problem found. Each file the table has is checked,
// and the first that is not "ok" stops the check.
void verify(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    if (Database::isOpenInProcess(p))
        throw Error(
            QCoreApplication::translate("table", "The table %1 is in use and cannot be checked.")
                .arg(p.label));
    auto db = Database::openPrivate(p, true);
    QStringList schemas{QStringLiteral("main")};
    if (db->catalogueSchema() != QLatin1String("main"))
        schemas << db->catalogueSchema();
    if (db->schema().hasBlobs())
        schemas << QStringLiteral("blb");
    for (const QString& schema : schemas) {
        QString verdict;
        try {
            sql::Statement s(db->handle(),
                             QStringLiteral("PRAGMA %1.integrity_check(1)").arg(schema));
            verdict = s.step() ? s.columnText(0) : QString();
        } catch (const sql::Failure& f) {
            // A page too damaged to be read at all ends the check with SQLite's error.
            if (f.locked())
                throw LockedError(f.text());
            verdict = f.detail;
        }
        if (verdict != QLatin1String("ok"))
            throw Error(QCoreApplication::translate("table", "The table %1 is damaged: %2.")
                            .arg(p.label, verdict));
    }
}

// Hands over the list and leaves it empty.
QVector<MovedJournal> takeMovedJournals() {
    return std::exchange(movedJournalList(), {});
}

// Refuses while the table is open here or locked elsewhere. Super-journals and the three rollback
// journals are removed. QFileInfo::exists is false for a broken link, so the link test makes sure
// such links are removed too.
void removeJournals(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    if (Database::isOpenInProcess(p))
        throw Error(QCoreApplication::translate(
                        "table", "The table %1 is in use and its journals cannot be removed.")
                        .arg(p.label));
    for (const QString& path : {p.dat, p.idx, p.blb})
        if (sql::isRegularFile(path) && sql::lockedByOther(path))
            throw LockedError(QCoreApplication::translate(
                                  "table", "The table %1 in %2 is in use by another program.")
                                  .arg(p.label, QDir::toNativeSeparators(folder)));
    QStringList doomed = superJournals(p);
    for (const QString& path : {p.dat, p.idx, p.blb}) doomed << path + QStringLiteral("-journal");
    for (const QString& path : doomed) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        if (!QFile::remove(path))
            throw Error(QCoreApplication::translate("table", "The file %1 cannot be removed.")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

// Uses the schema of a database this process already has open, before opening the files privately.
TableDef definition(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    if (!QFileInfo::exists(p.dat))
        throw Error(QCoreApplication::translate("table", "The table %1 does not exist in %2.")
                        .arg(p.label, QDir::toNativeSeparators(folder)));
    if (auto open = Database::openInProcess(p))
        return open->schema().def;
    return Database::openPrivate(p, true)->schema().def;
}

}  // namespace files

}  // namespace table
