#include "safety/backup.h"

#include "core/Utility.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "platform/system/durablefiles.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace safety {

QString withoutFolder(QString why, const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    why.replace(shown + QDir::separator(), QString());
    why.remove(
        QRegularExpression(QStringLiteral("\\s+\\S+\\s+") + QRegularExpression::escape(shown)));
    why.remove(shown);
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return why;
}

namespace {

const QStringList kTableFiles{QStringLiteral("items.dat"), QStringLiteral("items.blb"),
                              QStringLiteral("items.idx")};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// libzip takes UTF-8 names on Windows and the file system's bytes elsewhere.
QByteArray zipPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipMember = std::unique_ptr<zip_file_t, ZipFileClose>;

// The archive, or nothing and libzip's reason.
ZipArchive openForReading(const QString& archivePath, QString& why) {
    int code = 0;
    zip_t* za = zip_open(zipPath(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        why = zipErrorText(code);
    return ZipArchive(za);
}

// Restore

QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// One member the restore takes.
struct Member {
    zip_uint64_t index = 0;
    QString entryName;  // as stored
    QString target;     // the file name it replaces in the data folder
    qint64 size = 0;
    quint64 compressedSize = 0;
    bool isTable = false;     // a file of the items table
    bool isIndex = false;     // the documents' index
    bool isDocument = false;  // a document's file
};

bool isTextFile(const QString& name) {
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// Control characters, newlines included, have no place in a file name that a user reads.
bool hasControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
    });
}

// A member's name as messages show it: quoted, and past kShownNameLength characters cut in the
// middle, so that a name made long cannot bury the message (its end, the extension, stays).
constexpr qsizetype kShownNameLength = 60;
QString shownName(const QString& name) {
    if (name.size() <= kShownNameLength)
        return QStringLiteral("\"%1\"").arg(name);
    qsizetype head = kShownNameLength * 2 / 3;
    qsizetype tail = kShownNameLength - head - 1;
    if (name.at(head).isLowSurrogate())
        --head;
    if (name.at(name.size() - tail).isLowSurrogate())
        --tail;
    return QLatin1Char('"') + name.left(head) + QChar(0x2026) + name.right(tail) + QLatin1Char('"');
}

// "a/b\c.txt" -> "c.txt"
QString lastComponent(const QString& name) {
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

class Restore {
public:
    Restore(const QString& archivePath, const QString& dataFolder,
            const std::function<bool(qint64, qint64)>& allowLarge,
            const std::function<bool()>& dropDocuments)
        : m_archivePath(archivePath),
          m_folder(dataFolder),
          m_allowLarge(allowLarge),
          m_askDrop(dropDocuments) {}

    bool run(const std::function<void()>& afterPlace);

private:
    [[noreturn]] void refuse(const QString& why) const {
        throw Error(QCoreApplication::translate("backup", "The data was not restored from %1: %2.")
                        .arg(native(m_archivePath), why));
    }
    void chooseMembers();
    QString targetName(const QString& base) const;
    void checkSize() const;
    void copyMember(zip_t* za, const Member& m, std::vector<char>& buffer,
                    const std::function<void(const char*, qint64)>& write) const;
    void unpack(zip_t* za, const Member& m, const QString& toFolder,
                std::vector<char>& buffer) const;
    void unpackDocument(zip_t* za, const Member& m, std::vector<char>& buffer);
    void removeCreatedDocuments();
    void removeReplacedDocuments() const;
    void unpackAll(const QString& toFolder);
    void verifyTable(const QString& newFolder);
    void checkDocuments();
    void place(const QString& newFolder, const QString& oldFolder,
               const std::function<void()>& afterPlace);

    QString m_archivePath;
    QString m_folder;
    std::function<bool(qint64, qint64)> m_allowLarge;
    std::function<bool()> m_askDrop;
    ZipArchive m_zip;
    std::vector<Member> m_members;
    QStringList m_existing;        // files of the data folder
    bool m_keepOld = false;        // the earlier files could not all be put back
    bool m_hasIndex = false;       // the archive holds the documents' index
    bool m_dropDocuments = false;  // the documents there are now go
    QString m_documents;           // the documents' folder in the data folder
    std::mutex m_createdLock;
    QStringList m_created;  // documents' files this restore made where none was
};

QString Restore::targetName(const QString& base) const {
    if (!isTextFile(base))
        return base.toLower();
    // A list file written as CCATEG.TXT replaces CCATEG.TXT, whatever case the archive uses.
    if (m_existing.contains(base))
        return base;
    QString match;
    for (const QString& f : m_existing) {
        if (f.compare(base, Qt::CaseInsensitive) != 0)
            continue;
        if (!match.isEmpty())
            return base;  // more than one: only the exact name is meant
        match = f;
    }
    return match.isEmpty() ? base : match;
}

void Restore::chooseMembers() {
    m_existing = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
    if (count > kMaxMembers)
        refuse(QCoreApplication::translate(
                   "backup", "it holds %1 members, more than a backup ever holds (%2)")
                   .arg(count)
                   .arg(kMaxMembers));
    QHash<QString, std::size_t> byTarget;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* raw = zip_get_name(m_zip.get(), index, ZIP_FL_ENC_GUESS);
        if (!raw)
            refuse(QCoreApplication::translate("backup", "the name of its member %1 cannot be read")
                       .arg(i + 1));
        const QString name = QString::fromUtf8(raw);
        const QString shown = shownName(name);
        // As stored too: the name may have been read as code page 437, which draws them.
        const QByteArrayView stored(zip_get_name(m_zip.get(), index, ZIP_FL_ENC_RAW));
        if (hasControlCharacter(name) || std::any_of(stored.begin(), stored.end(), [](char c) {
                return uchar(c) < 0x20 || c == 0x7F;
            }))
            refuse(QCoreApplication::translate("backup",
                                               "the name of its member %1 holds control characters")
                       .arg(i + 1));

        // Names that point outside the folder mark an archive made to harm, whatever they name.
        if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
            (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()))
            refuse(QCoreApplication::translate("backup", "its member %1 has an absolute path")
                       .arg(shown));
        const QStringList parts =
            QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        if (parts.contains(QStringLiteral("..")))
            refuse(QCoreApplication::translate("backup",
                                               "its member %1 has a path leading out of its folder")
                       .arg(shown));

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip.get(), index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000)
            refuse(QCoreApplication::translate("backup", "its member %1 is a link").arg(shown));

