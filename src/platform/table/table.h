#pragma once

// The table engine: named tables of typed fields kept in SQLite files, read and written through
// cursors with the browse / edit / insert states of a desktop database component.
//
// A table "items" in a folder consists of:
//   items.dat  the records (every field but the blobs) and the B-trees of all its indexes;
//   items.idx  the catalogue: field and index definitions with their options, the engine-level
//              defaults and the format version (absent for a single-file table, whose catalogue
//              lives in its .dat so that the one file can be copied on its own);
//   items.blb  the memo and graphic values, keyed by record id (only when the table has blobs).
// Each file carries the table's identity; files that do not belong together refuse to open.
// A post is one SQLite transaction across the attached files (rollback journal, synchronous=FULL),
// so a crash leaves every committed record intact and no half record.

#include "platform/error/usererror.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace table {

// A failure the user should read: the text is complete and shown as it is.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The table's files are locked by another process (another copy of the program, or a tool such
// as sqlite3 holding them open): nothing is wrong with them, and nothing was changed.
class LockedError : public Error {
public:
    using Error::Error;
};

// A command ended quietly on purpose (a handler aborted it); callers catch it and show nothing.
using Abort = error::Abort;

enum class FieldType { String, Integer, Float, Currency, Boolean, Date, Time, Memo, Graphic };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;  // characters, for String
    bool required = false;
    QVariant defaultValue;  // engine-level default, applied to a new record
};

struct IndexDef {
    QString name;  // empty for the primary index
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

struct TableDef {
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes;
    bool singleFile = false;  // catalogue inside the .dat; only for tables without blobs
};

bool isBlobType(FieldType type);

// Counters of the engine's reads, for benchmarks and tests that check what a command costs.
struct Stats {
    quint64 rowLoads = 0;   // records read from the data file
    quint64 blobLoads = 0;  // memo and graphic values read from the blob file
    quint64 rowSetBuilds = 0;
};
Stats& stats();
QString fieldTypeName(FieldType type);

// The files of a table on disk, without a cursor.
namespace files {
// The table's data file exists in the folder ("items" or "items.dat" both name the table).
bool exists(const QString& folder, const QString& tableName);
// Creates the table; throws Error when a file it would write is there already, in any form (a
// broken link included), or a file cannot be written. No file is ever replaced.
void create(const QString& folder, const QString& tableName, const TableDef& def);
// A file of a table renamed aside.
struct MovedFile {
    QString from;  // full path it had
    QString to;    // full path it has now
};
// Renames every file of the table that is there in any form (a broken link included): the
// data, catalogue and blob files and their rollback journals, each file to
// "<name>.kept-<stamp>" and its journal along with it, so that they still belong together. For a
// caller about to create the table afresh where part of an earlier one remains. Nothing is
// replaced; a name in use gets a number. Throws LockedError when another process holds one of the
// files, Error when one cannot be renamed, after renaming back those it had renamed.
QVector<MovedFile> setAside(const QString& folder, const QString& tableName);
// Rewrites the table with new definitions, keeping the values of the fields whose names remain.
void restructure(const QString& folder, const QString& tableName, const TableDef& def);
// Brings an older table to the current format; a table already current is left untouched.
// A missing table is nothing to upgrade. Throws Error when the table cannot be read.
void upgrade(const QString& folder, const QString& tableName);
TableDef definition(const QString& folder, const QString& tableName);
// Reads every page of every file of the table; throws Error naming what is damaged.
void verify(const QString& folder, const QString& tableName);
// The file names of the table ("items.dat", "items.idx", "items.blb" as they apply).
QStringList fileNames(const QString& folder, const QString& tableName);
int currentFormatVersion();

// A rollback journal found beside a table file that was not that file's own (left by a crash of
// another copy of the table, say, and come in with files copied over it). Applying it would
// damage a healthy file, so opening moves it aside unapplied and the table opens as it is.
struct MovedJournal {
    QString journal;  // full path of the journal as found
    QString movedTo;  // full path it was renamed to
    QString why;
};
// The journals moved aside by opens since the last call, for the program to tell the user.
QVector<MovedJournal> takeMovedJournals();

// Deletes the rollback journals and super-journals of the table's files, for a caller about to
// put other files in their place (a restore): they belong to the files being replaced. Throws
// Error when the table is open in this process, LockedError when another process holds it.
void removeJournals(const QString& folder, const QString& tableName);
}  // namespace files

class Database;
class RawRows;
class Record;
struct KeyPart;
namespace sql {
class Failure;
class Statement;
}  // namespace sql

// The values of one record as the cursor holds them. Blob fields load when first asked for.
class Record {
public:
    int fieldCount() const;
    int fieldIndex(const QString& name) const;  // -1 when unknown
    const FieldDef& fieldDef(int index) const;
    // The record's identity, as Table::recordId gives it; 0 for a record not stored yet.
    qint64 recordId() const { return m_rid; }

    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const;
    QString asString(const QString& name) const;  // the field's plain text value, "" for null
    double asFloat(const QString& name) const;    // 0 for null
    int asInteger(const QString& name) const;
    bool asBoolean(const QString& name) const;
    QDate asDate(const QString& name) const;
    QTime asTime(const QString& name) const;
    QByteArray asBlob(const QString& name) const;

