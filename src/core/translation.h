#pragma once

#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QObject;

namespace table {
class Table;
struct TableDef;
}  // namespace table

namespace core {

inline constexpr char kTranslatedItems[] = "translatedItems";

// Whether texts are translated: on once the translation table is open.
bool langOpen();
void setLangOpen(bool open);

// Finds the translation of an English text; nothing (or an empty text) when there is none.
// Installing one also puts Qt's own texts (its file, print, font and colour dialogs, the buttons
// of message boxes) into the table's language, from Qt's catalogue for the locale the table
// names, and sends the texts the platform layers hand to Qt's translation (QObject::tr,
// QCoreApplication::translate) to the table. nullptr makes both English again.
using TranslationLookup = std::function<std::optional<QString>(const QString& english)>;
void setTranslationLookup(TranslationLookup lookup);

// The key whose translation in a table is the name of the table's locale ("de", "pt_BR"); an
// English table leaves it untranslated.
inline constexpr char kLocaleKey[] = "en";
// The locale whose Qt catalogue is in force; empty while Qt's texts are English.
QString qtLocale();

// The text in the user's language, or the text itself when translation is off or the text has
// no translation.
QString translate(const QString& text);

// A translation table (lang.dat and the tables under lang/): one record per English text, keyed
// by the text exactly as the program passes it (accelerator marks, blanks, letter case and
// placeholders included), and its translation, empty when there is none.
inline constexpr char kLangKeyField[] = "English";
inline constexpr char kLangTextField[] = "other";
// Wide enough for the longest text the program translates; the language check refuses a wider one.
inline constexpr int kLangKeySize = 255;
inline constexpr int kLangTextSize = 500;
// The translation table beside the executable.
inline const char* const kLangTable = "lang.dat";
// A single-file table, so that choosing a language copies one file.
table::TableDef LangTableDef();

// Makes translate() look texts up in the table through its primary index, moving its cursor.
// A closed or destroyed table, a failed search or a text wider than the key finds nothing, so
// the text stays English. nullptr detaches.
void attachTranslationTable(table::Table* tblLang);

// A drop-down whose entries are texts of the program (not values or names from the data):
// translateForm translates them. Callers tell entries apart by their index, not their text.
void setTranslatedItems(QComboBox* box);
bool hasTranslatedItems(const QComboBox* box);

// Translates, in place and once, the texts of the window and of every object below it: widget
// hints, menu entries (menu titles included), push and tool buttons, labels, check boxes, radio
// buttons, group box and radio group titles, tab texts, list box items, radio group items, the
// entries of drop-downs marked by setTranslatedItems, and the captions of report labels and
// report system fields. A child window (a dialog or another window it owns) and all below it
// are left out: each window passes through here on its own, so none is translated twice. A tool
// button that shows an action is translated through the action, hint included, since it copies
// them again whenever the action changes. Window titles, edits, other drop-downs and grids keep
// their texts. Does nothing while translation is off.
void translateForm(QObject* window);

}  // namespace core
