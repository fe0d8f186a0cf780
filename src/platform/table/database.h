#pragma once

// The open files of one table, shared by every cursor on it in this process. Private to the
// table engine.

#include "sqlitedb.h"
#include "table.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace table {

struct Paths {
    QString folder;
    QString stem;  // "items"
    QString dat, idx, blb;
    QString label;  // the name shown in messages, "items.dat"
};
Paths pathsFor(const QString& folder, const QString& tableName);
// The super-journals SQLite leaves beside the data file when a commit across the files is cut
// short ("items.dat-mj…").
QStringList superJournals(const Paths& p);
// The journals set aside by opens and not yet taken by the program.
QVector<files::MovedJournal>& movedJournalList();

// What a table definition means for storage.
struct Schema {
    TableDef def;
    QVector<int> dataFields;  // non-blob fields in field order
    QVector<int> blobFields;
    QVector<int> loadColumn;       // field -> column of the load statement, -1 for blobs
    quint64 dataMask = 0;          // the data fields, by bit
    QVector<QVariant> nullValues;  // a record's values before any is read, shared
    QVector<bool> folded;          // field has a case-folded shadow column
    QHash<QString, int> byName;    // lower-case name -> field
    // The field spelt exactly as defined (the common spelling), -1 when none is: a scan of the
    // names by length and characters, several times quicker than hashing the name.
    int exactField(const QString& name) const;
    bool hasBlobs() const { return !blobFields.isEmpty(); }
    int primaryIndex() const;
    int indexByName(const QString& name) const;  // "" means the primary index; -1 when unknown
};
Schema makeSchema(const TableDef& def);
void validate(const TableDef& def);
QString foldColumn(const QString& field);

// Converts a value to the canonical type of a field; throws Error when it cannot.
QVariant convertValue(const FieldDef& field, const QVariant& value);
QString displayText(const FieldDef& field, const QVariant& value);

// Records read in one batch, held as SQLite handed them over: a field becomes a Qt value only
// when something reads it, so a walk pays for the fields it looks at and nothing else.
class RawRows {
public:
    int rowCount() const { return int(m_rids.size()); }
    qint64 rid(int row) const { return m_rids[std::size_t(row)]; }
    // The field's value as the engine's load gives it (column: the field's data column).
    QVariant value(int row, int column, const FieldDef& field) const;
    // displayText of that value, without making the value first.
    QString text(int row, int column, const FieldDef& field) const;

private:
    friend class Database;
    struct Cell {
        enum Kind : quint8 { Null, Integer, Real, Text };
        union {
            qint64 integer;
            double real;
            struct {
                quint32 offset, size;
            } text;
        };
        Kind kind;
    };
    // Calls visit with the cell's value in its own type: nothing (std::monostate), bool, int,
    // double, QDate, QTime, or the UTF-8 bytes of a text; value() and text() both read through it.
    template <typename Visit>
    auto decode(int row, int column, const FieldDef& field, const Visit& visit) const;
    // Adds the record whose data fields the statement's columns hold from firstColumn on.
    void appendRow(qint64 rid, sqlite3_stmt* statement, int firstColumn, const Schema& schema);
    const Cell& cell(int row, int column) const {
        return m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
    }
    QByteArrayView bytes(const Cell& c) const {
        return QByteArrayView(m_bytes.data() + c.text.offset, qsizetype(c.text.size));
    }
    int m_columns = 0;
    std::vector<qint64> m_rids;
    std::vector<Cell> m_cells;
    std::vector<char> m_bytes;
};

class Database {
public:
    // The shared instance for the table's files; opens and checks them when none is open.
    static std::shared_ptr<Database> acquire(const QString& folder, const QString& tableName);
    // A private connection, for work that needs the table to itself.
    static std::unique_ptr<Database> openPrivate(const Paths& paths, bool allowOlderFormat);
    static bool isOpenInProcess(const Paths& paths);
    // The shared instance when a cursor has the table open; its connection holds the files' lock.
    static std::shared_ptr<Database> openInProcess(const Paths& paths);
    ~Database();

