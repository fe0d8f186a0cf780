#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void scopedClockPinsNowAndToday() {
        const QDateTime start(QDate(2024, 6, 12), QTime(23, 30));
        {
            sys::ScopedClock clock(start);
            QCOMPARE(sys::now(), start);
            clock.advance(1h);
            QCOMPARE(sys::today(), QDate(2024, 6, 13));
            {
                sys::ScopedClock inner(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
                QCOMPARE(sys::today(), QDate(2000, 1, 1));
            }
            QCOMPARE(sys::now(), start.addSecs(3600));
            clock.set(start);
            QCOMPARE(sys::now(), start);
        }
        // Back on the system clock.
        QVERIFY(qAbs(sys::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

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
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing") << "h:mm:ss AP t"
                                  << "h:mm:ss AP";
        QTest::newRow("leading") << "t HH:mm:ss"
                                 << "HH:mm:ss";
        QTest::newRow("leading, AM/PM after") << "t h:mm:ss AP"
                                              << "h:mm:ss AP";
        QTest::newRow("parentheses") << "H:mm:ss (t)"
                                     << "H:mm:ss";
        QTest::newRow("brackets") << "APh:mm:ss [t]"
                                  << "APh:mm:ss";
        QTest::newRow("quoted text kept") << "'Klock' H.mm:ss (t)"
                                          << "'Klock' H.mm:ss";
        QTest::newRow("quoted t kept") << "h 'at' mm t"
                                       << "h 'at' mm";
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
        const QDateTime utc(QDate(2024, 6, 12), QTime(13, 5, 7), Qt::UTC);
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                      QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const QString format =
                sys::timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
            const QString shown = locale.toString(utc, format);
            QVERIFY2(!shown.contains(QLatin1String("UTC")) && !shown.contains(QLatin1String("GMT")),
                     qPrintable(locale.name() + QLatin1String(": ") + shown));
        }
    }

    void twoDigitYearsReadAs1950To2049_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        for (const char* format : {"M/d/yy", "M/d/yyyy"}) {
            const QString f = QString::fromLatin1(format);
            QTest::addRow("%s 24", format) << f << "6/12/24" << QDate(2024, 6, 12);
            QTest::addRow("%s 49", format) << f << "12/31/49" << QDate(2049, 12, 31);
            QTest::addRow("%s 50", format) << f << "1/1/50" << QDate(1950, 1, 1);
            QTest::addRow("%s 99", format) << f << "3/4/99" << QDate(1999, 3, 4);
            QTest::addRow("%s garbage", format) << f << "soon" << QDate();
        }
        QTest::newRow("four digits stay") << "M/d/yyyy" << "6/12/2024" << QDate(2024, 6, 12);
    }

    void twoDigitYearsReadAs1950To2049() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        const QString saved = sys::formatSettings().shortDateFormat;
        sys::formatSettings().shortDateFormat = format;
        const QDate parsed = sys::parseShortDate(typed);
        sys::formatSettings().shortDateFormat = saved;
        QCOMPARE(parsed, date);
    }
};

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
