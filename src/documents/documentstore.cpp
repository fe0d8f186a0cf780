/*
 * Keeps each document's bytes once in a folder, under the hex SHA-256 of their content, and one
 * record per document in a single-file index table shared by every inventory, told apart by the
 * Inventory field compared with m_owner. The constructor creates or adopts the index and opens the
 * cursor by inventory and item. It runs collect unless the settled mark equals freshly computed
 * stamps; the hash cursor opens only when first needed. add copies, hashes, flushes and renames
 * the bytes before inserting their record, while remove and removeItem commit deletions before
 * dropping bytes no record refers to. Every change first calls unsettle so the mark is off the
 * disk, and the destructor closes both cursors and then writes a new mark through settle.
 */
#include "documentstore.h"

#include "platform/system/clock.h"
#include "platform/system/durablefiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <stdexcept>
#include <string>
#include <vector>

namespace documents {

namespace {

// The index's field names; Inventory holds the items table id, so one index file can hold the
// records of several inventories side by side.
const QString fInventory = QStringLiteral("Inventory");
const QString fItem = QStringLiteral("ItemId");
const QString fCaption = QStringLiteral("Caption");
const QString fKind = QStringLiteral("Kind");
const QString fFileName = QStringLiteral("FileName");
const QString fSize = QStringLiteral("Size");
const QString fSha = QStringLiteral("Sha256");
const QString fDate = QStringLiteral("DateAdded");
const QString fTime = QStringLiteral("TimeAdded");
// The secondary index, ordered by hash, through which collect and referenced find every record
// holding the same bytes.
const QString kHashIndex = QStringLiteral("HashIndex");

// Room kept beside a copy for the index to grow and the rest of the system to breathe.
constexpr qint64 kSpareSpace = qint64(4) * 1024 * 1024;
// add reads the source in pieces of at most this size (plus one byte), so a large file never sits
// whole in memory.
constexpr qint64 kChunk = qint64(256) * 1024;

// Used both to create the index and as the expected definition of every cursor opened on it; the
// primary index (Inventory, ItemId) keeps each item's records together, and 64 characters fit a
// hex SHA-256.
table::TableDef indexDef() {
    using table::FieldType;
    table::TableDef def;
    def.singleFile = true;
    auto add = [&](const QString& name, FieldType type, int size = 0) {
        table::FieldDef f;
        f.name = name;
        f.type = type;
        f.size = size;
        def.fields.append(f);
    };
    add(fInventory, FieldType::String, 40);
    add(fItem, FieldType::Integer);
    add(fCaption, FieldType::String, 200);
    add(fKind, FieldType::Integer);
    add(fFileName, FieldType::String, 255);
    add(fSize, FieldType::Integer);
    add(fSha, FieldType::String, 64);
    add(fDate, FieldType::Date);
    add(fTime, FieldType::Time);
    table::IndexDef byItem;
    byItem.fields = {fInventory, fItem};
    byItem.primary = true;
    table::IndexDef byHash;
    byHash.name = kHashIndex;
    byHash.fields = {fSha};
    def.indexes = {byItem, byHash};
    return def;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A stored number outside the enum, say 9, matches nothing in kKinds and reads as Other.
Kind kindOf(int stored) {
    for (Kind k : kKinds)
        if (int(k) == stored)
            return k;
    return Kind::Other;
}

// The temporary copy, removed unless it was renamed into place.
class Temporary {
public:
    // QTemporaryFile replaces the XXXXXX at open, so the name always starts with kTemporaryPrefix
    // and collect removes it after a crash; removal is left to the destructor so that a copy
    // renamed into place is never touched.
    explicit Temporary(const QString& folder)
        : m_file(folder + QLatin1Char('/') + kTemporaryPrefix + QStringLiteral("XXXXXX")) {
        m_file.setAutoRemove(false);
    }
    // QTemporaryFile's name is null until it opens, so a copy that never opened creates nothing
    // and removes nothing.
    ~Temporary() {
        if (!m_placed && !m_file.fileName().isEmpty()) {
            m_file.close();
            QFile::remove(m_file.fileName());
        }
    }
    QTemporaryFile& file() { return m_file; }
    void placed() { m_placed = true; }

private:
    QTemporaryFile m_file;
    bool m_placed = false;
};

}  // namespace

QString kindName(Kind kind) {
    switch (kind) {
        case Kind::Photo:
            return QStringLiteral("Photo");
        case Kind::Receipt:
            return QStringLiteral("Receipt");
        case Kind::Manual:
            return QStringLiteral("Manual");
        case Kind::Warranty:
            return QStringLiteral("Warranty");
        case Kind::Appraisal:
            return QStringLiteral("Appraisal");
        case Kind::Other:
            break;
    }
    return QStringLiteral("Other");
}

// Only the lower-case 64-digit hex form that add gives bytes matches: an upper-case hash or a name
// with a suffix does not, and collect leaves such files alone.
bool isBytesFileName(const QString& name) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(name).hasMatch();
}

bool Store::existsIn(const QString& dataFolder) {
    return table::files::exists(dataFolder, kIndexTable);
}

Store::Store(const QString& dataFolder, const QString& itemsTableId,
             const QStringList& watchedFiles)
    : m_folder(QDir(dataFolder).filePath(kFolderName)),
      m_dataFolder(dataFolder),
      m_owner(itemsTableId),
      m_watched(watchedFiles) {
    const table::TableDef def = indexDef();
    // With no index, any entry other than the thumbnails folder makes the folder move aside to
    // <folder>.kept-<stamp>, or .kept-<stamp>-2, -3 and so on when that name is taken; a failed
    // rename throws before the index is created, so the next opening tries again.
    if (!table::files::exists(dataFolder, kIndexTable)) {
        // Bytes without their index cannot be told apart from leftovers; they may be the user's
        // only copy, so they are kept aside rather than collected.
        // Thumbnails are made again from the bytes: alone, they are nothing to keep.
        QStringList names = QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
        names.removeOne(kThumbnailsFolderName);
        if (!names.isEmpty()) {
            const QString stamp = sys::now().toString(QStringLiteral("yyyyMMddhhmmss"));
            QString target = m_folder + QStringLiteral(".kept-") + stamp;
            for (int n = 2; QFileInfo::exists(target); ++n)
                target = m_folder + QStringLiteral(".kept-%1-%2").arg(stamp).arg(n);
            if (sys::renameWithoutReplacing(m_folder, target) != sys::RenameResult::Renamed)
                throw Error(
                    QCoreApplication::translate("documents", "The folder %1 cannot be renamed.")
                        .arg(native(m_folder)));
            m_collection.keptFolder = target;
        }
        table::files::create(dataFolder, kIndexTable, def);
    }
    // Cursor on the table's primary index: its findKey calls take (inventory, item) keys.
    m_byItem = openCursor(QString());
    const QFileInfo info(m_folder);
    // Anything at the path that is not a directory, a dangling symbolic link included, throws;
    // mkpath runs only when nothing is there.
    if (!info.isDir() && (info.exists() || info.isSymLink() || !QDir().mkpath(m_folder)))
        throw Error(QCoreApplication::translate("documents", "The folder %1 cannot be created.")
                        .arg(native(m_folder)));
    // At most 64 KiB is read; a longer mark is cut short and will not match stamps.
    QFile mark(QDir(m_dataFolder).filePath(kSettledFile));
    if (mark.open(QIODevice::ReadOnly))
        m_mark = mark.read(64 * 1024);
    // A mark that exists but reads as empty becomes "?", which never equals stamps, so the opening
    // collects and unsettle still removes the file before the first change.
    if (mark.exists() && m_mark.isEmpty())
        m_mark = QByteArrayLiteral("?");  // there, but unreadable: removed before a change
    m_settled = !m_mark.isEmpty() && m_mark == stamps();
    if (!m_settled)
        collect();
}

std::unique_ptr<table::Table> Store::openCursor(const QString& index) const {
    auto t = std::make_unique<table::Table>();
    t->setDatabaseName(m_dataFolder);
    t->setTableName(kIndexTable);
    t->setExpectedDefinition(indexDef());
    t->open();
    t->setIndexName(index);
    return t;
}

// Ordering the whole index by hash takes a while with hundreds of thousands of documents, and a
// settled opening needs none of it: the cursor opens when first asked for.
table::Table& Store::byHash() {
    if (!m_byHash)
        m_byHash = openCursor(kHashIndex);
    return *m_byHash;
}

// Closing the cursors before settle makes the stamps it writes match the index file as the next
// opening finds it.
Store::~Store() {
    // The index closed first, so that its stamp is the one the next opening finds.
    m_byItem.reset();
    m_byHash.reset();
    settle();
}

// One line for each file the mark watches: the index, the folder of the bytes (whose entries
// change with every file added or removed) and the watched files of the items table.
QStringList Store::stamped() const {
    const QDir data(m_dataFolder);
    QStringList paths{data.filePath(kIndexFile), m_folder};
    // The order is fixed (index, folder, watched files), so equal marks mean equal stamps for the
    // same files.
    for (const QString& name : m_watched) paths << data.filePath(name);
    return paths;
}

QByteArray Store::stamps() const {
    // The items table's id too: an inventory made in place of another is not the one that
    // closed the store.
    QByteArray text = QByteArrayLiteral("documents settled 1\nitems ") + m_owner.toUtf8() + '\n';
    for (const QString& path : stamped())
        text += QFileInfo(path).fileName().toUtf8() + ' ' + sys::fileStamp(path) + '\n';
    return text;
}

// Before the first change of a session: the mark goes, and that is on the disk before the
// change begins, so that a crash in it is collected at the next opening.
void Store::unsettle() {
    // An empty m_mark means no mark was found or it was removed earlier this session, so later
    // changes skip the disk work; a failed removal throws before the change starts.
    m_settled = false;
    if (m_mark.isEmpty())
        return;
    const QString path = QDir(m_dataFolder).filePath(kSettledFile);
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw Error(QCoreApplication::translate("documents", "The file %1 cannot be removed.")
                        .arg(native(path)));
    if (!sys::syncFolder(m_dataFolder))
        throw Error(QCoreApplication::translate("documents", "The folder %1 cannot be written.")
                        .arg(native(m_dataFolder)));
    m_mark.clear();
}

// At closing, with nothing under way. A mark that cannot be written costs the next opening a
// collection, nothing more.
void Store::settle() noexcept {
    try {
        // Nothing changed since opening: the mark on disk already holds these stamps.
        if (!m_mark.isEmpty() && m_mark == stamps())
            return;
        // A change made after the mark within the same tick of the clock would keep the stamps.
        if (!sys::waitPastLastChanges(stamped()))
            return;
        const QByteArray now = stamps();
        // QSaveFile writes elsewhere and renames on commit, so a half-written mark never stands
        // under its name; any failure leaves no mark and costs only a collection.
        QSaveFile mark(QDir(m_dataFolder).filePath(kSettledFile));
        if (!mark.open(QIODevice::WriteOnly) || mark.write(now) != now.size() ||
            !sys::syncFile(mark) || !mark.commit())
            return;
        sys::syncFolder(m_dataFolder);
    } catch (...) {
    }
}

void Store::step(Step s) const {
    if (m_hook)
        m_hook(s);
}

QString Store::bytesPath(const QString& sha256) const {
    return m_folder + QLatin1Char('/') + sha256;
}

QString Store::filePath(const Document& document) const {
    return bytesPath(document.sha256);
}

// The document's id is the cursor's record id; the kind passes through kindOf, and the date and
// time fields join into one QDateTime.
Document Store::read(const table::Table& t) const {
    Document d;
    d.id = t.recordId();
    d.item = t.asInteger(fItem);
    d.caption = t.asString(fCaption);
    d.kind = kindOf(t.asInteger(fKind));
    d.fileName = t.asString(fFileName);
    d.size = t.asInteger(fSize);
    d.sha256 = t.asString(fSha);
    d.added = QDateTime(t.asDate(fDate), t.asTime(fTime));
    return d;
}

// Hashes referenced by any inventory are kept, since every inventory in the data folder shares the
// one bytes folder; only this inventory's records are checked for missing bytes.
void Store::collect() {
    const QByteArray owner = m_owner.toUtf8();
    QSet<QString> referenced;
    QSet<QString> own;
    table::Table& t = byHash();
    const int inventory = t.fieldIndex(fInventory), hash = t.fieldIndex(fSha);
    t.scanShown({inventory, hash}, [&](qsizetype, const table::RawRecord& r) {
        const QString sha = QString::fromUtf8(r.text(hash));
        referenced.insert(sha);
        if (r.text(inventory) == owner)
            own.insert(sha);
        else
            ++m_collection.foreignRecords;
    });
    QSet<QString> present;
    const QDir folder(m_folder);
    bool removed = false;
    // Only files are listed, so the thumbnails folder stays; files neither temporary nor
    // hash-named are left, and a removal that fails is neither counted nor retried.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(kTemporaryPrefix)) {
            if (QFile::remove(folder.filePath(name))) {
                ++m_collection.temporariesRemoved;
                removed = true;
            }
        } else if (isBytesFileName(name)) {
            if (referenced.contains(name)) {
                present.insert(name);
            } else if (QFile::remove(folder.filePath(name))) {
                ++m_collection.strayFilesRemoved;
                removed = true;
            }
        }
    }
    // One folder flush for all removals, and only when something was removed.
    if (removed)
        sys::syncFolder(m_folder);
    for (const QString& sha : std::as_const(own)) {
        if (present.contains(sha))
            continue;
        // findKey stands on the first record with the hash; the walk stops at the first other
        // hash, and records of other inventories holding it are skipped rather than reported.
        for (bool found = t.findKey({sha}); found && !t.eof(); t.next()) {
            if (t.asString(fSha) != sha)
                break;
            if (t.asString(fInventory) == m_owner)
                m_collection.missingBytes.append(read(t));
        }
    }
}

