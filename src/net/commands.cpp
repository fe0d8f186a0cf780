/*
 * Adds the internet commands to the main window's menus and carries out three of them here.
 * registerCommands turns a table of menu name, object name, caption and handler into
 * core::Commands entries. The about and version handlers take a parent widget, so lambdas adapt
 * them to the Context signature. attachSponsorPanel hands the window and its item table to a
 * SponsorPanel.
 */
#include "commands.h"

#include "core/commands.h"
#include "core/translation.h"
#include "net/about.h"
#include "net/links.h"
#include "net/sponsorpanel.h"
#include "net/version.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/shell.h"

#include <QUrl>

namespace net {

void registerCommands(core::Commands& commands) {
    const struct {
        const char* menu;
        const char* name;
        const char* caption;
        core::Handler handler;
    } rows[] = {
        {"File1", "RecommendBelongotoafriend1", "Recommend Belongo to a friend",
         RecommendBelongotoafriend1Click},
        {"Help1", "Versioncheck1", "Version check",
         [](const core::Context& c) { Versioncheck1Click(c.parent); }},
        {"Help1", "Sendtechsupportemail1", "Send tech support e-mail", Sendtechsupportemail1Click},
        {"Help1", "Contents1", "Tarvelle Website", Contents1Click},
        {"Help1", "About1", "&About", [](const core::Context& c) { About1Click(c.parent); }}};
    // Each row becomes one command, with the fourth field left empty.
    for (const auto& r : rows)
        commands.add({QString::fromLatin1(r.menu),
                      QString::fromLatin1(r.name),
                      QString::fromLatin1(r.caption),
                      {},
                      r.handler});
}

void attachSponsorPanel(QWidget* window, table::Table* items, std::function<int(int)> pick) {
    // The panel's QObject parent is the window, so this unstored object is deleted with the
    // window.
    new SponsorPanel(window, items, std::move(pick));
}

void RecommendBelongotoafriend1Click(const core::Context& context) {
    bool ok = false;
    const QString address =
        context.dialogs->inputBox(core::translate(QStringLiteral("Enter friend's e-mail address")),
                                  core::translate(QStringLiteral("E-mail address of friend")),
                                  core::translate(QStringLiteral("e-mail of friend")), &ok);
    // Cancelling the input box sends nothing.
    if (!ok)
        return;
    // The mail program reports its own troubles; a failure to start it is not reported.
    context.shell->openUrl(mailUrl(recommendationMail(address)));
}

void Sendtechsupportemail1Click(const core::Context& context) {
    // The mailto text is fixed; mailUrl keeps its %0D%0A line breaks as written.
    context.shell->openUrl(mailUrl(techSupportMail()));
}

void Contents1Click(const core::Context&) {
    // openHomePage reports its own failure, so the context is not needed.
    openHomePage();
}

}  // namespace net
