#include "formatsettings.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace sys {

namespace {

FormatSettings fromSystemLocale() {
    const QLocale locale = QLocale::system();
    FormatSettings f;
    f.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.longTimeFormat = timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    const QString dp = locale.decimalPoint();
    f.decimalSeparator = dp.isEmpty() ? QChar('.') : dp.at(0);
    return f;
}

FormatSettings& storage() {
    static FormatSettings settings = fromSystemLocale();
    return settings;
}

}  // namespace

QString timeFormatWithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') quoted = !quoted;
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
    return out.trimmed();
}

FormatSettings& formatSettings() { return storage(); }

void resetFormatSettings() { storage() = fromSystemLocale(); }

QString formatShortDate(const QDate& date) {
    if (!date.isValid()) return {};
    return QLocale::system().toString(date, formatSettings().shortDateFormat);
}

QString formatLongTime(const QTime& time) {
    if (!time.isValid()) return {};
    return QLocale::system().toString(time, formatSettings().longTimeFormat);
}

QDate parseShortDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const QLocale locale = QLocale::system();
    QString format = formatSettings().shortDateFormat;
    QDate d = locale.toDate(t, format);
    if (!d.isValid() && format.contains(QLatin1String("yyyy"))) {
        // A typed two-digit year: read it as 1950 to 2049.
        QString twoDigit = format;
        twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
        d = locale.toDate(t, twoDigit);
        if (d.isValid()) {
            const int yy = d.year() % 100;
            d = QDate(yy < 50 ? 2000 + yy : 1900 + yy, d.month(), d.day());
        }
    }
    if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
    return d;
}

QTime parseLongTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QTime time = QLocale::system().toTime(t, formatSettings().longTimeFormat);
    if (!time.isValid()) time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) time = QTime::fromString(t, Qt::ISODate);
    return time;
}

QString formatFloat(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    QString s = QString::number(value, 'g', 15);  // locale-independent, like "%.15g" in C
    const QChar sep = formatSettings().decimalSeparator;
    if (sep != QChar('.')) s.replace(QChar('.'), sep);
    return s;
}

bool parseFloat(const QString& text, double* value) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const QChar sep = formatSettings().decimalSeparator;
    if (sep != QChar('.')) t.replace(sep, QChar('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && value) *value = v;
    return ok;
}

}  // namespace sys
