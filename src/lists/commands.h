#pragma once

// The main window's menu entries of this folder: the two font dialogs of the "Options" menu and
// the nine entries of the "Language" menu.

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace lists {

void registerCommands(core::Commands& commands);

// The handler of every "Language" entry; the entry's tag selects the language. The context's
// translation table is closed while lang.dat is replaced. When lang.dat now holds the language,
// the window closes by its usual path, so that the next start shows it.
void French1Click(const core::Context& context, int tag);

}  // namespace lists
