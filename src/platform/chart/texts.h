#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace chart {

// Turns an English text into the user's language. The program installs its translation; until
// then texts stay English.
using Translate = std::function<QString(const QString& english)>;
void setTranslate(Translate translate);
// The text in the user's language. Formats are translated first and filled afterwards.
QString translated(const QString& english);
// Every English text the charts show through chart::translated(), for the language tables.
QStringList texts();

}  // namespace chart