    sqlite3* handle() const { return m_db; }
    const Paths& paths() const { return m_paths; }
    const Schema& schema() const { return m_schema; }
    int formatVersion() const { return m_formatVersion; }
    const QString& tableId() const { return m_tableId; }
    QString catalogueSchema() const { return m_catalogue; }

    // Raised on every change, so that other cursors know their row sets are stale.
    quint64 version() const { return m_version; }
    void bumpVersion() { ++m_version; }

    sql::Statement& statement(const QString& text);

    void load(qint64 rid, QVector<QVariant>& values);
    // Reads up to kBatch records at once; each found one is handed to the callback.
    static constexpr int kBatch = 64;
    // The found ones among up to kBatch records, in no particular order.
    std::shared_ptr<const RawRows> loadMany(const qint64* rids, int count);
    // The batch statement stepped over up to kBatch records; the callback sees each row's record
    // id and the statement, whose columns follow the record id in data-field order.
    void visitMany(const qint64* rids, int count,
                   const std::function<void(qint64, sql::Statement&)>& row);
    QByteArray loadBlob(qint64 rid, int field);
    qint64 insert(const QVector<QVariant>& values);
    void update(qint64 rid, const QVector<QVariant>& values, quint64 changedMask);
    // Writes the same changed fields to up to kUpdateBatch records in one statement; false when
    // the fields include a blob (those go record by record). Throws when a record is gone.
    static constexpr int kUpdateBatch = 256;
    // `whole`: the records are every record from the first to the last by id, so they are
    // changed by one range instead of a lookup each.
    bool updateMany(const qint64* rids, int count, const QVector<QVariant>& values,
                    quint64 changedMask, bool whole = false);
    void remove(qint64 rid);

    enum class Command { Begin, Commit, Rollback, Savepoint, Release, RollbackToSavepoint };
    void run(Command c);

    bool userTransaction() const { return m_userTransaction; }
    void setUserTransaction(bool on) { m_userTransaction = on; }

private:
    Database() = default;
    void openFiles(bool allowOlderFormat);
    void openChecked(bool allowOlderFormat);
    void attach(const QString& path, const QString& alias, const QString& role,
                const QString& tableId);
    QString meta(const QString& schema, const QString& key);
    void readCatalogue();
    void checkColumns();
    void bindField(sql::Statement& s, int param, int field, const QVariant& value);
    void bindFold(sql::Statement& s, int param, const QVariant& value);

    sqlite3* m_db = nullptr;
    Paths m_paths;
    Schema m_schema;
    QString m_catalogue = QStringLiteral("main");
    int m_formatVersion = 0;
    QString m_tableId;
    quint64 m_version = 1;
    bool m_userTransaction = false;
    QHash<QString, std::shared_ptr<sql::Statement>> m_statements;
    QString m_loadSql;
    std::unique_ptr<sql::Statement> m_loadStatement;
    std::unique_ptr<sql::Statement> m_batchStatement;
    std::unique_ptr<sql::Statement> m_commands[6];
    struct UpdatePlan {
        QVector<int> data, folds, blobs;
        std::shared_ptr<sql::Statement> records, blobRow;
        std::shared_ptr<sql::Statement> many;   // records, WHERE rid IN (kUpdateBatch marks)
        std::shared_ptr<sql::Statement> range;  // records, WHERE rid BETWEEN ? AND ?
    };
    QHash<quint64, UpdatePlan> m_updatePlans;
    UpdatePlan& updatePlan(quint64 changedMask);
};

// One write: a transaction, or a savepoint inside the user's transaction. Rolls back unless
// committed.
class WriteScope {
public:
    explicit WriteScope(Database& db);
    ~WriteScope();
    void commit();

private:
    Database& m_db;
    bool m_savepoint;
    bool m_done = false;
};

}  // namespace table
