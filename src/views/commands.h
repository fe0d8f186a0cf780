#pragma once

#include <functional>

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace views {

// "Pi&e Charts" in the "View" menu: the pie charts window over the main window's items.
// filterOn tells whether the main window's filter is on.
void PieChart1Click(const core::Context& context, bool filterOn);

// The rows of this folder's windows in the main window's menus. filterOn asks the main window
// whether its filter is on.
void registerCommands(core::Commands& commands, std::function<bool()> filterOn);

}  // namespace views