bool Store::findDocument(qint64 id) {
    // A record of another inventory with this id counts as absent, so one inventory never reads or
    // changes another's documents.
    return m_byItem->gotoRecordId(id) && m_byItem->asString(fInventory) == m_owner;
}

Document Store::document(qint64 id) {
    if (!findDocument(id))
        throw Error(QCoreApplication::translate("documents", "The document cannot be found."));
    return read(*m_byItem);
}

QList<Document> Store::documentsOf(qint64 item) {
    QList<Document> out;
    // The primary key begins with (owner, item), so the item's records follow one another from the
    // found position; the first record of another item or inventory ends the walk.
    for (bool found = m_byItem->findKey({m_owner, item}); found && !m_byItem->eof();
         m_byItem->next()) {
        if (m_byItem->asInteger(fItem) != item || m_byItem->asString(fInventory) != m_owner)
            break;
        out.append(read(*m_byItem));
    }
    return out;
}

Document Store::add(qint64 item, const QString& sourcePath, const QString& caption, Kind kind) {
    const QString name = native(sourcePath);
    // Unsettled before any check, so even a rejected file leaves the mark removed and the next
    // opening collects.
    unsettle();
    sys::RegularFileReader source;
    switch (source.open(sourcePath)) {
        case sys::RegularFileReader::Result::Opened:
            break;
        case sys::RegularFileReader::Result::Missing:
            throw Error(
                QCoreApplication::translate("documents", "The file %1 does not exist.").arg(name));
        case sys::RegularFileReader::Result::NotRegular:
            throw Error(QCoreApplication::translate("documents",
                                                    "%1 is not a regular file and cannot be added.")
                            .arg(name));
        case sys::RegularFileReader::Result::Failed:
            throw Error(QCoreApplication::translate("documents", "The file %1 cannot be read: %2.")
                            .arg(name, source.errorString()));
    }
    const qint64 size = source.size();
    if (size == 0)
        throw Error(
            QCoreApplication::translate("documents", "The file %1 is empty and cannot be added.")
                .arg(name));
    // The limit shows as whole megabytes rounded up: 1572864 bytes gives (1572864 + 1048575) >> 20
    // = 2 MB, and the default 512 MiB gives 512.
    if (size > m_sizeLimit)
        throw Error(QCoreApplication::translate(
                        "documents", "The file %1 is larger than %2 MB and cannot be added.")
                        .arg(name)
                        .arg((m_sizeLimit + (1 << 20) - 1) >> 20));
    QStorageInfo storage(m_folder);
    storage.refresh();
    // Skipped when the volume's figures are invalid or unknown; a 10 MiB file needs at least 14
    // MiB free.
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < size + kSpareSpace)
        throw Error(QCoreApplication::translate(
                        "documents", "There is not enough free space in %1 to add the file %2.")
                        .arg(native(m_folder), name));

    // Declared before any later throw, so every failure from here on removes the partial copy.
    Temporary temporary(m_folder);
    QTemporaryFile& copy = temporary.file();
    const auto cannotWrite = [&] {
        return Error(QCoreApplication::translate("documents", "The file %1 cannot be written: %2.")
                         .arg(native(copy.fileName()), copy.errorString()));
    };
    if (!copy.open())
        throw Error(QCoreApplication::translate("documents", "The folder %1 cannot be written.")
                        .arg(native(m_folder)));
    const auto changed = [&] {
        return Error(QCoreApplication::translate(
                         "documents", "The file %1 changed while it was copied; it was not added.")
                         .arg(name));
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // One byte more than the expected size detects growth on the first read: for a 100-byte file
    // the buffer holds 101, and a source grown to 150 bytes returns 101, above the size, which
    // throws.
    std::vector<char> buffer(std::size_t(std::min(size, kChunk)) + 1);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = source.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            throw Error(QCoreApplication::translate("documents", "The file %1 cannot be read: %2.")
                            .arg(name, source.errorString()));
        if (n == 0)
            break;
        copied += n;
        if (copied > size)
            throw changed();
        hash.addData(QByteArrayView(buffer.data(), n));
        if (copy.write(buffer.data(), n) != n)
            throw cannotWrite();
        step(Step::Copying);
    }
    // A source that shrank ends short of its size.
    if (copied != size)
        throw changed();
    // Flushed before the rename, so the final name never points at bytes that are not yet on the
    // disk.
    if (!sys::syncFile(copy))
        throw cannotWrite();
    copy.close();
    step(Step::FileSynced);
    source.close();
    // toHex gives lower-case digits, the form isBytesFileName expects.
    const QString sha = QString::fromLatin1(hash.result().toHex());

    // Checked only after hashing, since the hash is what identifies the bytes; Temporary removes
    // the copy when this throws.
    for (const Document& d : documentsOf(item))
        if (d.sha256 == sha)
            throw DuplicateError(
                QCoreApplication::translate("documents",
                                            "The file %1 is among the item's documents already.")
                    .arg(name),
                d.id);

    const QString target = bytesPath(sha);
    switch (sys::renameWithoutReplacing(copy.fileName(), target)) {
        case sys::RenameResult::Renamed:
            temporary.placed();
            break;
        // A regular file of the same size is taken as the same bytes: the copy is not placed and
        // Temporary removes it.
        case sys::RenameResult::TargetExists:
            // The same bytes are kept for another item already (or were left by a crash, to
            // be kept now); a file of that name with another size is no copy of them.
            if (QFileInfo(target).size() != size || !QFileInfo(target).isFile()) {
                if (!QFile::remove(target) ||
                    sys::renameWithoutReplacing(copy.fileName(), target) !=
                        sys::RenameResult::Renamed)
                    throw Error(
                        QCoreApplication::translate("documents", "The file %1 cannot be written.")
                            .arg(native(target)));
                temporary.placed();
            }
            break;
        case sys::RenameResult::Failed:
            throw Error(QCoreApplication::translate("documents", "The file %1 cannot be written.")
                            .arg(native(target)));
    }
    step(Step::Renamed);
    // The folder's new entry is on the disk before the record is committed, so a committed record
    // never names bytes a crash could lose.
    if (!sys::syncFolder(m_folder))
        throw Error(QCoreApplication::translate("documents", "The folder %1 cannot be written.")
                        .arg(native(m_folder)));
    step(Step::FolderSynced);

    const QDateTime now = sys::now();
    table::Table& t = *m_byItem;
    try {
        t.insert();
        t.setValue(fInventory, m_owner);
        t.setValue(fItem, item);
        t.setValue(fCaption, caption);
        t.setValue(fKind, int(kind));
        t.setValue(fFileName, QFileInfo(sourcePath).fileName());
        t.setValue(fSize, size);
        t.setValue(fSha, sha);
        t.setValue(fDate, now.date());
        t.setValue(fTime, now.time());
        t.post();
    } catch (...) {
        // The pending insert is cancelled first; the bytes then go only when no record refers to
        // them, so bytes shared with another item stay.
        if (t.editing())
            t.cancel();
        removeIfUnreferenced(sha);
        throw;
    }
    step(Step::Committed);
    return read(t);
}

