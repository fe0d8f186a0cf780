/*
 * Switches the program's translation table to one of nine menu languages. ChooseLanguage maps a
 * menu tag to a file prefix, checks that lang/<prefix>dat exists and passes CheckLanguageTable,
 * then copies it over lang.dat with fastcopyLangFiles and brings it to the engine's format with
 * table::files::upgrade. The copy and upgrade run between the caller's closeTable and reopenTable
 * callbacks. Failures travel as LanguageError and are shown through ui::guarded, and the returned
 * LanguageChoice tells the window which outcome happened.
 */
#include "language.h"

#include "belongo/version.h"
#include "core/Utility.h"
#include "core/translation.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace lists {

const char* const kSupportMailbox = belongo::kSupportMailbox;

namespace {

// Joined with the extension this names the live table, "lang." + "dat" giving lang.dat in the
// executable's folder.
const QString kTarget = QStringLiteral("lang.");

// Replaces every "%s" in the format, not only the first; a format without one comes back
// unchanged.
QString fill(QString format, const QString& value) {
    return format.replace(QLatin1String("%s"), value);
}

}  // namespace

const std::array<Language, 9>& Languages() {
    static const std::array<Language, 9> languages{{
        {1, "Dutch", "Dutch1", "dutch."},
        {2, "English", "English1", "engli."},
        {3, "French", "French1", "frenc."},
        {4, "German", "German1", "germa."},
        {5, "Italian", "Italian1", "itali."},
        {6, "Portuguese", "Portuguese1", "portu."},
        {7, "Russian", "Russian1", "russi."},
        {8, "Spanish", "Spanish1", "spani."},
        {9, "Catalan", "Catalan1", "catal."},
    }};
    return languages;
}

// Linear search of the table: tag 3 gives "frenc.", while 0 or 10 give an empty string, which
// ChooseLanguage treats as an unavailable language.
QString LanguagePrefix(int tag) {
    for (const Language& l : Languages())
        if (l.tag == tag)
            return QString::fromLatin1(l.prefix);
    return {};
}

// With prefix "dutch." and extension "dat" this joins exeFolder with "lang/dutch.dat"; the
// prefix's own trailing dot is the separator before the extension.
QString LanguageFilePath(const QString& exeFolder, const QString& prefix,
                         const QString& extension) {
    return core::PathJoin(exeFolder, QStringLiteral("lang/") + prefix + extension);
}

void CheckLanguageTable(const QString& path) {
    const QFileInfo file(path);
    // Built before the checks so that a failed test and a table::Error report the same sentence,
    // the latter with the engine's text appended.
    const QString refused =
        fill(core::translate(QStringLiteral("The language file %s is not a valid language table.")),
             QDir::toNativeSeparators(path));
    try {
        const QString folder = file.absolutePath();
        // Both engine calls take the folder and the bare file name, so the path is split through
        // QFileInfo first.
        table::files::verify(folder, file.fileName());
        const table::TableDef def = table::files::definition(folder, file.fileName());
        const QString key = QString::fromLatin1(core::kLangKeyField);
        const QString text = QString::fromLatin1(core::kLangTextField);
        bool hasKey = false, hasText = false, keyed = false;
        // Key and text columns must both be String fields; a field with the right name but another
        // type does not count.
        for (const table::FieldDef& f : def.fields) {
            hasKey = hasKey || (f.name == key && f.type == table::FieldType::String);
            hasText = hasText || (f.name == text && f.type == table::FieldType::String);
        }
        // The key must be the only field of a primary index; a compound primary index that merely
        // contains it is rejected.
        for (const table::IndexDef& i : def.indexes)
            keyed = keyed || (i.primary && i.fields == QStringList{key});
        // A table spread over several files is refused even when its columns fit.
        if (!hasKey || !hasText || !keyed || !def.singleFile)
            throw LanguageError(refused);
    } catch (const table::Error& e) {
        throw LanguageError(refused + u' ' + e.text());
    }
}

