#pragma once

#include <QLocale>
#include <QString>

namespace chart {

// Formats a number by a picture such as "##0.## %", "$ ##,##0.###" or "####":
//   0  a digit that is always shown;
//   #  a digit shown only when significant;
//   .  the locale's decimal point (the first one; digits after it are the decimals);
//   ,  anywhere among the integer digits: thousands grouped with the locale's separator.
// The number is the first run of these characters; text before and after it, in quotes or
// not, is copied as written. The value is rounded half away from zero to the decimals the
// picture has, and at least one integer digit is shown, so 0.5 by "#.#" is "0.5". A negative
// value is led by a minus sign unless it rounds to zero. Not-a-number and infinities are
// written as the locale writes them, in the picture's text.
QString formatNumber(const QString& picture, double value, const QLocale& locale = QLocale());

}  // namespace chart