bool Store::referenced(const QString& sha256) {
    // Any record with the hash counts, whatever its inventory.
    return byHash().findKey({sha256});
}

void Store::removeBytes(const QString& sha256) {
    const QString path = bytesPath(sha256);
    // Bytes already missing are no error; the folder flush's result is not checked.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw Error(QCoreApplication::translate("documents", "The file %1 cannot be removed.")
                        .arg(native(path)));
    sys::syncFolder(m_folder);
}

void Store::removeIfUnreferenced(const QString& sha256) {
    if (!referenced(sha256))
        removeBytes(sha256);
}

void Store::remove(qint64 id) {
    if (!findDocument(id))
        throw Error(QCoreApplication::translate("documents", "The document cannot be found."));
    unsettle();
    // The hash is read before the deletion takes the record away.
    const QString sha = m_byItem->asString(fSha);
    // The record goes before its bytes: a crash between them leaves stray bytes, which collect
    // removes, never a record without its bytes.
    m_byItem->deleteRecord();
    step(Step::RowRemoved);
    removeIfUnreferenced(sha);
    step(Step::BytesRemoved);
}

int Store::removeItem(qint64 item, const std::function<void()>& deleteItem) {
    unsettle();
    QSet<QString> hashes;
    int removed = 0;
    table::Table& t = *m_byItem;
    t.startTransaction();
    try {
        // No next() here: each pass reads the record the cursor stands on after the last deletion.
        for (bool found = t.findKey({m_owner, item}); found && !t.eof();) {
            if (t.asInteger(fItem) != item || t.asString(fInventory) != m_owner)
                break;
            hashes.insert(t.asString(fSha));
            t.deleteRecord();
            ++removed;
        }
        // Runs inside the transaction, so a throw rolls back the records' deletion as well.
        if (deleteItem)
            deleteItem();
        t.commit();
    } catch (...) {
        t.rollback();
        throw;
    }
    step(Step::RowRemoved);
    // Bytes go only after the commit and only where no record still refers to them.
    for (const QString& sha : std::as_const(hashes)) removeIfUnreferenced(sha);
    step(Step::BytesRemoved);
    return removed;
}

