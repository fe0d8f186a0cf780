#include "depreciation.h"

#include "core/translation.h"
#include "inventory/item.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QDate>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace views {

int roundLifetime(double stored) {
    double whole = std::floor(stored);
    const double fraction = stored - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Also false for NaN.
    if (!(whole >= double(INT_MIN) && whole <= double(INT_MAX)))
        return 0;
    return int(whole);
}

bool canCalculate(double cost, double lifetime) {
    return !(cost < 1) && roundLifetime(lifetime) >= 2;
}

std::optional<Schedule> depreciationSchedule(double cost, double salvage, double lifetime,
                                             int startYear, Method method) {
    if (!canCalculate(cost, lifetime))
        return std::nullopt;
    const int L = roundLifetime(lifetime);
    const double C = cost;
    const double S = salvage;
    const int periods = std::min(L, kMaxSchedulePeriods);

    const double f = 2.0 / L;  // the declining-balance rate
    double power = 1;          // (1 - f) to the power p - 1
    Schedule out(periods);
    double A = 0;
    for (int p = 1; p <= periods; ++p) {
        double D = 0;
        double remaining = 0;
        switch (method) {
            case Method::DoubleDecliningBalance:
                if (C <= S) {
                    D = 0;
                } else if (L <= 2) {
                    D = p == 1 ? C - S : 0;
                } else {
                    // The book value by the formula, not by the depreciation so far: after a cut
                    // to the salvage value it lies below that value, so later periods get nothing.
                    const double V = C * power;
                    D = f * V;
                    if (D > V - S)
                        D = V - S;
                    if (D < 0)
                        D = 0;
                    power *= 1 - f;
                }
                A += D;
                remaining = C - A;
                break;
            case Method::StraightLine:
                D = (C - S) / L;
                A += D;
                // From the period number, not the running sum, so no error accumulates.
                remaining = C - p * D;
                break;
            case Method::SumOfYears:
                // In 64 bits: L * (L + 1) of a 32-bit lifetime does not fit 32.
                D = C <= S ? 0
                           : (C - S) * 2 * double(qint64(L) - p + 1) /
                                 double(qint64(L) * (qint64(L) + 1));
                A += D;
                remaining = C - A;
                break;
        }
        out[p - 1] = Period{startYear + p, D, A, remaining};
    }
    return out;
}

