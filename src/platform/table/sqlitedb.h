#pragma once

// Thin RAII wrappers over the SQLite C API, private to the table engine.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

namespace table::sql {

// Throws table::Error with the context and SQLite's own message.
[[noreturn]] void fail(sqlite3* db, const QString& context);

// A statement that failed while stepping, with SQLite's extended result code.
class Failure : public std::runtime_error {
public:
    Failure(int code, const QString& detail)
        : std::runtime_error(detail.toStdString()), code(code), detail(detail) {}
    int code;
    QString detail;
};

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
// Returns an empty text when it does, else why not.
QString checkFile(const QString& path);

// Case-folded UTF-8 of a text: the form case-insensitive indexes store and compare.
QByteArray fold(const QString& text);
// Registers the FOLD collation and the fold() SQL function on a connection.
void registerFolding(sqlite3* db);

}  // namespace table::sql