        const QString base = lastComponent(name);
        const bool isTable = kTableFiles.contains(base, Qt::CaseInsensitive);
        const bool isIndex = base.compare(documents::kIndexFile, Qt::CaseInsensitive) == 0;
        const bool isDocument = parts.size() == 2 && parts.first() == documents::kFolderName &&
                                documents::isBytesFileName(parts.last());
        if (!isTable && !isIndex && !isDocument && !isTextFile(base))
            continue;

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip.get(), index, 0, &st) != 0)
            refuse(QCoreApplication::translate("backup", "its member %1 cannot be read (%2)")
                       .arg(shown, QString::fromUtf8(zip_strerror(m_zip.get()))));
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            refuse(QCoreApplication::translate("backup", "the size of its member %1 is unknown")
                       .arg(shown));
        if (st.size > zip_uint64_t(kMaxRestoreSize))
            refuse(QCoreApplication::translate("backup",
                                               "its member %1 would unpack to more than %2 MB")
                       .arg(shown, megabytes(kMaxRestoreSize)));

        Member m;
        m.index = index;
        m.entryName = name;
        m.target = isDocument ? documents::kFolderName + QLatin1Char('/') + parts.last()
                   : isIndex  ? documents::kIndexFile
                              : targetName(base);
        m.size = qint64(st.size);
        m.compressedSize = st.comp_size;
        m.isTable = isTable;
        m.isIndex = isIndex;
        m.isDocument = isDocument;
        m_hasIndex = m_hasIndex || isIndex;
        // A later member of the same name replaces an earlier one, as unpacking in order would.
        if (const auto it = byTarget.constFind(m.target); it != byTarget.cend()) {
            m_members[*it] = m;
        } else {
            byTarget.insert(m.target, m_members.size());
            m_members.push_back(m);
        }
    }
    // Files without their index cannot be told apart from leftovers.
    if (!m_hasIndex)
        std::erase_if(m_members, [](const Member& m) { return m.isDocument; });
}

// An archive without documents over data with documents removes them, when the user agrees.
void Restore::checkDocuments() {
    if (m_hasIndex || !QFileInfo(QDir(m_folder).filePath(documents::kIndexFile)).isFile())
        return;
    if (!(m_askDrop && m_askDrop()))
        refuse(QCoreApplication::translate(
            "backup", "it holds no documents, and the documents there are now were kept"));
    m_dropDocuments = true;
}

// The declared sizes are what unpacking may write: unpack() stops at them.
void Restore::checkSize() const {
    qint64 total = 0;
    for (const Member& m : m_members) total += m.size;
    if (total > kMaxRestoreSize)
        refuse(QCoreApplication::translate("backup", "its members would unpack to more than %1 MB")
                   .arg(megabytes(kMaxRestoreSize)));
    // The unpacked files and the current ones live side by side until the end.
    const QStorageInfo storage(m_folder);
    const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    const qint64 margin = (qint64(32) << 20) + total / 32;
    if (available >= 0 && total + margin > available)
        refuse(QCoreApplication::translate("backup",
                                           "there is not enough free space in %1 (%2 MB needed)")
                   .arg(native(m_folder), megabytes(total + margin)));

    qint64 current = 0;
    const QDir dir(m_folder);
    for (const QString& name : backupFiles(m_folder))
        current += QFileInfo(dir.filePath(name)).size();
    if (total > std::max(kRestoreSizeFloor, current * kRestoreSizeMultiple) &&
        !(m_allowLarge && m_allowLarge(total, current)))
        refuse(QCoreApplication::translate(
                   "backup",
                   "its members would unpack to %1 MB, far more than the %2 MB of "
                   "the current data")
                   .arg(megabytes(total), megabytes(current)));
}

