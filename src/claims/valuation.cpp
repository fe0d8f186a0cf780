/*
 * Turns an item's money fields into the whole cents claimed on each basis. claimedCents picks the
 * field the basis names, or for the three depreciated bases asks depreciatedValue for the
 * remaining amount in the year of the loss. toCents then rounds the one double chosen, so no value
 * is rounded twice.
 */
#include "claims/valuation.h"

#include <cmath>

namespace claims {

std::optional<qint64> toCents(double amount) {
    // The bound keeps the cents below 10^15, far inside qint64; NaN and infinities give none.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e13)
        return std::nullopt;
    // The seventeen-digit decimal is rounded as the depreciation page rounds the money it shows
    // (views::formatMoney), so that the cents claimed are the cents shown.
    const auto [digits, exponent] = views::digits17(amount);
    // With the exponent taken as the power of ten of the leading digit, 12.345 has digits "12345…"
    // and exponent 1, so keep is 4 and the loop takes 1234.
    const int keep = exponent + 3;  // the digits down to the cents
    qint64 cents = 0;
    if (keep > 0) {
        for (int i = 0; i < keep && i < 17; ++i) cents = cents * 10 + (digits[i] - '0');
        for (int i = 17; i < keep; ++i) cents *= 10;
        // The digit after the cents decides the rounding: for 12.345 it is '5', giving 1235. The
        // magnitude is rounded and the sign is applied last, so -12.345 gives -1235.
        if (keep < 17 && digits[keep] >= '5')
            ++cents;
    } else if (keep == 0 && digits[0] >= '5') {
        cents = 1;
    }
    return amount < 0 ? -cents : cents;
}

bool isDepreciated(Basis basis) {
    return basis == Basis::DepreciatedDoubleDecliningBalance ||
           basis == Basis::DepreciatedStraightLine || basis == Basis::DepreciatedSumOfYears;
}

views::Method methodOf(Basis basis) {
    switch (basis) {
        case Basis::DepreciatedStraightLine:
            return views::Method::StraightLine;
        case Basis::DepreciatedSumOfYears:
            return views::Method::SumOfYears;
        default:
            return views::Method::DoubleDecliningBalance;
    }
}

std::optional<double> depreciatedValue(const views::DepreciationInput& in, views::Method method,
                                       int lossYear) {
    if (!in.startYear)
        return std::nullopt;
    const std::optional<views::Schedule> schedule =
        views::depreciationSchedule(in.cost, in.salvage, in.lifetime, *in.startYear, method);
    if (!schedule || schedule->empty() || lossYear < *in.startYear)
        return std::nullopt;
    if (lossYear == *in.startYear)
        return in.cost;
    const views::Period& first = schedule->front();
    // Rows count years from the first row: a first row of 2021 and a loss in 2023 read row 2.
    const std::size_t row = std::size_t(lossYear - first.year);
    return row < schedule->size() ? (*schedule)[row].remaining : schedule->back().remaining;
}

std::optional<qint64> claimedCents(Basis basis, const ItemValues& item, const QDate& lossDate) {
    std::optional<double> value;
    switch (basis) {
        case Basis::OriginalCost:
            value = item.original;
            break;
        case Basis::ReplacementCost:
            value = item.replacement;
            break;
        case Basis::AppraisedValue:
            value = item.appraised;
            break;
        case Basis::DepreciatedDoubleDecliningBalance:
        case Basis::DepreciatedStraightLine:
        case Basis::DepreciatedSumOfYears:
            // An invalid loss date leaves the depreciated bases with no value.
            if (lossDate.isValid())
                value = depreciatedValue(item.depreciation, methodOf(basis), lossDate.year());
            break;
    }
    return value ? toCents(*value) : std::nullopt;
}

}  // namespace claims
