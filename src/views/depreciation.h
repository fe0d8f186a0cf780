#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QTableWidget;

namespace table {
class Record;
}

namespace views {

// The order of the choices in the depreciation page's "Type" radio group.
enum class Method { DoubleDecliningBalance = 0, StraightLine = 1, SumOfYears = 2 };

struct Period {
    int year = 0;  // the year after the year of purchase for the first period
    double depreciation = 0;
    double cumulative = 0;
    double remaining = 0;
};
using Schedule = std::vector<Period>;

// Only a lifetime typed into another tool can exceed the page's spin box (0 to 200); longer
// schedules show their first 200 periods, still computed with the whole lifetime, so that a
// stray 10,000 costs no more than the longest lifetime the page accepts.
inline constexpr int kMaxSchedulePeriods = 200;

// The stored lifetime in whole years: rounded to the nearest, halves to the even neighbour (2.5
// gives 2, 1.5 gives 2). A value that is no number or does not fit an int gives 0, which nothing
// can be calculated from.
int roundLifetime(double stored);

// Whether a schedule can be calculated at all: a cost of at least 1 and a lifetime that rounds
// to at least 2 years.
bool canCalculate(double cost, double lifetime);

// The schedule of an item bought in startYear, one period per year of the rounded lifetime (at
// most kMaxSchedulePeriods); nothing when !canCalculate(cost, lifetime). Amounts are not rounded.
std::optional<Schedule> depreciationSchedule(double cost, double salvage, double lifetime,
                                             int startYear, Method method);

// An amount as a schedule cell shows it: the locale's currency format (symbol, thousands
// separator, negative style) with two decimals, rounded half away from zero to at most nine
// significant digits; an amount with more than nine digits before the decimal point, or no
// finite amount, in the general number form with nine significant digits instead (1.25E9), in
// the locale's digits, decimal point and minus sign.
QString formatMoney(double amount, const QLocale& locale = QLocale::system());

// A finite amount's magnitude as seventeen significant decimal digits ('0' to '9'), which tell
// every double apart, and the decimal exponent of the first: the decimal money is rounded from.
struct Digits17 {
    char digits[17];
    int exponent;
};
Digits17 digits17(double amount);

// The inputs of the schedules for one item.
struct DepreciationInput {
    double cost = 0;
    double salvage = 0;
    double lifetime = 0;           // as stored, not rounded
    std::optional<int> startYear;  // none when the purchase date is missing or unreadable
};

// Reads OriginalCost, SalvageValue and Lifetime of the item (an empty field reads as 0) and the
// year of the purchase date as the page shows it, in the short date format in force.
DepreciationInput depreciationInput(const table::Record& item, const QString& purchaseDateText);

// One of the hidden schedule grids the depreciation chart reads: 4 columns, an empty header row
// 0, and rows 1 to L holding the periods with the texts the visible grid shows for them. Cells
// are formatted when read, so that keeping all three schedules costs nothing per keystroke.
class ScheduleGrid {
public:
    static constexpr int columnCount() { return 4; }
    int rowCount() const { return m_rowCount; }
    // The text of a cell; empty for the header row and for rows without a period.
    QString cell(int row, int column) const;
    // The periods behind rows 1 to periods().size().
    const Schedule& periods() const { return m_periods; }
    // The locale the amounts are written in.
    const QLocale& locale() const { return m_locale; }

    // Blanks every cell; the row count stays.
    void clear() { m_periods.clear(); }
    // Holds the schedule in rows 1 to its size, formatted in the locale; the grid gets one row
    // more than the schedule has periods.
    void setSchedule(Schedule periods, const QLocale& locale);

private:
    int m_rowCount = 0;
    Schedule m_periods;
    QLocale m_locale;
};

// Refills the depreciation page's grids for an item: the visible grid SgDec (4 columns, a header
// row and the schedule of the method chosen, by its index in the "Type" group: 0 double declining
// balance, 1 straight line, 2 sum of years; any other index fills no rows) and the three hidden
// grids (always all three schedules). When nothing can be calculated, or the purchase date cannot
// be read, every cell is blank, the row counts stay as they were and LBLNO shows; otherwise LBLNO
// hides. Returns whether the schedules were filled.
bool DoDepreciation(const DepreciationInput& in, QTableWidget* SgDec, ScheduleGrid& sgDouble,
                    ScheduleGrid& sgLine, ScheduleGrid& sgSum, QLabel* LBLNO, int method,
                    const QLocale& locale = QLocale::system());

}  // namespace views
