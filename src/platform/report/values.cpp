/*
 * Turns stored field values, report totals and footer timestamps into printable text. displayText
 * picks a form from the field's declared type, formatTotal builds the dollar masks by hand from a
 * two-decimal rendering of the amount, and formatStamp joins a short date and a long time. The
 * group separator comes from QLocale, while the decimal separator and the date and time forms come
 * from the sys format helpers.
 */
#include "values.h"

#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QLocale>

#include <cmath>

namespace report {

QString displayText(const table::Record& record, int field) {
    const QVariant value = record.value(field);
    // A null value gives empty text whatever the field's type, so a null Boolean prints nothing
    // rather than "False".
    if (value.isNull())
        return {};
    switch (record.fieldDef(field).type) {
        case table::FieldType::Currency:
            return QLocale().toCurrencyString(value.toDouble());
        case table::FieldType::Float:
            return sys::formatFloat(value.toDouble());
        case table::FieldType::Integer:
            return QString::number(value.toLongLong());
        case table::FieldType::Boolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case table::FieldType::Date:
            return sys::formatShortDate(value.toDate());
        case table::FieldType::Time:
            return sys::formatLongTime(value.toTime());
        case table::FieldType::Graphic:
            return {};
        case table::FieldType::String:
        case table::FieldType::Memo:
            break;
    }
    // String and Memo fields break out of the switch to here and print their stored text
    // unchanged.
    return value.toString();
}

QString formatTotal(double value, Mask mask) {
    // NaN and infinities skip the mask and print in the general form.
    if (mask == Mask::None || !std::isfinite(value))
        return sys::formatFloat(value);
    // The sign is dropped here and added back below. For example, -1234.5 becomes "1234.50".
    QString digits = QString::number(std::fabs(value), 'f', 2);
    // The minus sign is shown only when the rounded text is not zero: -0.004 rounds to "0.00" and
    // prints as "$0.00", not "-$0.00".
    const bool negative = value < 0 && digits != QLatin1String("0.00");
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(point);
    if (mask == Mask::DollarsGrouped) {
        const QString group = QLocale().groupSeparator();
        // Separators go in from the right, every three digits. For "1234567", at=4 gives
        // "1234,567" and at=1 gives "1,234,567". The at > 0 test keeps a separator from leading
        // the number.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, group);
    }
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + whole +
           sys::formatSettings().decimalSeparator + digits.mid(point + 1);
}

QString formatStamp(const QDateTime& when) {
    QString text = sys::formatShortDate(when.date());
    // Only an exact 00:00:00.000 drops the time; a time with seconds or milliseconds still prints.
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + sys::formatLongTime(when.time());
    return text;
}

}  // namespace report
