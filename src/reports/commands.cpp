/*
 * Registers one menu command whose handler opens the report selection window with the context's
 * report window, parent and items.
 */
#include "commands.h"

#include "core/commands.h"
#include "reports/Invrep.h"

namespace reports {

void registerCommands(core::Commands& commands) {
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("Reports2"),
                  QStringLiteral("Reports"),
                  {},
                  Reports2Click});
}

void Reports2Click(const core::Context& context) {
    // Does nothing unless all three are present.
    if (!context.reportWindow || !context.items || !context.parent)
        return;
    ShowReportSelection(*context.reportWindow, *context.parent, *context.items);
}

}  // namespace reports
