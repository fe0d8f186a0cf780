#pragma once

// Damage done to a table's files on purpose: pages found through SQLite's own catalogue and
// overwritten, and rollback journals written by hand in SQLite's journal format.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace damage {

inline int pageSize(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return 0;
    const int size = (quint8(h[16]) << 8) | quint8(h[17]);
    return size == 1 ? 65536 : size;
}

// The first page of a table or index ("index_primary", "records", "table_meta", ...), read
// without taking locks or applying journals.
inline int rootPage(const QString& path, const QString& name) {
    sqlite3* db = nullptr;
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?immutable=1";
    int page = 0;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s,
                               nullptr) == SQLITE_OK) {
            const QByteArray n = name.toUtf8();
            sqlite3_bind_text(s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                page = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return page;
}

inline QByteArray readPage(const QString& path, int page) {
    QFile f(path);
    const int size = pageSize(path);
    if (page < 1 || !f.open(QIODevice::ReadOnly) || !f.seek(qint64(page - 1) * size))
        return {};
    return f.read(size);
}

// Overwrites a page with zeros, or only a few bytes near its end (where cells are kept) when
// scribble is set.
inline bool spoilPage(const QString& path, int page, bool scribble = false) {
    const int size = pageSize(path);
    QFile f(path);
    if (page < 1 || size == 0 || !f.open(QIODevice::ReadWrite))
        return false;
    const qint64 at = qint64(page - 1) * size + (scribble ? size - 40 : 0);
    if (!f.seek(at))
        return false;
    return f.write(scribble ? QByteArray(16, '\xa5') : QByteArray(size, '\0')) ==
           (scribble ? 16 : size);
}

inline void put32(QByteArray& b, qint64 at, quint32 v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// A hot rollback journal that restores the given pages (number and content) and cuts the file
// to originalPages, as SQLite writes it before changing a file.
inline QByteArray journal(int pageSize, quint32 originalPages,
                          const QList<QPair<quint32, QByteArray>>& pages) {
    const int sector = 512;
    const quint32 nonce = 0x2468ace1;
    QByteArray out(sector, '\0');
    const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::memcpy(out.data(), magic, 8);
    put32(out, 8, quint32(pages.size()));
    put32(out, 12, nonce);
    put32(out, 16, originalPages);
    put32(out, 20, sector);
    put32(out, 24, quint32(pageSize));
    for (const auto& [number, content] : pages) {
        QByteArray record(pageSize + 8, '\0');
        put32(record, 0, number);
        std::memcpy(record.data() + 4, content.constData(), size_t(pageSize));
        quint32 sum = nonce;
        for (int i = pageSize - 200; i > 0; i -= 200) sum += quint8(content[i]);
        put32(record, 4 + pageSize, sum);
        out += record;
    }
    return out;
}

}  // namespace damage