// Reads the member whole, handing its bytes to write part by part, and refuses it when it cannot
// be read or holds more or fewer bytes than it declares: unpacking never writes past that.
void Restore::copyMember(zip_t* za, const Member& m, std::vector<char>& buffer,
                         const std::function<void(const char*, qint64)>& write) const {
    const QString shown = shownName(m.entryName);
    ZipMember in(zip_fopen_index(za, m.index, 0));
    if (!in)
        refuse(QCoreApplication::translate("backup", "its member %1 cannot be unpacked (%2)")
                   .arg(shown, QString::fromUtf8(zip_strerror(za))));
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            refuse(QCoreApplication::translate("backup", "its member %1 cannot be unpacked (%2)")
                       .arg(shown, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0)
            break;
        total += n;
        if (total > m.size)
            refuse(QCoreApplication::translate("backup",
                                               "its member %1 unpacks to more than it declares")
                       .arg(shown));
        write(buffer.data(), qint64(n));
    }
    if (total != m.size)
        refuse(
            QCoreApplication::translate("backup", "its member %1 unpacks to less than it declares")
                .arg(shown));
}

// The files go into the restore's own temporary folder, and unpackAll flushes them to the disk
// all at once before they replace the current files: one wait, where flushing each file would
// wait once per file (a household with documents has hundreds of thousands).
void Restore::unpack(zip_t* za, const Member& m, const QString& toFolder,
                     std::vector<char>& buffer) const {
    const QString shown = shownName(m.entryName);
    // Named by the member, not by the temporary folder, which would tell the user nothing.
    QFile out(QDir(toFolder).filePath(m.target));
    const auto cannotWrite = [&] {
        refuse(QCoreApplication::translate("backup",
                                           "its member %1 cannot be written to the disk (%2)")
                   .arg(shown, withoutFolder(out.errorString(), toFolder)));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        cannotWrite();
    copyMember(za, m, buffer, [&](const char* data, qint64 n) {
        if (out.write(data, n) != n)
            cannotWrite();
    });
    if (!out.flush())
        cannotWrite();
    out.close();
    if (out.error() != QFileDevice::NoError)
        cannotWrite();
}

// A document's file goes straight into the documents' folder: its name is the SHA-256 of its
// bytes, so a file of that name whose bytes give that hash is the same document, and is kept
// without a byte written (a restore over the data it was taken from writes no document again).
// Any other is unpacked beside it under a temporary name the store collects after a crash,
// checked against its name, and renamed over it: what was there under that name was damaged. A
// failed restore removes the files it made where there were none, and leaves the folder as it
// was, but for damaged files put right.
void Restore::unpackDocument(zip_t* za, const Member& m, std::vector<char>& buffer) {
    const QString shown = shownName(m.entryName);
    const QString name = lastComponent(m.target);
    const QString target = QDir(m_documents).filePath(name);
    const QFileInfo present(target);
    const bool existed = present.exists() || present.isSymLink();
    if (existed && (present.isSymLink() || !present.isFile()))
        refuse(QCoreApplication::translate("backup", "%1 cannot be replaced").arg(native(target)));
    if (existed && present.size() == m.size) {
        sys::RegularFileReader current;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        bool read = current.open(target) == sys::RegularFileReader::Result::Opened;
        for (qint64 n; read && (n = current.read(buffer.data(), qint64(buffer.size()))) != 0;) {
            if (n < 0)
                read = false;
            else
                hash.addData(QByteArrayView(buffer.data(), n));
        }
        if (read && QString::fromLatin1(hash.result().toHex()) == name)
            return;
    }

    QTemporaryFile out(
        QDir(m_documents).filePath(documents::kTemporaryPrefix + QStringLiteral("XXXXXX")));
    const auto cannotWrite = [&] {
        refuse(QCoreApplication::translate("backup",
                                           "its member %1 cannot be written to the disk (%2)")
                   .arg(shown, withoutFolder(out.errorString(), m_documents)));
    };
    if (!out.open())
        cannotWrite();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    copyMember(za, m, buffer, [&](const char* data, qint64 n) {
        hash.addData(QByteArrayView(data, n));
        if (out.write(data, n) != n)
            cannotWrite();
    });
    if (QString::fromLatin1(hash.result().toHex()) != name)
        refuse(QCoreApplication::translate("backup",
                                           "its member %1 does not hold the bytes its name gives")
                   .arg(shown));
    if (!out.flush())
        cannotWrite();
    out.close();
    if (existed && !QFile::remove(target))
        refuse(QCoreApplication::translate("backup", "%1 cannot be replaced").arg(native(target)));
    if (!out.rename(target))
        cannotWrite();
    out.setAutoRemove(false);
    if (!existed) {
        const std::lock_guard lock(m_createdLock);
        m_created << target;
    }
}

void Restore::removeCreatedDocuments() {
    const std::lock_guard lock(m_createdLock);
    for (const QString& path : std::as_const(m_created)) QFile::remove(path);
    m_created.clear();
}

// After a restore, the bytes no restored document refers to: those of documents added since the
// backup. A file that cannot be removed now is collected when the store next opens.
void Restore::removeReplacedDocuments() const {
    QSet<QString> restored;
    for (const Member& m : m_members)
        if (m.isDocument)
            restored.insert(lastComponent(m.target));
    const QDir folder(m_documents);
    bool removed = false;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (documents::isBytesFileName(name) && !restored.contains(name))
            removed = QFile::remove(folder.filePath(name)) || removed;
    if (removed)
        sys::syncFolder(m_documents);
}

// The members go in two shares of about equal size, one unpacked on a second thread through an
// archive handle of its own, so that inflating and waiting for the disk overlap.
void Restore::unpackAll(const QString& toFolder) {
    std::vector<const Member*> bySize;
    for (const Member& m : m_members) bySize.push_back(&m);
    std::sort(bySize.begin(), bySize.end(),
              [](const Member* a, const Member* b) { return a->size > b->size; });
    std::vector<const Member*> here, there;
    qint64 hereSize = 0, thereSize = 0;
    for (const Member* m : bySize) {
        if (hereSize <= thereSize) {
            here.push_back(m);
            hereSize += m->size;
        } else {
            there.push_back(m);
            thereSize += m->size;
        }
    }
    auto unpackShare = [this, &toFolder](zip_t* za, const std::vector<const Member*>& share) {
        std::vector<char> buffer(std::size_t(1) << 18);
        for (const Member* m : share) {
            if (m->isDocument)
                unpackDocument(za, *m, buffer);
            else
                unpack(za, *m, toFolder, buffer);
        }
    };
    if (thereSize < (qint64(4) << 20)) {
        here.insert(here.end(), there.begin(), there.end());
        unpackShare(m_zip.get(), here);
        return;
    }
    std::future<void> second = std::async(std::launch::async, [&] {
        QString why;
        const ZipArchive own = openForReading(m_archivePath, why);
        if (!own)
            refuse(QCoreApplication::translate("backup", "it is not a readable zip archive (%1)")
                       .arg(why));
        unpackShare(own.get(), there);
    });
    try {
        unpackShare(m_zip.get(), here);
    } catch (...) {
        second.wait();
        throw;
    }
    second.get();
}

// The table the restored files make together with the current files the archive lacks must
// open, or the restore would leave an inventory that cannot be read.
void Restore::verifyTable(const QString& newFolder) {
    if (std::none_of(m_members.begin(), m_members.end(),
                     [](const Member& m) { return m.isTable || m.isIndex; }))
        return;
    for (const QString& name : kTableFiles) {
        const QString copy = QDir(newFolder).filePath(name);
        if (QFileInfo::exists(copy))
            continue;
        const QString current = QDir(m_folder).filePath(name);
        if (QFileInfo(current).isFile() && !QFile::copy(current, copy))
            refuse(QCoreApplication::translate("backup", "%1 cannot be copied for the check")
                       .arg(native(current)));
    }
    try {
        if (m_hasIndex)
            table::files::verify(newFolder, documents::kIndexTable);
        table::files::verify(newFolder, QString::fromLatin1(core::kItemsTable));
    } catch (const table::Error& e) {
        refuse(QCoreApplication::translate("backup", "the inventory table in it does not open (%1)")
                   .arg(withoutFolder(e.text(), newFolder)));
    } catch (const std::exception& e) {
        // The engine's own failures on a damaged page are refusals like any other.
        refuse(QCoreApplication::translate("backup", "the inventory table in it is damaged (%1)")
                   .arg(withoutFolder(QString::fromUtf8(e.what()), newFolder)));
    }
}

// The files the engine keeps beside a table file while it writes: the rollback journal, a
// write-ahead log with its shared memory, and the super-journals of commits across files, which
// are named after the file that began them.
QStringList engineSideFiles(const QDir& folder, const QString& tableFile) {
    QStringList names;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(folder.filePath(tableFile + QLatin1String(suffix))))
            names << tableFile + QLatin1String(suffix);
    names << folder.entryList({tableFile + QStringLiteral("-mj*")},
                              QDir::Files | QDir::Hidden | QDir::System);
    return names;
}

