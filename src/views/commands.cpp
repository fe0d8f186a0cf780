#include "commands.h"

#include "core/commands.h"
#include "core/translation.h"
#include "platform/chart/texts.h"
#include "views/Invpie.h"

namespace views {

void PieChart1Click(const core::Context& context) {
    TFrmPieChart window(context.items, context.dataFolder, context.filterOn, context.parent);
    core::translateForm(&window);
    window.exec();
}

void registerCommands(core::Commands& commands) {
    // The charts' own texts (their toolbar, print and save) follow the program's language.
    chart::setTranslate([](const QString& english) { return core::translate(english); });
    commands.add({QStringLiteral("View2"),
                  QStringLiteral("PieChart1"),
                  QStringLiteral("Pi&e Charts"),
                  {},
                  PieChart1Click});
}

}  // namespace views
