/*
 * Writes a claim pack: the claim PDF, an items CSV, copies of the documents and a SHA-256
 * manifest. These are built in a hidden temporary folder inside the target folder. A Writer counts
 * progress against a total fixed in advance, checks for cancel between files and inside copy
 * loops, and records each file's hash in order. In error messages it replaces temporary paths with
 * the names they would have in the finished pack. A folder pack renames the temporary tree itself
 * into place; a zip pack packs the tree into a hidden temporary zip and renames that. Renaming
 * never replaces anything: a taken name moves on to "name (2)", "name (3)" and so on.
 */
#include "claims/pack.h"

#include "claims/packnames.h"
#include "platform/system/durablefiles.h"
#include "platform/system/formatsettings.h"
#include "safety/export.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace claims {

// Built before the work starts and passed in, so the writers only read these texts. The %1, %2 and
// %3 markers are filled by the messages' users.
PackTexts packTexts() {
    PackTexts t;
    t.columns = {QCoreApplication::translate("claims", "Item Name"),
                 QCoreApplication::translate("claims", "Model"),
                 QCoreApplication::translate("claims", "Serial No"),
                 QCoreApplication::translate("claims", "Location"),
                 QCoreApplication::translate("claims", "Category"),
                 QCoreApplication::translate("claims", "Date purchased"),
                 QCoreApplication::translate("claims", "Original Cost"),
                 QCoreApplication::translate("claims", "Claimed value"),
                 QCoreApplication::translate("claims", "Documents")};
    t.cannotCreate = QCoreApplication::translate(
        "claims", "The claim pack cannot be made: %1 cannot be created: %2.");
    t.cannotWrite = QCoreApplication::translate(
        "claims", "The claim pack cannot be made: %1 cannot be written: %2.");
    t.cannotRead = QCoreApplication::translate(
        "claims",
        "The claim pack cannot be made: the document %1 of the item %2 cannot be read: %3.");
    t.cannotRename = QCoreApplication::translate(
        "claims", "The claim pack cannot be made: %1 cannot be renamed to %2: %3.");
    return t;
}

