/*
 * Drives the backup and restore commands of the safety module through scripted dialogs, and checks
 * the files, messages and cursor states they leave. DataSet builds a throwaway data folder holding
 * an items table, list files and two open cursors, and logs each open or close of those cursors in
 * states. runBackup and runRestore queue the dialog answers a command should meet and then run it,
 * and readArchive reads the result back through libzip. rawZip writes archives byte by byte, so
 * the restore can be fed members that are deliberately wrong. BackupWriter runs a separate program
 * that writes backups in a loop, so that libzip's temporaries and two backups writing at once can
 * be caught.
 */
#include "safety/backup.h"

#include "core/createNew.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"
#include "support/bytes.h"
#include "unprivileged.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <zip.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#endif

#include <array>
#include <memory>
#include <numeric>
#include <optional>

using fixture::noise;

using ui::Button;
using ui::MessageKind;
using Files = QMap<QString, QByteArray>;

namespace {

// The information message a restore shows when the archive's comment is not the backup's own;
// badArchiveLeavesTheDataAsItWas compares each row's expected message with this to choose between
// a scripted message and an error report.
const QString kInvalid = QStringLiteral("Invalid zip file ... data not restored");
// Every restore opens with this question; each test answers it Yes or No to pick the path it
// checks.
const QString kConfirm =
    QStringLiteral("Really restore data from backup?  This will overwrite ALL your existing data!");
// The folder dialog is expected by this caption, while runBackup compares its title with
// kFolderTitle; the two strings differ, so each field is checked against its own text.
const QString kFolderCaption = QStringLiteral("Select a folder to store the zip file");
const QString kFolderTitle = QStringLiteral("Select a folder to store the backup zip file");
// The caption the open-file dialog of a restore is expected with.
const QString kOpenCaption = QStringLiteral("Restore backup file");

// A file that cannot be opened reads as empty, so a missing file and an empty one compare equal in
// the byte comparisons below.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY2 and QCOMPARE return from this helper only: a failed write marks the test failed, but
// the caller runs on. Truncate makes a rewrite replace the whole earlier content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file of the folder with its contents; sub-folders by name with an empty content.
Files contents(const QString& folder) {
    // The keys are names only, so two folders compare just by their top level; inner.txt under
    // lang is not seen, only "lang/" with empty content.
    Files out;
    const QDir dir(folder);
    // Hidden and System are included so that dot files and other special entries count, and a
    // leftover ".restore-" folder shows up as a key.
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(fi.fileName() + (fi.isDir() ? QStringLiteral("/") : QString()),
                   fi.isDir() ? QByteArray() : readAll(fi.filePath()));
    return out;
}

// A SHA-256 digest of the file's bytes, 32 bytes long and 64 hex characters after toHex. It is
// empty when the file cannot be opened or read, so a missing document compares as an empty hash.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result();
}

// The temporaries libzip writes an archive under: "itemback.zip." and six letters or digits.
QStringList temporaries(const QString& folder) {
    // Anchored at both ends with exactly six letters or digits, so "itemback.zip.ABCDEFG" (seven),
    // "ITEMBACK.ZIP.abcdef" (other case) and "itemback.zip.lock2" (five) never match.
    static const QRegularExpression pattern(QStringLiteral("^itemback\\.zip\\.[A-Za-z0-9]{6}$"));
    QStringList out;
    // QDir::Files without QDir::System leaves out folders and special files, and NoSymLinks leaves
    // out links. "itemback.zip.folder", "itemback.zip.linked" and the pipe "itemback.zip.a1pipe"
    // all match the pattern, yet none is listed.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks))
        if (pattern.match(fi.fileName()).hasMatch())
            out << fi.fileName();
    return out;
}

// A backup running in another process into the folder, until it is killed.
struct BackupWriter {
    // The writer process; its standard output carries the "failed ..." line the loop prints before
    // it exits with 1.
    QProcess process;
    // Starts the program BACKUP_WRITER names, with the data folder and the archive as its two
    // arguments; the loop program returns 2 when given fewer than two.
    BackupWriter(const QString& dataFolder, const QString& archive) {
        process.start(QStringLiteral(BACKUP_WRITER), {dataFolder, archive});
    }
    // Killing it while it writes is how a test leaves a temporary behind. Waiting afterwards keeps
    // the process from outliving the temporary folders it reads and writes.
    ~BackupWriter() {
        process.kill();
        process.waitForFinished();
    }
    // The name of a temporary that was not there before, once one shows: the backup is writing
    // it now. Empty when none showed within the time.
    static QString caughtWriting(const QString& folder, const QStringList& before = {}) {
        // Polls every millisecond for up to 60 seconds. Names in before are skipped, so a leftover
        // from an earlier kill does not count as the current backup writing: after the first of
        // three kills, the second round waits for a name the first did not leave.
        QDeadlineTimer deadline(60000);
        for (;;) {
            for (const QString& name : temporaries(folder))
                if (!before.contains(name))
                    return name;
            if (deadline.hasExpired())
                return {};
            QThread::msleep(1);
        }
    }
};

// The entries of a folder by name: a plain file's contents, else its kind.
Files entries(const QString& folder) {
    Files out;
    // The link is tested first, because isFile also holds for a link to a file;
    // "itemback.zip.linked" is therefore recorded as "link", not as the contents of the file it
    // points at.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot))
        out.insert(fi.fileName(), fi.isSymLink() ? "link"
                                  : fi.isDir()   ? "folder"
                                  : fi.isFile()  ? readAll(fi.filePath())
                                                 : "other");
    return out;
}

// Zip archives written byte by byte, so that a test can make them exactly as wrong as it needs.

quint32 crc32(const QByteArray& data) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight shift steps per byte value, with the polynomial folded in whenever the bit
            // shifted out is 1.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    // Each byte picks a table entry by the low byte of the running value XOR that byte; the
    // remaining bits move down by eight.
    for (char ch : data) c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Raw deflate: qCompress gives a 4-byte length, a 2-byte zlib header and a 4-byte checksum around
// it.
QByteArray deflateRaw(const QByteArray& data) {
    // Level 6 is asked for. The 4-byte length qCompress puts first, the 2-byte zlib header and the
    // 4-byte trailing checksum are cut off, so a 30-byte qCompress result leaves 20 bytes of raw
    // deflate, as zip method 8 stores it.
    const QByteArray z = qCompress(data, 6);
    return z.mid(6, z.size() - 10);
}

// One member of a hand-built archive. Tests set only the fields they change through designated
// initializers, so each default describes a plain, honest, deflated file member.
struct RawEntry {
    QByteArray name;
    QByteArray data;  // what the member unpacks to
    // False stores the bytes as they are, with method 0; the folder member in
    // restoreTakesMembersByTheirLastNamePart uses this.
    bool deflate = true;
    qint64 declaredSize = -1;  // the size the headers claim; -1: the real one
    // The Unix mode sits in the upper 16 bits: a regular file with mode 0644 here, while tests
    // pass 0120777 for a link and 040755 for a folder.
    quint32 externalAttributes = 0100644u << 16;
    bool damaged = false;  // one byte of the stored data flipped
};

// Zip fields are little-endian: the low byte is written first. Only the low 16 bits of v are kept.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
// Two 16-bit halves, low half first.
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Two 32-bit halves, low half first, for the zip64 extra field.
void put64(QByteArray& out, quint64 v) {
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

// The local headers and their data go into out as they are made, the central directory is
// collected in step with them, and both are joined at the end under the end record that carries
// the comment. Offsets are 32-bit, so only the declared sizes can go past 4 GB, through the zip64
// extra field.
QByteArray rawZip(const QList<RawEntry>& entries, const QByteArray& comment) {
    QByteArray out, central;
    for (const RawEntry& e : entries) {
        // The CRC is taken over e.data, the unpacked bytes, while the damage below changes the
        // stored bytes. A damaged member therefore fails its CRC or its inflate when it is read.
        QByteArray stored = e.deflate ? deflateRaw(e.data) : e.data;
        if (e.damaged)
            stored[stored.size() / 2] = char(stored[stored.size() / 2] ^ 0x55);
        // The headers claim declaredSize when one is given. For example, 1 MB of data declared as
        // 100 bytes gives headers that say 100, which the "unpacks to more than declared" row
        // needs.
        const quint64 size = e.declaredSize >= 0 ? quint64(e.declaredSize) : quint64(e.data.size());
        // 0xFFFFFFFF is the largest 32-bit size. At or above it the real sizes move into a zip64
        // extra field; 65 << 30 is about 69.8 billion bytes and takes this path.
        const bool zip64 = size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (zip64) {
            // Header ID 1 with 16 data bytes: the unpacked size, then the stored size, each
            // 64-bit.
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, size);
            put64(extra, quint64(stored.size()));
        }
        // The local header's offset is taken before the header is written, for the central entry
        // that points at it.
        const quint32 offset = quint32(out.size());
        // The fields the local and central headers share, from "version needed" to the extra
        // length. The central header adds its "made by" field before them and more fields after.
        auto common = [&](QByteArray& h) {
            put16(h, zip64 ? 45 : 20);  // version needed
            put16(h, 0);                // flags
            put16(h, e.deflate ? 8 : 0);
            put16(h, 0);       // time
            put16(h, 0x5021);  // date: 1 January 2020
            put32(h, crc32(e.data));
            // The stored size is always the real one and only the unpacked size can lie, so a
            // reader still finds where each member's data ends.
            put32(h, zip64 ? 0xFFFFFFFFu : quint32(stored.size()));
            put32(h, zip64 ? 0xFFFFFFFFu : quint32(size));
            put16(h, quint32(e.name.size()));
            put16(h, quint32(extra.size()));
        };
        // The local file header signature of the zip format.
        put32(out, 0x04034b50);
        common(out);
        // The name and the extra field come before the data, in the order the lengths above
        // announce them.
        out += e.name + extra + stored;

        // The central directory header signature of the zip format.
        put32(central, 0x02014b50);
        // Host 3 is Unix, so readers take the upper 16 bits of the external attributes as the
        // member's mode; a link or folder row depends on this.
        put16(central, (3 << 8) | 45);  // made by Unix
        common(central);
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, e.externalAttributes);
        // The local header's offset, which readers follow from the central directory to the
        // member's data.
        put32(central, offset);
        central += e.name + extra;
    }
    // The central directory starts where the last member's data ends, and the end record needs
    // that offset.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    // The end of central directory record: the disk numbers (zero), the member count for this disk
    // and in all, the directory's size and offset, then the comment's length and bytes.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, quint32(comment.size()));
    out += comment;
    return out;
}