// Moves each unpacked file over the current one. The current files (and the journals that
// belong to them) wait in oldFolder until everything is in place and afterPlace has run, so
// that any failure can put them back.
void Restore::place(const QString& newFolder, const QString& oldFolder,
                    const std::function<void()>& afterPlace) {
    struct Move {
        QString name;
        bool hadOld = false;
        QStringList sideFiles;  // moved aside with the old file
        bool placed = false;
        bool folder = false;  // the documents' folder, moved whole
    };
    std::vector<Move> moves;
    const QDir data(m_folder), fresh(newFolder), old(oldFolder);

    auto rollback = [&]() -> QStringList {
        QStringList failures;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            const QString target = data.filePath(it->name);
            if (it->placed &&
                !(it->folder ? QDir(target).removeRecursively() : QFile::remove(target)))
                failures << native(target);
            if (it->hadOld && !(it->folder ? QDir().rename(old.filePath(it->name), target)
                                           : QFile::rename(old.filePath(it->name), target)))
                failures << native(target);
            for (const QString& side : it->sideFiles)
                if (!QFile::rename(old.filePath(side), data.filePath(side)))
                    failures << native(data.filePath(side));
        }
        return failures;
    };
    auto fail = [&](const QString& why) {
        const QStringList lost = rollback();
        m_keepOld = !lost.isEmpty();
        if (!lost.isEmpty())
            throw Error(
                QCoreApplication::translate(
                    "backup",
                    "The restore from %1 failed (%2), and the earlier data could not be put back "
                    "completely (%3); it is kept in %4.")
                    .arg(native(m_archivePath), why, lost.join(QLatin1String(", ")),
                         native(oldFolder)));
        refuse(why);
    };

    // A table file and the journals that belong to it go aside together.
    const auto moveSideFilesAside = [&](const QString& name) {
        for (const QString& side : engineSideFiles(data, name)) {
            if (!QFile::rename(data.filePath(side), old.filePath(side)))
                fail(QCoreApplication::translate("backup", "%1 cannot be moved aside")
                         .arg(native(data.filePath(side))));
            moves.back().sideFiles << side;
        }
    };

    // Text files first, then the documents' index (their files are in their folder already),
    // the table's data file last. Documents that go with a backup that has none go with their
    // folder, moved aside whole.
    std::vector<const Member*> order;
    for (const Member& m : m_members)
        if (!m.isTable && !m.isIndex && !m.isDocument)
            order.push_back(&m);
    if (m_dropDocuments) {
        Move mv;
        mv.name = documents::kFolderName;
        mv.folder = true;
        const QString target = data.filePath(mv.name);
        const QFileInfo current(target);
        if (current.exists() || current.isSymLink()) {
            if (!QDir().rename(target, old.filePath(mv.name)))
                fail(QCoreApplication::translate("backup", "%1 cannot be moved aside")
                         .arg(native(target)));
            mv.hadOld = true;
        }
        moves.push_back(mv);
    }
    if (m_dropDocuments) {
        Move mv;
        mv.name = documents::kIndexFile;
        const QString target = data.filePath(mv.name);
        if (!QFile::rename(target, old.filePath(mv.name)))
            fail(QCoreApplication::translate("backup", "%1 cannot be moved aside")
                     .arg(native(target)));
        mv.hadOld = true;
        moves.push_back(mv);
        moveSideFilesAside(mv.name);
    }
    for (const Member& m : m_members)
        if (m.isIndex)
            order.push_back(&m);
    for (const QString& name :
         {QStringLiteral("items.idx"), QStringLiteral("items.blb"), QStringLiteral("items.dat")})
        for (const Member& m : m_members)
            if (m.target == name)
                order.push_back(&m);

    for (const Member* m : order) {
        Move mv;
        mv.name = m->target;
        const QString target = data.filePath(mv.name);
        const QFileInfo current(target);
        if (current.exists() || current.isSymLink()) {
            if (current.isDir())
                fail(QCoreApplication::translate("backup", "%1 is a folder, not a file")
                         .arg(native(target)));
            const QFile::Permissions permissions = QFile::permissions(target);
            if (!QFile::rename(target, old.filePath(mv.name)))
                fail(QCoreApplication::translate("backup", "%1 cannot be moved aside")
                         .arg(native(target)));
            mv.hadOld = true;
            QFile::setPermissions(fresh.filePath(mv.name), permissions);
        }
        moves.push_back(mv);
        // A journal left beside the replaced file would be rolled into the restored one.
        if (m->isTable || m->isIndex)
            moveSideFilesAside(mv.name);
        if (!QFile::rename(fresh.filePath(mv.name), target))
            fail(
                QCoreApplication::translate("backup", "%1 cannot be replaced").arg(native(target)));
        moves.back().placed = true;
    }

    if (!afterPlace)
        return;
    try {
        afterPlace();
    } catch (...) {
        const QStringList lost = rollback();
        m_keepOld = !lost.isEmpty();
        if (!lost.isEmpty())
            throw Error(
                QCoreApplication::translate(
                    "backup",
                    "The restored data could not be opened, and the earlier data could not be put "
                    "back completely (%1); it is kept in %2.")
                    .arg(lost.join(QLatin1String(", ")), native(oldFolder)));
        throw;
    }
}

