#pragma once

#include <QString>

#include <functional>
#include <optional>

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

}  // namespace core
