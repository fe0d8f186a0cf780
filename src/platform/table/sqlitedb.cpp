#include "sqlitedb.h"

#include "table.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace table::sql {

void fail(sqlite3* db, const QString& context) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw Error(QStringLiteral("%1: %2").arg(context, detail));
}

Statement::Statement(sqlite3* db, const QString& text) : m_db(db) {
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("The table engine could not prepare a statement"));
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bindNull(int i) { sqlite3_bind_null(m_stmt, i); }
void Statement::bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
void Statement::bind(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }

void Statement::bind(int i, const QByteArray& utf8Text) {
    sqlite3_bind_text(m_stmt, i, utf8Text.constData(), int(utf8Text.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int i, const QByteArray& bytes) {
    if (bytes.isNull())
        sqlite3_bind_null(m_stmt, i);
    else
        sqlite3_bind_blob(m_stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int code = sqlite3_extended_errcode(m_db);
    const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw Failure(code, detail);
}

void Statement::exec() {
    while (step()) {
    }
}

void Statement::reset() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

QByteArray Statement::columnBytes(int i) const {
    const void* data = sqlite3_column_blob(m_stmt, i);
    const int n = sqlite3_column_bytes(m_stmt, i);
    if (!data) return sqlite3_column_type(m_stmt, i) == SQLITE_NULL ? QByteArray() : QByteArray("");
    return QByteArray(static_cast<const char*>(data), n);
}

QString Statement::columnText(int i) const {
    const unsigned char* data = sqlite3_column_text(m_stmt, i);
    const int n = sqlite3_column_bytes(m_stmt, i);
    return data ? QString::fromUtf8(reinterpret_cast<const char*>(data), n) : QString();
}

void exec(sqlite3* db, const QString& text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString detail = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw Error(QStringLiteral("The table engine failed: %1").arg(detail));
    }
}

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QChar('"'), QLatin1String("\"\""));
    return QChar('"') + s + QChar('"');
}

namespace {

quint32 be32(const unsigned char* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool hasHotJournal(const QString& path) {
    const QFileInfo journal(path + QStringLiteral("-journal"));
    return journal.exists() && journal.size() > 0;
}

}  // namespace

QString checkFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) return QStringLiteral("the file is missing");
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("the file cannot be read");
    const qint64 size = f.size();
    if (size < 100) return QStringLiteral("the file is too short to be a table file");
    const QByteArray head = f.read(100);
    if (head.size() < 100 || std::memcmp(head.constData(), "SQLite format 3\0", 16) != 0)
        return QStringLiteral("the file is not a table file");
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    quint32 pageSize = (quint32(h[16]) << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("the file's header is damaged");
    // The page count in the header is valid when its version stamp matches the change counter;
    // a file shorter than that count has lost its end. A hot journal means a write was cut
    // short: SQLite rolls it back on open, so the size is not judged then.
    const quint32 changeCounter = be32(h + 24);
    const quint32 pageCount = be32(h + 28);
    const quint32 validFor = be32(h + 92);
    if (!hasHotJournal(path)) {
        if (size % pageSize != 0) return QStringLiteral("the file has been cut short");
        if (validFor == changeCounter && pageCount > 0 && quint64(size) < quint64(pageCount) * pageSize)
            return QStringLiteral("the file has been cut short");
    }
    return {};
}

QByteArray fold(const QString& text) { return text.toCaseFolded().toUtf8(); }

namespace {

int foldCompare(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 0x80 || cb >= 0x80) {
            const QByteArray fa = fold(QString::fromUtf8(reinterpret_cast<const char*>(a), n1));
            const QByteArray fb = fold(QString::fromUtf8(reinterpret_cast<const char*>(b), n2));
            const int c = std::memcmp(fa.constData(), fb.constData(),
                                      size_t(fa.size() < fb.size() ? fa.size() : fb.size()));
            if (c != 0) return c;
            return fa.size() < fb.size() ? -1 : (fa.size() > fb.size() ? 1 : 0);
        }
        if (ca >= 'A' && ca <= 'Z') ca = ca - 'A' + 'a';
        if (cb >= 'A' && cb <= 'Z') cb = cb - 'A' + 'a';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = fold(QString::fromUtf8(text, n));
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerFolding(sqlite3* db) {
    sqlite3_create_collation_v2(db, "FOLD", SQLITE_UTF8, nullptr, foldCompare, nullptr);
    sqlite3_create_function_v2(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);
}

}  // namespace table::sql