bool Restore::run(const std::function<void()>& afterPlace) {
    QString why;
    m_zip = openForReading(m_archivePath, why);
    if (!m_zip)
        refuse(QCoreApplication::translate("backup", "it is not a readable zip archive (%1)")
                   .arg(why));
    zip_int32_t length = 0;
    const char* comment = zip_get_archive_comment(m_zip.get(), &length, ZIP_FL_ENC_RAW);
    if (!comment || QByteArray(comment, length) != QByteArray(kBackupComment))
        return false;

    chooseMembers();
    checkSize();
    checkDocuments();

    QTemporaryDir work(QDir(m_folder).filePath(QStringLiteral(".restore-XXXXXX")));
    if (!work.isValid())
        refuse(QCoreApplication::translate("backup", "no temporary folder can be made in %1 (%2)")
                   .arg(native(m_folder), work.errorString()));
    const QString newFolder = work.filePath(QStringLiteral("new"));
    const QString oldFolder = work.filePath(QStringLiteral("old"));
    if (!QDir().mkdir(newFolder) || !QDir().mkdir(oldFolder))
        refuse(QCoreApplication::translate("backup", "no temporary folder can be made in %1")
                   .arg(native(work.path())));
    m_documents = QDir(m_folder).filePath(documents::kFolderName);
    const bool madeDocuments = m_hasIndex && !QFileInfo(m_documents).isDir();
    if (madeDocuments && !QDir().mkdir(m_documents))
        refuse(QCoreApplication::translate("backup", "%1 cannot be replaced")
                   .arg(native(m_documents)));

    try {
        unpackAll(newFolder);
        m_zip.reset();
        // Everything unpacked is on the disk before a current file is moved aside.
        if (!sys::syncFileSystem(newFolder) || (m_hasIndex && !sys::syncFileSystem(m_documents)))
            refuse(QCoreApplication::translate("backup",
                                               "its members cannot be written to the disk (%1)")
                       .arg(qt_error_string(errno)));
        verifyTable(newFolder);
        place(newFolder, oldFolder, afterPlace);
    } catch (...) {
        // The earlier files are all the user has left when they could not be put back, and the
        // documents' files made may be what the restored index refers to.
        if (m_keepOld) {
            work.setAutoRemove(false);
        } else {
            removeCreatedDocuments();
            if (madeDocuments)
                QDir().rmdir(m_documents);
        }
        throw;
    }
    if (m_hasIndex)
        removeReplacedDocuments();
    return true;
}

