/*
 * Holds the process-wide date, time and number formats, read from the system locale on first use,
 * and formats and parses with them. Date and time formats are compiled into pieces once per thread
 * and cached by format text. render then fills a stack buffer from the pieces and one read of the
 * date's year, month and day. Parsing tries the locale format first, then a two-digit-year
 * variant, then ISO. GeneralNumber writes a double as printf's %g would, trying two quicker exact
 * forms before the general one, and the float helpers swap the decimal separator in and out.
 */
#include "formatsettings.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sys {

namespace {

// Only the first character of the locale's decimal point is kept, and an empty one falls back to
// '.'. The long time format loses its zone, which a bare time of day does not carry.
FormatSettings fromSystemLocale() {
    const QLocale locale = QLocale::system();
    FormatSettings f;
    f.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.longTimeFormat = timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    const QString dp = locale.decimalPoint();
    f.decimalSeparator = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
    return f;
}

FormatSettings& storage() {
    // Read from the locale on the first call only; later locale changes show only after
    // resetFormatSettings.
    static FormatSettings settings = fromSystemLocale();
    return settings;
}

}  // namespace

QString timeFormatWithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    // A quote toggles the literal state and is itself copied, so quoted text, a 't' included,
    // passes through unchanged.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        // A run of unquoted 't' letters is dropped whole; for "h:mm:ss AP t" the blank before it
        // is chopped too, giving "h:mm:ss AP".
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == u't') ++i;
        // Take one separating blank with the zone so none is left doubled.
        if (out.endsWith(u' '))
            out.chop(1);
        else if (i + 1 < format.size() && format.at(i + 1) == u' ')
            ++i;
    }
    // Several locales wrap the zone in brackets of its own: "H:mm:ss (t)", "h:mm:ss [t]".
    out.remove(QLatin1String("()"));
    out.remove(QLatin1String("[]"));
    // For "H:mm:ss (t)" the zone leaves "H:mm:ss ()"; removing the empty brackets and trimming
    // gives "H:mm:ss".
    return out.trimmed();
}

// A mutable reference: assigning to its fields changes every later format and parse, and the
// per-thread caches rebuild when they see a different format text.
FormatSettings& formatSettings() {
    return storage();
}

void resetFormatSettings() {
    storage() = fromSystemLocale();
}

