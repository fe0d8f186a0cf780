/*
 * Turns a grouping's choice list and the items table into pie slices. PieGroups reads and sorts
 * the group texts. SumCostsByGroup makes one pass over the shown records and totals OriginalCost
 * per group, adding through AddToTotal. PieSlices matches texts and totals by row and colours each
 * slice with PieSliceColor.
 */
#include "piesums.h"

#include "lists/choicelists.h"
#include "lists/choiceorder.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace views {

namespace {

const QColor kAqua(0, 255, 255);
const QColor kRound[15] = {
    {255, 0, 0}, {255, 0, 255}, {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {0, 0, 255}, {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {128, 0, 0},
    {0, 255, 0}, {128, 0, 128}, {0, 255, 255},   {0, 0, 0},       {255, 255, 255},
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

}  // namespace

// Row 1 gives kRound[0] and row 15 kRound[14]; row 16 gives kRound[0] again, since (16 - 1) % 15
// is 0; row 51 gives kRound[5]. Row 0, negative rows and rows from 52 on fall through to kAqua.
QColor PieSliceColor(int row) {
    if (row >= 1 && row <= 51)
        return kRound[(row - 1) % 15];
    return kAqua;
}

QStringList PieGroups(const QString& path) {
    if (lists::FileMissingOrEmpty(path))
        return {};
    QStringList groups = lists::ReadChoiceList(path);
    // Stable, so entries that ChoiceOrder holds equal keep their order from the file.
    std::stable_sort(groups.begin(), groups.end(), lists::ChoiceOrder());
    return groups;
}

double AddToTotal(double total, double cost) {
    const double sum = total + cost;
    // Whole numbers of up to 15 digits read back as they are; skip the text for them.
    if (std::fabs(sum) < 1e15 && sum == std::trunc(sum))
        return sum;
    // Other sums go through text. For example, 0.1 + 0.2 gives 0.30000000000000004, which written
    // to 15 significant digits is 0.300000000000000 and reads back as 0.3. If the text does not
    // parse, the plain sum is kept.
    const sys::GeneralNumber text(sum);
    const std::string_view digits = text.text();
    double back = sum;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), back);
    return r.ec == std::errc() ? back : sum;
}

QList<double> SumCostsByGroup(table::Table& items, const QString& field,
                              const QStringList& groups) {
    QList<double> totals(groups.size(), 0.0);
    if (groups.isEmpty())
        return totals;
    // Group text -> its total's place. A text listed twice shares one total, as both rows
    // would sum the same items.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> place;
    place.reserve(std::size_t(groups.size()));
    QList<int> placeOfRow(groups.size());
    // try_emplace leaves an existing text's place alone, so groups {A, B, A} give places {0, 1, 0}
    // and two sums. A new text's place is the map's size before it is added.
    for (qsizetype row = 0; row < groups.size(); ++row)
        placeOfRow[row] =
            place.try_emplace(groups.at(row).toStdString(), int(place.size())).first->second;
    std::vector<double> sums(place.size(), 0.0);

    const int fieldIndex = items.fieldIndex(field);
    const int costIndex = items.fieldIndex(inventory::fieldName(inventory::Field::OriginalCost));
    // Reached only with groups, because the empty case has already returned.
    if (fieldIndex < 0 || costIndex < 0)
        throw std::logic_error("the items table lacks a grouping or cost field");
    // The records come in storage order; each is noted at its place in the table's order, and
    // the costs are added in that order, so that every total sees its costs as a walk would.
    struct Entry {
        int slot = -1;
        double cost = 0;
    };
    std::vector<Entry> entries;
    // entries is indexed by the record's place in the table's order and grows to at least double
    // its size, so records arriving in any order land in their own slot. Slots never filled keep
    // -1 and are skipped below, and so are records whose text matches no group. A null cost counts
    // as 0.
    items.scanShown({fieldIndex, costIndex}, [&](qsizetype at, const table::RawRecord& record) {
        const QByteArrayView text =
            record.isNull(fieldIndex) ? QByteArrayView() : record.text(fieldIndex);
        // TextHash together with std::equal_to<> lets find take the string_view without building a
        // std::string.
        const auto found = place.find(std::string_view(text.data(), std::size_t(text.size())));
        if (found == place.end())
            return;
        if (std::size_t(at) >= entries.size())
            entries.resize(std::max(std::size_t(at) + 1, entries.size() * 2));
        entries[std::size_t(at)] = {found->second,
                                    record.isNull(costIndex) ? 0.0 : record.number(costIndex)};
    });
    for (const Entry& e : entries)
        if (e.slot >= 0)
            sums[std::size_t(e.slot)] = AddToTotal(sums[std::size_t(e.slot)], e.cost);
    for (qsizetype row = 0; row < groups.size(); ++row)
        totals[row] = sums[std::size_t(placeOfRow.at(row))];
    return totals;
}

QList<PieSlice> PieSlices(const QStringList& groups, const QList<double>& totals) {
    QList<PieSlice> slices;
    // Only rows present in both lists are used. A total of 0 or below gives no slice, but later
    // slices still take their colour from their own row.
    for (qsizetype row = 0; row < groups.size() && row < totals.size(); ++row)
        if (totals.at(row) > 0)
            slices.append({totals.at(row), groups.at(row), PieSliceColor(int(row))});
    return slices;
}

}  // namespace views