    QString asString(int index) const;

private:
    friend class Table;
    int checkedIndex(const QString& name) const;
    void loadBlob(int index) const;
    // Makes the values of the fields still pending: from the batch the record was read in, or
    // from storage (a record of the bulk path is read only when something reads it; fields
    // written meanwhile keep their new values).
    void loadPending(int index) const;

    std::shared_ptr<Database> m_db;
    qint64 m_rid = 0;
    mutable QVector<QVariant> m_values;
    mutable QVector<bool> m_blobLoaded;
    mutable quint64 m_pending = 0;         // data fields not made into values yet, by bit
    std::shared_ptr<const RawRows> m_raw;  // the batch holding the record as read, if any
    int m_rawRow = 0;
};

// A record's values as the engine stores them, for formatting many records without converting
// each value to a Qt type first. Valid only during the call it is handed to.
class RawRecord {
public:
    bool isNull(int field) const;
    double number(int field) const;   // Float, Currency
    qint64 integer(int field) const;  // Integer, Boolean (0 or 1)
    // The stored bytes: UTF-8 for a String, "yyyy-MM-dd" for a Date, "HH:mm:ss.zzz" for a Time.
    QByteArrayView text(int field) const;
    // A Date or Time field read from its stored bytes; invalid when empty.
    QDate date(int field) const;
    QTime time(int field) const;
    // The record's identity, as Table::recordId gives it.
    qint64 recordId() const { return m_rid; }

private:
    friend class Table;
    void* m_statement = nullptr;
    const QVector<int>* m_columns = nullptr;
    qint64 m_rid = 0;
};

enum class State { Inactive, Browse, Edit, Insert };
enum class PostErrorAction { Fail, Abort };

// A cursor on a table: an ordered, optionally filtered row set and the current record.
class Table : public QObject {
    Q_OBJECT

public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    void setDatabaseName(const QString& folder);
    QString databaseName() const { return m_folder; }
    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }
    bool exists() const;
    // The fields and indexes the table must have; open refuses a table of another shape (another
    // table's file put in place of this one's). None set means any table.
    void setExpectedDefinition(const TableDef& def);

    virtual void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Navigation. Moving away from a changed record posts it first.
    void first();
    void last();
    void next();
    void prior();
    // Moves by count records (negative moves back); returns how many were moved.
    int moveBy(int count);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    int recordCount() const;  // records passing the filter
    int recNo() const;        // 1-based position among the records passing the filter; 0 when none

    // Editing.
    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts when editing; does nothing in browse state.
    void checkBrowseMode();
    // The bulk path: does for every record the filter lets through, in the cursor's order, what
    // edit(), change(*this) and post() would (the before-post step runs on each record), as one
    // unit: a failure leaves every record as it was and is thrown. A record is read from storage
    // only when change or the before-post step reads one of its fields, and only the fields
    // written are stored. The cursor then stands on the last record changed, at the end. A pending
    // edit is posted first. Returns the number of records changed.
    int editEach(const std::function<void(Table&)>& change);

    // Index order. An empty name is the primary index.
    QStringList indexNames() const;
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // Finds the first record whose leading index fields equal the values (fewer values than the
    // index has fields compare only those). Stands on it and returns true; otherwise stays.
    bool findKey(const QVariantList& values);
    // Finds the first record at or after the key in index order; false when none is.
    bool findNearest(const QVariantList& values);

