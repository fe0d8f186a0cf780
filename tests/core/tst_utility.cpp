/*
 * Tests the helpers declared in core/Utility.h. Relative date phrases read the current time from
 * sys::ScopedClock, which each test pins before calling them, and they pass their phrases and
 * formats through core::translate. installGerman turns translation on with a small fixed lookup.
 * AdjustDateFormats writes to the process-wide sys::formatSettings, so cleanup resets them along
 * with the translation settings after every test and every row. The message box rows replay
 * against ui::ScriptedDialogs, which records what would have been shown.
 */
#include "core/Utility.h"
#include "core/translation.h"
#include "platform/system/clock.h"
#include "platform/system/formatsettings.h"
#include "platform/ui/scripteddialogs.h"

#include <QDateTime>
#include <QTest>

#include <functional>

using ShowBox = std::function<void(const QString&)>;
// These declarations let addColumn and QFETCH carry a std::function and a MessageKind through the
// data rows.
Q_DECLARE_METATYPE(ShowBox)
Q_DECLARE_METATYPE(ui::MessageKind)

namespace {

// Builds a local date and time with the seconds at zero; the hour and minute default to midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The lookup knows only the phrases in its table and returns nullopt for any other text, so
// translate gives those texts back in English. An example is "This week" in
// relativeDateIsTranslated.
void installGerman() {
    core::setTranslationLookup([](const QString& text) -> std::optional<QString> {
        // A function-local static, built on the first call and shared by every later one.
        static const QHash<QString, QString> table{{"Tomorrow", "Morgen"},
                                                   {"%d wks ago", "vor %d Wochen"},
                                                   {"%d yrs", "%d J."},
                                                   {"%d mos", "%d Mon."},
                                                   {"ago", "her"},
                                                   {"%d day%s", "%d Tag%s"},
                                                   {"Item saved", "Gespeichert"}};
        const auto found = table.find(text);
        return found == table.end() ? std::nullopt : std::optional<QString>(*found);
    });
    core::setLangOpen(true);
}

}  // namespace

