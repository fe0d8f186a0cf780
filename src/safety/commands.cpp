/*
 * Puts the four data safety commands into the menus and routes each to its work. The backup and
 * restore handlers hand on the context's two cursors, its three document callbacks and its data
 * folder, the export handler the items cursor alone, and the password handler the parent window.
 */
#include "commands.h"

#include "core/commands.h"
#include "safety/Chgpass.h"
#include "safety/backup.h"
#include "safety/export.h"

namespace safety {

// Each row names the menu, the command's name, its caption and its handler, and the rows are added
// in the order they are listed.
void registerCommands(core::Commands& commands) {
    const struct {
        const char* menu;
        const char* name;
        const char* caption;
        core::Handler handler;
    } rows[] = {{"File1", "Create1", "&Backup Data", Create1Click},
                {"File1", "RestoreData1", "Restore Data", RestoreData1Click},
                {"File1", "ExportData1", "&Export Data", ExportData1Click},
                {"Options1", "Setpassword1", "Set password", Setpassword1Click}};
    for (const auto& r : rows)
        commands.add({QString::fromLatin1(r.menu),
                      QString::fromLatin1(r.name),
                      QString::fromLatin1(r.caption),
                      {},
                      r.handler});
}

namespace {

// Fills BackupTables in its field order: the items cursor, the copy cursor, then the documents'
// close, open and count callbacks.
BackupTables tablesOf(const core::Context& context) {
    return {context.items, context.copy, context.closeDocuments, context.openDocuments,
            context.documentCount};
}

}  // namespace

void Create1Click(const core::Context& context) {
    // Whether the archive was written is not used here; backupData shows its own messages.
    backupData(tablesOf(context), context.dataFolder);
}

void RestoreData1Click(const core::Context& context) {
    restoreData(tablesOf(context), context.dataFolder);
}

void ExportData1Click(const core::Context& context) {
    ExportData(*context.items);
}

void Setpassword1Click(const core::Context& context) {
    ChangeThePassword(context.parent);
}

}  // namespace safety
