/*
 * Registers with core::Commands the Options menu's two font commands and one Language command for
 * each Languages() entry. Each command is a lambda run with the current core::Context. All
 * Language commands go to French1Click with their language's tag.
 */
#include "commands.h"

#include "core/commands.h"
#include "core/translation.h"
#include "lists/fonts.h"
#include "lists/language.h"
#include "platform/table/table.h"

#include <QWidget>

namespace lists {

void French1Click(const core::Context& context, int tag) {
    // Without a translation table there is nothing to close or reopen, so the command does
    // nothing.
    if (!context.lang)
        return;
    table::Table& tblLang = *context.lang;
    // Closing and reopening the table are passed to ChooseLanguage as callbacks rather than done
    // here.
    const LanguageChoice choice = ChooseLanguage(
        tag, context.dataFolder, [&tblLang] { tblLang.close(); },
        [&tblLang] {
            // Whichever table is in place now; one that cannot be opened turns translation off,
            // as at start-up.
            try {
                tblLang.open();
                tblLang.refresh();
                core::attachTranslationTable(&tblLang);
                core::setLangOpen(true);
            } catch (const table::Error&) {
                core::attachTranslationTable(nullptr);
                core::setLangOpen(false);
            }
        });
    if (choice == LanguageChoice::Copied && context.parent)
        context.parent->close();
}

void registerCommands(core::Commands& commands) {
    const QString options = QStringLiteral("Options1");
    commands.add({options,
                  QStringLiteral("SetLabelFont"),
                  QStringLiteral("Set label font/color"),
                  {},
                  [](const core::Context& context) {
                      // A context may carry no Appearance; the check makes the command do nothing
                      // then.
                      if (context.fonts)
                          context.fonts->SetLabelFontClick();
                  }});
    commands.add({options,
                  QStringLiteral("SetDataFont"),
                  QStringLiteral("Set data font/colors"),
                  {},
                  [](const core::Context& context) {
                      if (context.fonts)
                          context.fonts->SetDataFontClick();
                  }});
    for (const Language& language : Languages()) {
        // The tag is copied into the lambda by value because the loop's reference to the Language
        // is not kept; it is also stored on the entry itself.
        const int tag = language.tag;
        core::Command entry{QStringLiteral("Language1"),
                            QString::fromLatin1(language.component),
                            QString::fromLatin1(language.caption),
                            {},
                            [tag](const core::Context& context) { French1Click(context, tag); }};
        entry.tag = tag;
        commands.add(entry);
    }
}

}  // namespace lists
