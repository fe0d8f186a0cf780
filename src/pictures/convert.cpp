/*
 * Parses field text into numbers; any failure raises PictureError that quotes the text as given,
 * before trimming.
 */
#include "pictures/convert.h"

#include "core/translation.h"

#include <QLocale>

#include <cmath>

namespace pictures {

int StrToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw PictureError(
            core::translate(QStringLiteral("'%1' is not a valid integer value")).arg(text));
    return value;
}

double StrToFloat(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // The C locale goes first, so "2.5" is read anywhere; the user's locale then accepts its own
    // separator, for example "2,5".
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale().toDouble(t, &ok);
    // An infinity or NaN that parsing accepted is refused too.
    if (!ok || !std::isfinite(value))
        throw PictureError(
            core::translate(QStringLiteral("'%1' is not a valid floating point value")).arg(text));
    return value;
}

}  // namespace pictures