int Store::removeOrphans(const std::function<bool(qint64 item)>& itemExists) {
    int removed = 0;
    QSet<qint64> gone;
    // The items are gathered in one scan before any removal, so deletions never disturb the scan;
    // each item is then removed in a transaction of its own.
    const QHash<qint64, int> counts = countsByItem();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!itemExists(it.key()))
            gone.insert(it.key());
    for (qint64 item : std::as_const(gone)) removed += removeItem(item, {});
    return removed;
}

QList<qint64> Store::importPlaced(const QList<Document>& documents) {
    QHash<qint64, QSet<QString>> hashesOf;
    for (const Document& d : documents) {
        const QFileInfo bytes(bytesPath(d.sha256));
        // All checks run before unsettle and the transaction, so invalid input changes nothing,
        // the mark included.
        if (!isBytesFileName(d.sha256) || !bytes.isFile() || bytes.size() != d.size)
            throw std::invalid_argument("the bytes of " + d.sha256.toStdString() +
                                        " are not in the documents folder with their size");
        auto known = hashesOf.find(d.item);
        if (known == hashesOf.end()) {
            known = hashesOf.insert(d.item, {});
            for (const Document& had : documentsOf(d.item)) known->insert(had.sha256);
        }
        // Catches repeats against the item's stored documents and within the batch: two documents
        // of item 7 with the same hash make the second one throw.
        if (known->contains(d.sha256))
            throw std::invalid_argument("the item " + std::to_string(d.item) + " has the bytes " +
                                        d.sha256.toStdString() + " twice");
        known->insert(d.sha256);
    }
    unsettle();
    QList<qint64> ids;
    ids.reserve(documents.size());
    table::Table& t = *m_byItem;
    t.startTransaction();
    try {
        for (const Document& d : documents) {
            t.insert();
            t.setValue(fInventory, m_owner);
            t.setValue(fItem, d.item);
            t.setValue(fCaption, d.caption);
            t.setValue(fKind, int(d.kind));
            t.setValue(fFileName, d.fileName);
            t.setValue(fSize, d.size);
            t.setValue(fSha, d.sha256);
            t.setValue(fDate, d.added.date());
            t.setValue(fTime, d.added.time());
            t.post();
            ids.append(t.recordId());
        }
        t.commit();
    } catch (...) {
        // A failed insert is cancelled before the rollback undoes the records already posted.
        if (t.editing())
            t.cancel();
        t.rollback();
        throw;
    }
    return ids;
}