    // Record filter, applied while walking. The callback sees the record being tested.
    using FilterFunc = std::function<bool(const Record&)>;
    void setOnFilterRecord(FilterFunc filter);
    const FilterFunc& onFilterRecord() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Re-tests every record against the filter (after its conditions changed) and goes to the
    // first record that passes.
    void refilter();

    void refresh();
    void flushBuffers();
    // Takes the row set of another cursor on the same open table in the same order when that
    // one is whole and current (a second view of the same records, such as a lookup grid):
    // copying the record ids is far quicker than reading them again. The cursor stays on its
    // record. Returns whether it took them.
    bool takeRowsFrom(const Table& other);

    // Display suspension: while disabled, data-change notifications are held back; resuming
    // sends one for the whole record.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // One transaction around many posts (the bulk path); rollback undoes them all.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Fields of the current record.
    int fieldCount() const;
    int fieldIndex(const QString& name) const;
    const FieldDef& fieldDef(int index) const;
    QStringList fieldNames() const;
    const Record& record() const;

    // Formats every record the cursor shows, in its order, from its stored values, and hands
    // the bytes of each to the sink; the cursor then stands on the last record. For bulk
    // output: it reads the records in batches and no blob. A pending edit is posted first.
    using RawFormatter = std::function<void(const RawRecord&, QByteArray& out)>;
    void formatAll(const RawFormatter& format, const std::function<void(const QByteArray&)>& sink);
    // Hands the given fields of every record the cursor shows to the visitor with the record's
    // place in the cursor's order (0 for its first record); the other fields read as null. For
    // sums over many records: the data file is read once in storage order, so the records come
    // in that order, not the cursor's, at the cost of a query over those columns. The visitor
    // must not use this table. The cursor then stands on its last record; a pending edit is
    // posted first.
    using FieldVisitor = std::function<void(qsizetype place, const RawRecord&)>;
    void scanShown(const QVector<int>& fields, const FieldVisitor& visit);
    // A memo or graphic value of the record with that id, without moving the cursor: for a bulk
    // reader that met the record in a scan. Empty when the record has none.
    QByteArray loadBlob(qint64 recordId, int field) const;
    QVariant value(const QString& name) const { return record().value(name); }
    bool isNull(const QString& name) const { return record().isNull(name); }
    QString asString(const QString& name) const { return record().asString(name); }
    double asFloat(const QString& name) const { return record().asFloat(name); }
    int asInteger(const QString& name) const { return record().asInteger(name); }
    bool asBoolean(const QString& name) const { return record().asBoolean(name); }
    QDate asDate(const QString& name) const { return record().asDate(name); }
    QTime asTime(const QString& name) const { return record().asTime(name); }
    QByteArray asBlob(const QString& name) const { return record().asBlob(name); }

    // Writing needs the edit or insert state. Values are converted to the field's type; a text
    // longer than a string field's size is cut to it; an empty text is null.
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);
    void setAsString(const QString& name, const QString& text);
    void clearField(const QString& name) { setValue(name, QVariant()); }
    bool modified() const { return m_modified; }

    // The current record's identity, stable for the record's life: restructuring, upgrading and
    // copying the files keep it. A deleted record's id may be given again to a later record.
    qint64 recordId() const;
    // The identity the table's files were given when it was created; a table created afresh in
    // their place has another, so record ids are only compared within one table id.
    QString tableId() const;
    bool gotoRecordId(qint64 id);

    // Events. A handler may throw Abort to stop the operation quietly.
    std::function<void(Table&)> onNewRecord;
    std::function<void(Table&)> onBeforePost;
    std::function<PostErrorAction(Table&, const Error&)> onPostError;

signals:
    void stateChanged();
    // Sent in the edit and insert states before a post and before a move decides whether the
    // record changed: controls still holding a typed value hand it to the record now.
    void updateRecord();
    // A move to another record (field -1) or a change of one field's value (its index).
    void dataChanged(int field);

protected:
    // A query sets its own order and is read-only.
    struct OrderTerm {
        int field;
        bool descending;
    };
    void setCustomOrder(const QVector<OrderTerm>& order);
    void setReadOnly(bool on) { m_readOnly = on; }

