#pragma once

// The data safety commands of the main window's menus: backup, restore, export and the password.

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace safety {

void registerCommands(core::Commands& commands);

void Create1Click(const core::Context& context);
void RestoreData1Click(const core::Context& context);
void ExportData1Click(const core::Context& context);
void Setpassword1Click(const core::Context& context);

}  // namespace safety
