#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace table {
class Table;
struct TableDef;
}  // namespace table

namespace core {

// Whether texts are translated: on once the translation table is open.
bool langOpen();
void setLangOpen(bool open);

// Finds the translation of an English text; nothing (or an empty text) when there is none.
using TranslationLookup = std::function<std::optional<QString>(const QString& english)>;
void setTranslationLookup(TranslationLookup lookup);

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

// Translates, in place and once, the texts of the window and of every object below it: widget
// hints, menu entries (menu titles included), push and tool buttons, labels, tab texts, list
// box items, radio group items, and the captions of report labels, report system fields and
// data-aware check boxes. A child window (a dialog or another window it owns) and all below it
// are left out: each window passes through here on its own, so none is translated twice. A tool
// button that shows an action is translated through the action, hint included, since it copies them
// again whenever the action changes. Window titles, group boxes, plain check boxes and radio
// buttons, edits, drop-downs and grids keep their texts. Does nothing while translation is off.
void translateForm(QObject* window);

}  // namespace core
