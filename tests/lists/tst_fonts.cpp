/*
 * Tests the font helpers in lists/fonts.h: converting stored integer codes to font styles and
 * colours and back, and reading and writing a named font's size, style, colour and face in the
 * "font" section of the settings file at core::RegKeyPath(). init gives each test function, and
 * each data row, a fresh temporary settings root, so values written for one row never reach
 * another. Rows write raw strings or bytes into that file and check that whatever cannot be a
 * valid value falls back to the default: Arial, 9 points, black, no style.
 */
#include "core/Utility.h"
#include "lists/fonts.h"
#include "platform/settings/reginifile.h"
#include "platform/system/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using lists::FontStyle;
using lists::FontStyles;

namespace {

// All font values live in this one settings section; the key names join a font's name with size,
// style, color or font.
const QString kSection = QStringLiteral("font");

// Uses the same key path as the code under test, so tests can write to and read from the very file
// it uses.
QString storeFile() {
    return settings::RegIniFile(core::RegKeyPath()).fileName();
}

}  // namespace

class TestFonts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_settings;

private slots:
    void init() {
        // Replacing the pointer deletes the previous temporary folder, so the settings root starts
        // empty for every function and row.
        m_settings = std::make_unique<QTemporaryDir>();
        sys::setSettingsRoot(m_settings->path());
    }

    // Only the four style bits count; writing gives back the canonical code.
    void styleCodes_data() {
        // stored is the integer in the settings file, style the flags read from it, and written
        // the integer those flags are saved as.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("written");
        const int bold = int(FontStyle::Bold), italic = int(FontStyle::Italic);
        const int all = int(FontStyles(FontStyle::Bold | FontStyle::Italic | FontStyle::Underline |
                                       FontStyle::StrikeOut));
        QTest::newRow("none") << 0 << 0 << 0;
        // Only the codes 2, 4, 8 and 16 carry a style; bit 0 alone means nothing.
        QTest::newRow("1 is no style") << 1 << 0 << 0;
        QTest::newRow("bold") << 2 << bold << 2;
        QTest::newRow("bold italic") << 6 << (bold | italic) << 6;
        // 5 is 4 plus bit 0: italic is read, and writing drops bit 0, giving 4.
        QTest::newRow("italic, bit 0 set") << 5 << italic << 4;
        QTest::newRow("underline") << 8 << int(FontStyle::Underline) << 8;
        QTest::newRow("strike-out") << 16 << int(FontStyle::StrikeOut) << 16;
        QTest::newRow("all four") << 30 << all << 30;
        // -1 sets every bit, but only the four style bits are taken: 2+4+8+16 = 30.
        QTest::newRow("every bit") << -1 << all << 30;
        QTest::newRow("bit 5 only") << 32 << 0 << 0;
    }
    void styleCodes() {
        QFETCH(int, stored);
        QFETCH(int, style);
        QFETCH(int, written);
        const FontStyles read = lists::IntegerToFontStyle(stored);
        QCOMPARE(int(read), style);
        QFont font(QStringLiteral("Arial"));
        // The flags go through a real QFont and back, so the check also covers SetStyle and
        // StyleOf.
        lists::SetStyle(font, read);
        QCOMPARE(lists::StyleOf(font), read);
        QCOMPARE(lists::FontStyleToInteger(lists::StyleOf(font)), written);
    }

    // Red in the low byte, blue in the third; a system colour code becomes the colour shown now.
    void colours_data() {
        // stored is the integer in the settings file, colour the QColor read from it, and written
        // what ColorToRGB gives for that colour.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("written");
        QTest::newRow("black") << 0 << QColor(0, 0, 0) << 0;
        QTest::newRow("red") << 255 << QColor(255, 0, 0) << 255;
        QTest::newRow("blue") << 0xff0000 << QColor(0, 0, 255) << 0xff0000;
        // 0x123456 reads as red 0x56 from the low byte, green 0x34 from the next, and blue 0x12
        // from the third.
        QTest::newRow("mixed") << 0x123456 << QColor(0x56, 0x34, 0x12) << 0x123456;
        // Only the low three bytes are read, so 0x01000080 becomes red 0x80 and is written back as
        // 0x80.
        QTest::newRow("high byte dropped") << 0x01000080 << QColor(0x80, 0, 0) << 0x80;
        const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
        // These codes read as the current palette colour, and writing stores that colour's value,
        // not the original code.
        QTest::newRow("window text code")
            << int(0x80000008u) << windowText << lists::ColorToRGB(windowText);
        const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
        QTest::newRow("highlight code")
            << int(0x8000000du) << highlight << lists::ColorToRGB(highlight);
    }
    void colours() {
        QFETCH(int, stored);
        QFETCH(QColor, colour);
        QFETCH(int, written);
        QCOMPARE(lists::ColorFromStore(stored), colour);
        QCOMPARE(lists::ColorToRGB(lists::ColorFromStore(stored)), written);
    }

    // What the store holds for the label font, as text, and what is read from it. Whatever
    // cannot be a font's value gives the default; a size above the limit the largest.
    void storedValues_data() {
        // key is written in the "font" section before reading the font named "label", and size,
        // style, colour and face are the expected results.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // null: nothing stored
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("face");
        const QString arial = QStringLiteral("Arial");
        // With nothing stored every part takes its default: 9 points, no style, black, Arial.
        QTest::newRow("fresh") << "labelsize" << QString() << 9 << 0 << 0 << arial;
        QTest::newRow("size 12") << "labelsize"
                                 << "12" << 12 << 0 << 0 << arial;
        QTest::newRow("size 1") << "labelsize"
                                << "1" << 1 << 0 << 0 << arial;
        QTest::newRow("size 400") << "labelsize"
                                  << "400" << 400 << 0 << 0 << arial;
        // Sizes from 1 to 400 are kept; a larger size becomes 400.
        QTest::newRow("size 10000") << "labelsize"
                                    << "10000" << 400 << 0 << 0 << arial;
        // Zero, negative, decimal, non-numeric and too-long sizes are not clamped but fall back to
        // the default 9.
        QTest::newRow("size 0") << "labelsize"
                                << "0" << 9 << 0 << 0 << arial;
        QTest::newRow("negative size") << "labelsize"
                                       << "-12" << 9 << 0 << 0 << arial;
        QTest::newRow("size in words") << "labelsize"
                                       << "twelve" << 9 << 0 << 0 << arial;
        QTest::newRow("size with decimals") << "labelsize"
                                            << "10.5" << 9 << 0 << 0 << arial;
        QTest::newRow("size beyond int") << "labelsize"
                                         << "99999999999" << 9 << 0 << 0 << arial;
        QTest::newRow("colour 255") << "labelcolor"
                                    << "255" << 9 << 0 << 255 << arial;
        QTest::newRow("colour in words") << "labelcolor"
                                         << "red" << 9 << 0 << 0 << arial;
        QTest::newRow("style 6") << "labelstyle"
                                 << "6" << 9 << 6 << 0 << arial;
        // Style 1 has no style bit set, so it reads as no style, matching styleCodes.
        QTest::newRow("style 1") << "labelstyle"
                                 << "1" << 9 << 0 << 0 << arial;
        QTest::newRow("style in words") << "labelstyle"
                                        << "bold" << 9 << 0 << 0 << arial;
        // An empty or all-blank face gives the default Arial.
        QTest::newRow("empty face") << "labelfont"
                                    << "" << 9 << 0 << 0 << arial;
        QTest::newRow("blank face") << "labelfont"
                                    << "   " << 9 << 0 << 0 << arial;
        // A face name is kept as stored even when no installed font has it, with no substitution
        // on reading.
        QTest::newRow("face the system lacks") << "labelfont"
                                               << "No Such Face" << 9 << 0 << 0 << "No Such Face";
        QTest::newRow("Cyrillic face") << "labelfont"
                                       << "Шрифт" << 9 << 0 << 0 << "Шрифт";
    }
    void storedValues() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, size);
        QFETCH(int, style);
        QFETCH(int, colour);
        QFETCH(QString, face);
        // A null value means the row writes nothing, which differs from the "empty face" row,
        // where an empty string is written.
        if (!value.isNull())
            settings::RegIniFile(core::RegKeyPath()).writeString(kSection, key, value);
        const ui::FontChoice font = lists::ReadFontSetting(kSection, QStringLiteral("label"));
        QCOMPARE(font.font.pointSize(), size);
        QCOMPARE(lists::FontStyleToInteger(lists::StyleOf(font.font)), style);
        QCOMPARE(lists::ColorToRGB(font.color), colour);
        QCOMPARE(font.font.family(), face);
        // The data font is kept apart and stays the default.
        const ui::FontChoice data = lists::ReadFontSetting(kSection, QStringLiteral("data"));
        // The "data" font uses its own keys, so changing a label key never affects it.
        QCOMPARE(data.font.pointSize(), 9);
        QCOMPARE(data.font.family(), QStringLiteral("Arial"));
    }

    // A store that cannot be read at all, or holds values of the wrong kind, gives the defaults.
    void damagedStore_data() {
        // An empty array stands for a folder created at the settings file's path, so the file
        // cannot be opened at all.
        QTest::addColumn<QByteArray>("content");  // empty: a folder in the file's place
        QTest::newRow("folder in its place") << QByteArray();
        QTest::newRow("values of the wrong kind") << QByteArray(
            "[font]\nlabelsize=12, 14\nlabelcolor=@Variant(\\0\\0\\0\\x7f)\n"
            "labelstyle=@ByteArray(\\x6)\nlabelfont=Arial, Times\n");
        // The length is given explicitly because the data begins with a NUL, which would otherwise
        // end the array at once.
        QTest::newRow("binary noise") << QByteArray("\x00\xff[font\x01]\nlabelsize=\xfe\xfd", 19);
    }
    void damagedStore() {
        QFETCH(QByteArray, content);
        const QString file = storeFile();
        // Creates the settings file's parent folder first, since the fresh settings root is empty.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Whether the store is unreadable or its values are of the wrong kind, every part of the
        // font falls back to its default.
        const ui::FontChoice font = lists::ReadFontSetting(kSection, QStringLiteral("label"));
        QCOMPARE(font.font.pointSize(), 9);
        QCOMPARE(lists::StyleOf(font.font), FontStyles());
        QCOMPARE(font.color, QColor(Qt::black));
        QCOMPARE(font.font.family(), QStringLiteral("Arial"));
    }

    // What is written reads back as the same font.
    void writtenFontReadsBack() {
        QFont times(QStringLiteral("Times New Roman"));
        times.setPointSize(12);
        lists::SetStyle(times, FontStyle::Bold | FontStyle::Underline);
        lists::WriteFontSetting(kSection, QStringLiteral("data"), {times, QColor(0, 128, 255)});
        const settings::RegIniFile store(core::RegKeyPath());
        QCOMPARE(store.readString(kSection, QStringLiteral("datasize"), {}), QStringLiteral("12"));
        // Bold 2 plus underline 8 is stored as "10".
        QCOMPARE(store.readString(kSection, QStringLiteral("datastyle"), {}), QStringLiteral("10"));
        // Colour (0, 128, 255) is stored with red in the low byte, green in the next and blue in
        // the third: 0xff8000.
        QCOMPARE(store.readString(kSection, QStringLiteral("datacolor"), {}),
                 QString::number(0xff8000));
        // Reading the same name back must give the family, size, style and colour that were
        // written.
        const ui::FontChoice read = lists::ReadFontSetting(kSection, QStringLiteral("data"));
        QCOMPARE(read.font.family(), times.family());
        QCOMPARE(read.font.pointSize(), 12);
        QCOMPARE(lists::StyleOf(read.font), FontStyle::Bold | FontStyle::Underline);
        QCOMPARE(read.color, QColor(0, 128, 255));
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