// Commands

using ui::showError;
using ui::WaitCursor;

// Shows the command's failure, then the tables' own when they did not reopen; true when the
// command itself succeeded. Both are caught and kept until the tables are back, so the user reads
// two messages in a row, which one pass through the guard cannot show.
bool reportFailures(const QString& failure, const QString& reopenFailure) {
    if (!failure.isEmpty())
        showError(failure);
    if (!reopenFailure.isEmpty())
        showError(reopenFailure);
    return failure.isEmpty();
}

// Posts the item being edited, so that the files hold it before they are closed and copied.
// False when the post was refused; the refusal has been shown.
bool postPendingEdit(table::Table* t) {
    if (!t->active() || !t->editing())
        return true;
    return ui::guarded([t] { t->post(); });
}

// The cursors closed for the files to be copied or replaced, with the display suspended; they
// are reopened and the display resumed exactly once, at the latest when this goes.
class ClosedTables {
public:
    ClosedTables(const BackupTables& tables, const QString& folder)
        : m_t(tables), m_folder(folder) {
        m_t.tblItems->disableControls();
        if (m_t.tblItems->active())
            m_t.tblItems->flushBuffers();
        m_t.tblItems->close();
        m_t.tblCopy->close();
        if (m_t.closeDocuments)
            m_t.closeDocuments();
    }
    ~ClosedTables() {
        if (!m_reopened)
            reopen(false);
    }
    ClosedTables(const ClosedTables&) = delete;
    ClosedTables& operator=(const ClosedTables&) = delete;

    // Opens both cursors on what the folder holds; the failure text, empty when both opened.
    QString reopen(bool upgrade) {
        if (m_reopened)
            return {};
        m_reopened = true;
        QString failure;
        try {
            if (upgrade)
                table::files::upgrade(m_folder, QString::fromLatin1(core::kItemsTable));
            m_t.tblItems->open();
        } catch (const table::Error& e) {
            failure = e.text();
        } catch (const table::Abort&) {
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        m_t.tblItems->enableControls();
        if (failure.isEmpty()) {
            try {
                m_t.tblCopy->open();
                if (m_t.openDocuments)
                    m_t.openDocuments();
            } catch (const table::Error& e) {
                failure = e.text();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }
        return failure;
    }

    // For a restore: both cursors opened on the new files, or an exception with both closed.
    void openOrThrow() {
        try {
            table::files::upgrade(m_folder, QString::fromLatin1(core::kItemsTable));
            m_t.tblItems->open();
            m_t.tblCopy->open();
            if (m_t.openDocuments)
                m_t.openDocuments();
        } catch (...) {
            if (m_t.closeDocuments)
                m_t.closeDocuments();
            m_t.tblItems->close();
            m_t.tblCopy->close();
            throw;
        }
        m_t.tblItems->enableControls();
        m_reopened = true;
    }

private:
    BackupTables m_t;
    QString m_folder;
    bool m_reopened = false;
};

// libzip writes an archive as "<archive>.XXXXXX" beside it and renames that into place; a
// backup killed on the way leaves it behind. Every backup holds "<archive>.lock" in the target
// folder while it writes, so one found there while this one holds the lock belongs to no running
// backup and can go. A lock is stale once its process has ended; its age does not count, since a
// large backup takes long, so a lock that another computer left on a shared folder stays until
// it is deleted by hand (the refusal names it).
class TargetLock {
public:
    explicit TargetLock(const QString& archivePath)
        : m_lock(archivePath + QStringLiteral(".lock")) {
        m_lock.setStaleLockTime(0);
        if (m_lock.tryLock(0)) {
            removeStaleTemporaries(archivePath);
            return;
        }
        if (m_lock.error() == QLockFile::LockFailedError)
            throw Error(
                core::translate(
                    QStringLiteral(
                        "The backup %1 was not written: another backup is being written into "
                        "the same folder.  Try again when it is done.  If none is, delete %2 "
                        "first."))
                    .arg(native(archivePath), native(m_lock.fileName())));
        // A folder where no lock can be made takes no archive either: writing it says why.
    }
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

private:
    static void removeStaleTemporaries(const QString& archivePath) {
        const QFileInfo archive(archivePath);
        const QRegularExpression temporary(
            QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                .arg(QRegularExpression::escape(archive.fileName())));
        const QDir folder = archive.absoluteDir();
        // Only plain files: libzip makes nothing else, so a link or a pipe of that name is not one.
        for (const QFileInfo& fi : folder.entryInfoList(QDir::Files | QDir::NoSymLinks))
            if (temporary.match(fi.fileName()).hasMatch())
                QFile::remove(fi.filePath());
    }

    QLockFile m_lock;
};

}  // namespace

QStringList backupFiles(const QString& dataFolder) {
    const QDir dir(dataFolder);
    QStringList names;
    for (const QString& name : kTableFiles)
        if (QFileInfo(dir.filePath(name)).isFile())
            names << name;
    names << dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    if (QFileInfo(dir.filePath(documents::kIndexFile)).isFile()) {
        names << documents::kIndexFile;
        const QDir bytes(dir.filePath(documents::kFolderName));
        for (const QString& name : bytes.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name))
            if (documents::isBytesFileName(name))
                names << documents::kFolderName + QLatin1Char('/') + name;
    }
    return names;
}

