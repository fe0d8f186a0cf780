#pragma once

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace views {

// "Pi&e Charts" in the "View" menu: the pie charts window over the main window's items, noting
// when the main window's filter is on.
void PieChart1Click(const core::Context& context);

// The rows of this folder's windows in the main window's menus.
void registerCommands(core::Commands& commands);

}  // namespace views
