// The reader over a fixed corpus of malformed and random inputs. Run under the sanitizers, this
// is the deterministic share of the fuzzing (fuzz_rtf.cpp is the open-ended one).

#include "platform/richtext/rtf.h"

#include "describe.h"
#include "samples.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <random>
#include <string_view>

namespace {

QByteArray repeated(const QByteArray& piece, int times) {
    return piece.repeated(times);
}

// Control words, groups and text in the proportions that make the reader change state often.
constexpr std::string_view kTokens[] = {
    "{",
    "{",
    "{",
    "}",
    "}",
    "}",
    "\\par ",
    "\\par\n",
    "\\pard",
    "\\plain ",
    "\\b ",
    "\\b0 ",
    "\\i ",
    "\\ul ",
    "\\ulnone ",
    "\\strike ",
    "\\f0 ",
    "\\f1 ",
    "\\f2 ",
    "\\f-3 ",
    "\\fs24 ",
    "\\fs0 ",
    "\\fs99999 ",
    "\\cf1 ",
    "\\cf0 ",
    "\\cf-1 ",
    "\\highlight2 ",
    "\\qc ",
    "\\qr ",
    "\\qj ",
    "\\ql ",
    "\\super ",
    "\\sub ",
    "\\nosupersub ",
    "\\v ",
    "\\v0 ",
    "{\\fonttbl",
    "{\\f0 Arial;}",
    "{\\f1\\fcharset204 Cyr;}",
    "{\\f2\\fcharset128 Jp;}",
    "{\\colortbl;",
    "\\red255",
    "\\green9",
    "\\blue300",
    ";",
    "{\\*\\pn\\pnlvlblt}",
    "\\pnlvlblt ",
    "{\\pntext\\'b7\\tab}",
    "{\\listtext 1.\\tab}",
    "\\pntext ",
    "{\\*",
    "\\*",
    "{\\*\\generator x;}",
    "{\\pict 0a1b",
    "\\bin2 ",
    "\\bin99 ",
    "{\\field{\\*\\fldinst X}{\\fldrslt y}}",
    "\\u233",
    "\\u-3913",
    "\\u55357",
    "\\u56832",
    "\\u99999",
    "\\uc0 ",
    "\\uc2 ",
    "\\uc9 ",
    "?",
    "\\'e9",
    "\\'82",
    "\\'a0",
    "\\'",
    "\\'z",
    "\\\\",
    "\\{",
    "\\}",
    "\\~",
    "\\-",
    "\\_",
    "\\tab ",
    "\\line ",
    "\\cell ",
    "\\row ",
    "\\ansicpg1251 ",
    "\\ansicpg932 ",
    "\\ansicpg65001 ",
    "\\mac ",
    "\\pc ",
    "text",
    " ",
    "x y",
    "\xc3\xa9",
    "\t",
    "\r\n",
    "\\\n",
    "\x01",
    "\x80",
    "\\",
    "\\sect ",
    "\\emdash ",
    "\\bullet ",
    "{\\upr{a}{\\*\\ud{b}}}",
    "\\ls1 ",
};

}  // namespace

