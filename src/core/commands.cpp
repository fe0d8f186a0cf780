/*
 * Context gathers the seams installed when it is made. Commands keeps one row per entry name, in
 * the order the names were first added, so a handler row that replaces a disabled placeholder
 * takes the placeholder's position.
 */
#include "commands.h"

#include "platform/system/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/shell.h"

#include <stdexcept>

namespace core {

Context::Context() : dialogs(&ui::dialogs()), shell(&ui::shell()), clock(&sys::clock()) {}

QDateTime Context::now() const {
    return clock->now();
}

void Commands::add(Command command) {
    for (Command& row : m_rows) {
        if (row.name != command.name)
            continue;
        if (row.handler && command.handler)
            throw std::logic_error("two commands for the menu entry " + command.name.toStdString());
        // A later row without a handler never replaces the row already there, with or without its
        // handler.
        if (command.handler)
            row = std::move(command);
        return;
    }
    m_rows.append(std::move(command));
}

const Command* Commands::find(const QString& name) const {
    for (const Command& row : m_rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

}  // namespace core