namespace {

// A format compiled once into pieces, since every listing and export formats thousands of dates
// and times with the same one.
struct Piece {
    // Each kind stands for one run of format letters; Text carries literal characters in text, and
    // the others leave it empty.
    enum Kind {
        Text,
        Day,
        Day2,
        DayShort,
        DayLong,
        Month,
        Month2,
        MonthShort,
        MonthLong,
        Year2,
        Year4,
        Hour,
        Hour2,
        Hour24,
        Hour24_2,
        Minute,
        Minute2,
        Second,
        Second2,
        Msec,
        Msec3,
        AmPm,
        ampm
    };
    Kind kind;
    QString text;
};

struct Compiled {
    QString format;
    QVector<Piece> pieces;
};

// Counts how often the character at i repeats from i on: runLength("yyyy/MM", 0) is 4.
int runLength(const QString& f, int i) {
    int n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

QVector<Piece> compile(const QString& f) {
    QVector<Piece> out;
    // Any A or a anywhere in the format makes h a 12-hour field; without one, h reads as H.
    const bool twelveHour = f.contains(QLatin1String("AP"), Qt::CaseInsensitive) ||
                            f.contains(QLatin1Char('A')) || f.contains(QLatin1Char('a'));
    // Adjacent literal text is merged into one piece, so render appends it in one step.
    auto text = [&](const QString& t) {
        if (!out.isEmpty() && out.last().kind == Piece::Text)
            out.last().text += t;
        else
            out.append(Piece{Piece::Text, t});
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        int n = runLength(f, i);
        switch (c.unicode()) {
            case '\'':
                // Two quotes in a row are a literal quote; otherwise everything up to the next
                // quote is literal, and an unclosed quote takes the rest of the format.
                if (i + 1 < f.size() && f[i + 1] == QLatin1Char('\'')) {
                    text(QStringLiteral("'"));
                    i += 2;
                } else {
                    const int end = f.indexOf(QLatin1Char('\''), i + 1);
                    text(f.mid(i + 1, end < 0 ? -1 : end - i - 1));
                    i = end < 0 ? int(f.size()) : end + 1;
                }
                continue;
            case 'd':
                // Runs longer than four count as four, and the rest is read again as a new run:
                // "ddddd" gives DayLong, then Day.
                n = std::min(n, 4);
                out.append(Piece{n == 1   ? Piece::Day
                                 : n == 2 ? Piece::Day2
                                 : n == 3 ? Piece::DayShort
                                          : Piece::DayLong,
                                 {}});
                break;
            case 'M':
                n = std::min(n, 4);
                out.append(Piece{n == 1   ? Piece::Month
                                 : n == 2 ? Piece::Month2
                                 : n == 3 ? Piece::MonthShort
                                          : Piece::MonthLong,
                                 {}});
                break;
            case 'y':
                // A lone y is literal text; "yyy" gives a two-digit year followed by a literal y,
                // since only two letters are consumed.
                if (n >= 4) {
                    n = 4;
                    out.append(Piece{Piece::Year4, {}});
                } else if (n >= 2) {
                    n = 2;
                    out.append(Piece{Piece::Year2, {}});
                } else {
                    text(QStringLiteral("y"));
                }
                break;
            case 'h':
                n = std::min(n, 2);
                out.append(Piece{twelveHour ? (n == 1 ? Piece::Hour : Piece::Hour2)
                                            : (n == 1 ? Piece::Hour24 : Piece::Hour24_2),
                                 {}});
                break;
            case 'H':
                n = std::min(n, 2);
                out.append(Piece{n == 1 ? Piece::Hour24 : Piece::Hour24_2, {}});
                break;
            case 'm':
                n = std::min(n, 2);
                out.append(Piece{n == 1 ? Piece::Minute : Piece::Minute2, {}});
                break;
            case 's':
                n = std::min(n, 2);
                out.append(Piece{n == 1 ? Piece::Second : Piece::Second2, {}});
                break;
            case 'z':
                // One or two z consume one letter at a time and write unpadded milliseconds, so
                // "zz" writes them twice; three or more give three padded digits and consume three
                // letters.
                n = n >= 3 ? 3 : 1;
                out.append(Piece{n == 3 ? Piece::Msec3 : Piece::Msec, {}});
                break;
            case 'A':
            case 'a':
                // AP or ap is consumed as one marker; a lone A or a also marks, and the case of
                // the first letter chooses upper or lower text.
                n = (i + 1 < f.size() &&
                     (f[i + 1] == QLatin1Char('P') || f[i + 1] == QLatin1Char('p')))
                        ? 2
                        : 1;
                out.append(Piece{c == QLatin1Char('A') ? Piece::AmPm : Piece::ampm, {}});
                break;
            case 't':
                break;  // a time of day has no zone
            default:
                // Any other character is literal, and its whole run is taken at once.
                text(QString(n, c));
        }
        i += n;
    }
    return out;
}

const QVector<Piece>& compiled(const QString& format, Compiled& cache) {
    // Rebuilt when the format text changed since the last call on this cache, so edits through
    // formatSettings take effect on the next format.
    if (cache.format != format || (cache.pieces.isEmpty() && !format.isEmpty())) {
        cache.format = format;
        cache.pieces = compile(format);
    }
    return cache.pieces;
}

// Text is put together in a buffer on the stack and made a QString once: listings format
// thousands of dates and times.
using Buffer = QVarLengthArray<char16_t, 64>;

void append(Buffer& out, const QString& text) {
    out.append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

// Writes v in decimal, zero-padded on the left to width digits after any sign: number(out, 7, 2)
// gives "07". Unsigned negation keeps the magnitude of the smallest int.
void number(Buffer& out, int v, int width) {
    char digits[16];
    int n = 0;
    const bool negative = v < 0;
    unsigned u = negative ? 0u - unsigned(v) : unsigned(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        out.append(u'-');
    for (int i = n; i < width; ++i) out.append(u'0');
    while (n > 0) out.append(char16_t(digits[--n]));
}

// The locale's month and day names, read once: listings format thousands of dates.
struct Names {
    // Index 0 stays empty, and 1 to 12 or 1 to 7 hold the names, matching QDate's month and
    // weekday numbers; an invalid date's 0 thus writes nothing.
    QString monthShort[13], monthLong[13], dayShort[8], dayLong[8];
    explicit Names(const QLocale& locale) {
        for (int i = 1; i <= 12; ++i) {
            monthShort[i] = locale.monthName(i, QLocale::ShortFormat);
            monthLong[i] = locale.monthName(i, QLocale::LongFormat);
        }
        for (int i = 1; i <= 7; ++i) {
            dayShort[i] = locale.dayName(i, QLocale::ShortFormat);
            dayLong[i] = locale.dayName(i, QLocale::LongFormat);
        }
    }
};

QString render(const QVector<Piece>& pieces, const QDate& d, const QTime& t) {
    // The locale and names are read on the first render only; resetFormatSettings does not refresh
    // them.
    static const QLocale locale = QLocale::system();
    static const Names names(locale);
    Buffer out;
    // The calendar works a date's year, month and day out together: once, not per piece.
    int year = 0, month = 0, day = 0;
    // An invalid date leaves year, month and day at 0, as with the time-only call from
    // formatLongTime.
    if (d.isValid())
        d.getDate(&year, &month, &day);
    for (const Piece& p : pieces) {
        switch (p.kind) {
            case Piece::Text:
                append(out, p.text);
                break;
            case Piece::Day:
                number(out, day, 1);
                break;
            case Piece::Day2:
                number(out, day, 2);
                break;
            case Piece::DayShort:
                append(out, names.dayShort[d.dayOfWeek()]);
                break;
            case Piece::DayLong:
                append(out, names.dayLong[d.dayOfWeek()]);
                break;
            case Piece::Month:
                number(out, month, 1);
                break;
            case Piece::Month2:
                number(out, month, 2);
                break;
            case Piece::MonthShort:
                append(out, names.monthShort[month]);
                break;
            case Piece::MonthLong:
                append(out, names.monthLong[month]);
                break;
            case Piece::Year2:
                // The double modulo keeps the two digits non-negative for years before 1: year -5
                // gives 95.
                number(out, ((year % 100) + 100) % 100, 2);
                break;
            case Piece::Year4:
                number(out, year, 4);
                break;
            case Piece::Hour:
                // Hours 0 and 12 both show as 12: 13:05 gives 1 and 00:30 gives 12.
                number(out, t.hour() % 12 == 0 ? 12 : t.hour() % 12, 1);
                break;
            case Piece::Hour2:
                number(out, t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
                break;
            case Piece::Hour24:
                number(out, t.hour(), 1);
                break;
            case Piece::Hour24_2:
                number(out, t.hour(), 2);
                break;
            case Piece::Minute:
                number(out, t.minute(), 1);
                break;
            case Piece::Minute2:
                number(out, t.minute(), 2);
                break;
            case Piece::Second:
                number(out, t.second(), 1);
                break;
            case Piece::Second2:
                number(out, t.second(), 2);
                break;
            case Piece::Msec:
                number(out, t.msec(), 1);
                break;
            case Piece::Msec3:
                number(out, t.msec(), 3);
                break;
            case Piece::AmPm:
                append(out, (t.hour() < 12 ? locale.amText() : locale.pmText()).toUpper());
                break;
            case Piece::ampm:
                append(out, (t.hour() < 12 ? locale.amText() : locale.pmText()).toLower());
                break;
        }
    }
    // The one QString made per call, copied from the stack buffer.
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

}  // namespace

QString formatShortDate(const QDate& date) {
    if (!date.isValid())
        return {};
    // A cache per thread: dates are formatted on workers too (the claim pack's writers).
    static thread_local Compiled cache;
    return render(compiled(formatSettings().shortDateFormat, cache), date, QTime());
}

QString formatLongTime(const QTime& time) {
    if (!time.isValid())
        return {};
    static thread_local Compiled cache;
    return render(compiled(formatSettings().longTimeFormat, cache), QDate(), time);
}

QDate parseShortDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale = QLocale::system();
    QString format = formatSettings().shortDateFormat;
    // A two-digit year, typed or in the format itself, reads as 1950 to 2049.
    auto century = [](const QDate& d) {
        // Only the last two digits count, so the result does not depend on which century the
        // locale parser chose: 24 gives 2024 and 87 gives 1987.
        const int yy = d.year() % 100;
        return QDate(yy < 50 ? 2000 + yy : 1900 + yy, d.month(), d.day());
    };
    const bool fourDigits = format.contains(QLatin1String("yyyy"));
    QDate d = locale.toDate(t, format);
    if (d.isValid() && !fourDigits && format.contains(QLatin1String("yy")))
        d = century(d);
    // For "dd/MM/yyyy" and "05/03/24", the exact parse fails, the format becomes "dd/MM/yy", that
    // parse succeeds and century moves the year to 2024.
    if (!d.isValid() && fourDigits) {
        QString twoDigit = format;
        twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
        d = locale.toDate(t, twoDigit);
        if (d.isValid())
            d = century(d);
    }
    // Last, an ISO date such as "2024-03-05" is accepted whatever the locale format.
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    return d;
}

QTime parseLongTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QTime time = QLocale::system().toTime(t, formatSettings().longTimeFormat);
    // A time not in the locale format may still be ISO, with milliseconds tried before the form
    // without them.
    if (!time.isValid())
        time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(t, Qt::ISODate);
    return time;
}

namespace {
// Indexed by precision 1 to 15: the second form is used only below ten to the precision, where %g
// writes no exponent.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}  // namespace

GeneralNumber::GeneralNumber(double value, int precision) {
    const auto put = [this](std::string_view text) {
        std::copy(text.begin(), text.end(), m_text);
        m_size = int(text.size());
    };
    if (!std::isfinite(value)) {
        put(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
        return;
    }
    // Comparing equal to 0 catches -0.0, and assigning a literal 0 drops its sign.
    if (value == 0)
        value = 0;  // no sign on minus zero
    char buf[48];
    const double magnitude = std::abs(value);
    // Most values are prices and quantities: a whole number of thousandths. When the value is
    // the double nearest to such a decimal and the decimal has no more digits than the precision,
    // the decimal is what rounding the value to the precision gives (up to 15 digits the value
    // lies within half a unit of the last digit of it), and it is written without an exponent.
    if (precision >= 1 && precision <= 15 && magnitude < 1e12) {
        // A magnitude below 1e12 keeps value times 1000 under 1e15, inside the range where doubles
        // hold whole numbers exactly.
        const qint64 thousandths = std::llround(value * 1000.0);
        if (double(thousandths) / 1000.0 == value) {
            const quint64 all = quint64(thousandths < 0 ? -thousandths : thousandths);
            quint64 whole = all / 1000;
            int fraction = int(all % 1000), fractionDigits = 3;
            // Trailing zeros of the fraction are dropped: 12.5 is 12500 thousandths, whole 12, and
            // fraction 500 becomes 5 with one digit, written "12.5".
            for (; fractionDigits > 0 && fraction % 10 == 0; --fractionDigits) fraction /= 10;
            char digits[24];
            int n = 0;
            for (; whole > 0; whole /= 10) digits[n++] = char('0' + whole % 10);
            int significant = n;
            if (n == 0)  // 0.0ddd: the zeros after the point do not count
                for (int f = fraction; f > 0; f /= 10) ++significant;
            else
                significant += fractionDigits;
            if (significant <= precision) {
                char* out = m_text;
                if (thousandths < 0)
                    *out++ = '-';
                // For 0.005 the fraction is 5 with three digits: a 0 is written before the point
                // and the digits are filled from the right, giving "0.005".
                if (n == 0)
                    *out++ = '0';
                while (n > 0) *out++ = digits[--n];
                if (fractionDigits > 0) {
                    *out++ = '.';
                    for (int i = fractionDigits - 1, f = fraction; i >= 0; --i, f /= 10)
                        out[i] = char('0' + f % 10);
                    out += fractionDigits;
                }
                m_size = int(out - m_text);
                return;
            }
        }
    }
    // Other short values: when the shortest digits that read back as the
    // value number no more than the precision, and the value lies where %g writes it without an
    // exponent, those digits are %g's own. (Up to 15 digits the value's distance from them is
    // below half a unit of the last digit, so rounding to the precision gives them back.) This
    // form is several times quicker to find than the rounded one.
    if (precision >= 1 && precision <= 15 && (magnitude == 0 || magnitude >= 1e-4) &&
        magnitude < kPowersOfTen[precision]) {
        // Fixed notation without a precision gives the shortest digits that read back as the
        // value: 0.1234567 gives "0.1234567", seven significant digits.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        int significant = 0;
        bool leading = true;
        for (const char* p = buf; p < r.ptr; ++p) {
            if (*p < '0' || *p > '9')
                continue;
            if (*p != '0')
                leading = false;
            if (!leading)
                ++significant;
        }
        if (significant <= precision) {
            put(std::string_view(buf, std::size_t(r.ptr - buf)));
            return;
        }
    }
    // printf's %.*g, whatever the C locale: the shortest form, then the exponent rewritten.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                                 std::clamp(precision, 1, 17));
    const std::string_view c(buf, std::size_t(r.ptr - buf));
    const std::size_t e = c.find('e');
    if (e == std::string_view::npos) {
        put(c);
        return;
    }
    // The mantissa is copied and the exponent rewritten with an upper-case E, no plus sign and no
    // leading zeros, keeping at least one digit: "1.5e+20" becomes "1.5E20" and "1e-05" becomes
    // "1E-5".
    char* out = std::copy(c.begin(), c.begin() + std::ptrdiff_t(e), m_text);
    *out++ = 'E';
    std::size_t digits = e + 1;
    if (c[digits] == '-')
        *out++ = '-';
    if (c[digits] == '-' || c[digits] == '+')
        ++digits;
    while (digits + 1 < c.size() && c[digits] == '0') ++digits;
    out = std::copy(c.begin() + std::ptrdiff_t(digits), c.end(), out);
    m_size = int(out - m_text);
}

QString formatGeneral(double value, int precision, QChar decimalSeparator) {
    const GeneralNumber number(value, precision);
    QString s = QString::fromLatin1(number.text().data(), qsizetype(number.text().size()));
    // Only the decimal point is swapped; GeneralNumber writes no grouping.
    if (decimalSeparator != u'.')
        s.replace(u'.', decimalSeparator);
    return s;
}

QString formatFloat(double value) {
    return formatGeneral(value, 15, formatSettings().decimalSeparator);
}

bool parseFloat(const QString& text, double* value) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = formatSettings().decimalSeparator;
    // The separator is turned back into '.' and the C locale parses the text. On failure *value is
    // left untouched, and a null value only checks the text.
    if (sep != QLatin1Char('.'))
        t.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && value)
        *value = v;
    return ok;
}

}  // namespace sys
