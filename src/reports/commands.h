#pragma once

// The report commands of the main window's menus.

#include <functional>

class TFrmReport;

namespace core {
class Commands;
struct Context;
}  // namespace core

namespace reports {

// The selection window lives for the whole run and is made by the program block after the
// main window, so the rows ask for it when they run.
using ReportWindow = std::function<TFrmReport*()>;

void registerCommands(core::Commands& commands, ReportWindow window);

void Reports2Click(const core::Context& context, TFrmReport* window);

}  // namespace reports