// What libzip reads back from an archive.
struct ArchiveView {
    // False when libzip refuses to open the archive, or when any member cannot be read in full.
    bool ok = false;
    QByteArray comment;
    // names, data and methods are parallel lists in archive order: index i describes the same
    // member in all three.
    QStringList names;
    QList<QByteArray> data;
    QList<int> methods;
};

ArchiveView readArchive(const QString& path) {
    ArchiveView v;
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central and local headers on open, so an inconsistent
    // archive comes back null with ok still false and every list empty.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return v;
    zip_int32_t len = 0;
    // ZIP_FL_ENC_RAW returns the comment's bytes without decoding, so a test can compare them with
    // "Item Backup" exactly.
    if (const char* c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW))
        v.comment = QByteArray(c, len);
    // Set once the archive is open; any short read below clears it again.
    v.ok = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        v.names << QString::fromUtf8(st.name);
        v.methods << int(st.comp_method);
        // The buffer is sized from the size libzip reports, which for rawZip archives is the
        // declared size.
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f || zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size))
            v.ok = false;
        if (f)
            zip_fclose(f);
        // Appended even after a failed read, so data stays aligned with names and methods.
        v.data << bytes;
    }
    zip_discard(za);
    return v;
}

// The executable's folder with an inventory of a few items (notes and pictures included), three
// list files and a read-me, and the main window's two cursors open on it.
struct DataSet {
    // The data folder, removed with everything in it when the DataSet goes.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;  // where backups go
    // The main cursor; items are added and edited through it.
    table::Table tblItems;
    // A second cursor on the same table, opened after the first three items are in.
    table::Table tblCopy;
    QStringList states;  // "items open", "items closed", ... as the cursors change state

