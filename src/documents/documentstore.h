#pragma once

// The documents kept for items (photos, receipts, manuals, warranty cards, appraisals, anything
// else a household keeps as a file), any number per item.
//
// The bytes live in the folder "documents" beside the item table, one file per content, named by
// the SHA-256 of its bytes; the index is the single-file table "documents.dat", one record per
// document: the item it belongs to, caption, kind, original file name, size, SHA-256 and the date
// and time it was added. An item is named by the table id of the items table and the item's record
// id, which renaming, restructuring, upgrading and backing up keep.
//
// A document is stored whole or not at all: its bytes are copied to a temporary name in the folder,
// flushed, renamed to their hash without replacing anything, the folder flushed, and only then is
// its record committed. Removing commits the record's deletion first and removes the bytes after,
// when no other record refers to them. Opening collects what a crash between those steps leaves.

#include "platform/error/usererror.h"
#include "platform/table/table.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace documents {

// A failure the user should read.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The same bytes are among the item's documents already: nothing was added. The user is told,
// and the document they have is named by its id.
class DuplicateError : public Error {
public:
    DuplicateError(const QString& text, qint64 existing) : Error(text), m_existing(existing) {}
    qint64 existing() const { return m_existing; }

private:
    qint64 m_existing;
};

// Stored by number in the index: a number is never given another meaning, and one this program
// does not know reads as Other.
enum class Kind { Photo = 0, Receipt = 1, Manual = 2, Warranty = 3, Appraisal = 4, Other = 5 };
inline constexpr std::array<Kind, 6> kKinds{Kind::Photo,    Kind::Receipt,   Kind::Manual,
                                            Kind::Warranty, Kind::Appraisal, Kind::Other};
// The kind's English name ("Photo", "Receipt", ...).
QString kindName(Kind kind);

// The index table (its file is kIndexTable + ".dat") and the folder of the bytes, both in the data
// folder, and the names the bytes' files have there: the lower-case hex SHA-256 of their content.
inline const QString kIndexTable = QStringLiteral("documents");
inline const QString kIndexFile = QStringLiteral("documents.dat");
inline const QString kFolderName = QStringLiteral("documents");
bool isBytesFileName(const QString& name);
// The folder of the documents' thumbnails inside the documents folder: the store leaves it alone,
// and the backup, which takes only the bytes' names, leaves it out.
inline const QString kThumbnailsFolderName = QStringLiteral(".thumbnails");
// The names of copies on their way in: opening a store removes what a crash left of them.
inline const QString kTemporaryPrefix = QStringLiteral(".adding-");
// The mark a store closed with nothing under way leaves in the data folder.
inline const QString kSettledFile = QStringLiteral("documents.settled");

// The largest file a document may be.
inline constexpr qint64 kMaxDocumentSize = qint64(512) * 1024 * 1024;

struct Document {
    qint64 id = 0;  // the index record's id; a removed document's id may be given again
    qint64 item = 0;
    QString caption;
    Kind kind = Kind::Other;
    QString fileName;  // the name the file had when it was added, without its folder
    qint64 size = 0;
    QString sha256;  // lower-case hex
    QDateTime added;

    bool operator==(const Document&) const = default;
};

// What opening found and did about what a crash left.
struct Collection {
    int temporariesRemoved = 0;    // copies cut short
    int strayFilesRemoved = 0;     // bytes no record refers to
    QList<Document> missingBytes;  // records whose bytes are gone; kept, for the user to be told
    int foreignRecords = 0;        // records of another items table; kept, never shown
    // Where a documents folder found without its index was renamed to; empty when none was.
    QString keptFolder;
};

// The points a document passes on its way in and out, for tests that stop the process there.
enum class Step {
    Copying,       // after each part of the bytes is copied to the temporary file
    FileSynced,    // the temporary file is on the disk
    Renamed,       // the bytes have their final name
    FolderSynced,  // the folder's entries are on the disk
    Committed,     // the record is committed
    RowRemoved,    // the record's deletion is committed
    BytesRemoved   // the bytes no record refers to any more are removed
};

