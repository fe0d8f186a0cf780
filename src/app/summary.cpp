/*
 * Builds the lines of the Details summary for one record. First come the name and location, then
 * the cost when it is above zero. The purchase date and warranty follow only when the purchase
 * lies before now. The dates added and changed are always last. Dates are shown in the user's
 * short form followed by a relative phrase, and a warranty month counts as 30 days.
 */
#include "summary.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "inventory/item.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QLocale>

namespace app {

namespace {

QString joined(std::initializer_list<QString> parts) {
    return QStringList(parts).join(QLatin1Char(' '));
}

QString dateLine(const char* caption, const QDate& date) {
    // An empty date shows as day zero of the date count, with no phrase.
    const QDate shown = date.isValid() ? date : core::DayZero();
    // Only a valid date gets the relative phrase. An empty date ends with a trailing blank part
    // instead.
    const QString phrase =
        date.isValid() ? core::RelativeDate(QDateTime(date, QTime(0, 0))) : QString();
    return joined(
        {core::translate(QString::fromLatin1(caption)), sys::formatShortDate(shown), phrase});
}

}  // namespace

QString formatMoney(double amount) {
    return QLocale::system().toCurrencyString(amount);
}

QString warrantyEnding(const QDate& purchased, int months, const QDateTime& now) {
    // The end of the warranty is purchase plus 30 days per month, at midnight. Example: a 12-month
    // warranty bought 100 days ago ends 360 days after purchase, which is at least 30 days ahead.
    // So n = (360 - 100) / 30 = 8, giving "(about 8 months left)". An end fewer than 30 days
    // ahead, or already past, reads as "(expired)".
    const QDateTime end(purchased.addDays(30LL * months), QTime(0, 0));
    if (end >= now.addDays(30)) {
        const int n = (core::DayNumber(purchased) + 30 * months - core::DayNumber(now.date())) / 30;
        if (n <= 0)
            return {};
        return core::translate(QStringLiteral("(about %d months left)"))
            .replace(QLatin1String("%d"), QString::number(n));
    }
    return core::translate(QStringLiteral("(expired)"));
}

QStringList itemSummary(const table::Record& item, const QDateTime& now) {
    QStringList lines;
    const inventory::Item fields(item);
    lines << joined({core::translate(QStringLiteral("Item -")), fields.name()});
    lines << joined({core::translate(QStringLiteral("Location -")), fields.location()});
    const double cost = fields.cost();
    if (cost > 0)
        lines << joined({core::translate(QStringLiteral("Purchased for")), formatMoney(cost)});
    const QDate purchased = fields.purchased();
    // A purchase dated after now gives neither the purchase line nor the warranty line.
    if (purchased.isValid() && QDateTime(purchased, QTime(0, 0)) < now) {
        lines << dateLine("Purchased on", purchased);
        const int months = fields.warrantyMonths();
        if (months > 0) {
            QString line = joined(
                {core::translate(QStringLiteral("Warranty (months) :")), QString::number(months)});
            const QString ending = warrantyEnding(purchased, months, now);
            if (!ending.isEmpty())
                line += QLatin1Char(' ') + ending;
            lines << line;
        }
    }
    // These two lines always appear, with day zero standing for an empty date.
    lines << dateLine("Date Added", fields.added());
    lines << dateLine("Date Changed", fields.changed());
    return lines;
}

}  // namespace app