void Store::setCaption(qint64 id, const QString& caption) {
    // The lookup precedes unsettle, so a missing id throws and leaves the mark in place.
    if (!findDocument(id))
        throw Error(QCoreApplication::translate("documents", "The document cannot be found."));
    unsettle();
    m_byItem->edit();
    m_byItem->setValue(fCaption, caption);
    m_byItem->post();
}

void Store::setKind(qint64 id, Kind kind) {
    if (!findDocument(id))
        throw Error(QCoreApplication::translate("documents", "The document cannot be found."));
    unsettle();
    m_byItem->edit();
    m_byItem->setValue(fKind, int(kind));
    m_byItem->post();
}

QHash<qint64, int> Store::countsByItem() {
    const QByteArray owner = m_owner.toUtf8();
    QHash<qint64, int> counts;
    const int inventory = m_byItem->fieldIndex(fInventory), itemField = m_byItem->fieldIndex(fItem);
    // The stored inventory's bytes are compared with the owner's UTF-8, so only this inventory's
    // records count; items without documents have no entry.
    m_byItem->scanShown({inventory, itemField}, [&](qsizetype, const table::RawRecord& r) {
        if (r.text(inventory) == owner)
            ++counts[r.integer(itemField)];
    });
    return counts;
}

QSet<qint64> Store::itemsWith(Kind kind) {
    const QByteArray owner = m_owner.toUtf8();
    QSet<qint64> items;
    const int inventory = m_byItem->fieldIndex(fInventory), itemField = m_byItem->fieldIndex(fItem),
              kindField = m_byItem->fieldIndex(fKind);
    m_byItem->scanShown(
        {inventory, itemField, kindField}, [&](qsizetype, const table::RawRecord& r) {
            // Stored numbers pass through kindOf, so asking for Other also finds numbers this
            // program does not know.
            if (r.text(inventory) == owner && kindOf(int(r.integer(kindField))) == kind)
                items.insert(r.integer(itemField));
        });
    return items;
}

int Store::count() {
    int n = 0;
    for (int c : countsByItem()) n += c;
    return n;
}

}  // namespace documents