private:
    struct Order;
    void checkActive() const;
    void checkEditing() const;
    void release();
    // Stands on the first record passing the filter from pos in the direction of step and loads
    // it; the move counts as reaching the end it started from when fromEnd. Empties the current
    // record when none passes.
    bool land(std::ptrdiff_t pos, int step, bool fromEnd);
    void setState(State s);
    void notify(int field);
    // Starts the row set: reads its first records and leaves the rest to be read when a move
    // reaches them or something needs them all (a count, a search, a write).
    void buildRows();
    // Reads on until at least count rows are held or the row set is whole; false when fewer are.
    bool readRows(std::size_t count) const;
    void completeRows() const;
    void syncRows() const;
    bool passes(std::size_t pos) const;
    void loadCurrent();
    // Checks the required fields, then inserts or updates the current record; maps the engine's
    // failures to the user's texts. Runs inside the caller's write scope.
    qint64 writeCurrent(bool inserting);
    void checkRequired() const;
    Error writeError(const sql::Failure& f) const;
    // Whether the current record's written fields are these, with these values.
    bool sameChange(quint64 mask, const QVector<QVariant>& values) const;
    // Reads the record at pos into r (its values made when first read).
    void fetch(std::size_t pos, Record& r) const;
    void keepReadAhead(quint64 versionBefore, qint64 changed);
    void setCurrentEmpty();
    // After a pass over the shown records: stands on the last one (at the end), or on none.
    void standAtEnd(std::ptrdiff_t last);
    void ensureCurrent();
    bool seekFrom(std::ptrdiff_t pos, int step);
    std::size_t insertPosition(qint64 rid) const;
    std::size_t rowPosition(qint64 rid) const;
    void placeRow(qint64 rid, bool isNew, bool keyChanged);
    const Order& order() const;
    std::vector<KeyPart> searchKey(const QVariantList& values, int count) const;
    int keyCompare(const std::vector<KeyPart>& key, qint64 rid) const;
    std::size_t lowerBound(const std::vector<KeyPart>& key) const;

    QString m_folder;
    QString m_tableName;
    std::unique_ptr<TableDef> m_expected;
    std::shared_ptr<Database> m_db;
    State m_state = State::Inactive;
    QString m_indexName;
    QVector<OrderTerm> m_customOrder;
    bool m_hasCustomOrder = false;
    bool m_readOnly = false;

    // The row set in the current order, and the filter verdict per row (0 unknown, 1 pass, 2 fail).
    mutable std::vector<qint64> m_rows;
    mutable std::vector<std::uint8_t> m_verdict;
    mutable quint64 m_rowsVersion = 0;
    mutable std::ptrdiff_t m_pos = -1;  // index into m_rows of the current record, -1 when none
    // The row set's query while rows remain unread. It is stepped only while the table is as it
    // was when the row set was started (syncRows builds it again after any change); this
    // cursor's own writes read the whole set first.
    mutable std::unique_ptr<sql::Statement> m_rowReader;
    mutable QString m_rowReaderSql;
    mutable bool m_rowsPending = false;
    bool m_bof = true;
    bool m_eof = true;

    Record m_record;
    Record m_saved;  // the record as stored, while editing
    std::ptrdiff_t m_posBeforeInsert = -1;
    bool m_modified = false;
    quint64 m_changed = 0;  // fields written since the edit or insert began, by bit

    // Records read ahead while the cursor walks in one direction.
    struct AheadRow {
        qint64 rid;
        int row;  // in m_aheadRows
    };
    mutable std::vector<AheadRow> m_ahead;  // sorted by record id
    mutable std::shared_ptr<const RawRows> m_aheadRows;
    const AheadRow* findAhead(qint64 rid) const;
    mutable quint64 m_aheadVersion = 0;
    mutable std::ptrdiff_t m_lastFetch = -2;
    mutable int m_run = 0;

    FilterFunc m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingNotify = false;
    mutable std::unique_ptr<Order> m_order;
};

// A read-only cursor over a table built from "Select * from <table>" with an optional
// "order by" line of one or more fields, each optionally "desc". Field names are checked against
// the table; nothing of the text is passed to SQL.
class Query : public Table {
    Q_OBJECT

public:
    explicit Query(QObject* parent = nullptr);
    void setSql(const QStringList& lines);
    QStringList sql() const { return m_sql; }
    void open() override;

private:
    QStringList m_sql;
};

}  // namespace table
