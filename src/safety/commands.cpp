#include "commands.h"

#include "core/commands.h"
#include "safety/Chgpass.h"
#include "safety/backup.h"
#include "safety/export.h"

namespace safety {

void registerCommands(core::Commands& commands) {
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("Create1"),
                  QStringLiteral("&Backup Data"),
                  {},
                  Create1Click});
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("RestoreData1"),
                  QStringLiteral("Restore Data"),
                  {},
                  RestoreData1Click});
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("ExportData1"),
                  QStringLiteral("&Export Data"),
                  {},
                  ExportData1Click});
    commands.add({QStringLiteral("Options1"),
                  QStringLiteral("Setpassword1"),
                  QStringLiteral("Set password"),
                  {},
                  Setpassword1Click});
}

void Create1Click(const core::Context& context) {
    backupData({context.items, context.copy}, context.dataFolder);
}

void RestoreData1Click(const core::Context& context) {
    restoreData({context.items, context.copy}, context.dataFolder);
}

void ExportData1Click(const core::Context& context) {
    ExportData(*context.items);
}

void Setpassword1Click(const core::Context& context) {
    ChangeThePassword(context.parent);
}

}  // namespace safety