namespace {

constexpr int kMoneyPrecision = 9;
constexpr qint64 kCentsLimit = 100'000'000'000;  // nine digits before the decimal point

// How a locale writes an amount of money, taken apart so that a grid of amounts is not formatted
// by QLocale one cell at a time (a quarter of a microsecond each). Derived from QLocale's own
// output and used only when it reproduces that output for a set of probes; otherwise QLocale
// formats every amount.
struct MoneyPattern {
    bool usable = false;
    QString prefix[2], suffix[2];  // [negative]
    QString decimalPoint, groupSeparator;
    char16_t zero = u'0';
    int firstGroup = 0;    // digits in the group next to the decimal point; 0: no grouping
    int higherGroups = 0;  // digits in each group further left
    int groupingFrom = 0;  // the fewest integer digits that are grouped
};

QString qtMoney(const QLocale& locale, qint64 cents, bool negative) {
    const double value = double(cents) / 100;
    return locale.toCurrencyString(negative ? -value : value, QString(), 2);
}

QString patternMoney(const MoneyPattern& p, qint64 cents, bool negative) {
    char digits[24];
    const int n = int(std::to_chars(digits, digits + sizeof digits, cents / 100).ptr - digits);
    const bool grouped = p.firstGroup > 0 && n >= p.groupingFrom;
    // Built in place: one allocation per cell. Nine digits, eight separators and the decimal
    // point, each separator at most 4 long.
    char16_t body[64];
    int len = 0;
    for (int i = 0; i < n; ++i) {
        const int right = n - i;  // digits from here to the decimal point
        if (grouped && i > 0 &&
            (right == p.firstGroup ||
             (right > p.firstGroup && (right - p.firstGroup) % p.higherGroups == 0))) {
            for (QChar c : p.groupSeparator) body[len++] = c.unicode();
        }
        body[len++] = char16_t(p.zero + (digits[i] - '0'));
    }
    for (QChar c : p.decimalPoint) body[len++] = c.unicode();
    body[len++] = char16_t(p.zero + cents % 100 / 10);
    body[len++] = char16_t(p.zero + cents % 10);

    const QString& prefix = p.prefix[negative];
    const QString& suffix = p.suffix[negative];
    QString out(prefix.size() + len + suffix.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    auto put = [&o](const char16_t* from, qsizetype count) { o = std::copy_n(from, count, o); };
    put(reinterpret_cast<const char16_t*>(prefix.constData()), prefix.size());
    put(body, len);
    put(reinterpret_cast<const char16_t*>(suffix.constData()), suffix.size());
    return out;
}

MoneyPattern derivePattern(const QLocale& locale) {
    MoneyPattern p;
    const QString zero = locale.zeroDigit();
    if (zero.size() != 1)
        return p;
    p.zero = zero.at(0).unicode();
    p.decimalPoint = locale.decimalPoint();
    p.groupSeparator = locale.groupSeparator();
    if (p.decimalPoint.size() > 4 || p.groupSeparator.size() > 4)
        return p;  // see patternMoney

    const qint64 probe = 123456789;  // 1,234,567.89
    const QString number = locale.toString(probe / 100.0, 'f', 2);
    for (bool negative : {false, true}) {
        const QString money = qtMoney(locale, probe, negative);
        const qsizetype at = money.indexOf(number);
        if (at < 0)
            return p;
        p.prefix[negative] = money.left(at);
        p.suffix[negative] = money.mid(at + number.size());
    }

    const QString grouped = locale.toString(qlonglong(1234567890123));
    if (!p.groupSeparator.isEmpty() && grouped.contains(p.groupSeparator)) {
        const QStringList parts = grouped.split(p.groupSeparator);
        if (parts.size() < 3)
            return p;
        p.firstGroup = int(parts.last().size());
        p.higherGroups = int(parts.at(parts.size() - 2).size());
        if (p.firstGroup == 0 || p.higherGroups == 0)
            return p;
        qlonglong power = 1;
        for (int d = 1; d <= 13 && p.groupingFrom == 0; ++d, power *= 10)
            if (locale.toString(power).contains(p.groupSeparator))
                p.groupingFrom = d;
        if (p.groupingFrom == 0)
            return p;
    }

    for (qint64 cents : {0LL, 1LL, 50LL, 700LL, 1234LL, 12345LL, 123456LL, 1234567LL, 12345678LL,
                         100000000LL, 123456789LL, 1234567890LL, 12345678901LL, 99999999999LL})
        for (bool negative : {false, true})
            if ((cents != 0 || !negative) &&
                patternMoney(p, cents, negative) != qtMoney(locale, cents, negative))
                return p;
    p.usable = true;
    return p;
}

const MoneyPattern& patternFor(const QLocale& locale) {
    thread_local QLocale cachedLocale;
    thread_local MoneyPattern cached;
    thread_local bool derived = false;
    if (!derived || !(cachedLocale == locale)) {
        cached = derivePattern(locale);
        cachedLocale = locale;
        derived = true;
    }
    return cached;
}

// The general number form for amounts too large for money, written in the locale's digits,
// decimal point and minus sign, as the money beside it is.
QString generalAmount(double amount, const QLocale& locale) {
    const sys::GeneralNumber number(amount, kMoneyPrecision);
    const std::string_view general = number.text();
    const QString zero = locale.zeroDigit();
    QString out;
    out.reserve(qsizetype(general.size()));
    for (const char c : general) {
        if (c >= '0' && c <= '9' && zero.size() == 1)
            out += QChar(char16_t(zero.at(0).unicode() + (c - '0')));
        else if (c == '.')
            out += locale.decimalPoint();
        else if (c == '-')
            out += locale.negativeSign();
        else
            out += QLatin1Char(c);
    }
    return out;
}

}  // namespace

Digits17 digits17(double amount) {
    char buf[40];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::scientific, 16);
    Digits17 out{};
    out.digits[0] = buf[0];
    std::copy(buf + 2, buf + 18, out.digits + 1);
    const char* e = buf + 19;  // past "d.dddddddddddddddde"
    if (*e == '+')
        ++e;
    std::from_chars(e, res.ptr, out.exponent);
    return out;
}

