#pragma once

// The pie chart's group totals summed the slow, plain way: for each group a walk over every
// item the table shows, the running total kept as text in the general number form and read
// back before each addition. The one-pass sums must agree with it to the last bit.

#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fixture {

inline QList<double> walkTotalsPerGroup(table::Table& items, const QString& field,
                                        const QStringList& groups) {
    QList<double> totals;
    const QString costField = QStringLiteral("OriginalCost");
    for (const QString& group : groups) {
        QString total = QStringLiteral("0");
        for (items.first(); !items.eof(); items.next()) {
            const double cost = items.asFloat(costField);
            if (items.asString(field) != group)
                continue;
            double sum = 0;
            sys::parseFloat(total, &sum);
            total = sys::formatFloat(sum + cost);
        }
        double value = 0;
        sys::parseFloat(total, &value);
        totals << value;
    }
    return totals;
}

}  // namespace fixture
