/*
 * Registers the Add Documents command with its caption and the Ctrl+Shift+D shortcut; running it
 * asks the Documents page to show, then opens its add dialog.
 */
#include "documents/ui/commands.h"

#include "core/commands.h"
#include "documents/ui/documentspage.h"

#include <QKeySequence>
#include <QWidget>

namespace documents {

namespace {

// Does nothing when there is no parent window or no Documents page among its children.
void AddDocuments1Click(const core::Context& context) {
    if (!context.parent)
        return;
    auto* page = context.parent->findChild<DocumentsPage*>();
    if (!page)
        return;
    emit page->showRequested();
    page->AddClick();
}

}  // namespace

void registerCommands(core::Commands& commands) {
    commands.add({QStringLiteral("N7Edit1"), QStringLiteral("AddDocuments1"),
                  QStringLiteral("Add Doc&uments..."),
                  QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D), AddDocuments1Click});
}

}  // namespace documents
