#include "sqlitedb.h"

#include "table.h"

#include "platform/system/durablefiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace table::sql {

Failure::Failure(int code, const QString& detail, const QString& context)
    : Error(QStringLiteral("%1: %2").arg(
          context.isEmpty() ? QCoreApplication::translate("table", "The table engine failed")
                            : context,
          detail)),
      code(code),
      detail(detail) {}

bool Failure::locked() const {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void fail(sqlite3* db, const QString& context) {
    const QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw Failure(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM, detail, context);
}

Statement::Statement(sqlite3* db, const QString& text) : m_db(db) {
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK)
        fail(db, QCoreApplication::translate("table",
                                             "The table engine could not prepare a statement"));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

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

void Statement::bindNull(int i) {
    sqlite3_bind_null(m_stmt, i);
}
void Statement::bind(int i, qint64 v) {
    sqlite3_bind_int64(m_stmt, i, v);
}
void Statement::bind(int i, double v) {
    sqlite3_bind_double(m_stmt, i, v);
}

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
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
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
    if (!data)
        return sqlite3_column_type(m_stmt, i) == SQLITE_NULL ? QByteArray() : QByteArray("");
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
        throw Failure(sqlite3_extended_errcode(db), detail);
    }
}

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

namespace {

quint32 be32(const unsigned char* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// SQLite plays a journal back when it is there and its first byte is not zero (a journal kept
// between transactions has its header zeroed).
bool hasHotJournal(const QString& path) {
    QFile journal(path + QStringLiteral("-journal"));
    if (!isRegularFile(journal.fileName()) || journal.size() == 0 ||
        !journal.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    return journal.getChar(&first) && first != 0;
}

quint32 headerPageSize(const unsigned char* h) {
    const quint32 size = (quint32(h[16]) << 8) | h[17];
    return size == 1 ? 65536 : size;
}

}  // namespace

bool isRegularFile(const QString& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
}

bool isPresent(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
#else
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
#endif
}

QString checkJournalFile(const QString& dbPath) {
    const QString journal = dbPath + QStringLiteral("-journal");
    if (isPresent(journal) && !isRegularFile(journal))
        return QCoreApplication::translate("table", "its journal %1 is not a regular file")
            .arg(QFileInfo(journal).fileName());
    return {};
}

bool renameWithoutReplacing(const QString& from, const QString& to) {
    switch (sys::renameWithoutReplacing(from, to)) {
        case sys::RenameResult::Renamed:
            return true;
        case sys::RenameResult::TargetExists:
            return false;
        case sys::RenameResult::Failed:
            break;
    }
    // A file system with neither a rename that refuses to replace nor links: a plain rename
    // where nothing is.
    return !isPresent(to) && QFile::rename(from, to);
}

bool lockedByOther(const QString& path) {
#ifdef Q_OS_UNIX
    // SQLite's lock bytes on Unix: the pending byte at 1 GiB, the reserved byte after it and
    // the shared range after that. A lock held by this process is not reported, and the table
    // engine keeps one connection per file in a process.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 2 + 510;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString checkFile(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return QCoreApplication::translate("table", "the file is missing");
    if (!isRegularFile(path))
        return QCoreApplication::translate("table", "it is not a regular file");
    if (!f.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("table", "the file cannot be read");
    const qint64 size = f.size();
    if (size < 100)
        return QCoreApplication::translate("table", "the file is too short to be a table file");
    const QByteArray head = f.read(100);
    if (head.size() < 100 || std::memcmp(head.constData(), "SQLite format 3\0", 16) != 0)
        return QCoreApplication::translate("table", "the file is not a table file");
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    const quint32 pageSize = headerPageSize(h);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QCoreApplication::translate("table", "the file's header is damaged");
    // The page count in the header is valid when its version stamp matches the change counter;
    // a file shorter than that count has lost its end. A hot journal means a write was cut
    // short: SQLite rolls it back on open, so the size is not judged then.
    const quint32 changeCounter = be32(h + 24);
    const quint32 pageCount = be32(h + 28);
    const quint32 validFor = be32(h + 92);
    if (!hasHotJournal(path)) {
        if (size % pageSize != 0)
            return QCoreApplication::translate("table", "the file has been cut short");
        if (validFor == changeCounter && pageCount > 0 &&
            quint64(size) < quint64(pageCount) * pageSize)
            return QCoreApplication::translate("table", "the file has been cut short");
    }
    return {};
}

namespace {

// The pages a journal would restore, read as SQLite's pager reads them: segments of a header
// and records of page number, page and checksum, up to the first record that fails its check.
struct JournalPages {
    quint32 pageSize = 0;
    quint32 originalPages = 0;
    QHash<quint32, QByteArray> pages;
};

bool readJournal(QFile& journal, JournalPages& out) {
    const QByteArray bytes = journal.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 off = 0;
    quint32 sectorSize = 0;
    bool first = true;
    while (off + 28 <= size && std::memcmp(b + off, kJournalMagic, 8) == 0) {
        quint32 records = be32(b + off + 8);
        const quint32 nonce = be32(b + off + 12);
        if (first) {
            out.originalPages = be32(b + off + 16);
            sectorSize = be32(b + off + 20);
            out.pageSize = be32(b + off + 24);
            if (out.pageSize < 512 || out.pageSize > 65536 ||
                (out.pageSize & (out.pageSize - 1)) != 0 || sectorSize < 32 || sectorSize > 65536 ||
                (sectorSize & (sectorSize - 1)) != 0)
                return false;
            first = false;
        }
        off += sectorSize;
        const qint64 recordSize = qint64(out.pageSize) + 8;
        if (records == 0xffffffffu)
            records = quint32((size - off) / recordSize);
        const quint32 lockPage = quint32(0x40000000 / out.pageSize) + 1;
        for (quint32 r = 0; r < records; ++r, off += recordSize) {
            if (off + recordSize > size)
                return true;
            const quint32 pgno = be32(b + off);
            const unsigned char* page = b + off + 4;
            quint32 sum = nonce;
            for (qint64 i = qint64(out.pageSize) - 200; i > 0; i -= 200) sum += page[i];
            if (pgno == 0 || pgno == lockPage || sum != be32(page + out.pageSize))
                return true;
            if (!out.pages.contains(pgno))
                out.pages.insert(pgno,
                                 QByteArray(reinterpret_cast<const char*>(page), out.pageSize));
        }
        off = (off + sectorSize - 1) / sectorSize * sectorSize;
    }
    return true;
}

// A table_meta value of a database image or file, or an empty text when it cannot be read.
QString metaValue(sqlite3* db, const char* key) {
    try {
        Statement s(db, QStringLiteral("SELECT value FROM table_meta WHERE key = ?"));
        s.bind(1, QByteArray(key));
        return s.step() ? s.columnText(0) : QString();
    } catch (const Error&) {
        return {};
    }
}

// The table id in the file as it stands, read without locks and without its journal: the page
// holding it is written only when a table is created, so a write cut short leaves it as it was.
QString storedTableId(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
    QString id;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK)
        id = metaValue(db, "table_id");
    sqlite3_close(db);
    return id;
}

// The file as it would be after the rollback, opened in memory: sound, a table file of the
// given role, and of the same table as the file now.
bool imageIsSound(QByteArray image, const JournalPages& j, const QString& role,
                  const QString& tableId) {
    image.resize(qint64(j.originalPages) * j.pageSize);
    for (auto it = j.pages.cbegin(); it != j.pages.cend(); ++it)
        if (it.key() <= j.originalPages)
            std::memcpy(image.data() + qint64(it.key() - 1) * j.pageSize, it.value().constData(),
                        j.pageSize);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    registerFolding(db);
    auto* data = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(image.size())));
    bool sound = false;
    if (data) {
        std::memcpy(data, image.constData(), size_t(image.size()));
        if (sqlite3_deserialize(db, "main", data, image.size(), image.size(),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
            SQLITE_OK) {
            // The full check, not the quick one: pages of another table mixed into this one's
            // B-trees often pass the quick check, but their index entries match no row.
            QString verdict;
            try {
                Statement check(db, QStringLiteral("PRAGMA integrity_check(1)"));
                verdict = check.step() ? check.columnText(0) : QString();
            } catch (const Error&) {
            }
            sound = verdict == QLatin1String("ok") && metaValue(db, "file_role") == role &&
                    (tableId.isEmpty() || metaValue(db, "table_id") == tableId);
        }
    }
    sqlite3_close(db);
    return sound;
}

}  // namespace

JournalCheck checkJournal(const QString& dbPath, const QString& role) {
    JournalCheck verdict;
    if (!hasHotJournal(dbPath))
        return verdict;
    verdict.hot = true;
    QFile journal(dbPath + QStringLiteral("-journal"));
    QFile file(dbPath);
    if (!journal.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly))
        return verdict;
    JournalPages j;
    if (!readJournal(journal, j)) {
        verdict.foreign = QStringLiteral("its header is damaged");
        return verdict;
    }
    // Without a valid header SQLite discards the journal unplayed. One that restores no page still
    // cuts the file to the size it records, so it is judged all the same.
    if (j.pageSize == 0)
        return verdict;
    const QByteArray head = file.read(100);
    if (head.size() < 100)
        return verdict;  // the file's own check reports it
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    if (headerPageSize(h) != j.pageSize) {
        verdict.foreign = QStringLiteral("its page size is not the file's");
        return verdict;
    }
    // The engine never shrinks a file in a transaction, so a journal of this file restores no
    // page past the file's end.
    if (quint64(file.size()) < quint64(j.originalPages) * j.pageSize) {
        verdict.foreign = QStringLiteral("it records a larger file");
        return verdict;
    }
    if (const auto it = j.pages.constFind(1); it != j.pages.cend()) {
        const auto* old = reinterpret_cast<const unsigned char*>(it->constData());
        // Layout bytes do not change in a transaction; the change counter moves by at most one.
        const quint32 step = be32(h + 24) - be32(old + 24);
        if (std::memcmp(old + 16, h + 16, 8) != 0 || std::memcmp(old + 44, h + 44, 4) != 0 ||
            std::memcmp(old + 56, h + 56, 4) != 0 || std::memcmp(old + 68, h + 68, 4) != 0 ||
            step > 1) {
            verdict.foreign = QStringLiteral("its copy of the first page is not of this file");
            return verdict;
        }
    }
    if (file.size() <= kImageCheckLimit) {
        file.seek(0);
        if (!imageIsSound(file.readAll(), j, role, storedTableId(dbPath)))
            verdict.foreign = QStringLiteral("rolling it back would not give a sound file");
    }
    return verdict;
}

QByteArray fold(const QString& text) {
    return text.toCaseFolded().toUtf8();
}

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
            if (c != 0)
                return c;
            return fa.size() < fb.size() ? -1 : (fa.size() > fb.size() ? 1 : 0);
        }
        if (ca >= 'A' && ca <= 'Z')
            ca = ca - 'A' + 'a';
        if (cb >= 'A' && cb <= 'Z')
            cb = cb - 'A' + 'a';
        if (ca != cb)
            return ca < cb ? -1 : 1;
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
