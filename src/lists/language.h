#pragma once

#include "platform/error/usererror.h"

#include <QString>

#include <array>
#include <functional>
#include <stdexcept>

namespace lists {

// One entry of the main window's "Language" menu; its tag selects the language file.
struct Language {
    int tag;
    const char* caption;    // the entry's text
    const char* component;  // the entry's object name
    const char* prefix;     // the language file's name before the extension
};

// The nine entries in menu order, tags 1 to 9.
const std::array<Language, 9>& Languages();

// The prefix of the entry with the tag ("dutch." for 1); empty for a tag no entry has.
QString LanguagePrefix(int tag);

// lang/<prefix><extension> in the executable's folder.
QString LanguageFilePath(const QString& exeFolder, const QString& prefix,
                         const QString& extension = QStringLiteral("dat"));

// A language file that cannot be used, or a copy that failed; carries the user's text.
class LanguageError : public error::UserError {
public:
    using UserError::UserError;
};

// Throws LanguageError unless the file is a whole translation table: a table of the engine,
// undamaged, with the key and translation columns.
void CheckLanguageTable(const QString& path);

// Copies lang/<prefix><extension> over lang.<extension> in the executable's folder. The copy is
// written beside the target under a temporary name and renamed into place, so the old table
// stays whole until the new one is complete; a stale journal of the old table goes with it.
// Throws LanguageError, with the target left as it was, when the source cannot be read or the
// target cannot be written.
void fastcopyLangFiles(const QString& exeFolder, const QString& prefix, const QString& extension);

enum class LanguageChoice {
    Unavailable,  // no such language file: the two untranslated texts were shown
    Refused,      // the file is not a translation table: said so
    Copied,       // lang.dat holds the language: the restart message was shown
    Failed,       // lang.dat could not be replaced and is as it was: said so
};

// The work of a "Language" entry with the tag: checks the file, closes the translation table
// through closeTable, copies, brings lang.dat to the engine's format, reopens it through
// reopenTable and tells the user through the dialogs. Nothing changes unless the file exists and
// is a translation table. The window ends the program after Copied, as the next start shows the
// new language; after the other outcomes the program keeps running in its language.
LanguageChoice ChooseLanguage(int tag, const QString& exeFolder,
                              const std::function<void()>& closeTable,
                              const std::function<void()>& reopenTable);

// The support mailbox named in the message about a missing language.
extern const char* const kSupportMailbox;

}  // namespace lists
