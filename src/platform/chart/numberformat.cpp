/*
 * Formats a number by a picture. The first run of placeholder characters outside quotes is the
 * number. The text before and after it becomes a prefix and a suffix with its quotes removed. The
 * run gives the minimum integer digits, the minimum and maximum decimals, and whether to group
 * thousands. The value is rounded, trimmed, padded and grouped, and then the sign is put in front.
 */
#include "numberformat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

namespace {

bool isPlaceholder(QChar c) {
    // These four characters make up the number part of a picture.
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Text of the picture with its quotes taken away.
QString literal(QStringView text) {
    QString out;
    QChar quote;
    for (QChar c : text) {
        // Inside quotes each character up to the matching quote is copied, including the other
        // kind of quote; an unclosed quote copies the rest of the text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString formatNumber(const QString& picture, double value, const QLocale& locale) {
    // Find the first run of placeholders outside quotes.
    qsizetype begin = -1;
    qsizetype end = -1;
    QChar quote;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            // A quote after the run has started ends the run.
            if (begin >= 0)
                break;
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (begin < 0)
                begin = i;
            end = i + 1;
        } else if (begin >= 0) {
            break;
        }
    }
    // A picture with no placeholders yields its text alone, without the value.
    if (begin < 0)
        return literal(picture);

    const QString prefix = literal(QStringView(picture).left(begin));
    const QString suffix = literal(QStringView(picture).mid(end));
    const QStringView number = QStringView(picture).mid(begin, end - begin);
    if (!std::isfinite(value))
        return prefix + locale.toString(value) + suffix;

    const qsizetype point = number.indexOf(u'.');
    const QStringView integerPart = point < 0 ? number : number.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : number.mid(point + 1);
    const bool grouped = integerPart.contains(u',');
    // For example, "##,##0.0#" groups thousands, shows at least 1 integer digit, and shows 1 to 2
    // decimals; with 1234.5 it gives "1,234.5" in an English locale.
    const int minIntegers = std::max<int>(1, int(integerPart.count(u'0')));
    const int minDecimals = int(fractionPart.count(u'0'));
    const int maxDecimals = minDecimals + int(fractionPart.count(u'#'));

    // Round half away from zero at the picture's decimals; the digits come from the rounded
    // magnitude so that 0.125 by "0.##" gives 0.13 whatever the binary value's tail.
    const double scale = std::pow(10.0, maxDecimals);
    double magnitude = std::fabs(value);
    const double scaled = magnitude * scale;
    if (std::isfinite(scaled) && scaled < 1e17)
        magnitude = std::round(scaled * (1 + 4 * std::numeric_limits<double>::epsilon())) / scale;
    QString digits = QString::number(magnitude, 'f', maxDecimals);
    QString integers = digits;
    QString decimals;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        integers = digits.left(dot);
        decimals = digits.mid(dot + 1);
    }
    while (decimals.size() > minDecimals && decimals.endsWith(u'0')) decimals.chop(1);
    while (integers.size() > 1 && integers.startsWith(u'0')) integers.remove(0, 1);
    if (integers.size() < minIntegers)
        integers = QString(minIntegers - integers.size(), u'0') + integers;
    const auto allZeros = [](const QString& part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c == u'0'; });
    };
    // The test comes after rounding, so -0.001 by "0.0" gives "0.0" with no minus sign.
    const bool zero = allZeros(integers) && allZeros(decimals);

    if (grouped) {
        const QString separator = locale.groupSeparator();
        // Separators go in from the right every three digits, so "1234567" becomes "1,234,567".
        for (qsizetype at = integers.size() - 3; at > 0; at -= 3) integers.insert(at, separator);
    }
    QString text = integers;
    if (!decimals.isEmpty())
        text += locale.decimalPoint() + decimals;
    const QString sign = value < 0 && !zero ? locale.negativeSign() : QString();
    // The sign comes before the prefix, so -5 by "$ 0" gives "-$ 5".
    return sign + prefix + text + suffix;
}

}  // namespace chart