QString formatMoney(double amount, const QLocale& locale) {
    if (!std::isfinite(amount))
        return generalAmount(amount, locale);

    // The display rounds the seventeen-digit decimal half away from zero, as money is rounded,
    // to two decimals and nine significant digits.
    const auto [digits, exponent] = digits17(amount);

    const int intDigits = exponent + 1;
    if (intDigits > kMoneyPrecision)
        return generalAmount(amount, locale);
    const int keep = std::min(kMoneyPrecision, intDigits + 2);
    qint64 cents = 0;
    if (keep >= 0) {
        for (int i = 0; i < keep; ++i) cents = cents * 10 + (digits[i] - '0');
        if (digits[keep] >= '5')
            ++cents;
        for (int i = keep - intDigits; i < 2; ++i) cents *= 10;
    }
    // Rounding 999,999,999.5 up gains a tenth digit.
    if (cents >= kCentsLimit)
        return generalAmount(amount, locale);
    // An amount that rounds to zero shows no sign.
    const bool negative = amount < 0 && cents != 0;
    const MoneyPattern& pattern = patternFor(locale);
    return pattern.usable ? patternMoney(pattern, cents, negative)
                          : qtMoney(locale, cents, negative);
}

DepreciationInput depreciationInput(const table::Record& item, const QString& purchaseDateText) {
    DepreciationInput in;
    const inventory::Item fields(item);
    in.cost = fields.cost();
    in.salvage = fields.salvage();
    in.lifetime = fields.lifetime();
    const QDate purchased = sys::parseShortDate(purchaseDateText);
    if (purchased.isValid())
        in.startYear = purchased.year();
    return in;
}

QString ScheduleGrid::cell(int row, int column) const {
    if (row < 1 || row > int(m_periods.size()))
        return {};
    const Period& p = m_periods[row - 1];
    switch (column) {
        case 0:
            return QString::number(p.year);
        case 1:
            return formatMoney(p.depreciation, m_locale);
        case 2:
            return formatMoney(p.cumulative, m_locale);
        case 3:
            return formatMoney(p.remaining, m_locale);
        default:
            return {};
    }
}

void ScheduleGrid::setSchedule(Schedule periods, const QLocale& locale) {
    m_periods = std::move(periods);
    m_locale = locale;
    m_rowCount = int(m_periods.size()) + 1;
}

namespace {

constexpr int kColumns = 4;

// Writes a cell, keeping its item: the grid is refilled on every keystroke in the item page.
void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column)) {
        if (item->text() != text)
            item->setText(text);
        return;
    }
    auto* item = new QTableWidgetItem(text);
    // The header row and the year column are fixed: drawn as headers and never selected.
    if (row == 0 || column == 0) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(grid->palette().button());
    }
    grid->setItem(row, column, item);
}

void blank(QTableWidget* grid) {
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c) setCell(grid, r, c, QString());
}

}  // namespace

bool DoDepreciation(const DepreciationInput& in, QTableWidget* SgDec, ScheduleGrid& sgDouble,
                    ScheduleGrid& sgLine, ScheduleGrid& sgSum, QLabel* LBLNO, int method,
                    const QLocale& locale) {
    if (SgDec->columnCount() != kColumns)
        SgDec->setColumnCount(kColumns);
    sgDouble.clear();
    sgLine.clear();
    sgSum.clear();
    // Without a purchase date there is no year to start from; the warning label says so
    // rather than a message box on every change of the item.
    if (!canCalculate(in.cost, in.lifetime) || !in.startYear) {
        blank(SgDec);
        LBLNO->show();
        return false;
    }
    LBLNO->hide();

    auto schedule = [&](Method m) {
        return *depreciationSchedule(in.cost, in.salvage, in.lifetime, *in.startYear, m);
    };
    sgDouble.setSchedule(schedule(Method::DoubleDecliningBalance), locale);
    sgLine.setSchedule(schedule(Method::StraightLine), locale);
    sgSum.setSchedule(schedule(Method::SumOfYears), locale);

    const int rows = sgDouble.rowCount();
    SgDec->setRowCount(rows);
    const QString headers[kColumns] = {core::translate(QStringLiteral("Year")),
                                       core::translate(QStringLiteral("Depreciation")),
                                       core::translate(QStringLiteral("Cumulative")),
                                       core::translate(QStringLiteral("Remaining"))};
    for (int c = 0; c < kColumns; ++c) setCell(SgDec, 0, c, headers[c]);

    const ScheduleGrid* shown = method == 0   ? &sgDouble
                                : method == 1 ? &sgLine
                                : method == 2 ? &sgSum
                                              : nullptr;
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            setCell(SgDec, r, c, shown ? shown->cell(r, c) : QString());
    return true;
}

}  // namespace views