class Store {
public:
    // Opens the documents of the inventory whose items table has the given table id in the data
    // folder, creating the index and the folder when missing, and collects what a crash left:
    // temporaries and bytes without a record are removed, records without their bytes kept and
    // reported. The index is locked for the store's life.
    //
    // Closing leaves a mark beside the index (kSettledFile) that says the store was closed with
    // nothing under way, with the stamps of the index, the folder and the watched files (names in
    // the data folder: the items table's files). The mark is removed before the first change of
    // a session. Opening where the mark is there and every stamp still holds skips the collection
    // (and settled() says so): nothing can have been left, and nothing changed the items since.
    Store(const QString& dataFolder, const QString& itemsTableId,
          const QStringList& watchedFiles = {});
    // Whether the data folder has the index: a household that never kept a document has none, and
    // its folder is left as it is.
    static bool existsIn(const QString& dataFolder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const Collection& collection() const { return m_collection; }
    // Whether the store was closed with nothing under way and nothing it watches changed since:
    // then it collected nothing, and no item can have lost its documents' owner (removeOrphans
    // has nothing to do).
    bool settled() const { return m_settled; }
    QString folder() const { return m_folder; }

    // Copies the file in as a document of the item. Throws DuplicateError when the item has the
    // same bytes already, Error for a file that cannot be added (not a regular file, empty, larger
    // than the limit, changed while copied, not enough free space); nothing is left behind then.
    Document add(qint64 item, const QString& sourcePath, const QString& caption, Kind kind);
    // Removes the document; its bytes go when no other document has them. Throws Error when there
    // is no such document.
    void remove(qint64 id);
    // Removes every document of the item together with the item: the records' deletion is
    // committed only when deleteItem returns, and nothing changes when it throws. Returns the
    // number removed.
    int removeItem(qint64 item, const std::function<void()>& deleteItem);
    // Removes the documents of items that no longer exist (an item whose deletion was committed
    // just before a crash), so that a later item given the same record id does not inherit them.
    // For start-up, once the items table is open. Returns the number removed.
    int removeOrphans(const std::function<bool(qint64 item)>& itemExists);

    // For tools that fill a store in bulk (benchmarks, imports of many files): records documents
    // whose bytes the caller has put in the folder under their hash already, all in one
    // transaction, without add's copy, hashing and flushes, which cost a few milliseconds per
    // document. Each document's item, caption, kind, file name, size, hash and time added are
    // recorded as given (its id is not); returns the ids given. Throws std::invalid_argument,
    // recording nothing, when a document's bytes are not in the folder with its size or its item
    // would have the same bytes twice. The hash is not checked against the bytes.
    QList<qint64> importPlaced(const QList<Document>& documents);

    void setCaption(qint64 id, const QString& caption);
    void setKind(qint64 id, Kind kind);

    // The item's documents in the order they were added.
    QList<Document> documentsOf(qint64 item);
    // Throws Error when there is no such document.
    Document document(qint64 id);
    // The file holding the document's bytes. Read it; never write to it or rename it.
    QString filePath(const Document& document) const;
    // The number of documents of every item that has any, in one pass over the index.
    QHash<qint64, int> countsByItem();
    // The items that have a document of the kind.
    QSet<qint64> itemsWith(Kind kind);
    int count();

    // Seams for tests: the size limit, and a call at each step of adding and removing.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    using StepHook = std::function<void(Step)>;
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

private:
    std::unique_ptr<table::Table> openCursor(const QString& index) const;
    table::Table& byHash();
    void collect();
    QStringList stamped() const;
    QByteArray stamps() const;
    void unsettle();
    void settle() noexcept;
    void step(Step s) const;
    Document read(const table::Table& t) const;
    bool findDocument(qint64 id);
    bool referenced(const QString& sha256);
    void removeBytes(const QString& sha256);
    void removeIfUnreferenced(const QString& sha256);
    QString bytesPath(const QString& sha256) const;

    QString m_folder;  // the documents folder
    QString m_dataFolder;
    QString m_owner;  // the items table id
    QStringList m_watched;
    bool m_settled = false;
    QByteArray m_mark;  // the settled mark's content as found, while it is there; else empty
    std::unique_ptr<table::Table> m_byItem;
    std::unique_ptr<table::Table> m_byHash;  // opened when first needed: see byHash()
    Collection m_collection;
    qint64 m_sizeLimit = kMaxDocumentSize;
    StepHook m_hook;
};

}  // namespace documents
