#include "commands.h"

#include "core/commands.h"
#include "reports/Invrep.h"

namespace reports {

void registerCommands(core::Commands& commands, ReportWindow window) {
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("Reports2"),
                  QStringLiteral("Reports"),
                  {},
                  [window = std::move(window)](const core::Context& context) {
                      Reports2Click(context, window ? window() : nullptr);
                  }});
}

void Reports2Click(const core::Context& context, TFrmReport* window) {
    if (!window || !context.items || !context.parent)
        return;
    ShowReportSelection(*window, *context.parent, *context.items);
}

}  // namespace reports
