#pragma once

// How the report prints values: a field's display text by its kind, the masks of totals, the
// date and time of the page footer.

#include "platform/report/report.h"

#include <QDateTime>
#include <QString>

namespace table {
class Record;
}

namespace report {

// The field's display text: the stored text; currency in the locale's currency form; floating
// point in the general number form; integers in digits; "True" or "False"; dates in the short
// date format; times in the long time format; nothing for a field without a value.
QString displayText(const table::Record& record, int field);

// A total in its mask: "$#0.00" has no thousands separators, "$,#0.00" has them; both have the
// decimal separator of the formats, two decimals and a leading minus for a negative amount.
// Without a mask, the general number form.
QString formatTotal(double value, Mask mask);

// The short date, a blank and the long time; the time is left out at exactly midnight.
QString formatStamp(const QDateTime& when);

}  // namespace report
