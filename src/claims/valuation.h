#pragma once

// The value claimed for an item, in integer cents, by each basis of the claim.
//
// A depreciated value is the "Remaining" amount the item's depreciation page shows in the row of
// the year of the loss, whatever the day of the loss in that year: the page's first row is the
// year after the purchase, so a loss in the year of purchase claims the whole cost (nothing is
// written off yet); a loss after the last row claims the last row's amount (the item keeps the
// value it ends its lifetime with); an item bought after the year of the loss, or one the page
// cannot calculate (no cost, a lifetime under two years, no purchase date), has no depreciated
// value.

#include "claims/claim.h"
#include "views/depreciation.h"

#include <QDate>

#include <optional>

namespace claims {

// The amount in cents, rounded half away from zero from its 17-digit decimal form as the money
// the program shows is; none for an amount that is no finite number or is beyond ten trillion.
std::optional<qint64> toCents(double amount);

// The money fields of an item that bear on its claimed value; none where the field is empty.
struct ItemValues {
    std::optional<double> original;
    std::optional<double> replacement;
    std::optional<double> appraised;
    views::DepreciationInput depreciation;  // as the item's depreciation page reads it
};

bool isDepreciated(Basis basis);
// The depreciation page's method of a depreciated basis.
views::Method methodOf(Basis basis);

// The remaining value of the rule above, unrounded; none when there is none.
std::optional<double> depreciatedValue(const views::DepreciationInput& in, views::Method method,
                                       int lossYear);

// The value claimed for the item on that basis, rounded once to cents.
std::optional<qint64> claimedCents(Basis basis, const ItemValues& item, const QDate& lossDate);

}  // namespace claims