void writeBackup(const QString& dataFolder, const QString& archivePath) {
    const QString shown = native(archivePath);
    const QStringList names = backupFiles(dataFolder);
    // An archive without members is never written, so there would be nothing to restore.
    if (names.isEmpty())
        throw Error(QCoreApplication::translate(
                        "backup", "The backup %1 was not written: %2 holds no data files.")
                        .arg(shown, native(dataFolder)));
    if (QFileInfo(archivePath).isDir())
        throw Error(
            QCoreApplication::translate(
                "backup", "The backup %1 was not written: a folder of that name is in the way.")
                .arg(shown));
    // What the restore would refuse is not written: a backup must come back.
    if (names.size() > kMaxMembers)
        throw Error(
            QCoreApplication::translate("backup",
                                        "The backup %1 was not written: %2 holds %3 files to save, "
                                        "more than a backup may hold (%4).")
                .arg(shown, native(dataFolder))
                .arg(names.size())
                .arg(kMaxMembers));
    const QDir dir(dataFolder);
    qint64 total = 0;
    for (const QString& name : names) {
        if (hasControlCharacter(name))
            throw Error(
                QCoreApplication::translate("backup",
                                            "The backup %1 was not written: the name of %2 holds "
                                            "control characters; rename or remove that file.")
                    .arg(shown, native(dir.filePath(name))));
        total += QFileInfo(dir.filePath(name)).size();
    }
    if (total > kMaxRestoreSize)
        throw Error(QCoreApplication::translate(
                        "backup",
                        "The backup %1 was not written: the files to save hold more "
                        "than %2 MB.")
                        .arg(shown, megabytes(kMaxRestoreSize)));

    const TargetLock lock(archivePath);
    // Without reading what is there: the new archive replaces it whole on success.
    int code = 0;
    ZipArchive za(zip_open(zipPath(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        throw Error(QCoreApplication::translate("backup", "The backup %1 was not written: %2.")
                        .arg(shown, zipErrorText(code)));

    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Streamed from the file while the archive is written.
        zip_source_t* source = zip_source_file(za.get(), zipPath(path).constData(), 0, -1);
        if (!source)
            throw Error(QCoreApplication::translate(
                            "backup", "The backup %1 was not written: %2 cannot be read (%3).")
                            .arg(shown, native(path), QString::fromUtf8(zip_strerror(za.get()))));
        const zip_int64_t index =
            zip_file_add(za.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            throw Error(QCoreApplication::translate(
                            "backup", "The backup %1 was not written: %2 cannot be added (%3).")
                            .arg(shown, native(path), QString::fromUtf8(zip_strerror(za.get()))));
        }
        // Level 6, zlib's own default: libzip would otherwise use 9, which takes half as long
        // again for a few per cent.
        if (zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
            throw Error(QCoreApplication::translate("backup", "The backup %1 was not written: %2.")
                            .arg(shown, QString::fromUtf8(zip_strerror(za.get()))));
    }
    const QByteArray comment(kBackupComment);
    if (zip_set_archive_comment(za.get(), comment.constData(), zip_uint16_t(comment.size())) != 0)
        throw Error(QCoreApplication::translate("backup", "The backup %1 was not written: %2.")
                        .arg(shown, QString::fromUtf8(zip_strerror(za.get()))));
    // libzip writes a temporary file beside the archive and renames it into place at the end.
    if (zip_close(za.get()) != 0)
        throw Error(QCoreApplication::translate("backup", "The backup %1 was not written: %2.")
                        .arg(shown, QString::fromUtf8(zip_strerror(za.get()))));
    (void)za.release();
}

QByteArray archiveComment(const QString& archivePath) {
    QString why;
    const ZipArchive za = openForReading(archivePath, why);
    if (!za)
        throw Error(
            QCoreApplication::translate("backup", "The file %1 is not a readable zip archive (%2).")
                .arg(native(archivePath), why));
    zip_int32_t length = 0;
    const char* comment = zip_get_archive_comment(za.get(), &length, ZIP_FL_ENC_RAW);
    return comment ? QByteArray(comment, length) : QByteArray();
}

bool restoreBackup(const QString& archivePath, const QString& dataFolder,
                   const std::function<void()>& afterPlace,
                   const std::function<bool(qint64, qint64)>& allowLarge,
                   const std::function<bool()>& dropDocuments) {
    return Restore(archivePath, dataFolder, allowLarge, dropDocuments).run(afterPlace);
}

bool backupData(const BackupTables& tables, const QString& exeFolder) {
    const QString folder = ui::dialogs().titledFolder(
        core::translate(QStringLiteral("Select a folder to store the zip file")),
        core::translate(QStringLiteral("Select a folder to store the backup zip file")), exeFolder);
    if (folder.isEmpty())
        return false;
    if (!postPendingEdit(tables.tblItems))
        return false;

    const QString archivePath = core::PathJoin(folder, QString::fromLatin1(kBackupFileName));
    QString failure;
    QString reopenFailure;
    {
        ClosedTables closed(tables, exeFolder);
        WaitCursor wait;
        try {
            writeBackup(exeFolder, archivePath);
        } catch (const Error& e) {
            failure = e.text();
        }
        wait.release();
        reopenFailure = closed.reopen(false);
    }
    if (!reportFailures(failure, reopenFailure))
        return false;

    QString text = core::translate(QStringLiteral("Backup complete ... zipfile stored in \"%s\""));
    text.replace(QLatin1String("%s"), archivePath);
    core::InfoBox(text);
    return true;
}

bool restoreData(const BackupTables& tables, const QString& exeFolder) {
    if (ui::dialogs().messageBox(
            ui::MessageKind::Confirmation,
            core::translate(QStringLiteral(
                "Really restore data from backup?  This will overwrite ALL your existing data!")),
            ui::Buttons::YesNo) != ui::Button::Yes)
        return false;
    ui::FileRequest request;
    request.caption = core::translate(QStringLiteral("Restore backup file"));
    request.folder = exeFolder;
    request.fileName = QString::fromLatin1(kBackupFileName);
    request.filter = QStringLiteral("Item Backup File (*.zip);;All files (*)");
    request.defaultSuffix = QStringLiteral("zip");
    const QString archivePath = ui::dialogs().openFileName(request);
    if (archivePath.isEmpty())
        return false;
    if (!postPendingEdit(tables.tblItems))
        return false;
    const int documentsNow = tables.documentCount ? tables.documentCount() : 0;

    bool restored = false;
    bool declined = false;
    QString failure;
    QString reopenFailure;
    {
        ClosedTables closed(tables, exeFolder);
        std::optional<WaitCursor> wait;
        wait.emplace();
        const auto allowLarge = [&](qint64 total, qint64 current) {
            QString question = core::translate(QStringLiteral(
                "The backup holds %1 MB of data, far more than the %2 MB you have now.  "
                "Restore it anyway?"));
            question = question.arg(megabytes(total), megabytes(current));
            wait.reset();
            const bool yes = ui::dialogs().messageBox(ui::MessageKind::Confirmation, question,
                                                      ui::Buttons::YesNo) == ui::Button::Yes;
            declined = !yes;
            if (yes)
                wait.emplace();
            return yes;
        };
        const auto dropDocuments = [&] {
            if (documentsNow == 0)
                return true;
            wait.reset();
            const bool yes =
                ui::dialogs().messageBox(
                    ui::MessageKind::Confirmation,
                    core::translate(QStringLiteral("The backup holds no documents; the %1 "
                                                   "documents you have now will be removed.  "
                                                   "Restore anyway?"))
                        .arg(documentsNow),
                    ui::Buttons::YesNo) == ui::Button::Yes;
            declined = !yes;
            if (yes)
                wait.emplace();
            return yes;
        };
        try {
            restored = restoreBackup(
                archivePath, exeFolder, [&] { closed.openOrThrow(); }, allowLarge, dropDocuments);
        } catch (const Error& e) {
            failure = e.text();
        } catch (const table::Error& e) {
            failure =
                QStringLiteral(
                    "The data was not restored from %1: the restored table does not open (%2).")
                    .arg(native(archivePath), e.text());
        } catch (const std::exception& e) {
            // A failure of the engine's own (a damaged page) must not end the program.
            failure =
                QStringLiteral(
                    "The data was not restored from %1: the restored table does not open (%2).")
                    .arg(native(archivePath), QString::fromUtf8(e.what()));
        }
        wait.reset();
        // After a refusal or a failure, on the data as it was.
        reopenFailure = closed.reopen(true);
    }
    // Declining the large restore is the user's own choice: nothing to report for it.
    if (!reportFailures(declined ? QString() : failure, reopenFailure) || !failure.isEmpty())
        return false;
    core::InfoBox(core::translate(restored
                                      ? QStringLiteral("Restore complete")
                                      : QStringLiteral("Invalid zip file ... data not restored")));
    return restored;
}

}  // namespace safety