    // Creates the table files, points both cursors at them, adds three items, then writes the list
    // files and two entries a backup must leave out. The stateChanged handlers are connected last,
    // so the opens during setup are never logged and states starts empty.
    DataSet() {
        table::files::create(path(), QString::fromLatin1(core::kItemsTable),
                             inventory::ItemsTableDef(true));
        for (table::Table* t : {&tblItems, &tblCopy}) {
            t->setDatabaseName(path());
            t->setTableName(QString::fromLatin1(core::kItemsTable));
        }
        tblItems.open();
        // Three items: one with a small picture, one without a picture, and one with Cyrillic
        // text, so names and notes outside ASCII reach the backup too.
        addItem(QStringLiteral("Lamp"), QStringLiteral("L1"), 40, noise(3000, 1));
        addItem(QStringLiteral("Sofa"), QStringLiteral("S-200"), 900, {});
        addItem(QStringLiteral("Лампа"), QStringLiteral("ночник"), 15, noise(5000, 2));
        tblCopy.open();
        writeFile(file("CCATEG.TXT"), "Furniture\r\nLighting\r\n");
        writeFile(file("CLOCAT.TXT"), "Kitchen\r\nBedroom\r\n");
        writeFile(file("cowner.txt"), "Anna\r\n");
        writeFile(file("readme.Txt"), "Read me first.\n");
        // lang.dat and the lang folder are not in the list backupFiles returns: the backup takes
        // only the table's files and the .txt files directly in the folder.
        writeFile(file("lang.dat"), "not part of a backup");
        QDir(path()).mkdir(QStringLiteral("lang"));
        writeFile(file("lang/inner.txt"), "sub-folders are not searched");
        for (table::Table* t : {&tblItems, &tblCopy})
            QObject::connect(
                t, &table::Table::stateChanged, t, [this, t, wasActive = t->active()]() mutable {
                    if (t->active() == wasActive)
                        return;  // editing states are not counted
                    wasActive = t->active();
                    states << QStringLiteral("%1 %2").arg(t == &tblItems ? "items" : "copy",
                                                          wasActive ? "open" : "closed");
                });
    }
    QString path() const { return dir.path(); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The two cursors only, with no document callbacks; Documents::tables adds those.
    safety::BackupTables tables() { return {&tblItems, &tblCopy}; }
    // The fixed file name the backup command writes, inside the folder standing for the user's
    // choice.
    QString backupPath() const { return elsewhere.filePath(QStringLiteral("itemback.zip")); }

    void addItem(const QString& name, const QString& model, double cost,
                 const QByteArray& picture) {
        // An insert is posted at once, so each item is in the table files before anything reads
        // them.
        tblItems.insert();
        tblItems.setValue(QStringLiteral("ItemName"), name);
        tblItems.setValue(QStringLiteral("Model"), model);
        tblItems.setValue(QStringLiteral("OriginalCost"), cost);
        // The notes hold the item's name, so the records of any two items differ.
        tblItems.setValue(QStringLiteral("Notes"),
                          QStringLiteral("{\\rtf1 notes on %1}").arg(name));
        // A picture is set only when given, so the Sofa's record shows a picture size of 0.
        if (!picture.isEmpty())
            tblItems.setValue(QStringLiteral("Graphic"), picture);
        tblItems.post();
    }
    // The records as "name|model|cost|notes|picture size", in index order, read through a cursor
    // of its own.
    static QStringList records(const QString& folder) {
        // A cursor of its own, so reading never moves tblItems or changes its state; the folder
        // argument lets a test read a restore made into another folder.
        table::Table t;
        t.setDatabaseName(folder);
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(t.asString(QStringLiteral("ItemName")),
                            t.asString(QStringLiteral("Model")),
                            t.asString(QStringLiteral("OriginalCost")),
                            t.asString(QStringLiteral("Notes")))
                       .arg(t.asBlob(QStringLiteral("Graphic")).size());
        return out;
    }
    QStringList cursorNames() {
        QStringList out;
        // A closed cursor gives an empty list, which no test expects after a command.
        if (!tblItems.active())
            return out;
        // Goes through the cursor's records as it shows them, so a filter applies;
        // restoreKeepsTheFilter gets two names, not three.
        for (tblItems.first(); !tblItems.eof(); tblItems.next())
            out << tblItems.asString(QStringLiteral("ItemName"));
        // The cursor is put back on its first record after the listing.
        tblItems.first();
        return out;
    }
    // The data files as the tables hold them, with the cursors closed for the reading.
    Files dataFiles() {
        // Only the cursors that were open are opened again, so this call leaves their state as it
        // found it.
        const bool items = tblItems.active(), copy = tblCopy.active();
        tblItems.close();
        tblCopy.close();
        Files out = contents(path());
        if (items)
            tblItems.open();
        if (copy)
            tblCopy.open();
        return out;
    }
};

// The items' documents on a data set, closed and opened by the backup as the main window's are.
struct Documents {
    DataSet& d;
    // Owns the open store; null means the documents are closed.
    std::unique_ptr<documents::Store> store;
    explicit Documents(DataSet& data) : d(data) { open(); }
    // The old store is released before a new one opens on the same folder.
    void open() {
        store.reset();
        store = std::make_unique<documents::Store>(d.path(), d.tblItems.tableId());
    }
    // Adds three callbacks to the cursors. Opening again happens only when the folder still holds
    // a store, so a restore that removed the documents leaves store null, as
    // restoreWithoutDocumentsOverDocumentsAsks checks.
    safety::BackupTables tables() {
        safety::BackupTables t = d.tables();
        t.closeDocuments = [this] { store.reset(); };
        t.openDocuments = [this] {
            store.reset();
            if (documents::Store::existsIn(d.path()))
                open();
        };
        // A closed store counts as no documents.
        t.documentCount = [this] { return store ? store->count() : 0; };
        return t;
    }
    // "file name sha256" of the item's documents, the hash read from the stored bytes.
    QStringList of(qint64 item) {
        QStringList out;
        // Dereferences store, so it needs the documents open.
        for (const documents::Document& doc : store->documentsOf(item))
            out << doc.fileName + QLatin1Char(' ') + fileHash(store->filePath(doc)).toHex();
        return out;
    }
};

// Scans from the first record and leaves the cursor on the match. With no match it ends at eof and
// gives -1.
qint64 recordIdOf(table::Table& t, const QString& name) {
    for (t.first(); !t.eof(); t.next())
        if (t.asString(QStringLiteral("ItemName")) == name)
            return t.recordId();
    return -1;
}

// Every command, successful or not, must leave both cursors open, controls enabled and no override
// cursor set.
void checkBothOpen(DataSet& d) {
    QVERIFY(d.tblItems.active());
    QVERIFY(d.tblCopy.active());
    QVERIFY(!d.tblItems.controlsDisabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Closed for the work and opened again, items first (the copy follows the resumed display).
const QStringList kClosedAndReopened{QStringLiteral("items closed"), QStringLiteral("copy closed"),
                                     QStringLiteral("items open"), QStringLiteral("copy open")};

}  // namespace

// Each slot makes its own DataSet or folders, so no test sees another's files. The _data slots
// feed rows to the test of the same name.
class TestBackup : public QObject {
    Q_OBJECT

private:
    // Runs "&Backup Data" into the folder; returns the command's result.
    bool runBackup(DataSet& d, const QString& folder, std::optional<MessageKind> outcome,
                   const QString& text) {
        // The answers are used in the order they are queued. An empty folder stands for cancelling
        // the dialog, and std::nullopt means no message is expected after it.
        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, folder);
        if (outcome)
            dialogs.expectMessage(*outcome, text);
        const bool done = safety::backupData(d.tables(), d.path());
        // QCOMPARE returns from the function it is in, and this one returns bool, so the checks
        // sit in a void lambda. They run only when a dialog was shown: the folder dialog must open
        // in the data folder and carry kFolderTitle.
        if (!dialogs.events().isEmpty())
            [&] {
                QCOMPARE(dialogs.events().first().detail, d.path());
                QCOMPARE(dialogs.events().first().title, kFolderTitle);
            }();
        return done;
    }
    bool runRestore(DataSet& d, const QString& archive, MessageKind kind, const QString& text) {
        ui::ScriptedDialogs dialogs;
        // The confirmation is answered Yes, the open-file dialog returns the archive, and the
        // final message is the one given.
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, archive);
        dialogs.expectMessage(kind, text);
        const bool done = safety::restoreData(d.tables(), d.path());
        // The second event is the open-file dialog, which must start in the data folder; value(1)
        // gives an empty event when fewer were shown, so the check fails instead of reading past
        // the list.
        [&] { QCOMPARE(dialogs.events().value(1).detail, d.path()); }();
        return done;
    }
    // The success text names the archive's full path.
    static QString backupDone(const QString& archive) {
        return QStringLiteral("Backup complete ... zipfile stored in \"%1\"").arg(archive);
    }

private slots:
    // The restore's temporary folder is left out of a message in whatever language it is in.
    void withoutFolder_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // Native separators, so the rows match the message the platform's own paths would give.
        const QString f = QDir::toNativeSeparators(QStringLiteral("/d/.restore-Ab12/new"));
        const QString file = f + QDir::separator() + QStringLiteral("items.dat");
        // In each row the folder and the word before it ("in", "dans", "в") go, and so does the
        // closing period: "... in %1 cannot be opened: damaged." becomes "... cannot be opened:
        // damaged".
        QTest::newRow("English, the folder")
            << QStringLiteral("The table items in %1 cannot be opened: damaged.").arg(f)
            << QStringLiteral("The table items cannot be opened: damaged");
        QTest::newRow("French, the folder")
            << QStringLiteral("La table items dans %1 ne peut pas être ouverte : endommagée.")
                   .arg(f)
            << QStringLiteral("La table items ne peut pas être ouverte : endommagée");
        QTest::newRow("Russian, the folder")
            << QStringLiteral("Не удаётся открыть таблицу items в %1: повреждена.").arg(f)
            << QStringLiteral("Не удаётся открыть таблицу items: повреждена");
        // A file inside the folder keeps its bare file name, "items.dat", while the path to it
        // goes.
        QTest::newRow("a file in the folder keeps its name")
            << QStringLiteral("Das Öffnen von %1 schlug fehl.").arg(file)
            << QStringLiteral("Das Öffnen von items.dat schlug fehl");
        QTest::newRow("no folder") << QStringLiteral("No space left on device")
                                   << QStringLiteral("No space left on device");
    }
    void withoutFolder() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The folder is passed with forward slashes, while the rows may hold native separators.
        QCOMPARE(safety::withoutFolder(message, QStringLiteral("/d/.restore-Ab12/new")), shown);
    }

    // The list order is compared exactly: the three table files come first, then the list files.
    // lang.dat and lang/inner.txt are missing from it, and an empty folder gives an empty list.
    void backupFilesAreTheTableAndTheTextFiles() {
        DataSet d;
        QCOMPARE(safety::backupFiles(d.path()),
                 (QStringList{"items.dat", "items.blb", "items.idx", "CCATEG.TXT", "CLOCAT.TXT",
                              "cowner.txt", "readme.Txt"}));
        QTemporaryDir empty;
        QCOMPARE(safety::backupFiles(empty.path()), QStringList());
    }

    void backupHoldsExactlyTheMembersAndTheComment() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // The cursors were closed for the copy and opened again in the logged order.
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
        QCOMPARE(d.cursorNames().size(), 3);

        const ArchiveView v = readArchive(d.backupPath());
        QVERIFY(v.ok);
        QCOMPARE(v.comment, QByteArray("Item Backup"));
        const QStringList members{"items.dat",  "items.blb",  "items.idx", "CCATEG.TXT",
                                  "CLOCAT.TXT", "cowner.txt", "readme.Txt"};
        // The archive holds the seven members of backupFiles, in that order.
        QCOMPARE(v.names, members);
        const Files files = d.dataFiles();
        for (int i = 0; i < members.size(); ++i) {
            // Each member unpacks to the exact bytes the table and list files hold, and each is
            // deflated.
            QCOMPARE(v.data[i], files.value(members[i]));
            QCOMPARE(v.methods[i], int(ZIP_CM_DEFLATE));
        }
        // Nothing else was left beside the archive.
        QCOMPARE(QDir(d.elsewhere.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"itemback.zip"});
    }

    void backupIsReadByTheStandardTool() {
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        // Skipped where the unzip tool is not installed.
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        QProcess p;
        // -tq tests every member quietly; exit code 0 means the archive passed.
        p.start(unzip, {QStringLiteral("-tq"), d.backupPath()});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // -z prints the archive's comment.
        p.start(unzip, {QStringLiteral("-z"), d.backupPath()});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.readAllStandardOutput().contains("Item Backup"));
    }

    void backupTwiceReplacesTheFirstArchive() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // A fourth item changes items.dat, so the second archive can be told from the first.
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        const ArchiveView v = readArchive(d.backupPath());
        QVERIFY(v.ok);
        // items.dat is the first member; it matches the current file, so the first archive was
        // replaced.
        QCOMPARE(v.data.first(), d.dataFiles().value("items.dat"));
    }

    void backupIntoTheDataFolderItself() {
        DataSet d;
        const QString archive = d.file("itemback.zip");
        QVERIFY(runBackup(d, d.path(), MessageKind::Information, backupDone(archive)));
        // Still seven members: an archive written into the data folder is not a file the backup
        // takes.
        QCOMPARE(readArchive(archive).names.size(), 7);
    }

    void backupPostsTheItemBeingEdited() {
        DataSet d;
        d.tblItems.first();
        // An edit left unposted: the backup must post it first, or the archive would miss it.
        d.tblItems.edit();
        d.tblItems.setValue(QStringLiteral("Model"), QStringLiteral("edited before the backup"));
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        QVERIFY(!d.tblItems.editing());

        QTemporaryDir other;
        // Restored straight into another folder, without dialogs, to show the edit went into the
        // archive.
        QVERIFY(safety::restoreBackup(d.backupPath(), other.path()));
        QVERIFY(DataSet::records(other.path()).join('\n').contains("edited before the backup"));
    }

    void backupStopsWhenTheEditCannotBePosted() {
        DataSet d;
        d.tblItems.first();
        d.tblItems.edit();
        // Sofa and S-200 belong to another item, so posting this edit fails with a key violation.
        d.tblItems.setValue(QStringLiteral("ItemName"), QStringLiteral("Sofa"));
        d.tblItems.setValue(QStringLiteral("Model"),
                            QStringLiteral("S-200"));  // a key held by another item
        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, d.elsewhere.path());
        // An empty failure handler: the error message, which no expectation covers, is recorded as
        // an event and does not fail the test.
        dialogs.setFailureHandler([](const QString&) {});
        QVERIFY(!safety::backupData(d.tables(), d.path()));
        // Only the folder dialog and the error are shown. The cursors were never closed, the typed
        // values stay in edit, and no archive was written.
        QCOMPARE(dialogs.events().size(), 2);
        QCOMPARE(dialogs.events()[1].kind, MessageKind::Error);
        QVERIFY(dialogs.events()[1].text.startsWith("Key violation"));
        QVERIFY(d.tblItems.editing());  // the typed values stay for the user to correct
        QVERIFY(d.states.isEmpty());
        QVERIFY(!QFileInfo::exists(d.backupPath()));
    }

    void cancellingTheFolderDialogDoesNothing() {
        DataSet d;
        const Files before = d.dataFiles();
        d.states.clear();
        // An empty folder answers the dialog as a cancel. Nothing is closed, nothing changes in
        // the data folder, and nothing is written in the target folder.
        QVERIFY(!runBackup(d, QString(), std::nullopt, {}));
        QVERIFY(d.states.isEmpty());
        QCOMPARE(d.dataFiles(), before);
        QCOMPARE(QDir(d.elsewhere.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void failedBackupLeavesTheEarlierArchive_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder not writable") << QStringLiteral("readonly");
        QTest::newRow("disk full while writing") << QStringLiteral("full");
    }

    // The first backup succeeds. A 300,000-byte picture and a 3 MB text file then make the second
    // one large, and the second must fail while the first archive stays byte for byte.
    void failedBackupLeavesTheEarlierArchive() {
        QFETCH(QString, how);
        if (how == "readonly")
            BELONGO_RUN_UNPRIVILEGED();  // the superuser writes into any folder
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        const QByteArray earlier = readAll(d.backupPath());
        d.addItem(QStringLiteral("Piano"), QStringLiteral("P"), 5000, noise(300000, 7));
        writeFile(d.file("big.txt"), noise(3 << 20, 9));
        d.states.clear();

        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, d.elsewhere.path());
        dialogs.setFailureHandler([](const QString&) {});
        bool done = true;
        if (how == "readonly") {
            // Read and enter rights only, so no file can be made in the folder; the rights are put
            // back afterwards so the temporary folder can be deleted.
            QFile::setPermissions(d.elsewhere.path(), QFile::ReadOwner | QFile::ExeOwner);
            done = safety::backupData(d.tables(), d.path());
            QFile::setPermissions(d.elsewhere.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
#ifdef Q_OS_UNIX
            // Writes past 1 MB fail as on a full disk, for the superuser too.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            // 1 << 20 bytes, 1,048,576, is far below the 3 MB text file the archive must hold.
            small.rlim_cur = 1 << 20;
            setrlimit(RLIMIT_FSIZE, &small);
            done = safety::backupData(d.tables(), d.path());
            // The old limit is set again before any check, so the other tests run without it.
            setrlimit(RLIMIT_FSIZE, &old);
#else
            QSKIP("needs a file size limit");
#endif
        }
        QVERIFY(!done);
        // The folder dialog and the error message, which names the archive it did not write.
        QCOMPARE(dialogs.events().size(), 2);
        QCOMPARE(dialogs.events()[1].kind, MessageKind::Error);
        QVERIFY2(dialogs.events()[1].text.startsWith(
                     QStringLiteral("The backup %1 was not written: ").arg(d.backupPath())),
                 qPrintable(dialogs.events()[1].text));
        QCOMPARE(readAll(d.backupPath()), earlier);
        // Neither the partial archive nor a temporary is left, only the earlier archive.
        QCOMPARE(QDir(d.elsewhere.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"itemback.zip"});
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
        // Four items: the Piano stays in the table even though the backup failed.
        QCOMPARE(d.cursorNames().size(), 4);
    }

    void backupOntoAFolderOfThatNameFails() {
        DataSet d;
        // A folder with the archive's name, holding a file, stands where the archive would go.
        QDir(d.elsewhere.path()).mkdir(QStringLiteral("itemback.zip"));
        writeFile(d.elsewhere.filePath(QStringLiteral("itemback.zip/keep.txt")), "kept");
        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, d.elsewhere.path());
        dialogs.expectMessage(
            MessageKind::Error,
            QStringLiteral("The backup %1 was not written: a folder of that name is in the way.")
                .arg(d.backupPath()));
        QVERIFY(!safety::backupData(d.tables(), d.path()));
        // The folder and what it holds are left as they were.
        QCOMPARE(readAll(d.elsewhere.filePath(QStringLiteral("itemback.zip/keep.txt"))),
                 QByteArray("kept"));
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
    }

    void backupOfAnEmptyFolderWritesNothing() {
        QTemporaryDir empty, target;
        const QString archive = target.filePath(QStringLiteral("itemback.zip"));
        writeFile(archive, "earlier");
        // writeBackup throws before touching the target: the file that was there keeps its bytes.
        QVERIFY_THROWS_EXCEPTION(safety::Error, safety::writeBackup(empty.path(), archive));
        QCOMPARE(readAll(archive), QByteArray("earlier"));
    }

    // A backup killed while it writes leaves libzip's temporary beside the archive; the next
    // backup into that folder removes those, and nothing else.
    void killedBackupsLeaveNoTemporariesBehind() {
        DataSet d;
        // The cursors are closed before the other process reads the same table files.
        writeFile(d.file("big.txt"), noise(16 << 20, 4));  // long enough to be caught writing
        d.tblItems.close();
        d.tblCopy.close();
        const QDir target(d.elsewhere.path());
        // Names like a temporary's that are not one: other patterns, a folder, a link, a pipe.
        const QStringList others{"itemback.zip.notes", "itemback.zip.ABCDEFG", "other.zip.ABCDEF",
                                 "ITEMBACK.ZIP.abcdef", "itemback.zip.lock2"};
        // Regular files whose names come close to a temporary's but do not match the pattern.
        for (const QString& name : others) writeFile(target.filePath(name), "not a temporary");
        QVERIFY(target.mkdir("itemback.zip.folder"));
        QVERIFY(QFile::link(target.filePath("itemback.zip.notes"),
                            target.filePath("itemback.zip.linked")));
        // mkfifo gives 0 on success; the pipe is a special file named with six letters and digits.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(target.filePath("itemback.zip.a1pipe")).constData(), 0600),
            0);
        // Their names and kinds before any backup runs, for the final comparison.
        const Files before = entries(target.path());

        // Three runs, each killed as soon as it shows a temporary of its own, so up to three
        // temporaries can be left.
        for (int kill = 0; kill < 3; ++kill) {
            const QStringList earlier = temporaries(target.path());
            BackupWriter writer(d.path(), d.backupPath());
            QVERIFY(!BackupWriter::caughtWriting(target.path(), earlier).isEmpty());
        }
        // At least one temporary outlived its kill.
        QVERIFY(!temporaries(target.path()).isEmpty());  // what a killed backup leaves

        // A backup in this process removes every temporary of the pattern, and nothing else.
        safety::writeBackup(d.path(), d.backupPath());
        QCOMPARE(temporaries(target.path()), QStringList());
        Files after = entries(target.path());
        // The new archive is the only new entry; the others match what was there before, with no
        // lock file left.
        QVERIFY(after.remove("itemback.zip"));
        QCOMPARE(after, before);  // the lock went with the backup
        // Eight members: the seven of a backup plus big.txt.
        QCOMPARE(readArchive(d.backupPath()).names.size(), 8);
    }

    // Another copy of the program writing its backup into the same folder at the same moment:
    // its temporary is not taken, and this backup says why it was not written.
    void backupIntoAFolderAnotherBackupIsWritingLeavesItAlone() {
        DataSet d;
        // 16 MB of data keeps the other process writing long enough for this backup to find it at
        // work.
        writeFile(d.file("big.txt"), noise(16 << 20, 4));
        d.tblItems.close();
        d.tblCopy.close();
        BackupWriter writer(d.path(), d.backupPath());
        // The temporary the other process is writing at this moment.
        const QString live = BackupWriter::caughtWriting(d.elsewhere.path());
        QVERIFY(!live.isEmpty());
        QString refusal;
        // Expected to refuse: refusal stays empty if it does not, and the final comparison then
        // fails.
        try {
            safety::writeBackup(d.path(), d.backupPath());
        } catch (const safety::Error& e) {
            refusal = e.text();
        }
        // The other backup finishes the archive it was writing and goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(d.elsewhere.filePath(live)), 60000);
        // The loop never ends of itself, so a process that finished within a second failed a
        // backup; its "failed" line is printed as the reason.
        QVERIFY(!writer.process.waitForFinished(1000));
        QVERIFY2(writer.process.state() == QProcess::Running,
                 writer.process.readAllStandardOutput().constData());
        QVERIFY(readArchive(d.backupPath()).ok);
        // The refusal names the archive and the lock file beside it, whose name is the archive's
        // path plus ".lock".
        QCOMPARE(refusal,
                 QStringLiteral("The backup %1 was not written: another backup is being written "
                                "into the same folder.  Try again when it is done.  If none is, "
                                "delete %2 first.")
                     .arg(QDir::toNativeSeparators(d.backupPath()),
                          QDir::toNativeSeparators(d.backupPath() + ".lock")));
    }

    void restoreBringsBackTheDataAndTheListFiles() {
        DataSet d;
        const Files original = d.dataFiles();
        const QStringList originalRecords = DataSet::records(d.path());
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));

        // Changes of every kind after the backup.
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, noise(4000, 3));
        // The first item is deleted, so the restore has a missing record to bring back.
        d.tblItems.first();
        d.tblItems.deleteRecord();
        writeFile(d.file("CCATEG.TXT"), "Changed\r\n");
        QFile::remove(d.file("CLOCAT.TXT"));
        writeFile(d.file("new.txt"), "made after the backup");
        // The changes must really change the files, or the checks below would prove nothing.
        QVERIFY(d.dataFiles() != original);
        d.states.clear();

        QVERIFY(runRestore(d, d.backupPath(), MessageKind::Information,
                           QStringLiteral("Restore complete")));
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);

        Files now = d.dataFiles();
        // A file the archive does not hold stays as it is.
        QCOMPARE(now.take("new.txt"), QByteArray("made after the backup"));
        QCOMPARE(now, original);
        QCOMPARE(DataSet::records(d.path()), originalRecords);
        // The records, in index order, are the three the backup held; the Clock is gone.
        QCOMPARE(d.cursorNames(), (QStringList{"Lamp", "Sofa", "Лампа"}));
        // The second cursor sees the restored table too.
        QCOMPARE(d.tblCopy.recordCount(), 3);
    }

    // The documents go into the archive and come back on the same item, byte for byte.
    void documentsTravelWithTheBackup() {
        DataSet d;
        Documents docs(d);
        // The Sofa's record ID, which must be the same after the restore for the documents to find
        // their item.
        const qint64 sofa = recordIdOf(d.tblItems, QStringLiteral("Sofa"));
        QTemporaryDir sources;
        QStringList originals;
        for (const auto& [name, bytes] :
             {std::pair{"photo.jpg", noise(20000, 7)}, std::pair{"receipt.pdf", noise(900, 8)},
              std::pair{"manual.pdf", noise(3 << 20, 9)}}) {
            const QString path = sources.filePath(QString::fromLatin1(name));
            writeFile(path, bytes);
            docs.store->add(sofa, path, {}, documents::Kind::Other);
            originals << QString::fromLatin1(name) + QLatin1Char(' ') + fileHash(path).toHex();
        }
        QCOMPARE(docs.of(sofa), originals);

        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, d.elsewhere.path());
        dialogs.expectMessage(MessageKind::Information, backupDone(d.backupPath()));
        // The backup closes the documents through the callback and opens them again: the store is
        // open after it.
        QVERIFY(safety::backupData(docs.tables(), d.path()));
        QVERIFY(docs.store);
        QStringList members = readArchive(d.backupPath()).names;
        // Only the members whose names start with "documents" are kept: the index plus one file
        // per document, four in all.
        members.removeIf(
            [](const QString& n) { return !n.startsWith(QLatin1String("documents")); });
        QCOMPARE(members.size(), 4);
        QCOMPARE(members.first(), QStringLiteral("documents.dat"));

        // Everything gone: the items and the documents with their index.
        docs.store.reset();
        QVERIFY(QFile::remove(d.file("documents.dat")));
        QVERIFY(QDir(d.file("documents")).removeRecursively());
        while (d.tblItems.first(), !d.tblItems.eof()) d.tblItems.deleteRecord();

        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, d.backupPath());
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Restore complete"));
        QVERIFY(safety::restoreData(docs.tables(), d.path()));
        checkBothOpen(d);
        QVERIFY(docs.store);
        // The restored Sofa has its old ID, so the documents are found on the same item.
        QCOMPARE(recordIdOf(d.tblItems, QStringLiteral("Sofa")), sofa);
        QCOMPARE(docs.of(sofa), originals);
    }

    // Over the documents the backup was taken from, a restore writes only what differs: bytes
    // that match their name stay untouched, damaged ones are put right, and the bytes of a
    // document added since the backup go with it.
    void restoreOverDocumentsWritesOnlyWhatDiffers() {
        DataSet d;
        Documents docs(d);
        const qint64 sofa = recordIdOf(d.tblItems, QStringLiteral("Sofa"));
        QTemporaryDir sources;
        const auto add = [&](const char* name, const QByteArray& bytes) {
            const QString path = sources.filePath(QString::fromLatin1(name));
            writeFile(path, bytes);
            return docs.store->add(sofa, path, {}, documents::Kind::Other);
        };
        // Two documents are added before the backup and one after it; the second's bytes are then
        // replaced.
        const documents::Document kept = add("kept.jpg", noise(9000, 21));
        const documents::Document damaged = add("damaged.pdf", noise(7000, 22));
        const QStringList backedUp = docs.of(sofa);
        ui::ScriptedDialogs dialogs;
        dialogs.expectFolder(kFolderCaption, d.elsewhere.path());
        dialogs.expectMessage(MessageKind::Information, backupDone(d.backupPath()));
        QVERIFY(safety::backupData(docs.tables(), d.path()));

        const documents::Document later = add("later.png", noise(5000, 23));
        const QString keptPath = docs.store->filePath(kept);
        const QString laterPath = docs.store->filePath(later);
        // The same size with other bytes, so only the content shows the damage.
        writeFile(docs.store->filePath(damaged), noise(7000, 24));  // the same size, other bytes
        struct stat before {};
        // The kept file's inode and modification time before the restore; rewriting it would
        // change them.
        QCOMPARE(::stat(QFile::encodeName(keptPath).constData(), &before), 0);

        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, d.backupPath());
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Restore complete"));
        QVERIFY(safety::restoreData(docs.tables(), d.path()));
        QVERIFY(docs.store);
        QCOMPARE(docs.of(sofa), backedUp);  // the damaged bytes put right
        // The document added after the backup is gone with its bytes.
        QVERIFY(!QFileInfo::exists(laterPath));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(keptPath).constData(), &after), 0);
        // The same inode and nanoseconds of modification time: the matching document was never
        // rewritten.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // No temporary named with the store's prefix is left among the documents.
        QCOMPARE(QDir(d.file("documents"))
                     .entryList({documents::kTemporaryPrefix + QLatin1Char('*')},
                                QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // A backup from before the first document would take the documents away: the user is asked.
    void restoreWithoutDocumentsOverDocumentsAsks_data() {
        // The answer given to the question about removing documents.
        QTest::addColumn<bool>("agree");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void restoreWithoutDocumentsOverDocumentsAsks() {
        QFETCH(bool, agree);
        DataSet d;
        // The backup is taken before any document exists, so it holds none.
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        Documents docs(d);
        const qint64 lamp = recordIdOf(d.tblItems, QStringLiteral("Lamp"));
        QTemporaryDir sources;
        for (const char* name : {"a.jpg", "b.pdf"}) {
            const QString path = sources.filePath(QString::fromLatin1(name));
            writeFile(path, QByteArray(name) + " bytes");
            docs.store->add(lamp, path, {}, documents::Kind::Photo);
        }
        const QStringList before = docs.of(lamp);
        // The store is closed while the files are read, then opened again so the restore finds two
        // documents to count.
        docs.store.reset();
        const Files filesBefore = d.dataFiles();
        const Files documentsBefore = contents(d.file("documents"));
        docs.open();

        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, d.backupPath());
        // The count of documents in the question comes from documentCount, here 2.
        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("The backup holds no documents; the 2 documents you "
                                             "have now will be removed.  Restore anyway?"),
                              agree ? Button::Yes : Button::No);
        if (agree)
            dialogs.expectMessage(MessageKind::Information, QStringLiteral("Restore complete"));
        QCOMPARE(safety::restoreData(docs.tables(), d.path()), agree);
        checkBothOpen(d);
        // After a Yes the store stays closed, since no store exists in the folder to open, and the
        // documents' index and folder are gone.
        if (agree) {
            QVERIFY(!docs.store);
            QVERIFY(!QFileInfo::exists(d.file("documents.dat")));
            QVERIFY(!QFileInfo::exists(d.file("documents")));
        } else {
            // After a No, no "Restore complete" follows. The documents, the data files and the
            // documents folder stay as they were.
            QCOMPARE(dialogs.events().size(), 3);  // declining is cancelling: nothing more
            QVERIFY(docs.store);
            QCOMPARE(docs.of(lamp), before);
            docs.store.reset();
            QCOMPARE(d.dataFiles(), filesBefore);
            QCOMPARE(contents(d.file("documents")), documentsBefore);
        }
        // Neither answer leaves a libzip temporary or a ".restore-" folder in the data folder.
        QCOMPARE(temporaries(d.path()), QStringList());
        QCOMPARE(QDir(d.path()).entryList({QStringLiteral(".restore-*")},
                                          QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void restoreKeepsTheFilter() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // Only costs above 20 pass: Lamp (40) and Sofa (900), but not Лампа (15), so two records
        // show.
        d.tblItems.setOnFilterRecord(
            [](const table::Record& r) { return r.asFloat(QStringLiteral("OriginalCost")) > 20; });
        d.tblItems.setFiltered(true);
        QCOMPARE(d.tblItems.recordCount(), 2);
        QVERIFY(runRestore(d, d.backupPath(), MessageKind::Information,
                           QStringLiteral("Restore complete")));
        // The filter is still set after the cursors were closed and opened again.
        QVERIFY(d.tblItems.filtered());
        QCOMPARE(d.cursorNames(), (QStringList{"Lamp", "Sofa"}));
    }

    void restoreOfOnlyTheDataFileKeepsTheOthers() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // items.dat as the backup held it, the first member of the archive.
        const QByteArray backedUpDat = readArchive(d.backupPath()).data.first();
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        const Files before = d.dataFiles();

        const QString archive = d.elsewhere.filePath(QStringLiteral("datonly.zip"));
        // The archive holds items.dat only, under the backup's comment.
        writeFile(archive, rawZip({{.name = "items.dat", .data = backedUpDat}}, "Item Backup"));
        QVERIFY(
            runRestore(d, archive, MessageKind::Information, QStringLiteral("Restore complete")));
        Files now = d.dataFiles();
        // Only items.dat is replaced; the index, the picture file and the list files keep their
        // current bytes.
        QCOMPARE(now.value("items.dat"), backedUpDat);
        QCOMPARE(now.value("items.idx"), before.value("items.idx"));
        QCOMPARE(now.value("items.blb"), before.value("items.blb"));
        QCOMPARE(now.value("CCATEG.TXT"), before.value("CCATEG.TXT"));
        checkBothOpen(d);
        // Three items show again, read from the restored items.dat.
        QCOMPARE(d.cursorNames().size(), 3);
    }

    void restoreTakesMembersByTheirLastNamePart() {
        DataSet d;
        const Files before = d.dataFiles();
        const QString archive = d.elsewhere.filePath(QStringLiteral("lists.zip"));
        // Members are matched by the part of the name after the last slash or backslash. Two share
        // "Readme.TXT", and the later one's bytes ("second") are what is kept.
        writeFile(archive, rawZip({{.name = "lists\\ccateg.txt", .data = "From a folder\r\n"},
                                   {.name = "a/b/Readme.TXT", .data = "first"},
                                   {.name = "c/Readme.TXT", .data = "second"},
                                   {.name = "picture.bmp", .data = "not taken"},
                                   {.name = "lists/",
                                    .data = {},
                                    .deflate = false,
                                    .externalAttributes = 040755u << 16},
                                   {.name = "blank.txt", .data = QByteArray(2 << 20, ' ')}},
                                  "Item Backup"));
        QVERIFY(
            runRestore(d, archive, MessageKind::Information, QStringLiteral("Restore complete")));
        Files now = d.dataFiles();
        // A list file replaces the one whose name differs only in letter case.
        QCOMPARE(now.take("CCATEG.TXT"), QByteArray("From a folder\r\n"));
        QCOMPARE(now.take("readme.Txt"), QByteArray("second"));
        // A .txt file the folder did not have is written, all 2 MB of it.
        QCOMPARE(now.take("blank.txt"), QByteArray(2 << 20, ' '));
        Files rest = before;
        rest.remove("CCATEG.TXT");
        rest.remove("readme.Txt");
        QCOMPARE(now, rest);
    }

    void restoreFromAnotherToolsArchiveWithTheComment() {
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        if (zip.isEmpty())
            QSKIP("zip is not installed");
        DataSet d;
        const Files original = d.dataFiles();
        QTemporaryDir staging;
        // Copies of the four files, so the tool archives them under their bare names.
        for (const QString name : {"items.dat", "items.blb", "items.idx", "CCATEG.TXT"})
            QVERIFY(QFile::copy(d.dir.filePath(name), staging.filePath(name)));
        const QString archive = d.elsewhere.filePath(QStringLiteral("tool.zip"));
        QProcess p;
        p.setWorkingDirectory(staging.path());
        p.start(zip, {QStringLiteral("-q"), QStringLiteral("-z"), archive,
                      QStringLiteral("items.dat"), QStringLiteral("items.blb"),
                      QStringLiteral("items.idx"), QStringLiteral("CCATEG.TXT")});
        // The comment is read from standard input, ending at a line holding only a period.
        p.write("Item Backup\n.\n");  // zip reads the comment from its input
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // The comment is compared without the newline the tool was given.
        QCOMPARE(safety::archiveComment(archive), QByteArray("Item Backup"));

        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        writeFile(d.file("CCATEG.TXT"), "Changed\r\n");
        QVERIFY(
            runRestore(d, archive, MessageKind::Information, QStringLiteral("Restore complete")));
        // The Clock and the changed list file are gone: every file is back to the copies.
        QCOMPARE(d.dataFiles(), original);
    }

    void cancellingTheRestoreDoesNothing_data() {
        QTest::addColumn<bool>("atQuestion");
        QTest::newRow("No to the question") << true;
        QTest::newRow("cancel in the file dialog") << false;
    }

    void cancellingTheRestoreDoesNothing() {
        QFETCH(bool, atQuestion);
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        const Files before = d.dataFiles();
        d.states.clear();
        ui::ScriptedDialogs dialogs;
        // No at the question, or Yes and then a cancelled file dialog, given as an empty path.
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm,
                              atQuestion ? Button::No : Button::Yes);
        if (!atQuestion)
            dialogs.expectOpenFile(kOpenCaption, QString());
        // Either way the command gives false, never closes the cursors and changes no file.
        QVERIFY(!safety::restoreData(d.tables(), d.path()));
        QVERIFY(d.states.isEmpty());
        QCOMPARE(d.dataFiles(), before);
    }

    void refusedRestoreKeepsTheItemBeingEdited() {
        DataSet d;
        const QString archive = d.elsewhere.filePath(QStringLiteral("other.zip"));
        // A lower-case comment, so the restore refuses the archive after the dialogs.
        writeFile(archive, rawZip({{.name = "CCATEG.TXT", .data = "x"}}, "item backup"));
        d.tblItems.first();
        d.tblItems.edit();
        d.tblItems.setValue(QStringLiteral("Model"), QStringLiteral("typed before the restore"));
        QVERIFY(!runRestore(d, archive, MessageKind::Information, kInvalid));
        // Read through a cursor of its own: the typed value is in the table files after the
        // refused restore.
        QVERIFY(DataSet::records(d.path()).join('\n').contains("typed before the restore"));
    }

    // Every archive here is refused or rolled back: the data stays byte for byte, nothing is
    // left behind, and the cursors are open again on it.
    void badArchiveLeavesTheDataAsItWas_data() {
        QTest::addColumn<QByteArray>("archive");  // some rows build theirs in the test itself
        QTest::addColumn<QString>("message");     // the exact message, or a part of an error report

        // Bytes that are not a table file, sent as items.dat.
        const QByteArray goodDat = noise(4096, 5);
        QTest::newRow("another program's, no comment")
            << rawZip({{.name = "CCATEG.TXT", .data = "x"}}, {}) << kInvalid;
        // The comment must be exactly "Item Backup": other case, or more bytes after it, is
        // refused.
        QTest::newRow("comment in lower case")
            << rawZip({{.name = "CCATEG.TXT", .data = "x"}}, "item backup") << kInvalid;
        QTest::newRow("comment with more after it")
            << rawZip({{.name = "CCATEG.TXT", .data = "x"}}, "Item Backup\r\n") << kInvalid;
        // A placeholder; the test builds the archive from a real backup cut short.
        QTest::newRow("truncated")
            << QByteArray()
            << QStringLiteral("it is not a readable zip archive (Not a zip archive)");
        QTest::newRow("garbage") << noise(20000, 11)
                                 << QStringLiteral(
                                        "it is not a readable zip archive (Not a zip archive)");
        QTest::newRow("empty file")
            << QByteArray("")
            << QStringLiteral("it is not a readable zip archive (Not a zip archive)");
        // A path that climbs out of the data folder is refused even when the other members are
        // fine.
        QTest::newRow("parent folder")
            << rawZip({{.name = "CCATEG.TXT", .data = "x"}, {.name = "../x.txt", .data = "escape"}},
                      "Item Backup")
            << QStringLiteral("its member \"../x.txt\" has a path leading out of its folder");
        QTest::newRow("absolute path")
            << rawZip({{.name = "/etc/x.txt", .data = "escape"}}, "Item Backup")
            << QStringLiteral("its member \"/etc/x.txt\" has an absolute path");
        QTest::newRow("climbing out of a folder")
            << rawZip({{.name = "a/../../b.txt", .data = "escape"}}, "Item Backup")
            << QStringLiteral("its member \"a/../../b.txt\" has a path leading out of its folder");
        QTest::newRow("backslashes")
            << rawZip({{.name = "lists\\..\\..\\b.txt", .data = "escape"}}, "Item Backup")
            << QStringLiteral("has a path leading out of its folder");
        // A drive letter counts as an absolute path.
        QTest::newRow("drive letter")
            << rawZip({{.name = "C:\\Belongo\\CCATEG.TXT", .data = "x"}}, "Item Backup")
            << QStringLiteral("has an absolute path");
        // The mode marks the member as a link, so its data would be the path it points to.
        QTest::newRow("link") << rawZip({{.name = "CCATEG.TXT",
                                          .data = "/etc/passwd",
                                          .externalAttributes = 0120777u << 16}},
                                        "Item Backup")
                              << QStringLiteral("its member \"CCATEG.TXT\" is a link");
        QTest::newRow("garbage table file")
            << rawZip({{.name = "items.dat", .data = goodDat}, {.name = "CCATEG.TXT", .data = "x"}},
                      "Item Backup")
            << QStringLiteral(
                   "the inventory table in it does not open (The table items.dat cannot be opened: "
                   "the file is not a table file).");
        // A placeholder; the test puts in the items.dat of another, freshly made table.
        QTest::newRow("data file of another table")
            << QByteArray("other table")
            << QStringLiteral(
                   "the inventory table in it does not open (The table items.dat cannot be opened: "
                   "its file items.idx belongs to another table).");
        // 65 << 30 bytes is 66,560 MB, over the 65,536 MB bound, while only 1000 bytes are stored.
        QTest::newRow("declared larger than the bound")
            << rawZip({{.name = "items.blb",
                        .data = QByteArray(1000, 'a'),
                        .declaredSize = qint64(65) << 30}},
                      "Item Backup")
            << QStringLiteral("its member \"items.blb\" would unpack to more than 65536 MB");
        // Each is 33 << 30 bytes, 33,792 MB and under the bound, but together they make 67,584 MB,
        // over it.
        QTest::newRow("many members together over the bound")
            << rawZip({{.name = "a.txt", .data = "a", .declaredSize = qint64(33) << 30},
                       {.name = "b.txt", .data = "b", .declaredSize = qint64(33) << 30}},
                      "Item Backup")
            << QStringLiteral("its members would unpack to more than 65536 MB");
        // Declared as 100 bytes, yet it unpacks to 1 MB.
        QTest::newRow("unpacks to more than declared")
            << rawZip(
                   {{.name = "CLOCAT.TXT", .data = QByteArray(1 << 20, 'z'), .declaredSize = 100}},
                   "Item Backup")
            << QStringLiteral("its member \"CLOCAT.TXT\"");
        QTest::newRow("a document unpacks to more than declared")
            << rawZip({{.name = "documents.dat", .data = "x"},
                       {.name = "documents/" + QByteArray(64, 'a'),
                        .data = QByteArray(1 << 20, 'z'),
                        .declaredSize = 100}},
                      "Item Backup")
            << QStringLiteral("unpacks to more than it declares");
        // A member named by a hash that its bytes do not give: it would be taken for the
        // document of that hash, and put in place of a good copy of it.
        QTest::newRow("a document's bytes not those its name gives")
            << rawZip(
                   {{.name = "documents.dat", .data = "x"},
                    {.name = "documents/" +
                             QCryptographicHash::hash("good", QCryptographicHash::Sha256).toHex(),
                     .data = "evil"}},
                   "Item Backup")
            << QStringLiteral("does not hold the bytes its name gives");
        // A placeholder; the test builds and damages its own archive.
        QTest::newRow("damaged compressed data")
            << QByteArray("flip") << QStringLiteral("its member \"CCATEG.TXT\" cannot be unpacked");
        // A name is cut in the middle to 60 characters; the temporary folder is never named.
        QTest::newRow("very long member name")
            << rawZip({{.name = QByteArray(60000, 'n') + ".txt", .data = "x"}}, "Item Backup")
            << QStringLiteral("its member \"%1\u2026%2.txt\" cannot be written to the disk (")
                   .arg(QString(40, 'n'), QString(15, 'n'));
        // The same cut: "../" and 37 more characters make the first 40, and the last 19 follow the
        // ellipsis.
        QTest::newRow("very long member name leading out of its folder")
            << rawZip({{.name = "../" + QByteArray(3000, 'n') + ".txt", .data = "x"}},
                      "Item Backup")
            << QStringLiteral(
                   "its member \"../%1\u2026%2.txt\" has a path leading out of its "
                   "folder")
                   .arg(QString(37, 'n'), QString(15, 'n'));
    }

    void badArchiveLeavesTheDataAsItWas() {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        DataSet d;
        const QString path = d.elsewhere.filePath(QStringLiteral("bad.zip"));
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // Two thirds of a real backup: the central directory at the end of the archive is cut off,
        // so no reader finds it.
        if (tag == "truncated") {
            QVERIFY(runBackup(d, d.elsewhere.path(), MessageKind::Information,
                              backupDone(d.backupPath())));
            const QByteArray whole = readAll(d.backupPath());
            archive = whole.left(whole.size() * 2 / 3);
        } else if (tag == "data file of another table") {
            // A second table made from the same definition; its items.dat does not go with this
            // folder's items.idx.
            QTemporaryDir other;
            table::files::create(other.path(), QString::fromLatin1(core::kItemsTable),
                                 inventory::ItemsTableDef(true));
            archive = rawZip({{.name = "items.dat",
                               .data = readAll(other.filePath(QStringLiteral("items.dat")))}},
                             "Item Backup");
        } else if (tag == "damaged compressed data") {
            archive = rawZip({{.name = "CCATEG.TXT", .data = noise(5000, 3)}}, "Item Backup");
            // Byte 200 lies past the 30-byte local header and the 10-byte name, in the stored
            // data.
            archive[200] = char(archive[200] ^ 0x55);
        }
        writeFile(path, archive);
        const Files before = d.dataFiles();
        const QStringList records = DataSet::records(d.path());
        d.states.clear();

        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, path);
        // An archive without the right comment gets the information message. Any other row gets an
        // error report, which the failure handler records.
        if (message == kInvalid) {
            dialogs.expectMessage(MessageKind::Information, kInvalid);
            QVERIFY(!safety::restoreData(d.tables(), d.path()));
        } else {
            QStringList unexpected;
            dialogs.setFailureHandler([&](const QString& f) { unexpected << f; });
            QVERIFY(!safety::restoreData(d.tables(), d.path()));
            // Exactly the confirmation, the open-file dialog and one error report with an OK
            // button. The report must start with the prefix naming the archive, hold the row's
            // message, stay under 300 characters and never name a ".restore-" folder.
            QCOMPARE(dialogs.events().size(), 3);
            const ui::ScriptedDialogs::Event& shown = dialogs.events()[2];
            QCOMPARE(shown.kind, MessageKind::Error);
            QCOMPARE(shown.buttons, ui::Buttons::Ok);
            QVERIFY2(shown.text.contains(message), qPrintable(shown.text.left(1000)));
            QVERIFY2(!shown.text.contains(".restore-"), qPrintable(shown.text.left(1000)));
            QVERIFY2(shown.text.size() < 300, qPrintable(shown.text.left(1000)));
            const QString prefix = QStringLiteral("The data was not restored from %1: ").arg(path);
            QVERIFY2(shown.text.startsWith(prefix), qPrintable(shown.text));
            QCOMPARE(unexpected.size(), 1);  // that error report and nothing else
        }
        // Whatever the failure, the cursors were closed and opened again, and the files and
        // records are as they were.
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
        QCOMPARE(d.dataFiles(), before);  // the folder, temporary folders included, as it was
        QCOMPARE(DataSet::records(d.path()), records);
        QCOMPARE(d.cursorNames().size(), 3);
    }

    // Large members unpack side by side; a failure on either side stops the whole restore.
    void largeMembers_data() {
        // The index of the member whose stored bytes are damaged.
        QTest::addColumn<int>("damaged");  // which member, -1 for none
        QTest::newRow("intact") << -1;
        QTest::newRow("largest damaged") << 0;
        QTest::newRow("second largest damaged") << 1;
        QTest::newRow("small one damaged") << 2;
    }

    void largeMembers() {
        QFETCH(int, damaged);
        DataSet d;
        // Members of 7 MB, 6 MB and 1 MB; the 1 MB one replaces an existing list file.
        const QList<RawEntry> entries{
            {.name = "big.txt", .data = noise(7 << 20, 21), .damaged = damaged == 0},
            {.name = "large.txt", .data = noise(6 << 20, 22), .damaged = damaged == 1},
            {.name = "CCATEG.TXT", .data = noise(1 << 20, 23), .damaged = damaged == 2}};
        const QString archive = d.elsewhere.filePath(QStringLiteral("large.zip"));
        writeFile(archive, rawZip(entries, "Item Backup"));
        // Closed, since restoreBackup is called here directly, without the commands that close the
        // cursors.
        d.tblItems.close();
        d.tblCopy.close();
        const Files before = contents(d.path());
        if (damaged < 0) {
            QVERIFY(safety::restoreBackup(archive, d.path()));
            Files now = contents(d.path());
            // Each member is written with its exact bytes, and every other file stays.
            for (const RawEntry& e : entries)
                QCOMPARE(now.take(QString::fromLatin1(e.name)), e.data);
            Files rest = before;
            rest.remove("CCATEG.TXT");
            QCOMPARE(now, rest);
        } else {
            try {
                safety::restoreBackup(archive, d.path());
                QFAIL("the damaged member was restored");
            } catch (const safety::Error& e) {
                // The error names the damaged member and the CRC error, whichever of the three it
                // is.
                QCOMPARE(
                    e.text(),
                    QStringLiteral("The data was not restored from %1: its member \"%2\" cannot be "
                                   "unpacked (CRC error).")
                        .arg(archive, QString::fromLatin1(entries[damaged].name)));
            }
            // A damaged member, large or small, leaves the folder exactly as it was.
            QCOMPARE(contents(d.path()), before);
        }
    }

    // Failures after the new files are in place put the earlier ones back.

    void failureWhilePlacingRollsBack() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        // A later text member meets a folder of its name: the files placed before it go back.
        const ArchiveView v = readArchive(d.backupPath());
        QList<RawEntry> entries;
        for (int i = 0; i < v.names.size(); ++i)
            entries.append(RawEntry{.name = v.names[i].toUtf8(), .data = v.data[i]});
        // A text member placed after all of the backup's members, blocked by a folder of its name
        // made below.
        entries.append(RawEntry{.name = "zzz.txt", .data = "blocked"});
        const QString archive = d.elsewhere.filePath(QStringLiteral("blocked.zip"));
        writeFile(archive, rawZip(entries, "Item Backup"));
        QDir(d.path()).mkdir(QStringLiteral("zzz.txt"));
        // The changed list file must come back after the restore replaced it.
        writeFile(d.file("CCATEG.TXT"), "Changed\r\n");  // put back after it was replaced
        // The list file removed before the restore must be removed again after the restore placed
        // it.
        QFile::remove(d.file("CLOCAT.TXT"));             // removed again after it was placed
        d.tblItems.close();
        d.tblCopy.close();
        const Files before = contents(d.path());
        // The restore throws, and every file placed before zzz.txt is put back as it was.
        QVERIFY_THROWS_EXCEPTION(safety::Error, safety::restoreBackup(archive, d.path()));
        QCOMPARE(contents(d.path()), before);
        // Run a second time to read the error text, which names zzz.txt's path in the data folder.
        try {
            safety::restoreBackup(archive, d.path());
        } catch (const safety::Error& e) {
            QCOMPARE(e.text(), QStringLiteral(
                                   "The data was not restored from %1: %2 is a folder, not a file.")
                                   .arg(archive, d.file("zzz.txt")));
        }
    }

    void failureAfterPlacingRollsBack() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        writeFile(d.file("CCATEG.TXT"), "Changed\r\n");
        d.tblItems.close();
        d.tblCopy.close();
        const Files before = contents(d.path());
        bool ran = false;
        // The third argument runs once the files are in place. The table::Error it throws comes
        // out of restoreBackup unchanged, after the files were put back.
        QVERIFY_THROWS_EXCEPTION(table::Error, safety::restoreBackup(d.backupPath(), d.path(), [&] {
                                     ran = true;
                                     // The restored files are in place when this runs.
                                     QCOMPARE(readAll(d.file("CCATEG.TXT")),
                                              QByteArray("Furniture\r\nLighting\r\n"));
                                     throw table::Error(QStringLiteral("cannot open"));
                                 }));
        QVERIFY(ran);
        QCOMPARE(contents(d.path()), before);
    }

    // What the backup writes, the restore takes back.

    // Pictures are kept as bitmaps; plain ones compress far beyond any ratio a rule could name.
    void largeCompressibleBackupRoundTrips() {
        DataSet d;
        // Eight pictures of 25 MB, each filled with one byte value, make the picture file at least
        // 200 MB.
        for (int i = 0; i < 8; ++i)
            d.addItem(QStringLiteral("Painting %1").arg(i), QStringLiteral("P%1").arg(i), 100,
                      QByteArray(25 << 20, char(0xF0 + i)));
        const qint64 blbSize = QFileInfo(d.file("items.blb")).size();
        QVERIFY(blbSize >= qint64(200) << 20);
        const QByteArray blb = fileHash(d.file("items.blb"));
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // The archive is less than a two-hundredth of the picture file, yet it must still be
        // restored.
        QVERIFY(QFileInfo(d.backupPath()).size() * 200 < blbSize);  // beyond any ratio rule
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});

        QVERIFY(runRestore(d, d.backupPath(), MessageKind::Information,
                           QStringLiteral("Restore complete")));
        checkBothOpen(d);
        // Eleven items: the three first ones and eight paintings; the Clock, added after the
        // backup, is gone.
        QCOMPARE(d.cursorNames().size(), 11);
        QCOMPARE(fileHash(d.file("items.blb")), blb);
        d.tblItems.close();
        d.tblCopy.close();
        QFile::remove(d.file("items.blb"));

        // Into an empty folder, as on a new computer: no data to compare its size with.
        QTemporaryDir fresh;
        // A fresh folder has no data to compare the size with, so no question is asked and the
        // restore succeeds without one.
        QVERIFY(safety::restoreBackup(d.backupPath(), fresh.path()));
        QCOMPARE(fileHash(fresh.filePath(QStringLiteral("items.blb"))), blb);
    }

    // Far more than the data it replaces is restored only when the user agrees; what unpacking
    // writes stays within what the archive declares.
    void restoreFarLargerThanTheDataAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void restoreFarLargerThanTheDataAsksFirst() {
        QFETCH(bool, agree);
        DataSet d;
        const QString archive = d.elsewhere.filePath(QStringLiteral("bomb.zip"));
        // Declared as 300 MB in all but holding far less: after a Yes, unpacking stops at the
        // shortfall.
        writeFile(archive, rawZip({{.name = "CCATEG.TXT", .data = "x"},
                                   {.name = "items.blb",
                                    .data = QByteArray(1 << 20, '\0'),
                                    .declaredSize = (qint64(300) << 20) - 1}},
                                  "Item Backup"));
        const Files before = d.dataFiles();
        d.states.clear();
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, archive);
        // The current data is the sum of the top-level files, less lang.dat, which a backup leaves
        // out.
        const qint64 current =
            std::accumulate(before.begin(), before.end(), qint64(0),
                            [](qint64 n, const QByteArray& b) { return n + b.size(); }) -
            before.value("lang.dat").size();
        // The current size is rounded up to whole megabytes: 70,000 bytes gives (70,000 +
        // 1,048,575) >> 20 = 1.
        dialogs.expectMessage(
            MessageKind::Confirmation,
            QStringLiteral("The backup holds 300 MB of data, far more than the %1 MB you have "
                           "now.  Restore it anyway?")
                .arg((current + (1 << 20) - 1) >> 20),
            agree ? Button::Yes : Button::No);
        if (agree)
            dialogs.setFailureHandler([](const QString&) {});
        QVERIFY(!safety::restoreData(d.tables(), d.path()));
        if (agree) {
            // After a Yes, unpacking stops where the member ends short of what it declares, and
            // the restore is undone.
            QCOMPARE(dialogs.events().size(), 4);
            QCOMPARE(dialogs.events()[3].kind, MessageKind::Error);
            QVERIFY2(dialogs.events()[3].text.endsWith(
                         "its member \"items.blb\" unpacks to less than it declares."),
                     qPrintable(dialogs.events()[3].text));
        } else {
            QCOMPARE(dialogs.events().size(), 3);  // declining is cancelling: nothing more
        }
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
        QCOMPARE(d.dataFiles(), before);

        // Without anyone to ask, it is refused.
        d.tblItems.close();
        d.tblCopy.close();
        // With no question callback, a restore far above the current data is refused.
        try {
            safety::restoreBackup(archive, d.path());
            QFAIL("restored without asking");
        } catch (const safety::Error& e) {
            QVERIFY2(e.text().contains("its members would unpack to 300 MB, far more than"),
                     qPrintable(e.text()));
        }
        QCOMPARE(contents(d.path()), before);
    }

    // A member count and names no backup has, and totals no disk holds, are refused at once.
    void hostileArchiveRefusedBeforeUnpacking_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        QList<RawEntry> many;
        // One more than kMaxMembers members, each holding one byte.
        for (int i = 0; i <= safety::kMaxMembers; ++i)
            many.append(RawEntry{.name = QByteArray::number(i) + ".txt", .data = "x"});
        QTest::newRow("too many members")
            << rawZip(many, "Item Backup")
            << QStringLiteral("it holds %1 members, more than a backup ever holds (%2)")
                   .arg(safety::kMaxMembers + 1)
                   .arg(safety::kMaxMembers);
        QTest::newRow("a document's path leading out")
            << rawZip({{.name = "documents.dat", .data = "x"},
                       {.name = "documents/../../outside.txt", .data = "escape"}},
                      "Item Backup")
            << QStringLiteral(
                   "its member \"documents/../../outside.txt\" has a path leading out of its "
                   "folder");
        // Members are counted from 1, so the second member's name is reported as member 2.
        QTest::newRow("newline in a name")
            << rawZip({{.name = "CCATEG.TXT", .data = "x"}, {.name = "a\nb.txt", .data = "x"}},
                      "Item Backup")
            << QStringLiteral("the name of its member 2 holds control characters");
        QTest::newRow("escape in a name")
            << rawZip({{.name = "\x1b[2J.txt", .data = "x"}}, "Item Backup")
            << QStringLiteral("the name of its member 1 holds control characters");
    }

    void hostileArchiveRefusedBeforeUnpacking() {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        QTemporaryDir data, elsewhere;
        writeFile(data.filePath(QStringLiteral("CCATEG.TXT")), "kept\r\n");
        const QString path = elsewhere.filePath(QStringLiteral("hostile.zip"));
        writeFile(path, archive);
        const Files before = contents(data.path());
        bool asked = false;
        try {
            // The question callback answers Yes but records that it was called; a refusal before
            // unpacking never reaches it.
            safety::restoreBackup(path, data.path(), {},
                                  [&](qint64, qint64) { return asked = true; });
            QFAIL("restored");
        } catch (const safety::Error& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QVERIFY(!asked);
        QCOMPARE(contents(data.path()), before);
    }

    // The unpacked files must fit beside the current ones, with room to spare.
    void restoreNeedsFreeSpaceWithAMargin() {
        // A disk with less free space than the size cap, for the space to be what refuses.
        QString base;
        // The system's temporary folder or a memory disk, whichever has more than 1 GB free but
        // less than kMaxRestoreSize.
        for (const QString& candidate : {QDir::tempPath(), QStringLiteral("/dev/shm")}) {
            const QStorageInfo disk(candidate);
            if (disk.isValid() && disk.bytesAvailable() > (qint64(1) << 30) &&
                disk.bytesAvailable() < safety::kMaxRestoreSize &&
                QFileInfo(candidate).isWritable()) {
                base = candidate;
                break;
            }
        }
        if (base.isEmpty())
            QSKIP("no disk here has less free space than the size cap");
        // The data folder goes on the chosen disk; the archive stays in the default temporary
        // folder.
        QTemporaryDir data(base + QStringLiteral("/space-XXXXXX")), elsewhere;
        writeFile(data.filePath(QStringLiteral("CCATEG.TXT")), "kept\r\n");
        // Fits the free space to the last megabyte, so only the margin is missing.
        const qint64 declared = QStorageInfo(data.path()).bytesAvailable() - (qint64(1) << 20);
        const QString path = elsewhere.filePath(QStringLiteral("large.zip"));
        writeFile(path, rawZip({{.name = "items.blb", .data = "x", .declaredSize = declared}},
                               "Item Backup"));
        const Files before = contents(data.path());
        try {
            // The question is answered Yes, so the lack of free space is what refuses.
            safety::restoreBackup(path, data.path(), {}, [](qint64, qint64) { return true; });
            QFAIL("restored");
        } catch (const safety::Error& e) {
            QVERIFY2(e.text().contains("there is not enough free space in"), qPrintable(e.text()));
        }
        QCOMPARE(contents(data.path()), before);
    }

    void backupRefusesWhatTheRestoreWouldRefuse_data() {
        QTest::addColumn<QString>("name");  // the file that makes it so
        QTest::addColumn<QString>("message");
        // A file name holding a newline, which a restore would refuse.
        QTest::newRow("newline in a name")
            << QStringLiteral("odd\nname.txt") << QStringLiteral("holds control characters");
        QTest::newRow("too many files")
            << QString() << QStringLiteral("more than a backup may hold");
    }

    void backupRefusesWhatTheRestoreWouldRefuse() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir data, target;
        writeFile(data.filePath(QStringLiteral("CCATEG.TXT")), "x");
        if (name.isEmpty()) {
            // kMaxMembers list files plus CCATEG.TXT make one more file than a backup may hold.
            for (int i = 0; i < safety::kMaxMembers; ++i)
                writeFile(data.filePath(QStringLiteral("list%1.txt").arg(i)), "x");
        } else {
            writeFile(data.filePath(name), "x");
        }
        const QString archive = target.filePath(QStringLiteral("itemback.zip"));
        try {
            safety::writeBackup(data.path(), archive);
            QFAIL("written");
        } catch (const safety::Error& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        // A refused backup makes no archive at all.
        QVERIFY(!QFileInfo::exists(archive));
    }

    // A damaged page in a restored file is a refusal like any other: the program goes on, on
    // the data as it was.
    void damagedPageInTheArchiveIsRefused_data() {
        QTest::addColumn<QString>("file");
        // Which bytes are damaged in the chosen file.
        QTest::addColumn<bool>(
            "schema");  // the table's declaration in page 1, else page 2's header
        for (const char* file : {"items.dat", "items.idx", "items.blb"}) {
            // What the engine finds only when it checks the whole file.
            QTest::addRow("%s, declaration in page 1", file) << QString::fromLatin1(file) << true;
            QTest::addRow("%s, header of page 2", file) << QString::fromLatin1(file) << false;
        }
    }

    void damagedPageInTheArchiveIsRefused() {
        QFETCH(QString, file);
        QFETCH(bool, schema);
        DataSet d;
        // Forty more items, each with a 2000-byte picture, so every file grows past two pages.
        for (int i = 0; i < 40; ++i)
            d.addItem(QStringLiteral("Thing %1").arg(i), QStringLiteral("M%1").arg(i), i,
                      noise(2000, quint32(i)));
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        const ArchiveView v = readArchive(d.backupPath());
        QList<RawEntry> entries;
        for (int i = 0; i < v.names.size(); ++i) {
            QByteArray data = v.data[i];
            if (v.names[i] == file) {
                // Four bytes: the type of the first table's key, or page 2's kind and cell count.
                const qsizetype pageSize = qFromBigEndian<quint16>(data.constData() + 16);
                const qsizetype at =
                    schema ? data.left(pageSize).indexOf("INTEGER PRIMARY KEY") : pageSize;
                // The page size must be at least 512, the declaration found in page 1, and the
                // file longer than two pages, or the damage would land outside the file.
                QVERIFY(pageSize >= 512 && at > 0 && data.size() > 2 * pageSize);
                // Four bytes set to 0xFF, where "INTEGER PRIMARY KEY" first appears in page 1, or
                // at the start of page 2.
                data.replace(at, 4, QByteArray(4, '\xff'));
            }
            entries.append(RawEntry{.name = v.names[i].toUtf8(), .data = data});
        }
        const QString archive = d.elsewhere.filePath(QStringLiteral("damaged.zip"));
        writeFile(archive, rawZip(entries, "Item Backup"));
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        const Files before = d.dataFiles();
        d.states.clear();

        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, kConfirm, Button::Yes);
        dialogs.expectOpenFile(kOpenCaption, archive);
        QStringList unexpected;
        dialogs.setFailureHandler([&](const QString& f) { unexpected << f; });
        QVERIFY(!safety::restoreData(d.tables(), d.path()));
        QCOMPARE(dialogs.events().size(), 3);
        QCOMPARE(dialogs.events()[2].kind, MessageKind::Error);
        QVERIFY2(dialogs.events()[2].text.startsWith(
                     QStringLiteral("The data was not restored from %1: ").arg(archive)),
                 qPrintable(dialogs.events()[2].text));
        QVERIFY2(!dialogs.events()[2].text.contains(".restore-"),
                 qPrintable(dialogs.events()[2].text));
        QCOMPARE(d.states, kClosedAndReopened);
        checkBothOpen(d);
        QCOMPARE(d.dataFiles(), before);  // temporary folders included
        // 44 items: the three first ones, the forty added and the Clock, since the damaged archive
        // was refused.
        QCOMPARE(d.cursorNames().size(), 44);
    }

    // The journals of a replaced table file belong to the data it replaces: left in place, they
    // would be rolled into the restored file.
    void restoreRemovesTheReplacedFilesJournals() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        const QStringList records = DataSet::records(d.path());
        d.addItem(QStringLiteral("Clock"), QStringLiteral("C"), 12, {});
        // Journal files beside the table files, as an earlier write could leave them.
        const QStringList stale{"items.dat-journal",    "items.dat-wal",     "items.dat-shm",
                                "items.dat-mj1A2B3C4D", "items.idx-journal", "items.blb-journal",
                                "items.blb-mj00FF00FF"};
        // Each filled with 600 bytes, so that a journal rolled into a file would damage it.
        for (const QString& name : stale) writeFile(d.dir.filePath(name), noise(600, 9));
        QVERIFY(runRestore(d, d.backupPath(), MessageKind::Information,
                           QStringLiteral("Restore complete")));
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(d.dir.filePath(name)), qPrintable(name));
        // The restored records match the backup; no journal was rolled into them.
        QCOMPARE(DataSet::records(d.path()), records);
        QCOMPARE(contents(d.path()).keys().filter(".restore-"), QStringList());
    }

    // Every text the two commands show passes through the translation.
    void dialogTextsAreTranslated() {
        // Every English text is shown as "<text>", so a text that missed the translation appears
        // without the brackets.
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            return QStringLiteral("<%1>").arg(english);
        });
        core::setLangOpen(true);
        // Turns both settings off again even when a check returns early, so later tests see the
        // English texts.
        const auto off = qScopeGuard([] {
            core::setLangOpen(false);
            core::setTranslationLookup(nullptr);
        });
        DataSet d;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectFolder("<" + kFolderCaption + ">", d.elsewhere.path());
            dialogs.expectMessage(MessageKind::Information,
                                  QStringLiteral("<Backup complete ... zipfile stored in \"%1\">")
                                      .arg(d.backupPath()));
            QVERIFY(safety::backupData(d.tables(), d.path()));
            // The folder dialog's title is translated as well as its caption.
            QCOMPARE(dialogs.events().first().title, "<" + kFolderTitle + ">");
        }
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, "<" + kConfirm + ">", Button::Yes);
        dialogs.expectOpenFile("<" + kOpenCaption + ">", d.backupPath());
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("<Restore complete>"));
        QVERIFY(safety::restoreData(d.tables(), d.path()));
    }

    void restoreFunctionReportsTheComment() {
        DataSet d;
        QVERIFY(
            runBackup(d, d.elsewhere.path(), MessageKind::Information, backupDone(d.backupPath())));
        // The backup's comment, read back as its exact bytes.
        QCOMPARE(safety::archiveComment(d.backupPath()), QByteArray("Item Backup"));
        const QString other = d.elsewhere.filePath(QStringLiteral("other.zip"));
        writeFile(other, rawZip({{.name = "CCATEG.TXT", .data = "x"}}, {}));
        // An archive without a comment gives empty bytes, while a file that is not an archive
        // throws.
        QCOMPARE(safety::archiveComment(other), QByteArray());
        const QString garbage = d.elsewhere.filePath(QStringLiteral("garbage.zip"));
        writeFile(garbage, noise(1000, 4));
        QVERIFY_THROWS_EXCEPTION(safety::Error, safety::archiveComment(garbage));
        d.tblItems.close();
        d.tblCopy.close();
        const Files before = contents(d.path());
        // An archive without the backup's comment is refused with false, not with an exception,
        // and no file changes.
        QVERIFY(!safety::restoreBackup(other, d.path()));
        QCOMPARE(contents(d.path()), before);
    }
};

// Supplies main, which makes the application object the tests run in before it runs every slot of
// TestBackup.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
