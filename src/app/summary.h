#pragma once

// The item summary shown on the Details page: a few facts about the current item.

#include <QDateTime>
#include <QStringList>

namespace table {
class Record;
}

namespace app {

// The summary's lines for a record, as of now.
QStringList itemSummary(const table::Record& item, const QDateTime& now);

// The warranty ending of the summary: "(about N months left)", "(expired)" or nothing, for a
// purchase date, a warranty in months (30 days each) and now.
QString warrantyEnding(const QDate& purchased, int months, const QDateTime& now);

// An amount in the user's money format: currency symbol, thousands separators, currency decimals.
QString formatMoney(double amount);

}  // namespace app
