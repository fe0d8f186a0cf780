/*
 * Creates a new items table only when its data file is absent, after moving any files an earlier
 * table left aside. It also builds the message that tells the user where those files went.
 */
#include "createNew.h"

#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/system/folders.h"

#include <QDir>
#include <QFileInfo>

namespace core {

QVector<table::files::MovedFile> CreateNewDataset() {
    const QString folder = sys::exeFolder();
    const QString name = QString::fromLatin1(kItemsTable);
    // An existing data file, whole or broken, is never touched.
    if (table::files::exists(folder, name))
        return {};
    // Index and blob files without their data file still hold every note and picture.
    const QVector<table::files::MovedFile> kept = table::files::setAside(folder, name);
    try {
        // The table is created from one definition and then restructured to the other. A failure
        // in either step is reported with the kept-files note.
        table::files::create(folder, name, inventory::ItemsTableDef(false));
        table::files::restructure(folder, name, inventory::ItemsTableDef(true));
    } catch (const table::Error& e) {
        // With nothing moved aside, the engine's error goes up unchanged.
        if (kept.isEmpty())
            throw;
        throw table::Error(e.text() + QStringLiteral("\n\n") + KeptFilesNote(kept));
    }
    return kept;
}

QString KeptFilesNote(const QVector<table::files::MovedFile>& kept) {
    QStringList lines;
    // One line per moved file, "old name → new name", with file names only.
    for (const table::files::MovedFile& f : kept)
        lines << QStringLiteral("%1  \u2192  %2")
                     .arg(QFileInfo(f.from).fileName(), QFileInfo(f.to).fileName());
    // The folder comes from the first moved file; an empty list falls back to the executable's
    // folder.
    const QString folder = kept.isEmpty() ? sys::exeFolder() : QFileInfo(kept.first().from).path();
    return translate(QStringLiteral("Files of the earlier data in %1 were not replaced but kept "
                                    "under new names:\n%2\nTo get the earlier items back, "
                                    "restore a backup with File | Restore Data."))
        .arg(QDir::toNativeSeparators(folder), lines.join(QLatin1Char('\n')));
}

}  // namespace core
