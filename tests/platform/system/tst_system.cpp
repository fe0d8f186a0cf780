/*
 * Checks the sys clock, folders, time-format stripping, short-date parsing and number formatting
 * against fixed expectations. Each `_data` slot builds a row table that QFETCH reads back in the
 * case of the same name. Some cases write process-wide state: the pinned clock, the folder
 * overrides and the shared sys::formatSettings(). Each of these cases puts the old state back
 * before it ends. The random agreement case checks GeneralNumber against std::to_chars in general
 * form. It skips zero and exponent results, which generalNumber_data covers row by row.
 */
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace std::chrono_literals;

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    // Starts at 23:30 so that advancing one hour crosses midnight, which shows today() follows the
    // pinned time rather than a separate date.
    void scopedClockPinsNowAndToday() {
        const QDateTime start(QDate(2024, 6, 12), QTime(23, 30));
        {
            sys::ScopedClock clock(start);
            QCOMPARE(sys::now(), start);
            // Advancing moves the pinned time: 23:30 plus 1h is 00:30 on 13 June.
            clock.advance(1h);
            QCOMPARE(sys::today(), QDate(2024, 6, 13));
            {
                // A nested clock overrides the outer one only while it lives.
                sys::ScopedClock inner(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
                QCOMPARE(sys::today(), QDate(2000, 1, 1));
            }
            // Once the inner clock is gone, the outer clock is back, still holding its advanced
            // value of start plus 3600 seconds.
            QCOMPARE(sys::now(), start.addSecs(3600));
            // set() moves the pinned time backwards as well as forwards.
            clock.set(start);
            QCOMPARE(sys::now(), start);
        }
        // Back on the system clock.
        QVERIFY(qAbs(sys::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    // The setters change process-wide values. Passing an empty string puts each folder back on its
    // default rather than storing an empty path, so the case ends with both defaults in place for
    // later cases.
    void foldersDefaultUntilSet() {
        QCOMPARE(sys::exeFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(sys::settingsRoot(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        sys::setExeFolder(QStringLiteral("/tmp/exe"));
        sys::setSettingsRoot(QStringLiteral("/tmp/cfg"));
        QCOMPARE(sys::exeFolder(), QStringLiteral("/tmp/exe"));
        QCOMPARE(sys::settingsRoot(), QStringLiteral("/tmp/cfg"));
        sys::setExeFolder(QString());
        sys::setSettingsRoot(QString());
        QCOMPARE(sys::exeFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(sys::settingsRoot(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // Long time formats of real locales: the zone goes, with its brackets and blank.
    void timeFormatWithoutZone_data() {
        // Each row pairs a locale-style long time format with the same format after the zone
        // letter t is taken out, together with the blank or bracket pair that belonged to it.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // A trailing zone takes the blank before it, so no space is left at the end.
        QTest::newRow("trailing") << "h:mm:ss AP t"
                                  << "h:mm:ss AP";
        // A leading zone takes the blank after it.
        QTest::newRow("leading") << "t HH:mm:ss"
                                 << "HH:mm:ss";
        QTest::newRow("leading, AM/PM after") << "t h:mm:ss AP"
                                              << "h:mm:ss AP";
        // Parentheses around the zone go with it, together with the blank before them.
        QTest::newRow("parentheses") << "H:mm:ss (t)"
                                     << "H:mm:ss";
        // Square brackets go the same way; the AP marker glued to the hour is untouched.
        QTest::newRow("brackets") << "APh:mm:ss [t]"
                                  << "APh:mm:ss";
        // Text inside single quotes is literal and must come through unchanged, quotes included.
        QTest::newRow("quoted text kept") << "'Klock' H.mm:ss (t)"
                                          << "'Klock' H.mm:ss";
        // The t inside 'at' is quoted, so it is a literal letter and stays; only the unquoted t at
        // the end is a zone.
        QTest::newRow("quoted t kept") << "h 'at' mm t"
                                       << "h 'at' mm";
        // A format without a zone comes back as it was.
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
    }
    void timeFormatWithoutZone() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(sys::timeFormatWithoutZone(format), expected);
    }

    // Whatever the system locale, a time shows without a zone.
    void noLocaleShowsZone() {
        // The time is given in UTC. A zone letter left in a format would print this time's zone
        // abbreviation, which the check below looks for as UTC or GMT.
        const QDateTime utc(QDate(2024, 6, 12), QTime(13, 5, 7), Qt::UTC);
        // The case runs over every locale Qt knows, not only the system locale, so a format shape
        // missing from the table above still gets caught.
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                      QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const QString format =
                sys::timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
            const QString shown = locale.toString(utc, format);
            // On failure, the message names the locale and the text it showed.
            QVERIFY2(!shown.contains(QLatin1String("UTC")) && !shown.contains(QLatin1String("GMT")),
                     qPrintable(locale.name() + QLatin1String(": ") + shown));
        }
    }

    // Two-digit years pivot at 50: 00 to 49 read as 20xx and 50 to 99 read as 19xx, for example 49
    // gives 2049 and 50 gives 1950.
    void twoDigitYearsReadAs1950To2049_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        // The same rows run against a yy format and a yyyy format, so a two-digit year typed where
        // four are expected is read the same way.
        for (const char* format : {"M/d/yy", "M/d/yyyy"}) {
            const QString f = QString::fromLatin1(format);
            QTest::addRow("%s 24", format) << f << "6/12/24" << QDate(2024, 6, 12);
            QTest::addRow("%s 49", format) << f << "12/31/49" << QDate(2049, 12, 31);
            QTest::addRow("%s 50", format) << f << "1/1/50" << QDate(1950, 1, 1);
            QTest::addRow("%s 99", format) << f << "3/4/99" << QDate(1999, 3, 4);
            // Text that is no date gives an invalid QDate rather than a guess.
            QTest::addRow("%s garbage", format) << f << "soon" << QDate();
        }
        // Four typed digits are taken as they stand, with no pivot.
        QTest::newRow("four digits stay") << "M/d/yyyy"
                                          << "6/12/2024" << QDate(2024, 6, 12);
    }

    void twoDigitYearsReadAs1950To2049() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // The shared short-date format is saved and put back before QCOMPARE, because a failing
        // compare returns from the slot and would otherwise leave the test format set for later
        // cases.
        const QString saved = sys::formatSettings().shortDateFormat;
        sys::formatSettings().shortDateFormat = format;
        const QDate parsed = sys::parseShortDate(typed);
        sys::formatSettings().shortDateFormat = saved;
        QCOMPARE(parsed, date);
    }

    // The precision is a count of significant digits, as with printf's %g. A result longer than
    // that count switches to the exponent form with a capital E, no plus sign and no zero padding.
    void generalNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << 15 << "0";
        // Minus zero prints without its sign.
        QTest::newRow("minus zero") << -0.0 << 15 << "0";
        QTest::newRow("integral") << 1200.0 << 15 << "1200";
        QTest::newRow("decimals") << 12.5 << 15 << "12.5";
        QTest::newRow("negative") << -12.5 << 15 << "-12.5";
        QTest::newRow("a third") << 1 / 3.0 << 15 << "0.333333333333333";
        // 0.1 + 0.2 is stored as 0.30000000000000004; at 15 significant digits the tail rounds
        // away, leaving 0.3.
        QTest::newRow("float noise rounds away") << 0.1 + 0.2 << 15 << "0.3";
        // The value lies just above 2.5, so at one significant digit it rounds to 3.
        QTest::newRow("rounds half up") << 2.5000000000000004 << 1 << "3";
        // Fifteen nines fit in 15 digits, so the plain form stays.
        QTest::newRow("fifteen digits stay fixed") << 999999999999999.0 << 15 << "999999999999999";
        // 1e15 needs 16 integer digits, more than the precision, so it takes the exponent form.
        QTest::newRow("sixteen digits") << 1e15 << 15 << "1E15";
        // Rounded to 15 digits, 999999999999999.9 becomes 1000000000000000, which needs 16 digits
        // and so takes the exponent form.
        QTest::newRow("rounds up to sixteen digits") << 999999999999999.9 << 15 << "1E15";
        // The mantissa is cut to 15 significant digits with rounding: ...345678 becomes ...346.
        QTest::newRow("long integer") << 123456789012345678.0 << 15 << "1.23456789012346E17";
        QTest::newRow("seventeen digits") << 12345678901234567.0 << 15 << "1.23456789012346E16";
        QTest::newRow("negative, large") << -1.5e300 << 15 << "-1.5E300";
        // At precision 9, a 10-digit integer is too long for the plain form, while the 9-digit one
        // below still fits.
        QTest::newRow("ten digits at nine") << 1.25e9 << 9 << "1.25E9";
        QTest::newRow("nine digits at nine") << 123456789.0 << 9 << "123456789";
        // As with %g, an exponent of -4 still prints plainly, while -5 takes the exponent form.
        QTest::newRow("ten thousandth stays fixed") << 0.0001 << 15 << "0.0001";
        QTest::newRow("hundred thousandth") << 1e-5 << 15 << "1E-5";
        QTest::newRow("small with digits") << -1.25e-7 << 15 << "-1.25E-7";
        // The smallest subnormal prints the 15 significant digits of the value actually stored,
        // not the 5e-324 it was written as.
        QTest::newRow("smallest") << 5e-324 << 15 << "4.94065645841247E-324";
        // Infinities and NaN print in lower case.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 15 << "inf";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 15 << "-inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 15 << "nan";
    }

    // The result is checked two ways: as GeneralNumber's Latin-1 text, and through formatGeneral
    // with a comma separator, which must differ only in the decimal point.
    void generalNumber() {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, text);
        const sys::GeneralNumber number(value, precision);
        const std::string_view general = number.text();
        // The view is converted by pointer and size, because a string_view carries no terminator.
        QCOMPARE(QString::fromLatin1(general.data(), qsizetype(general.size())), text);
        QCOMPARE(sys::formatGeneral(value, precision, u','), QString(text).replace(u'.', u','));
    }

    // Short values take a quicker road than rounding to the precision: it must end where
    // printf's %.*g does, for prices, fractions and values at the ends of the fixed range.
    void generalNumberShortRoadAgreesWithRounding() {
        // A fixed seed makes every run draw the same 200000 values, so a failure can be repeated.
        QRandomGenerator random(20261213);
        // to_chars in general form with a precision gives the %.*g digits. The buffer is 64 bytes,
        // more than a double needs at 15 significant digits.
        const auto rounded = [](double v, int precision) {
            char buf[64];
            const auto r =
                std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
            return std::string(buf, r.ptr);
        };
        int checked = 0;
        for (int i = 0; i < 200000; ++i) {
            // bounded(15) gives 0 to 14, so the precision runs from 1 to 15.
            const int precision = 1 + int(random.bounded(15));
            // The exponent runs from -6 to 15, so values range from millionths to about 10^15,
            // reaching both ends of the plain form.
            const double scale = std::pow(10.0, double(random.bounded(22)) - 6);
            double v = random.generateDouble() * scale;
            // Every third value is rounded to cents and the next to thousandths, the shapes of
            // prices and weights. The rest keep all their random digits.
            if (i % 3 == 0)
                v = std::round(v * 100) / 100;  // a price
            else if (i % 3 == 1)
                v = std::round(v * 1000) / 1000;  // a weight
            // Every fifth value is negated. Because 3 and 5 are coprime, every mix of rounding and
            // sign occurs.
            if (i % 5 == 0)
                v = -v;
            const std::string expected = rounded(v, precision);
            // to_chars writes a lower-case e, so finding it marks the exponent form, which
            // GeneralNumber writes differently.
            if (v == 0 || expected.find('e') != std::string::npos)
                continue;  // zero and the exponent form are rewritten; the table above has them
            const sys::GeneralNumber number(v, precision);
            const std::string_view got = number.text();
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, expected %4")
                                     .arg(v, 0, 'g', 17)
                                     .arg(precision)
                                     .arg(QString::fromLatin1(got.data(), qsizetype(got.size())),
                                          QString::fromStdString(expected))));
            ++checked;
        }
        // At least half of the draws must reach the comparison, so the skips cannot hollow the
        // check out.
        QVERIFY(checked > 100000);
    }

    // What the item's text form and the export show.
    void formatFloatUsesTheDecimalSeparator() {
        // The scope guard puts the separator back on every exit, including a failed QCOMPARE.
        const QChar saved = sys::formatSettings().decimalSeparator;
        const auto restore = qScopeGuard([&] { sys::formatSettings().decimalSeparator = saved; });
        sys::formatSettings().decimalSeparator = u',';
        // The minus sign stays and no grouping separator is added.
        QCOMPARE(sys::formatFloat(-1234.5), "-1234,5");
        // 1.5e16 has 17 integer digits, so it takes the exponent form, with the comma in the
        // mantissa.
        QCOMPARE(sys::formatFloat(1.5e16), "1,5E16");
        sys::formatSettings().decimalSeparator = u'.';
        // The mantissa shows 15 significant digits, so formatFloat formats at that precision.
        QCOMPARE(sys::formatFloat(1.23456789012346e16), "1.23456789012346E16");
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath() in the folder case
// needs.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
