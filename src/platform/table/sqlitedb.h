#pragma once

// Thin RAII wrappers over the SQLite C API, private to the table engine.

#include "table.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

namespace table::sql {

// A failure of SQLite, with its extended result code. It is a table::Error, so that every
// caller's promise about engine errors holds for it too.
class Failure : public Error {
public:
    Failure(int code, const QString& detail, const QString& context = {});
    int code;
    QString detail;
    // Another connection holds the file's lock: not damage.
    bool locked() const;
};

// Throws Failure with the context and SQLite's own message.
[[noreturn]] void fail(sqlite3* db, const QString& context);

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    sqlite3_stmt* handle() const { return m_stmt; }
    void bindNull(int i);
    void bind(int i, qint64 v);
    void bind(int i, double v);
    void bind(int i, const QByteArray& utf8Text);
    void bindBlob(int i, const QByteArray& bytes);
    // Steps once: true while a row is there.
    bool step();
    // Steps to completion, expecting no rows.
    void exec();
    void reset();

    int columnType(int i) const { return sqlite3_column_type(m_stmt, i); }
    qint64 columnInt(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double columnDouble(int i) const { return sqlite3_column_double(m_stmt, i); }
    QByteArray columnBytes(int i) const;
    QString columnText(int i) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Resets a cached statement when the scope ends, so no read lock outlives its use.
class Use {
public:
    explicit Use(Statement& s) : m_s(s) {}
    ~Use() { m_s.reset(); }
    Statement* operator->() { return &m_s; }
    Statement& operator*() { return m_s; }

private:
    Statement& m_s;
};

void exec(sqlite3* db, const QString& text);
QString quoted(const QString& identifier);

// Checks that a file looks like a whole SQLite database before SQLite touches it.
// Returns an empty text when it does, else why not. Never opens what is not a regular file,
// since opening a pipe or a device could block or have effects of its own.
QString checkFile(const QString& path);
bool isRegularFile(const QString& path);
// Something is at the path, of any kind: a broken link, a pipe or a folder counts. A path that
// cannot be looked at counts too, so that nothing is put in its place.
bool isPresent(const QString& path);
// Why the rollback journal beside a database file must not be opened, or an empty text. SQLite
// opens a journal it finds to read its first byte, which blocks forever on a pipe.
QString checkJournalFile(const QString& dbPath);
// Renames a file or link without ever replacing what is at the target; false when something is
// there or the rename fails.
bool renameWithoutReplacing(const QString& from, const QString& to);

// Another process holds a lock on the database file (a reader, a writer, or a copy of the
// program that keeps its lock).
bool lockedByOther(const QString& path);

// The rollback journal beside a database file ("<file>-journal"), judged before SQLite sees it.
struct JournalCheck {
    bool hot = false;  // SQLite would roll it back into the file on open
    QString foreign;   // why it cannot be the file's own journal; empty when it can be
};
// A journal is the file's own when its page size is the file's, it restores no more pages than
// the file has, its copy of page 1 (when it holds one) is an earlier state of the file's page 1,
// and the file with the journal rolled back is a sound database (integrity check) holding
// table_meta with the given role and the table id the file holds now (checked in memory, for
// files up to kImageCheckLimit).
JournalCheck checkJournal(const QString& dbPath, const QString& role);
constexpr qint64 kImageCheckLimit = qint64(128) << 20;

// Case-folded UTF-8 of a text: the form case-insensitive indexes store and compare.
QByteArray fold(const QString& text);
// Registers the FOLD collation and the fold() SQL function on a connection.
void registerFolding(sqlite3* db);

}  // namespace table::sql