void fastcopyLangFiles(const QString& exeFolder, const QString& prefix, const QString& extension) {
    const QString source = LanguageFilePath(exeFolder, prefix, extension);
    const QString target = core::PathJoin(exeFolder, kTarget + extension);
    const QString format = core::translate(QStringLiteral("The language could not be changed: %s"));
    // Each failure message wraps the native-separator path and the device's error text into the
    // translated format.
    auto failed = [&format](const QString& path, const QString& reason) {
        return LanguageError(
            fill(format, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason));
    };

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failed(source, in.errorString());
    // Written under a temporary name beside the target; the rename at commit replaces it whole.
    QSaveFile out(target);
    // Without this, QSaveFile writes straight into the target when it cannot create a temporary
    // file, so a failed copy could leave lang.dat half written; with it, open fails instead.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw failed(target, out.errorString());
    char block[2048];
    for (;;) {
        // read gives -1 on error and 0 at end of file; a short positive count is only a partial
        // block and the loop continues.
        const qint64 read = in.read(block, sizeof block);
        if (read < 0)
            throw failed(source, in.errorString());
        if (read == 0)
            break;
        // A short write aborts; the uncommitted QSaveFile is discarded when it leaves scope, so
        // the target keeps its old content.
        if (out.write(block, read) != read)
            throw failed(target, out.errorString());
    }
    // Only commit renames the temporary file over the target.
    if (!out.commit())
        throw failed(target, out.errorString());
    // A journal left by the old table would be played into the new one on its next opening.
    QFile::remove(target + QStringLiteral("-journal"));
}

LanguageChoice ChooseLanguage(int tag, const QString& exeFolder,
                              const std::function<void()>& closeTable,
                              const std::function<void()>& reopenTable) {
    const QString prefix = LanguagePrefix(tag);
    const QString extension = QStringLiteral("dat");
    // An unknown tag and a missing file both lead to the two untranslated messages, with nothing
    // changed.
    if (prefix.isEmpty() || !QFileInfo(LanguageFilePath(exeFolder, prefix, extension)).isFile()) {
        core::InfoBox(QStringLiteral(
            "The language selected is not yet available at this time. We are looking for "
            "translators that will offer their services for free.  We will publish your "
            "name/e-mail/webpage in the credits."));
        core::InfoBox(QStringLiteral("If you are interested in translating \"Belongo\" into a "
                                     "western language, please send an e-mail message to ") +
                      QString::fromLatin1(kSupportMailbox) +
                      QStringLiteral(" ... we will send you the tools you need to translate the "
                                     "program strings.  There are about 320 lines to translate."));
        return LanguageChoice::Unavailable;
    }
    // guarded returns false when the check throws, so a bad file stops here before the table is
    // ever closed.
    if (!ui::guarded([&] { CheckLanguageTable(LanguageFilePath(exeFolder, prefix, extension)); }))
        return LanguageChoice::Refused;

    // Said in the language in force, which is the one the user reads now.
    const QString restart = core::translate(
        QStringLiteral("You must restart the program for the changes to take effect."));
    // Both callbacks are optional; an empty std::function is skipped.
    if (closeTable)
        closeTable();
    // The first failure is kept until the table is back, then reported as every failure of a
    // command is.
    std::exception_ptr failure;
    // Catching instead of returning lets the upgrade and the reopening below still run after a
    // failed copy.
    try {
        fastcopyLangFiles(exeFolder, prefix, extension);
    } catch (...) {
        failure = std::current_exception();
    }
    // The table in place, new or old, is brought to the engine's format and opened again.
    try {
        // Runs even after a failed copy, then on the old lang.dat that is still in place.
        table::files::upgrade(exeFolder, kTarget + extension);
    } catch (...) {
        // A copy error takes precedence over a later upgrade error.
        if (!failure)
            failure = std::current_exception();
    }
    // Reopened before any report, so the program has its table back whatever failed.
    if (reopenTable)
        reopenTable();
    if (failure) {
        // Rethrowing inside guarded makes the stored exception shown by the same path as other
        // command errors.
        ui::guarded([&] { std::rethrow_exception(failure); });
        return LanguageChoice::Failed;
    }
    // Reached only when copy and upgrade both succeeded; the text was fetched before closeTable
    // ran.
    core::InfoBox(restart);
    return LanguageChoice::Copied;
}

}  // namespace lists