// Each row of readerSurvives_data becomes one run of readerSurvives, so a crash or sanitizer
// report names the input that caused it.
class TestRtfHostile : public QObject {
    Q_OBJECT

private slots:
    // Builds the rows in four groups: hand-written edge cases, 1000 random byte strings, 2000
    // token soups and 600 mutated samples. The random groups are generated here, before any test
    // runs, so their contents are fixed by the seed below.
    void readerSurvives_data() {
        QTest::addColumn<QByteArray>("input");

        // Most rows start with this opening so the bytes after it are read as document body. Rows
        // that end without a closing brace test input that stops inside an open group.
        const QByteArray head = "{\\rtf1\\ansi ";
        QTest::newRow("nesting 100000 deep")
            << head + repeated("{", 100000) + "x" + repeated("}", 100000) + "}";
        QTest::newRow("nesting 100000 deep, never closed") << head + repeated("{", 100000) + "x";
        QTest::newRow("nesting 100000 deep in a skipped destination")
            << head + "{\\*\\x " + repeated("{", 100000) + repeated("}", 100000) + "}y}";
        QTest::newRow("nesting 100000 deep with formatting")
            << head + repeated("{\\b\\i\\fs30 a", 100000) + repeated("}", 100000) + "}";
        QTest::newRow("nested list labels") << head + repeated("{\\pntext ", 50000) + "\\'b7";
        QTest::newRow("nested font tables") << head + repeated("{\\fonttbl{\\f1 A", 50000);
        QTest::newRow("closing braces only") << head + repeated("}", 100000);
        QTest::newRow("unterminated groups") << QByteArray("{\\rtf1 {\\b {\\i {\\ul text");
        QTest::newRow("only the opening") << QByteArray("{\\rtf1");
        QTest::newRow("huge font size") << head + "\\fs99999999999999999999 x}";
        QTest::newRow("negative font size") << head + "\\fs-5 x}";
        QTest::newRow("huge unicode") << head + "\\u99999999999 a\\u2147483647 b\\u1114112 c}";
        QTest::newRow("huge negative unicode") << head + "\\u-99999999999 a\\u-2147483648 b}";
        QTest::newRow("huge fallback count") << head + "\\uc2147483647\\u233 abc\\par d}";
        QTest::newRow("huge binary length") << head + "a\\bin99999999999 bc}";
        QTest::newRow("negative binary length") << head + "a\\bin-5 bc}";
        QTest::newRow("binary length at the end") << head + "a\\bin5";
        QTest::newRow("huge font number")
            << head + "{\\fonttbl{\\f2147483647 A;}{\\f-2147483647 B;}}\\f2147483647 x\\f-9 y}";
        QTest::newRow("huge colour index") << head + "{\\colortbl;\\red1;}\\cf2147483647 x}";
        QTest::newRow("huge code page") << head + "\\ansicpg2147483647 \\'e9\\ansicpg-1 \\'e9}";
        QTest::newRow("colour table junk")
            << head + "{\\colortbl;;;;\\red;\\green-99999999999;\\blue}\\cf3 x\\cf4 y}";
        QTest::newRow("invalid hex") << head + "\\'zz\\'z\\'\\'g0}";
        QTest::newRow("hex at the end") << head + "\\'a";
        QTest::newRow("lone backslashes") << head + "\\ \\\\\\ \\";
        QTest::newRow("backslash at the end") << head + "\\";
        QTest::newRow("long control word") << head + "\\" + repeated("a", 100000) + " x}";
        QTest::newRow("long parameter") << head + "\\fs" + repeated("9", 100000) + " x}";
        QTest::newRow("long negative parameter") << head + "\\u-" + repeated("9", 100000) + " x}";
        QTest::newRow("many paragraphs") << head + repeated("\\par", 20000) + "}";
        QTest::newRow("many formats") << head + repeated("\\b a\\b0 a\\fs20 b\\fs22 ", 5000) + "}";
        QTest::newRow("many fonts")
            << head + "{\\fonttbl" + repeated("{\\f7\\fcharset204 Name;}", 5000) + "}x}";
        QTest::newRow("many bullets") << head + repeated("{\\pntext\\'b7\\tab}x\\par", 5000) + "}";
        // Building from pointer and length keeps the embedded NUL bytes, which a constructor
        // taking only a C string would stop at. The "- 1" drops the terminator the string literal
        // adds.
        static constexpr char nul[] = "{\\rtf1 a\0b\0\\'00\\u0 c}";
        QTest::newRow("NUL bytes") << QByteArray(nul, sizeof nul - 1);
        QTest::newRow("star without destination") << head + "{\\*} x \\* y {\\*\\*\\*} z}";
        QTest::newRow("label never closed") << head + "{\\pntext\\'b7";
        QTest::newRow("font table never closed") << head + "{\\fonttbl{\\f0 Arial";
        QTest::newRow("destination at the top") << QByteArray("{\\rtf1\\pict 00}after");
        QTest::newRow("font table at the top") << QByteArray("{\\rtf1\\fonttbl\\f0 A;}x");
        QTest::newRow("label at the top") << QByteArray("{\\rtf1\\pntext x\\par y}");
        QTest::newRow("control names in font entries")
            << head + "{\\fonttbl{\\f0 A\\u1?\\line\\tab\\par B\\{;}}\\f0 x}";
        QTest::newRow("lone surrogates everywhere")
            << head + "\\u-10179?{\\u-8704?}\\u-8704?\\u-10179?\\par\\u-10179?}";

        // A fixed seed yields the same rows on every run, so a failing row such as "token soup 17"
        // can be reproduced by name.
        std::mt19937 random(20240611);
        // Returns a value from 0 to n - 1, so below(2) gives 0 or 1. n must be at least 1, because
        // the distribution needs a lower bound no greater than its upper bound.
        const auto below = [&random](int n) {
            return int(std::uniform_int_distribution<int>(0, n - 1)(random));
        };

        for (int i = 0; i < 1000; ++i) {
            // Odd rows start with the header and even rows are raw bytes. The length is 0 to 399,
            // so some rows are empty or hold only the header.
            QByteArray bytes = i % 2 ? head : QByteArray();
            const int length = below(400);
            // char(below(256)) can produce any byte value, including NUL and bytes above 0x7F.
            for (int j = 0; j < length; ++j) bytes += char(below(256));
            QTest::addRow("random bytes %d", i) << bytes;
        }

        for (int i = 0; i < 2000; ++i) {
            QByteArray bytes = head;
            // Every soup has at least one token after the header, and at most 80.
            const int tokens = 1 + below(80);
            for (int j = 0; j < tokens; ++j) {
                // Tokens are chosen uniformly by index, so an entry listed three times, like "{"
                // and "}", comes up three times as often as the others.
                const std::string_view token = kTokens[size_t(below(int(std::size(kTokens))))];
                bytes.append(token.data(), qsizetype(token.size()));
            }
            // About half of the soups get a final closing brace; the rest end inside an open
            // group.
            if (below(2))
                bytes += '}';
            QTest::addRow("token soup %d", i) << bytes;
        }

        // Converting this HTML through the program's own writer makes the fourth sample; the other
        // three come from the samples header.
        QTextDocument rich;
        rich.setHtml(QStringLiteral(
            "<p align=center><b>Title</b> <span style='font-size:20pt; color:#102030'>big</span>"
            "</p><ul><li>é</li><li>😀</li></ul><p><i>x</i><sup>2</sup></p>"));
        const std::array<QByteArray, 4> samples = {richtext::samples::wordPad,
                                                   richtext::samples::libreOffice,
                                                   richtext::samples::word, richtext::toRtf(rich)};
        // Holds 13 visible bytes; sizeof - 1 keeps the literal's terminating NUL out of the
        // choice.
        static constexpr char special[] = "{}\\'*; 0-9az\x80";
        for (int i = 0; i < 600; ++i) {
            QByteArray bytes = samples[size_t(i % samples.size())];
            if (i % 4 == 0) {
                // Keeps a prefix of 0 to size - 1 bytes, so a cut can fall anywhere, including
                // inside a control word or hex escape.
                bytes.truncate(below(int(bytes.size())));
            } else {
                const int changes = 1 + below(8);
                // The loop stops once removals have emptied the bytes, because below(0) would be
                // an invalid range.
                for (int j = 0; j < changes && !bytes.isEmpty(); ++j) {
                    const int at = below(int(bytes.size()));
                    // Half the time the byte is one that is meaningful in RTF syntax, and
                    // otherwise it is any byte.
                    const char c = below(2) ? special[below(sizeof special - 1)] : char(below(256));
                    // Replace, insert and delete are equally likely. Insert and delete shift every
                    // later byte.
                    switch (below(3)) {
                        case 0:
                            bytes[at] = c;
                            break;
                        case 1:
                            bytes.insert(at, c);
                            break;
                        default:
                            bytes.remove(at, 1);
                            break;
                    }
                }
            }
            QTest::addRow("mutated sample %d", i) << bytes;
        }
    }

    // Whatever the input, the reader returns, sizes stay within Word's, and the document it built
    // writes out as 7-bit RTF that reads back undamaged into the same document and the same bytes.
    void readerSurvives() {
        QFETCH(QByteArray, input);
        QTextDocument document;
        richtext::fromRtf(input, &document);

        // Every fragment of every block is checked, so a limit applied on only one formatting path
        // would still fail here.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QVERIFY(it.fragment().charFormat().fontPointSize() <= 1638);
        }

        const QByteArray rtf = richtext::toRtf(document);
        // Every byte of the writer's output must be below 0x80.
        for (const char c : rtf) QVERIFY(uchar(c) < 0x80);
        QTextDocument back;
        QString error;
        // Reading the writer's own output must succeed. If it fails, the reader's error text is
        // printed with the failure.
        QVERIFY2(richtext::fromRtf(rtf, &back, &error), qPrintable(error));
        // describe compares the two documents' structure and formatting, not their bytes.
        QCOMPARE(richtext::testing::describe(back), richtext::testing::describe(document));
        // After one write and read, writing again must give the identical bytes.
        QCOMPARE(richtext::toRtf(back), rtf);
    }
};

QTEST_MAIN(TestRtfHostile)
#include "tst_rtfhostile.moc"