class TestUtility : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every row, so a German lookup or changed date formats never reach
    // the next case.
    void cleanup() {
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
        sys::resetFormatSettings();
    }

    void regKeyPath() {
        QCOMPARE(core::RegKeyPath(), "Software\\Tarvelle Corporation\\Belongo\\1.0");
    }

    // Only the ASCII space counts as blank, and an empty text is blank. A tab, a newline or a
    // no-break space makes the text not blank, even when they are mixed with spaces.
    void isBlank_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("three blanks") << "   " << true;
        QTest::newRow("tab") << "\t" << false;
        QTest::newRow("blanks and tab") << "  \t " << false;
        QTest::newRow("no-break space") << QString(QChar(0xA0)) << false;
        QTest::newRow("newline") << "\n" << false;
        QTest::newRow("text in blanks") << "  a  " << false;
    }
    void isBlank() {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(core::IsBlank(text), blank);
    }

    // PathJoin adds "/" only when the folder does not already end in a separator. A trailing slash
    // or backslash is kept as it is, and nothing else is normalised: "/data//" plus "lang/x.dat"
    // keeps both the double slash and the slash inside the name.
    void pathJoin_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("no separator") << "/data"
                                      << "items.dat"
                                      << "/data/items.dat";
        QTest::newRow("slash") << "/data/"
                               << "items.dat"
                               << "/data/items.dat";
        QTest::newRow("backslash") << "C:\\Data\\"
                                   << "items.dat"
                                   << "C:\\Data\\items.dat";
        QTest::newRow("nothing normalised") << "/data//"
                                            << "lang/x.dat"
                                            << "/data//lang/x.dat";
    }
    void pathJoin() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(core::PathJoin(folder, name), path);
    }

    // "s" is returned only from 2 upwards. Negative numbers, 0 and 1 all give an empty suffix.
    void pluralS_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "";
        QTest::newRow("2") << 2 << "s";
        QTest::newRow("14") << 14 << "s";
    }
    void pluralS() {
        QFETCH(int, n);
        QFETCH(QString, suffix);
        QCOMPARE(core::PluralS(n), suffix);
    }

    // set is what SetBit(value, bit) returns, and wasSet is what TestBit(value, bit) gave before.
    // For "italic onto bold", 2 with bit 2 becomes 2 | 4 = 6. A bit outside 0 to 31 leaves the
    // value unchanged and tests false, even on -1, which has every bit set.
    void bits_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("wasSet");
        QTest::newRow("bold") << 0 << 1 << 2 << false;
        QTest::newRow("italic onto bold") << 2 << 2 << 6 << false;
        QTest::newRow("already set") << 6 << 2 << 6 << true;
        QTest::newRow("bit 0") << 0 << 0 << 1 << false;
        // Bit 31 alone is the int with only its top bit set, a negative value.
        QTest::newRow("bit 31") << 0 << 31 << int(0x80000000u) << false;
        QTest::newRow("bit 31 of a negative") << -1 << 31 << -1 << true;
        QTest::newRow("bit -1") << 5 << -1 << 5 << false;
        QTest::newRow("bit 32") << 5 << 32 << 5 << false;
        QTest::newRow("bit 32 of all ones") << -1 << 32 << -1 << false;
        QTest::newRow("bit 33") << -1 << 33 << -1 << false;
    }
    // The third check shows that after SetBit the bit tests set exactly when it lies in 0 to 31.
    void bits() {
        QFETCH(int, value);
        QFETCH(int, bit);
        QFETCH(int, set);
        QFETCH(bool, wasSet);
        QCOMPARE(core::SetBit(value, bit), set);
        QCOMPARE(core::TestBit(value, bit), wasSet);
        QCOMPARE(core::TestBit(set, bit), bit >= 0 && bit <= 31);
    }

    // Today is Wednesday 12 June 2024, 00:01. Rows with a reference measure from it with
    // RelativeDateTo; the others use RelativeDate.
    void relativeDate_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("reference");
        QTest::addColumn<QString>("phrase");
        // A default QDateTime is invalid. It marks the rows that go through RelativeDate, which
        // measures from the clock.
        const QDateTime now;
        QTest::newRow("today") << at(2024, 6, 12, 9) << now << "Today";
        // 23:59 on 11 June is only two minutes before now, yet the phrase is "Yesterday": the
        // calendar day decides, not the elapsed time.
        QTest::newRow("yesterday, late") << at(2024, 6, 11, 23, 59) << now << "Yesterday";
        // Sunday 9 June is "This week" but Saturday 8 June is "Last week", so the week of
        // Wednesday 12 June begins on Sunday.
        QTest::newRow("Sunday 9 June") << at(2024, 6, 9) << now << "This week";
        QTest::newRow("Saturday 8 June") << at(2024, 6, 8) << now << "Last week";
        // 23 May is 20 days back and reads "3 wks ago". 12 April 2023 is 14 months back and is
        // still given in months.
        QTest::newRow("Thursday 23 May") << at(2024, 5, 23) << now << "3 wks ago";
        QTest::newRow("12 April 2023") << at(2023, 4, 12) << now << "14 mos ago";
        QTest::newRow("12 March 2020") << at(2020, 3, 12) << now << "4 yrs 3 mos ago";
        // Exactly four years back, so the zero months are left out.
        QTest::newRow("12 June 2020") << at(2020, 6, 12) << now << "4 yrs ago";
        QTest::newRow("tomorrow") << at(2024, 6, 13) << now << "Tomorrow";
        QTest::newRow("Saturday 15 June") << at(2024, 6, 15) << now << "This week";
        QTest::newRow("Wednesday 19 June") << at(2024, 6, 19) << now << "Next week";
        QTest::newRow("4 July") << at(2024, 7, 4) << now << "3 wks";
        // Eighteen months ahead is still given in months, while 3 years 3 months ahead is given in
        // years and months.
        QTest::newRow("12 December 2025") << at(2025, 12, 12) << now << "18 mos";
        QTest::newRow("12 September 2027") << at(2027, 9, 12) << now << "3 yrs 3 mos";
        QTest::newRow("12 June 2028") << at(2028, 6, 12) << now << "4 yrs";
        // Midnight on 30 December 1899, the row named day zero, gives an empty phrase, as an
        // invalid date does. Noon on the same day is measured like any other date.
        QTest::newRow("day zero with a time") << at(1899, 12, 30, 12) << now << "124 yrs 6 mos ago";
        QTest::newRow("empty date") << QDateTime() << now << "";
        QTest::newRow("day zero") << at(1899, 12, 30) << now << "";

        // A Saturday evening used as the reference. None of the RelativeDateTo phrases below carry
        // "ago", whether the date is before or after it.
        const QDateTime saturday = at(2024, 6, 1, 18);
        QTest::newRow("ref: 22 May") << at(2024, 5, 22) << saturday << "10 days";
        QTest::newRow("ref: 31 May") << at(2024, 5, 31) << saturday << "1 day";
        // Sunday 12 May is 20 days before 1 June and reads "2 wks", while Monday 17 June is 16
        // days after and reads "3 wks". The phrase depends on the weekdays, not only on the count
        // of days.
        QTest::newRow("ref: Sunday 12 May") << at(2024, 5, 12) << saturday << "2 wks";
        QTest::newRow("ref: 12 March 2020") << at(2020, 3, 12) << saturday << "4 yrs 3 mos";
        QTest::newRow("ref: 12 June 2020") << at(2020, 6, 12) << saturday << "4 yrs";
        // 3 June at midnight is only 30 hours after 18:00 on 1 June but reads "2 days", so whole
        // calendar days are counted.
        QTest::newRow("ref: 3 June") << at(2024, 6, 3) << saturday << "2 days";
        QTest::newRow("ref: Monday 17 June") << at(2024, 6, 17) << saturday << "3 wks";
        QTest::newRow("ref: empty date") << QDateTime() << saturday << "";
    }
    void relativeDate() {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, reference);
        QFETCH(QString, phrase);
        // RelativeDate sees 12 June 2024 at 00:01 as now for the length of this row.
        sys::ScopedClock clock(at(2024, 6, 12, 0, 1));
        QCOMPARE(
            reference.isValid() ? core::RelativeDateTo(date, reference) : core::RelativeDate(date),
            phrase);
    }

    // Each phrase and format goes through translate before its numbers are filled in.
    void relativeDateIsTranslated() {
        sys::ScopedClock clock(at(2024, 6, 12, 10));
        installGerman();
        QCOMPARE(core::RelativeDate(at(2024, 6, 13)), "Morgen");
        QCOMPARE(core::RelativeDate(at(2024, 5, 23)), "vor 3 Wochen");
        // "%d yrs", "%d mos" and "ago" are each translated and then joined, which gives "4 J. 3
        // Mon. her".
        QCOMPARE(core::RelativeDate(at(2020, 3, 12)), "4 J. 3 Mon. her");
        // Only the format "%d day%s" is translated. The suffix from PluralS is added untranslated,
        // which gives "10 Tags".
        QCOMPARE(core::RelativeDateTo(at(2024, 5, 22), at(2024, 6, 1)), "10 Tags");
        QCOMPARE(core::RelativeDate(at(2024, 6, 9)), "This week");  // no translation
    }

    // "yy" becomes "yyyy" but "yyyy" stays as it is. Only the first "MMMM" becomes "MM", and "MMM"
    // is left alone.
    void adjustShortDateFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("adjusted");
        QTest::newRow("two-digit year") << "M/d/yy"
                                        << "M/d/yyyy";
        QTest::newRow("month name") << "dd MMMM yyyy"
                                    << "dd MM yyyy";
        QTest::newRow("both") << "d. MMMM yy"
                              << "d. MM yyyy";
        QTest::newRow("four-digit year") << "yyyy-MM-dd"
                                         << "yyyy-MM-dd";
        QTest::newRow("no year") << "dd.MM."
                                 << "dd.MM.";
        QTest::newRow("short month name") << "d MMM yy"
                                          << "d MMM yyyy";
        QTest::newRow("first month name only") << "MMMM/MMMM"
                                               << "MM/MMMM";
    }
    void adjustShortDateFormat() {
        QFETCH(QString, format);
        QFETCH(QString, adjusted);
        QCOMPARE(core::AdjustShortDateFormat(format), adjusted);
    }

    // The seconds are dropped together with the separator before them: ":ss", ".ss", or a bare
    // "ss". In "mm.ss:ss" only ":ss" goes and ".ss" stays, so the colon form wins over the point.
    // The AM/PM part, "tt" or "AP", is kept.
    void adjustLongTimeFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("adjusted");
        QTest::newRow("colon") << "h:mm:ss tt"
                               << "h:mm tt";
        QTest::newRow("colon, Qt AM/PM") << "h:mm:ss AP"
                                         << "h:mm AP";
        QTest::newRow("point") << "HH.mm.ss"
                               << "HH.mm";
        QTest::newRow("bare") << "HHmmss"
                              << "HHmm";
        QTest::newRow("colon before point") << "mm.ss:ss"
                                            << "mm.ss";
        QTest::newRow("no seconds") << "h:mm AP"
                                    << "h:mm AP";
    }
    void adjustLongTimeFormat() {
        QFETCH(QString, format);
        QFETCH(QString, adjusted);
        QCOMPARE(core::AdjustLongTimeFormat(format), adjusted);
    }

    // AdjustDateFormats rewrites both process-wide formats in place, and formatShortDate then uses
    // the new short format at once.
    void adjustDateFormatsChangesProcessFormats() {
        sys::formatSettings().shortDateFormat = QStringLiteral("M/d/yy");
        sys::formatSettings().longTimeFormat = QStringLiteral("h:mm:ss AP");
        core::AdjustDateFormats();
        QCOMPARE(sys::formatSettings().shortDateFormat, "M/d/yyyy");
        QCOMPARE(sys::formatSettings().longTimeFormat, "h:mm AP");
        QCOMPARE(sys::formatShortDate(QDate(2024, 6, 12)), "6/12/2024");
    }

    // The boxes show the text as given, translation on or not.
    void messageBoxes_data() {
        // show wraps one of the box functions so that every row runs the same body.
        QTest::addColumn<ShowBox>("show");
        QTest::addColumn<ui::MessageKind>("kind");
        QTest::addColumn<QStringList>("transcript");
        QTest::newRow("ErrorBox") << ShowBox(core::ErrorBox) << ui::MessageKind::Error
                                  << QStringList{"beep Warning", "Error [Ok]: Item saved"};
        QTest::newRow("WarningBox") << ShowBox(core::WarningBox) << ui::MessageKind::Warning
                                    << QStringList{"beep Error", "Warning [Ok]: Item saved"};
        QTest::newRow("InfoBox") << ShowBox(core::InfoBox) << ui::MessageKind::Information
                                 << QStringList{"Information [Ok]: Item saved"};
    }
    void messageBoxes() {
        QFETCH(ShowBox, show);
        QFETCH(ui::MessageKind, kind);
        QFETCH(QStringList, transcript);
        // German is on, and its lookup maps "Item saved" to "Gespeichert". The expected transcript
        // keeps the English text, which shows that the boxes do not translate.
        installGerman();
        ui::ScriptedDialogs dialogs;
        // The scripted dialogs are told which kind of box and which text to expect before show
        // runs.
        dialogs.expectMessage(kind, "Item saved");
        show(QStringLiteral("Item saved"));
        QCOMPARE(dialogs.transcript(), transcript);
    }
};

QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
