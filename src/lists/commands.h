#pragma once

// The main window's menu entries of this folder: the two font dialogs of the "Options" menu and
// the nine entries of the "Language" menu.

namespace core {
class Commands;
struct Context;
}  // namespace core
namespace table {
class Table;
}

namespace lists {

class Appearance;

// fonts: the main window's fonts; tblLang: its translation table, closed while lang.dat is
// replaced.
void registerCommands(core::Commands& commands, Appearance& fonts, table::Table& tblLang);

// The handler of every "Language" entry; the entry's tag selects the language. When lang.dat now
// holds it, the window closes by its usual path, so that the next start shows the language.
void French1Click(const core::Context& context, int tag, table::Table& tblLang);

}  // namespace lists