namespace {

// Writes cents with the given decimal separator and no grouping: -12345 with ',' gives "-123,45",
// and 5 gives "0,05". A missing amount gives an empty field.
QString amount(const std::optional<qint64>& cents, QChar separator) {
    if (!cents)
        return {};
    const qint64 magnitude = *cents < 0 ? -*cents : *cents;
    return (*cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           separator + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

namespace {

// A line as spreadsheets read comma-separated values: the program's form (every value quoted,
// commas between, CR LF at the end), with a double quote in a value written twice. The export
// writes quotes as they are, for the programs that read it; an insurer's spreadsheet would split
// a name such as 12" monitor in the wrong place.
QByteArray spreadsheetLine(QStringList values) {
    for (QString& v : values) v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return safety::csvLine(values);
}

}  // namespace

// A header row from the column texts, then one row per item in claim order. The last column counts
// the item's documents, which is 0 when documents were not included.
QByteArray itemsCsv(const Claim& claim, const PackTexts& texts) {
    const QChar separator = sys::formatSettings().decimalSeparator;
    QByteArray out = spreadsheetLine(texts.columns);
    for (const ClaimItem& item : claim.items)
        out += spreadsheetLine(
            {item.name, item.model, item.serialNumber, item.location, item.category,
             item.purchased.isValid() ? sys::formatShortDate(item.purchased) : QString(),
             amount(item.originalCents, separator), amount(item.claimedCents, separator),
             QString::number(item.documents.size())});
    return out;
}

namespace {

// 1 MiB, the buffer size for hashing and copying.
constexpr qint64 kChunk = 1 << 20;

// Writes every byte, going on after a short write so that the one that fails tells why (a full
// disk or a file size limit cuts a write short first).
bool writeAll(QFile& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Shared on the worker thread by writeTree, zipTree and writePack. It keeps references to the
// texts and progress, so both must outlive it. The manifest is the list of written files with
// their hashes, in writing order.
class Writer {
public:
    Writer(const PackTexts& texts, const Progress& progress, qint64 total)
        : m_texts(texts), m_progress(progress), m_total(total) {}

    void step(qint64 count = 1) {
        m_done += count;
        report(m_done);
    }
    // done is capped at the total, so overshooting steps never report more than the whole.
    void report(qint64 done) const {
        if (m_progress.report)
            m_progress.report(std::min(done, m_total), m_total);
    }
    void checkCancel() const {
        if (m_progress.cancelled())
            throw Cancelled();
    }
    bool cancelled() const { return m_progress.cancelled(); }
    const std::atomic<bool>* cancelFlag() const { return m_progress.cancel; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

    // Failures name a file of the temporary tree (or the temporary zip file) by the name it
    // would have had in the finished pack.
    void showAs(const QString& temporary, const QString& shown) {
        m_shown.append({temporary, shown});
    }
    // With temporary T shown as F, "T/documents/x.pdf" becomes "F/documents/x.pdf". The '/' in the
    // test keeps a sibling whose name only begins with T from matching. Mappings apply in the
    // order added.
    [[noreturn]] void fail(const QString& text, const QString& path, const QString& reason) const {
        QString named = path;
        for (const auto& [temporary, shown] : m_shown)
            if (named == temporary || named.startsWith(temporary + u'/'))
                named = shown + named.mid(temporary.size());
        throw Error(QString(text).arg(QDir::toNativeSeparators(named), reason));
    }

    // Writes bytes to a new file and notes its hash.
    void writeFile(const QString& root, const QString& relative, const QByteArray& bytes) {
        const QString path = root + u'/' + relative;
        QFile f(path);
        // NewOnly refuses an existing file, so nothing is overwritten. Unbuffered makes a failed
        // write show up at the write itself.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            fail(m_texts.cannotCreate, path, f.errorString());
        if (!writeAll(f, bytes.constData(), bytes.size()) || !f.flush())
            fail(m_texts.cannotWrite, path, f.errorString());
        // Closing can still fail, so the file's error is checked afterwards.
        f.close();
        if (f.error() != QFileDevice::NoError)
            fail(m_texts.cannotWrite, path, f.errorString());
        // The hash comes from the bytes in memory, so the file is not read back.
        m_manifest.append({relative, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)});
    }

    // Notes the hash of a file another writer made.
    void hashFile(const QString& root, const QString& relative) {
        // Reads back a file another writer made, 1 MiB at a time with a cancel check per chunk. A
        // read failure is reported as a failed write because the file is part of the pack.
        const QString path = root + u'/' + relative;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(m_texts.cannotWrite, path, f.errorString());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        for (;;) {
            checkCancel();
            const qint64 n = f.read(buffer.data(), kChunk);
            if (n < 0)
                fail(m_texts.cannotWrite, path, f.errorString());
            if (n == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), n));
        }
        m_manifest.append({relative, hash.result()});
    }

    // Copies a document's bytes from the store, hashing them on the way.
    void copyDocument(const QString& root, const ClaimItem& item, const PackedDocument& d) {
        const QString path = root + u'/' + d.packPath;
        // A folder that cannot be made fails the file's creation below, with the reason.
        QDir().mkpath(QFileInfo(path).path());
        sys::RegularFileReader in;
        // A source that will not open is named by document and item, with "-" when there is no
        // reason. It does not go through fail because the source lies outside the tree.
        if (in.open(d.sourcePath) != sys::RegularFileReader::Result::Opened)
            throw Error(
                QString(m_texts.cannotRead)
                    .arg(d.document.fileName, item.name,
                         in.errorString().isEmpty() ? QStringLiteral("-") : in.errorString()));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            fail(m_texts.cannotCreate, path, out.errorString());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        for (;;) {
            // Checked per chunk, so even a large document stops within 1 MiB of a cancel.
            checkCancel();
            const qint64 n = in.read(buffer.data(), kChunk);
            if (n < 0)
                throw Error(QString(m_texts.cannotRead)
                                .arg(d.document.fileName, item.name, in.errorString()));
            if (n == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), n));
            if (!writeAll(out, buffer.constData(), n))
                fail(m_texts.cannotWrite, path, out.errorString());
        }
        if (!out.flush())
            fail(m_texts.cannotWrite, path, out.errorString());
        out.close();
        if (out.error() != QFileDevice::NoError)
            fail(m_texts.cannotWrite, path, out.errorString());
        // The hash covers the bytes as read, which are the bytes written.
        m_manifest.append({d.packPath, hash.result()});
    }

    QByteArray manifest() const {
        QByteArray out;
        // One line per file: hex hash, two spaces, relative path, newline, the layout sha256sum -c
        // reads.
        for (const auto& [relative, hash] : m_manifest)
            out += hash.toHex() + "  " + relative.toUtf8() + '\n';
        return out;
    }
    QStringList files() const {
        QStringList names;
        for (const auto& entry : m_manifest) names << entry.first;
        return names;
    }

private:
    const PackTexts& m_texts;
    const Progress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    QList<std::pair<QString, QByteArray>> m_manifest;
    QList<std::pair<QString, QString>> m_shown;
};

// The pack's tree in a folder.
void writeTree(Writer& w, const Claim& claim, const QString& root, const PdfWriter& writePdf,
               const PackTexts& texts) {
    // The PDF gets one step per item, with at least one. Its own progress is scaled into that
    // span: with start 0 and 4 items, a report of 1 of 2 gives 0 + 1*4/2 = 2.
    const qint64 pdfSteps = std::max<qint64>(1, claim.items.size());
    w.checkCancel();
    Progress pdfProgress;
    const qint64 start = w.done();
    pdfProgress.report = [&w, start, pdfSteps](qint64 done, qint64 total) {
        w.report(start + (total > 0 ? done * pdfSteps / total : 0));
    };
    // The PDF writer shares the same cancel flag, so it can stop part-way.
    pdfProgress.cancel = w.cancelFlag();
    writePdf(claim, root + QStringLiteral("/claim.pdf"), pdfProgress);
    // After the PDF, done is set to the end of its span whatever the PDF last reported.
    w.step(pdfSteps);
    w.checkCancel();
    // Hashed after it is written, so claim.pdf is the first manifest entry.
    w.hashFile(root, QStringLiteral("claim.pdf"));
    w.writeFile(root, QStringLiteral("items.csv"), itemsCsv(claim, texts));
    w.step();
    for (const ClaimItem& item : claim.items) {
        for (const PackedDocument& d : item.documents) {
            w.checkCancel();
            w.copyDocument(root, item, d);
            w.step();
        }
    }
    // The manifest is written last and so lists every other file but not itself.
    w.checkCancel();
    const QByteArray manifest = w.manifest();
    w.writeFile(root, QStringLiteral("manifest.sha256"), manifest);
    w.step();
}

// zip_discard frees an archive without writing it, which is what happens on any throw before a
// successful close.
struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

QString zipError(zip_t* za) {
    return QString::fromUtf8(zip_strerror(za));
}

// Packs the tree into a zip file under the folder name prefix, the members in the manifest's
// order and the manifest last. libzip writes the archive when it closes it.
void zipTree(Writer& w, const QString& root, const QStringList& files, const QString& zipPath,
             const QString& prefix, const PackTexts& texts) {
    int code = 0;
    // TRUNCATE because the temporary zip file already exists, created empty by QTemporaryFile.
    ZipArchive za(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        // fail names the zip by its pack name, since writePack registers it with showAs first.
        w.fail(texts.cannotCreate, zipPath, reason);
    }
    for (const QString& name : files) {
        w.checkCancel();
        const QString path = root + u'/' + name;
        zip_source_t* source =
            zip_source_file(za.get(), QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            w.fail(texts.cannotWrite, zipPath, zipError(za.get()));
        const zip_int64_t index = zip_file_add(
            za.get(), (prefix + u'/' + name).toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A source that was not added still belongs to the caller and must be freed; once added,
        // the archive owns it.
        if (index < 0) {
            zip_source_free(source);
            w.fail(texts.cannotWrite, zipPath, zipError(za.get()));
        }
        // The documents and claim.pdf (its pages and pictures are compressed streams) are
        // compressed already; deflating them again costs time for nothing. The texts are small.
        const bool compressed =
            name.startsWith(QLatin1String("documents/")) || name == QLatin1String("claim.pdf");
        zip_set_file_compression(za.get(), zip_uint64_t(index),
                                 compressed ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
    }
    // zip_close does the packing. Its progress fraction is mapped onto one step per file: with 5
    // files, 0.4 gives start + 2.
    const qint64 start = w.done();
    const qint64 steps = files.size();
    // State lives on the stack until zip_close returns, and the callbacks only run during the
    // close.
    struct State {
        Writer* w;
        qint64 start, steps;
    } state{&w, start, steps};
    zip_register_progress_callback_with_state(
        za.get(), 0.01,
        [](zip_t*, double fraction, void* data) {
            const auto* s = static_cast<State*>(data);
            s->w->report(s->start + qint64(fraction * double(s->steps)));
        },
        nullptr, &state);
    // The cancel callback returning 1 makes zip_close fail. checkCancel then throws Cancelled
    // instead of a write error.
    zip_register_cancel_callback_with_state(
        za.get(),
        [](zip_t*, void* data) { return static_cast<State*>(data)->w->cancelled() ? 1 : 0; },
        nullptr, &state);
    if (zip_close(za.get()) != 0) {
        w.checkCancel();
        w.fail(texts.cannotWrite, zipPath, zipError(za.get()));
    }
    // After a successful close the archive is already freed, so the pointer is released rather
    // than discarded.
    za.release();
    w.step(steps);
}

// Gives the finished pack at `from` the first free name of base (numbered when taken), never
// replacing anything; returns the path it took.
QString placePack(const QString& from, const QString& folder, const QString& base,
                  const QString& extension, const PackTexts& texts) {
    // Tries "base", then "base (2)", "base (3)" and so on. A dangling symbolic link also counts as
    // taken, because exists() is false for it but isSymLink() is true. TargetExists covers a name
    // taken between the check and the rename.
    for (int n = 1;; ++n) {
        const QString name = (n == 1 ? base : base + QStringLiteral(" (%1)").arg(n)) + extension;
        const QString to = folder + u'/' + name;
        const QFileInfo there(to);
        if (there.exists() || there.isSymLink())
            continue;
        switch (sys::renameWithoutReplacing(from, to)) {
            case sys::RenameResult::Renamed:
                return to;
            case sys::RenameResult::TargetExists:
                continue;
            case sys::RenameResult::Failed:
                throw Error(QString(texts.cannotRename)
                                .arg(QDir::toNativeSeparators(from), name,
                                     QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
}

// The first name of base not taken in the folder, as a folder or as a zip file.
QString freeName(const QString& folder, const QString& base, const QString& extension) {
    // Uses the same numbering as placePack but returns the name without the extension. It is only
    // a prediction for messages and the zip's inner folder; placePack chooses again at the end.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral(" (%1)").arg(n);
        const QFileInfo there(folder + u'/' + name + extension);
        if (!there.exists() && !there.isSymLink())
            return name;
    }
}

}  // namespace

QString writePack(const Claim& claim, const QString& targetFolder, PackForm form,
                  const PdfWriter& writePdf, const PackTexts& texts, const Progress& progress) {
    // Made absolute so error messages and the returned path are absolute.
    const QString folder = QDir(targetFolder).absolutePath();
    const QString base = packName(claim.prepared);
    const QString extension = form == PackForm::Zip ? QStringLiteral(".zip") : QString();

    // The PDF's items, the CSV, each document and the manifest; then each file zipped.
    qint64 documentCount = 0;
    for (const ClaimItem& item : claim.items) documentCount += item.documents.size();
    // For example, 3 items and 2 documents zipped give 3 + 1 + 2 + 1 + (2 + 3) = 12. The zip part
    // is one step per file: claim.pdf, items.csv, the manifest and each document.
    const qint64 total = std::max<qint64>(1, claim.items.size()) + 1 + documentCount + 1 +
                         (form == PackForm::Zip ? documentCount + 3 : 0);
    Writer w(texts, progress, total);
    w.report(0);

    // Hidden and in the target folder, so the final rename stays on one file system. The folder
    // removes itself when anything throws.
    QTemporaryDir tree(folder + QStringLiteral("/.") + base + QStringLiteral("-XXXXXX"));
    if (!tree.isValid())
        w.fail(texts.cannotCreate, folder, tree.errorString());
    w.showAs(tree.path(), folder + u'/' + freeName(folder, base, QString()));
    writeTree(w, claim, tree.path(), writePdf, texts);

    // Readable as a folder the user made would be.
    constexpr QFileDevice::Permissions kFolderPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
        QFileDevice::ExeOther;
    w.checkCancel();
    if (form == PackForm::Folder) {
        // QTemporaryDir creates its folder for the owner only, so the permissions are widened
        // before the folder becomes the pack.
        QFile::setPermissions(tree.path(), kFolderPermissions);
        const QString placed = placePack(tree.path(), folder, base, extension, texts);
        // The tree has been renamed to the pack, so automatic removal is turned off.
        tree.setAutoRemove(false);
        return placed;
    }

    QTemporaryFile zipFile(folder + QStringLiteral("/.") + base + QStringLiteral("-XXXXXX.zip"));
    if (!zipFile.open())
        w.fail(texts.cannotCreate, folder, zipFile.errorString());
    // Closed so libzip can open the file by name; the QTemporaryFile still owns the name and
    // removes it on a throw.
    zipFile.close();
    w.showAs(zipFile.fileName(), folder + u'/' + freeName(folder, base, extension) + extension);
    // The folder inside is named as the zip file will be.
    zipTree(w, tree.path(), w.files(), zipFile.fileName(), freeName(folder, base, extension),
            texts);
    w.checkCancel();
    // Like the folder, the temporary zip is widened from owner-only to readable by all.
    zipFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString placed = placePack(zipFile.fileName(), folder, base, extension, texts);
    // The zip is now the pack and must stay. The tree folder is still temporary and is removed
    // when the function returns.
    zipFile.setAutoRemove(false);
    return placed;
}

}  // namespace claims
