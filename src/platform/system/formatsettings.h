#pragma once

#include <QString>

#include <string_view>

class QDate;
class QTime;
class QDateTime;

namespace sys {

// The process-wide formats every date, time and number display of the program uses. They start
// from the system locale's and are adjusted once at start-up.
struct FormatSettings {
    QString shortDateFormat;  // QLocale/QDate format letters, e.g. "M/d/yyyy"
    QString longTimeFormat;   // e.g. "h:mm AP"
    QChar decimalSeparator;
};

// The current formats; initialised from the system locale on first use.
FormatSettings& formatSettings();
// Re-reads the formats from the system locale, dropping any adjustment.
void resetFormatSettings();

QString formatShortDate(const QDate& date);
QString formatLongTime(const QTime& time);
// Parses a date written in the short date format; a two-digit year reads as 1950 to 2049.
QDate parseShortDate(const QString& text);
QTime parseLongTime(const QString& text);
// The general number form: the shortest text of a number with up to `precision` significant
// digits (1 to 17), a point for the decimal separator and no thousands separators. Scientific
// when the decimal exponent is below -4 or at least `precision`, with an upper-case E, a sign
// only when negative and no leading zeros: 12.5, 1200, 0.0001, 1E-5, 1.25E9 (precision 9),
// 1.23456789012346E16. Minus zero is "0"; infinities and NaN are "inf", "-inf" and "nan".
class GeneralNumber {
public:
    explicit GeneralNumber(double value, int precision = 15);
    // Views into this object: not of a temporary.
    std::string_view text() const& { return {m_text, std::size_t(m_size)}; }
    std::string_view text() const&& = delete;

private:
    char m_text[32];
    int m_size = 0;
};
// The general number form with the given decimal separator.
QString formatGeneral(double value, int precision, QChar decimalSeparator);
// The general number form with up to 15 significant digits and the decimal separator of the
// formats: 12.5, 1200, 0.333333333333333, 1.23456789012346E16.
QString formatFloat(double value);
// Reads a number written with either the formats' decimal separator or a point; false on failure.
bool parseFloat(const QString& text, double* value);

// A time format without its time-zone field: a time of day carries no zone, yet many locales'
// long formats show one ("h:mm:ss AP t", "H:mm:ss (t)", "t HH:mm:ss").
QString timeFormatWithoutZone(const QString& format);

}  // namespace sys
