/*
 * Small helpers shared by the windows: one-button message boxes through the installed dialogs
 * seam, day numbers counted from day zero, text and path helpers, short relative-date phrases, and
 * the start-up changes to the date and time formats. RelativeDateTo builds each phrase from a
 * translated format that fill completes, so a translation can reword a phrase but the numbers go
 * in the order the code passes them.
 */
#include "Utility.h"

#include "core/translation.h"
#include "platform/system/clock.h"
#include "platform/system/formatsettings.h"
#include "platform/ui/dialogs.h"

#include <QDateTime>
#include <QStringList>

#include <cstdlib>
#include <initializer_list>

namespace core {

namespace {

// Fills "%d" and "%s" in order, after the format has been translated.
QString fill(const QString& format, std::initializer_list<QString> values) {
    // "%%" gives one percent sign. A "%d" or "%s" with no value left, or a trailing '%', stays as
    // written. For example, "%d day%s" with {"3", "s"} gives "3 days".
    QString out;
    auto next = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar conversion = format.at(i + 1);
            if (conversion == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if ((conversion == u'd' || conversion == u's') && next != values.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString number(qint64 n) {
    return QString::number(n);
}

// Sunday 1 to Saturday 7.
int weekday(const QDate& date) {
    // dayOfWeek runs Monday 1 to Sunday 7, so Sunday 7 maps to 1, Monday 1 to 2 and Saturday 6 to
    // 7.
    return date.dayOfWeek() % 7 + 1;
}

struct YearsMonths {
    int years;
    int months;
};

// Whole years and the months left over, for spans of three years and more.
YearsMonths yearsAndMonths(int years, int months) {
    // The calendar-year difference is reduced by one and the months above those years are carried
    // back. November 2020 to February 2023 is years 3 and months 27, which gives 2 years 3 months.
    int y = years - 1;
    int m = months - 12 * y;
    if (m >= 12) {
        y += m / 12;
        m %= 12;
    }
    return {y, m};
}

void messageBox(ui::MessageKind kind, const QString& text) {
    ui::dialogs().messageBox(kind, text, ui::Buttons::Ok);
}

}  // namespace

QString RegKeyPath() {
    return QStringLiteral("Software\\Tarvelle Corporation\\Belongo\\1.0");
}

void ErrorBox(const QString& text) {
    ui::dialogs().beep(ui::BeepKind::Warning);
    messageBox(ui::MessageKind::Error, text);
}

void WarningBox(const QString& text) {
    ui::dialogs().beep(ui::BeepKind::Error);
    messageBox(ui::MessageKind::Warning, text);
}

void InfoBox(const QString& text) {
    messageBox(ui::MessageKind::Information, text);
}

QDate DayZero() {
    return QDate(1899, 12, 30);
}

// Negative for dates before day zero; day zero itself is 0.
int DayNumber(const QDate& date) {
    return int(DayZero().daysTo(date));
}

bool IsBlank(const QString& text) {
    for (const QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

QString PathJoin(const QString& folder, const QString& fileName) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + fileName;
    return folder + u'/' + fileName;
}

QString PluralS(int n) {
    // Any n of 1 or less, including 0, gives the empty text.
    return n > 1 ? QStringLiteral("s") : QString();
}

QString RelativeDate(const QDateTime& date) {
    return RelativeDateTo(date, sys::now());
}

QString RelativeDateTo(const QDateTime& date, const QDateTime& reference) {
    if (!date.isValid() || (date.date() == DayZero() && date.time() == QTime(0, 0)))
        return {};
    const QDate d = date.date();
    const QDate r = reference.date();
    const bool future = r < d;
    const qint64 diff = std::abs(r.daysTo(d));
    // Only a reference of today says "Today", "Tomorrow", "Yesterday" or "ago". Any other
    // reference gives a gap under 15 days as a day count, and larger gaps fall through to weeks.
    const bool today = r == sys::today();

    if (today) {
        if (diff == 0)
            return translate(QStringLiteral("Today"));
        if (diff == 1)
            return translate(future ? QStringLiteral("Tomorrow") : QStringLiteral("Yesterday"));
    } else if (diff < 15) {
        return fill(translate(QStringLiteral("%d day%s")), {number(diff), PluralS(int(diff))});
    }

    // Months counted from year zero, so their difference spans year ends.
    const int dayMonths = d.year() * 12 + d.month();
    const int refMonths = r.year() * 12 + r.month();
    if (future) {
        // Weeks are counted from the Sunday of the reference's week. A Wednesday reference
        // (weekday 4) with the date 10 days ahead gives (10+3)/7 = 1, "Next week".
        const qint64 weeks = (diff + weekday(r) - 1) / 7;
        const int months = dayMonths - refMonths;
        const int years = d.year() - r.year();
        // 7 - weekday(r) is the days left up to Saturday: 3 from a Wednesday.
        if (7 - weekday(r) >= diff)
            return translate(QStringLiteral("This week"));
        if (weeks < 2)
            return translate(QStringLiteral("Next week"));
        if (months < 3)
            return fill(translate(QStringLiteral("%d wks")), {number(weeks)});
        if (years <= 2)
            return fill(translate(QStringLiteral("%d mos")), {number(months)});
        const auto [y, m] = yearsAndMonths(years, months);
        QString phrase = fill(translate(QStringLiteral("%s yrs")), {number(y)});
        if (m > 0)
            phrase += u' ' + fill(translate(QStringLiteral("%d mos")), {number(m)});
        return phrase;
    }

    // Counted from the Sunday of the date's week: a Friday date seen 3 days later gives (3+5)/7 =
    // 1, "Last week"; seen 1 day later it gives 0, "This week".
    const qint64 weeks = (diff + weekday(d) - 1) / 7;
    const int months = refMonths - dayMonths;
    const int years = r.year() - d.year();
    if (weeks == 0)
        return translate(QStringLiteral("This week"));
    if (weeks == 1)
        return translate(QStringLiteral("Last week"));
    if (months < 3)
        return fill(translate(today ? QStringLiteral("%d wks ago") : QStringLiteral("%d wks")),
                    {number(weeks)});
    if (years <= 2)
        return fill(translate(today ? QStringLiteral("%d mos ago") : QStringLiteral("%d mos")),
                    {number(months)});
    const auto [y, m] = yearsAndMonths(years, months);
    // Joined, so that no blank trails the phrase when "ago" is left off.
    QStringList parts{fill(translate(QStringLiteral("%d yrs")), {number(y)})};
    if (m > 0)
        parts.append(fill(translate(QStringLiteral("%d mos")), {number(m)}));
    if (today)
        parts.append(translate(QStringLiteral("ago")));
    return parts.join(u' ');
}

void AdjustDateFormats() {
    sys::FormatSettings& formats = sys::formatSettings();
    formats.shortDateFormat = AdjustShortDateFormat(formats.shortDateFormat);
    formats.longTimeFormat = AdjustLongTimeFormat(formats.longTimeFormat);
}

QString AdjustShortDateFormat(const QString& format) {
    QString f = format;
    // A two-digit "yy" is doubled only when no "yyyy" is already there.
    if (!f.contains(QLatin1String("yyyy"))) {
        const qsizetype at = f.indexOf(QLatin1String("yy"));
        if (at >= 0)
            f.insert(at, QLatin1String("yy"));
    }
    const qsizetype month = f.indexOf(QLatin1String("MMMM"));
    // Removing the two characters after the first M turns "MMMM" into "MM"; a three-letter "MMM"
    // is left alone.
    if (month >= 0)
        f.remove(month + 1, 2);
    return f;
}

QString AdjustLongTimeFormat(const QString& format) {
    QString f = format;
    // ":ss" and ".ss" are tried before a bare "ss" so that their separator goes too; only the
    // first match is removed.
    for (const QLatin1String seconds :
         {QLatin1String(":ss"), QLatin1String(".ss"), QLatin1String("ss")}) {
        const qsizetype at = f.indexOf(seconds);
        if (at >= 0)
            return f.remove(at, seconds.size());
    }
    return f;
}

int SetBit(int value, int bit) {
    // Shifting by a bit number outside 0..31 would be undefined, so the value is returned as it
    // is.
    if (bit < 0 || bit > 31)
        return value;
    // Done in unsigned, so setting bit 31 gives a negative int without signed overflow.
    return int(unsigned(value) | (1u << bit));
}

bool TestBit(int value, int bit) {
    if (bit < 0 || bit > 31)
        return false;
    return (unsigned(value) >> bit) & 1u;
}

}  // namespace core
