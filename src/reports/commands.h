#pragma once

// The report commands of the main window's menus.

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace reports {

void registerCommands(core::Commands& commands);

// Shows the context's report selection window, which the program block makes after the main
// window.
void Reports2Click(const core::Context& context);

}  // namespace reports
