#pragma once

#include <QString>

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
// The shortest general number form with up to 15 significant digits, with the decimal separator
// of the formats and no thousands separators: 12.5, 1200, 0.333333333333333.
QString formatFloat(double value);
// Reads a number written with either the formats' decimal separator or a point; false on failure.
bool parseFloat(const QString& text, double* value);

// A time format without its time-zone field: a time of day carries no zone, yet many locales'
// long formats show one ("h:mm:ss AP t", "H:mm:ss (t)", "t HH:mm:ss").
QString timeFormatWithoutZone(const QString& format);

}  // namespace sys
