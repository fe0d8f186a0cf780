#pragma once

// The eight choice lists that offer values to the item's drop-downs (inventory::Kind): plain-text
// files beside the executable, one choice per line, and the operations on them.

#include "choiceorder.h"
#include "inventory/kind.h"
#include "platform/error/usererror.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class QComboBox;
class QWidget;

namespace lists {

// A list file that could not be read or written, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The list editor's title in English ("Default Categories"); translate it before showing it.
QString EditorTitle(inventory::Kind kind);

// The list file's full path in the executable's folder.
QString ChoiceListPath(inventory::Kind kind);

// True when there is no file at the path (a folder is not a list file) or it is zero bytes long.
// A file that exists but cannot be opened is neither: reading it reports the failure.
bool FileMissingOrEmpty(const QString& path);

// The file's lines as they stand: split at CR, LF or CR LF, no trimming, a missing final line
// break allowed, an empty line an empty choice. UTF-8, with a leading byte order mark dropped;
// a file that is not valid UTF-8 was written in a Windows code page by an older installation
// and is read whole as Windows-1252, so its accented letters are kept. Reading never rewrites
// the file: it becomes UTF-8 when a change of the list writes it. Throws Error when the file
// cannot be read.
QStringList ReadChoiceList(const QString& path);
// Writes the choices in their order, each followed by CR LF, through a temporary file in the same
// folder renamed over the old one, so the old list stays whole when anything fails. Throws Error.
void WriteChoiceList(const QString& path, const QStringList& choices);

// Replaces the choices by the file's lines, unless FileMissingOrEmpty says there are none: then
// the choices are left as they are. Throws Error when the file cannot be read.
void LoadChoiceList(QStringList& choices, const QString& path);
// The same for a drop-down's choices. The text in its edit field is the item's value: it stays
// as it was, and no change of it is signalled.
void LoadChoiceList(QComboBox* dropdown, const QString& path);

// Adds the text in the drop-down's edit field to its choices and writes them all to the file,
// unless the text is empty or already a choice (ignoring letter case). The file is written
// before the drop-down changes; when writing throws, the drop-down is left as it was.
void RememberChoice(QComboBox* dropdown, const QString& path);

// Creates or overwrites the file with the single line "<empty>", translated. Throws Error.
void CreatePlaceholderList(const QString& path);

// Opens the list editor for the kind's list modally, creating the file with the placeholder
// line when there is none. However the editor closes, its entries are written back in sorted
// order and the drop-down's choices replaced by the file's lines (none, when the list was
// emptied), its text untouched. Throws Error when the file cannot be created, read or written;
// the editor is gone by then.
void EditChoiceList(QWidget* owner, inventory::Kind kind, QComboBox* dropdown);

}  // namespace lists
