/*
 * Exercises the RTF conversion in both directions: toRtf turns a QTextDocument into bytes, fromRtf
 * fills a QTextDocument from bytes and reports success, and isRtf tells whether bytes start as
 * RTF. Helpers in the anonymous namespace turn a document into comparable strings, either its
 * block text or the describe() summary, and run a document through a write-then-read cycle.
 * Data-driven slots pair inputs with expected bytes, text or descriptions; QtTest calls each
 * *_data slot first to fill the rows that QFETCH then reads.
 */
#include "platform/richtext/rtf.h"

#include "describe.h"
#include "samples.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using richtext::fromRtf;
using richtext::toRtf;
using richtext::testing::describe;

namespace {

// The paragraphs' text joined by newlines, with every character as stored.
QString text(const QTextDocument& document) {
    // Blocks are read one at a time with block.text(), so characters such as U+00A0 and U+2028
    // stay as they are and can appear in the expected strings.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    return blocks.join(u'\n');
}

// Returns the describe() summary of a fresh document; when ok is given it receives fromRtf's
// result, so a caller checks success and content with one call.
QString read(const QByteArray& rtf, bool* ok = nullptr) {
    QTextDocument document;
    const bool read = fromRtf(rtf, &document);
    if (ok)
        *ok = read;
    return describe(document);
}

// Like read, but ignores the success flag and returns only the text, so character rows are
// unaffected by formatting.
QString readText(const QByteArray& rtf) {
    QTextDocument document;
    fromRtf(rtf, &document);
    return text(document);
}

// Written out and read back.
QString writtenAndRead(const QTextDocument& document) {
    QTextDocument back;
    // The reading document starts from the source's default font, so both sides of the comparison
    // share the same base font.
    back.setDefaultFont(document.defaultFont());
    // A failed read returns a marker in place of a description, so the comparison shows that
    // reading failed.
    if (!fromRtf(toRtf(document), &back))
        return QStringLiteral("<damaged>");
    return describe(back);
}

QByteArray body(const QTextDocument& document) {
    const QByteArray rtf = toRtf(document);
    // Cuts off everything before the first \pard, dropping the header with its font and colour
    // tables, so escaping rows compare only the paragraph bytes.
    return rtf.mid(rtf.indexOf("\\pard"));
}

}  // namespace

// Each private slot is one QtTest case; every case builds its own documents, so no state passes
// between cases.
class TestRtf : public QObject {
    Q_OBJECT

private slots:
    // Writing

    void writesPlainAsciiRtfWithTables() {
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Arial")));
        QTextCursor cursor(&document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        cursor.insertText(QStringLiteral("Hi "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontFamilies({QStringLiteral("Times New Roman")});
        // RTF sizes count half points, so 13.5 points is written as \fs27.
        bold.setFontPointSize(13.5);
        // The colour table starts with an empty entry, so this colour, 0x12 0x34 0x56, is entry 1
        // as \red18\green52\blue86 and the run uses \cf1.
        bold.setForeground(QColor(0x12, 0x34, 0x56));
        cursor.insertText(QStringLiteral("there"), bold);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        cursor.createList(bullets);
        cursor.insertText(QStringLiteral("item"));

        QCOMPARE(toRtf(document),
                 QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                            "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                            "{\\f1\\fnil\\fcharset0 Times New Roman;}"
                            "{\\f2\\fnil\\fcharset2 Symbol;}}\n"
                            "{\\colortbl ;\\red18\\green52\\blue86;}\n"
                            "\\pard\\qc Hi {\\f1\\fs27\\b\\cf1 there}\\par\n"
                            "\\pard{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0"
                            "{\\pntxtb\\'b7}}\\fi-360\\li720 item\\par\n"
                            "}"));
    }

    void escapesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("ascii") << "Lamp, 2 pcs." << QByteArray("Lamp, 2 pcs.");
        QTest::newRow("backslash and braces") << "a\\b{c}" << QByteArray("a\\\\b\\{c\\}");
        QTest::newRow("latin-1 with its 1252 byte") << "café" << QByteArray("caf\\u233\\'e9");
        QTest::newRow("1252 upper half")
            << "€ “x”" << QByteArray("\\u8364\\'80 \\u8220\\'93x\\u8221\\'94");
        // Ж has no 1252 byte, so its fallback is a question mark.
        QTest::newRow("not in 1252") << "Ж" << QByteArray("\\u1046?");
        QTest::newRow("above 0x7fff is negative") << "\uFB01" << QByteArray("\\u-1279?");
        // U+1F600 is written as its UTF-16 halves D83D and DE00, that is 55357 and 56832, each
        // minus 65536.
        QTest::newRow("surrogate pair") << "😀" << QByteArray("\\u-10179?\\u-8704?");
        QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
        QTest::newRow("line break") << QString::fromUtf16(u"a\u2028b") << QByteArray("a\\line b");
        QTest::newRow("no-break space, soft and no-break hyphen")
            << QString::fromUtf16(u"a\u00A0b\u00ADc\u2011d") << QByteArray("a\\~b\\-c\\_d");
        // Other control characters and the object replacement character are left out of the output
        // entirely.
        QTest::newRow("controls are dropped")
            << QString::fromUtf16(u"a\u0001b\u007Fc") << QByteArray("abc");
        QTest::newRow("object marker is dropped")
            << QString::fromUtf16(u"a\uFFFCb") << QByteArray("ab");
    }
    void escapesText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QTextDocument document;
        QTextCursor(&document).insertText(text);
        QCOMPARE(body(document), "\\pard " + written + "\\par\n}");
        // Reading back must give the original text except the characters the writer drops, which
        // the regular expression removes from the expectation.
        QCOMPARE(readText(toRtf(document)),
                 QString(text).remove(QRegularExpression("[\\x{0001}\\x{007F}\\x{FFFC}]")));
    }

    void writesOnlySevenBitAndBalancedGroups() {
        QTextDocument document;
        // The HTML mixes non-ASCII text, a character beyond 16 bits, literal braces and backslash,
        // nested formats, a font name with braces, a list and right alignment.
        document.setHtml(
            QStringLiteral("<p>Ünïcödé {braces} \\ back \u4E2D\u6587 😀 <b>b<i>bi</i></b> "
                           "<span style='font-family:\"Noto Sans {x}\"; color:#010203'>f</span></p>"
                           "<ul><li>one</li></ul><p align=right>r</p>"));
        const QByteArray rtf = toRtf(document);
        int depth = 0;
        // Every byte must be below 0x80, and the brace depth must never go negative and reach zero
        // only at the last byte, so the output is one balanced top-level group.
        for (qsizetype i = 0; i < rtf.size(); ++i) {
            QVERIFY2(uchar(rtf[i]) < 0x80, rtf.constData());
            // For \'xx only the apostrophe is skipped, and hex digits are never braces, so the
            // count stays right.
            if (rtf[i] == '\\') {
                ++i;  // an escaped brace or backslash
            } else if (rtf[i] == '{') {
                ++depth;
            } else if (rtf[i] == '}') {
                --depth;
                QVERIFY(depth >= 0);
                if (depth == 0)
                    QCOMPARE(i, rtf.size() - 1);
            }
        }
        QCOMPARE(depth, 0);
    }

    void emptyDocumentReadsBackEmpty() {
        QTextDocument empty;
        QTextDocument back;
        QVERIFY(fromRtf(toRtf(empty), &back));
        // An empty document still has one empty block, and its RTF must read back as exactly that.
        QVERIFY(back.isEmpty());
        QCOMPARE(back.blockCount(), 1);
    }

    // Round trip

    void roundTrip_data() {
        // A description lists each paragraph as its alignment, a • for list items, a colon and its
        // runs; runs are split by | and a run's formats appear in brackets before its text.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("described");
        QTest::newRow("plain") << "<p>Plain text</p>"
                               << "left: Plain text";
        QTest::newRow("bold") << "<p>a <b>bold</b></p>"
                              << "left: a |[b]bold";
        QTest::newRow("italic") << "<p><i>it</i></p>"
                                << "left: [i]it";
        QTest::newRow("underline") << "<p><u>un</u></p>"
                                   << "left: [u]un";
        QTest::newRow("strike-out") << "<p><s>gone</s></p>"
                                    << "left: [s]gone";
        QTest::newRow("font face")
            << "<p><span style='font-family:Liberation Serif'>serif</span></p>"
            << "left: [f=Liberation Serif]serif";
        QTest::newRow("size in points") << "<p><span style='font-size:15.5pt'>big</span></p>"
                                        << "left: [pt=15.5]big";
        QTest::newRow("text colour") << "<p><span style='color:#c08040'>tan</span></p>"
                                     << "left: [fg=#c08040]tan";
        QTest::newRow("highlight") << "<p><span style='background-color:#ffff00'>hi</span></p>"
                                   << "left: [bg=#ffff00]hi";
        QTest::newRow("superscript and subscript") << "<p>x<sup>2</sup>H<sub>2</sub>O</p>"
                                                   << "left: x|[sup]2|H|[sub]2|O";
        QTest::newRow("everything on one run")
            << "<p><b><i><u><s><span style='font-family:Arial; font-size:9pt; "
               "color:#ff0000; background-color:#00ff00'>all</span></s></u></i></b></p>"
            << "left: [b,i,u,s,f=Arial,pt=9,fg=#ff0000,bg=#00ff00]all";
        QTest::newRow("alignments")
            << "<p align=left>l</p><p align=center>c</p><p align=right>r</p>"
               "<p align=justify>j</p>"
            << "left: l\ncentre: c\nright: r\njustify: j";
        QTest::newRow("bullets")
            << "<p>before</p><ul><li>one</li><li><b>two</b></li></ul><p>after</p>"
            << "left: before\nleft •: one\nleft •: [b]two\nleft: after";
        QTest::newRow("centred bullet") << "<ul><li align=center>mid</li></ul>"
                                        << "centre •: mid";
        // &nbsp; must come back as U+00A0, not as a plain space.
        QTest::newRow("characters")
            << QString::fromUtf16(u"<p>Café € Ж 中文 😀 a\\b {c} a&nbsp;b</p>")
            << QString::fromUtf16(u"left: Café € Ж 中文 😀 a\\b {c} a\u00A0b");
        // white-space:pre keeps the tab, and <br> becomes a line separator within the paragraph,
        // shown as \t and \n.
        QTest::newRow("tabs and line breaks") << "<p style='white-space:pre'>a\tb<br>c</p>"
                                              << "left: a\\tb\\nc";
    }
    void roundTrip() {
        QFETCH(QString, html);
        QFETCH(QString, described);
        QTextDocument document;
        document.setHtml(html);
        QCOMPARE(describe(document), described);  // the test builds what it means to
        // The previous line checks that the HTML produced the expected formats, so a failure here
        // points at the RTF cycle.
        QCOMPARE(writtenAndRead(document), described);
    }

    void roundTripsEveryFormatTogether() {
        QTextDocument document;
        document.setHtml(QString::fromUtf8(
            "<p align=center><b>Title</b> <span style='font-size:20pt; "
            "color:#102030'>big</span></p>"
            "<p align=justify><i>it</i> <u>un</u> <s>st</s> x<sup>2</sup> "
            "<span style='font-family:Liberation Mono; background-color:#fafafa'>mono</span>"
            " Grüße 😀</p>"
            "<ul><li>first</li><li align=right><b><i>second</i></b></li></ul>"
            "<p align=right style='white-space:pre'>end\tof {it}</p>"));
        const QString described = describe(document);
        // Five paragraphs give four newlines, and the tab must be present before the cycle is
        // compared.
        QCOMPARE(described.count(u'\n'), 4);
        QVERIFY(described.contains(QLatin1String("\\t")));
        QCOMPARE(writtenAndRead(document), described);

        // Written twice, the same bytes.
        QTextDocument back;
        fromRtf(toRtf(document), &back);
        // Writing the read-back document must give the same bytes as writing the source.
        QCOMPARE(toRtf(back), toRtf(document));
    }

    void emptyLineKeepsItsSize() {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a"));
        QTextCharFormat big;
        big.setFontPointSize(30);
        // The middle paragraph is empty but its block character format is 30 points, shown in
        // parentheses; the cycle must keep it although no run carries it.
        cursor.insertBlock(QTextBlockFormat(), big);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QStringLiteral("b"));
        QCOMPARE(describe(document), QStringLiteral("left: a\nleft: (pt=30)\nleft: b"));
        QCOMPARE(writtenAndRead(document), describe(document));
    }

    void pixelSizesBecomePoints() {
        QTextDocument document;
        QTextCharFormat format;
        // Only a pixel size is set; 20 pixels must come back as 15 points, a ratio of 3 to 4.
        format.setProperty(QTextFormat::FontPixelSize, 20);
        QTextCursor(&document).insertText(QStringLiteral("px"), format);
        QCOMPARE(writtenAndRead(document), QStringLiteral("left: [pt=15]px"));
    }

    void numberedItemsKeepTheirNumberAsText() {
        QTextDocument document;
        // Numbered items are written with their numbers as plain text, so they read back as
        // ordinary paragraphs starting with 1. and a tab; square bullets read back as the usual •.
        document.setHtml(
            QStringLiteral("<ol><li>one</li><li>two</li></ol>"
                           "<ul style='list-style-type:square'><li>sq</li></ul>"));
        QCOMPARE(writtenAndRead(document),
                 QStringLiteral("left: 1.\\tone\nleft: 2.\\ttwo\nleft •: sq"));
    }

    void unsupportedFormattingKeepsTheText() {
        QTextDocument document;
        // Links, images, tables and headings lose their structure, but their text must survive;
        // the image's object replacement character is removed from the expectation because the
        // writer drops it.
        document.setHtml(
            QStringLiteral("<p><a href='https://example.org'>link</a> <img src='none.png'> x</p>"
                           "<table><tr><td>c1</td><td>c2</td></tr></table><h1>Head</h1>"));
        QTextDocument back;
        QVERIFY(fromRtf(toRtf(document), &back));
        QCOMPARE(back.toPlainText(),
                 document.toPlainText().remove(QChar::ObjectReplacementCharacter));
    }

    // Reading what other programs write

    void readsOtherWriters_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("described");
        QTest::newRow("WordPad") << richtext::samples::wordPad
                                 << QString::fromUtf8(richtext::samples::wordPadDescribed);
        QTest::newRow("LibreOffice") << richtext::samples::libreOffice
                                     << QString::fromUtf8(richtext::samples::libreOfficeDescribed);
        QTest::newRow("Word") << richtext::samples::word
                              << QString::fromUtf8(richtext::samples::wordDescribed);
    }
    void readsOtherWriters() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, described);
        bool ok = false;
        // A sample must read without error, and writing and reading the result must give the same
        // description.
        QCOMPARE(read(rtf, &ok), described);
        QVERIFY(ok);
        // What we then write keeps all of it.
        QTextDocument document;
        fromRtf(rtf, &document);
        QCOMPARE(writtenAndRead(document), described);
    }

    void consecutiveBulletsShareOneList() {
        QTextDocument document;
        fromRtf(richtext::samples::wordPad, &document);
        // In the sample, paragraphs 3 and 4 are consecutive bullets and must share one QTextList
        // holding two items.
        const QTextBlock toaster = document.findBlockByNumber(3);
        const QTextBlock kettle = document.findBlockByNumber(4);
        QVERIFY(toaster.textList());
        QCOMPARE(toaster.textList(), kettle.textList());
        QCOMPARE(toaster.textList()->count(), 2);

        // The plain paragraph b between bulleted a and c ends the first list, so c starts a new
        // one.
        QVERIFY(fromRtf("{\\rtf1{\\pntext\\'b7\\tab}a\\par\\pard b\\par{\\pntext\\'b7\\tab}c\\par}",
                        &document));
        QVERIFY(document.firstBlock().textList());
        QVERIFY(document.lastBlock().textList());
        QVERIFY(document.firstBlock().textList() != document.lastBlock().textList());
    }

    // A long run of bullets is read in time linear in its length: into lists of a bounded
    // length, every paragraph bulleted and kept, the paragraph after it plain, and written back
    // as it was read.
    void longRunOfBullets() {
        // With k = kMaxListLength the run has 3k + 5 bullets; each list holds at most k, so four
        // lists are the fewest possible, and the test expects exactly four.
        const int n = 3 * richtext::kMaxListLength + 5;
        QByteArray rtf("{\\rtf1\\ansi ");
        for (int i = 0; i < n; ++i)
            rtf += "{\\pntext\\'b7\\tab}Item " + QByteArray::number(i) + "\\par\n";
        rtf += "\\pard After\\par}";
        QTextDocument document;
        QVERIFY(fromRtf(rtf, &document));
        // n bullets plus the paragraph After.
        QCOMPARE(document.blockCount(), n + 1);
        QSet<const QTextList*> lists;
        QTextBlock block = document.begin();
        for (int i = 0; i < n; ++i, block = block.next()) {
            QCOMPARE(block.text(), QStringLiteral("Item %1").arg(i));
            QVERIFY(block.textList());
            QVERIFY(block.textList()->count() <= richtext::kMaxListLength);
            lists.insert(block.textList());
        }
        QCOMPARE(lists.size(), 4);
        QCOMPARE(block.text(), QStringLiteral("After"));
        QVERIFY(!block.textList());
        QCOMPARE(writtenAndRead(document), describe(document));
    }

    void readsParagraphs_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("described");
        QTest::newRow("last paragraph without \\par")
            << QByteArray("{\\rtf1 a\\par b}") << "left: a\nleft: b";
        // Text still open at the end forms a last paragraph.
        QTest::newRow("last bullet without \\par")
            << QByteArray("{\\rtf1{\\pntext\\'b7\\tab}a}") << "left •: a";
        QTest::newRow("a final \\par adds no paragraph")
            << QByteArray("{\\rtf1 a\\par}") << "left: a";
        QTest::newRow("empty paragraphs")
            << QByteArray("{\\rtf1 a\\par\\par\\par b\\par}") << "left: a\nleft:\nleft:\nleft: b";
        // Alignment persists across \par until \pard resets it or another alignment word replaces
        // it.
        QTest::newRow("alignment lasts until \\pard")
            << QByteArray("{\\rtf1\\qc a\\par b\\par\\pard c\\par\\qr d\\par\\ql e\\par\\qj f}")
            << "centre: a\ncentre: b\nleft: c\nright: d\nleft: e\njustify: f";
        // Character formats are restored when a group closes, so b ends with the outer group and i
        // with the inner one.
        QTest::newRow("formatting ends with its group")
            << QByteArray("{\\rtf1 a{\\b b{\\i c}d}e}") << "left: a|[b]b|[b,i]c|[b]d|e";
        QTest::newRow("toggles with parameters")
            << QByteArray(
                   "{\\rtf1\\b1 a\\b0 b\\i c\\i0 d\\ul e\\ul0 f\\ulw g\\ulnone h\\strike "
                   "i\\strike0 j\\striked1 k}")
            << "left: [b]a|b|[i]c|d|[u]e|f|[u]g|h|[s]i|j|[s]k";
        // \fs30 is 15 points in half points; \plain clears every character format, the font
        // included.
        QTest::newRow("\\plain resets the characters")
            << QByteArray("{\\rtf1{\\fonttbl{\\f1 Arial;}}\\b\\i\\f1\\fs30 a\\plain b}")
            << "left: [b,i,f=Arial,pt=15]a|b";
        QTest::newRow("\\pard keeps the characters")
            << QByteArray("{\\rtf1\\b a\\par\\pard b}") << "left: [b]a\nleft: [b]b";
        // Old font tables have entries without groups, ended by semicolons; family words like
        // \fswiss are not part of the name.
        QTest::newRow("old font table without groups")
            << QByteArray(
                   "{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\froman Times;}"
                   "\\f1 t\\f0 h}")
            << "left: [f=Times]t|[f=Helvetica]h";
        QTest::newRow("font entry without semicolon")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial}{\\f1 Courier New;}}\\f0 a\\f1 c}")
            << "left: [f=Arial]a|[f=Courier New]c";
        // Fonts and colours missing from any table are ignored rather than failing the read.
        QTest::newRow("unknown font and colour") << QByteArray("{\\rtf1\\f7\\cf9 x}") << "left: x";
        // With no leading semicolon the first entry is a real colour, so \cf0 selects it.
        QTest::newRow("first colour given, not automatic")
            << QByteArray("{\\rtf1{\\colortbl\\red1\\green2\\blue3;}\\cf0 x}")
            << "left: [fg=#010203]x";
        // Components are clamped to 0..255: 999 becomes ff, −5 becomes 00 and 128 stays 80.
        QTest::newRow("colour parts clamped")
            << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-5\\blue128;}\\cf1 x}")
            << "left: [fg=#ff0080]x";
        // A numbered list's \pntext label is kept as text, and no list is made for it.
        QTest::newRow("numbered list label stays as text")
            << QByteArray(
                   "{\\rtf1\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec"
                   "{\\pntxta .}}First\\par{\\pntext\\f0 2.\\tab}Second\\par\\pard After\\par}")
            << "left: 1.\\tFirst\nleft: 2.\\tSecond\nleft: After";
        // A bullet \pn level without \pntext still makes bullets until \pard.
        QTest::newRow("bullet level without a label")
            << QByteArray("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}a\\par b\\par\\pard c}")
            << "left •: a\nleft •: b\nleft: c";
        QTest::newRow("LibreOffice bullet label")
            << QByteArray("{\\rtf1{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ls1 a\\par}")
            << "left •: a";
        // Each \cell becomes a tab and \row ends the paragraph, so a row reads as tab-separated
        // text.
        QTest::newRow("table cells and rows")
            << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}")
            << "left: a\\tb\\t\nleft: c";
        QTest::newRow("section and page breaks")
            << QByteArray("{\\rtf1 a\\page b\\sect c}") << "left: a\nleft: b\nleft: c";
        // A backslash followed by a newline acts like \par.
        QTest::newRow("backslash newline is a paragraph")
            << QByteArray("{\\rtf1 a\\\nb}") << "left: a\nleft: b";
    }
    void readsParagraphs() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, described);
        QCOMPARE(read(rtf), described);
    }

    void readsCharacters_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{\\}\\\\}") << "{}\\";
        QTest::newRow("special spaces and hyphens")
            << QByteArray("{\\rtf1 a\\~b\\-c\\_d}")
            << QString::fromUtf16(u"a\u00A0b\u00ADc\u2011d");
        QTest::newRow("typographic words")
            << QByteArray(
                   "{\\rtf1\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote"
                   "\\rdblquote\\emspace\\enspace}")
            << QString::fromUtf16(u"—–•‘’“”\u2003\u2002");
        QTest::newRow("tab and line")
            << QByteArray("{\\rtf1 a\\tab b\\line c}") << QString::fromUtf16(u"a\tb\u2028c");
        QTest::newRow("literal tab") << QByteArray("{\\rtf1 a\tb}") << "a\tb";
        // Raw CR and LF bytes are not text; only control words break lines.
        QTest::newRow("line ends are not text") << QByteArray("{\\rtf1 a\r\nb\nc\rd}") << "abcd";
        // The first space only ends \b; the second is text.
        QTest::newRow("delimiting space is not text") << QByteArray("{\\rtf1\\b  a}") << " a";
        QTest::newRow("1252 bytes")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93q\\'94\\'9f}")
            << "café € “q”Ÿ";
        QTest::newRow("upper-case hex") << QByteArray("{\\rtf1 \\'E9\\'C9}") << "éÉ";
        // Bytes above 0x7f outside any escape are decoded like \'xx escapes.
        QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1 caf\xe9}") << "café";
        QTest::newRow("no code page means 1252") << QByteArray("{\\rtf1 \\'80}") << "€";
        QTest::newRow("document code page 1251")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << "Привет";
        // \fcharset on a font entry sets the code page while that font is active; after the group
        // f1 is active again, and \plain returns to the document code page.
        QTest::newRow("font charset 204")
            << QByteArray(
                   "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                   "{\\f1\\fnil\\fcharset204 Arial Cyr;}}\\f0\\'e9\\f1\\'e9{\\f0\\'e9}\\'e9"
                   "\\plain\\'e9}")
            << "éйéйé";
        QTest::newRow("font charset 238") << QByteArray(
                                                 "{\\rtf1{\\fonttbl{\\f2\\fcharset238 "
                                                 "Arial CE;}}\\f2\\'9a\\'b9}")
                                          << "šą";
        QTest::newRow("font code page") << QByteArray(
                                               "{\\rtf1{\\fonttbl{\\f2\\cpg1253 Arial "
                                               "Greek;}}\\f2\\'e1}")
                                        << "α";
        // In a double-byte code page two \'xx escapes make one character, and an escaped backslash
        // may be the second byte.
        QTest::newRow("double-byte code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << "あい";
        QTest::newRow("double-byte trail byte written as \\\\")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'95\\\\}") << "表";
        QTest::newRow("Mac Roman") << QByteArray("{\\rtf1\\mac \\'8e}") << "é";
        QTest::newRow("PC 437") << QByteArray("{\\rtf1\\pc \\'82}") << "é";
        QTest::newRow("UTF-8 code page") << QByteArray("{\\rtf1\\ansicpg65001 \\'c3\\'a9}") << "é";
        // An unknown code page falls back to 1252.
        QTest::newRow("unknown code page reads as 1252")
            << QByteArray("{\\rtf1\\ansicpg99999 \\'e9}") << "é";
        QTest::newRow("unicode with ? fallback") << QByteArray("{\\rtf1 \\u1055?\\u1088?}") << "Пр";
        QTest::newRow("unicode with hex fallback") << QByteArray("{\\rtf1 \\u233\\'e9x}") << "éx";
        // −3913 + 65536 = 61623, which is U+F0B7.
        QTest::newRow("negative unicode")
            << QByteArray("{\\rtf1 \\u-3913?}") << QString::fromUtf16(u"\uF0B7");
        QTest::newRow("surrogate pair")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("😀");
        // A value above 65535 is taken as a whole code point: 128512 is U+1F600.
        QTest::newRow("code point above 16 bits")
            << QByteArray("{\\rtf1 \\u128512?}") << QString::fromUtf8("😀");
        // −10179 is a high surrogate with no low half after it, so it becomes U+FFFD.
        QTest::newRow("lone surrogate replaced")
            << QByteArray("{\\rtf1 a\\u-10179?b}") << QString::fromUtf16(u"a\uFFFDb");
        QTest::newRow("\\uc2 skips a double-byte fallback")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932\\uc2\\u12354\\'82\\'a0x}") << "あx";
        QTest::newRow("\\uc0 skips nothing") << QByteArray("{\\rtf1\\uc0\\u233 x}") << "éx";
        QTest::newRow("\\uc belongs to its group")
            << QByteArray("{\\rtf1{\\uc2\\u233 ab}\\u233 cd}") << "ééd";
        QTest::newRow("fallback skipping stops at a group")
            << QByteArray("{\\rtf1\\uc3\\u233{x}y}") << "éxy";
        QTest::newRow("fallback may be a control word")
            << QByteArray("{\\rtf1\\u233\\bullet x}") << "éx";
        QTest::newRow("unicode controls are dropped")
            << QByteArray("{\\rtf1 a\\u0?\\u13?b\\u11?c}") << QString::fromUtf16(u"ab\u2028c");
        // \' without two hex digits is dropped and the letters after it read as text.
        QTest::newRow("invalid hex reads on as text") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    }
    void readsCharacters() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readText(rtf), text);
    }

    void skipsWhatIsNotText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("picture") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b}") << "ab";
        QTest::newRow("shape picture and its fallback")
            << QByteArray(
                   "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 0101}}{\\nonshppict{\\pict"
                   "\\wmetafile8 0202}}b}")
            << "ab";
        // \bin4 takes the next four bytes as data, so the braces and backslash among them neither
        // open nor close groups.
        QTest::newRow("binary data with braces")
            << QByteArray("{\\rtf1 a{\\pict\\bin4 }{}\\}b}") << "ab";
        QTest::newRow("binary data in text") << QByteArray("{\\rtf1 a\\bin3 xyzb}") << "ab";
        // A \* group with an unknown word is skipped whole, nested groups included.
        QTest::newRow("unknown \\* destination")
            << QByteArray("{\\rtf1 a{\\*\\unknownthing text {nested \\} more} more}b}") << "ab";
        // An unknown word without \* is ignored but the text around it is kept.
        QTest::newRow("unknown control word keeps its text")
            << QByteArray("{\\rtf1 a{\\foo text}\\bar2 b}") << "atextb";
        QTest::newRow("style sheet, info, header, footnote")
            << QByteArray(
                   "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                   "{\\header head}a{\\footnote note}b}")
            << "ab";
        QTest::newRow("generator")
            << QByteArray("{\\rtf1{\\*\\generator Msftedit 5.41.21.2510;}x}") << "x";
        // Field instructions are skipped and only the \fldrslt text is shown.
        QTest::newRow("field keeps its result")
            << QByteArray(
                   "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} "
                   "{\\field{\\fldinst PAGE}{\\fldrslt 3}}}")
            << "link 3";
        QTest::newRow("object keeps its result")
            << QByteArray(
                   "{\\rtf1{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}"
                   "{\\result{\\pict 00}shown}}}")
            << "shown";
        // \v hides text until its group ends or \v0 follows.
        QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << "abd";
        QTest::newRow("alternative font names")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial{\\falt Helvetica};}}\\f0 x}") << "x";
    }
    void skipsWhatIsNotText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readText(rtf), text);
    }

    void plainTextIsShownAsItIs_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("Just a note") << "Just a note";
        QTest::newRow("line ends")
            << QByteArray("one\r\ntwo\rthree\nfour") << "one\ntwo\nthree\nfour";
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << "Café €";
        // Bytes that are not valid UTF-8 are read as code page 1252.
        QTest::newRow("code page 1252") << QByteArray("Caf\xe9 \x80") << "Café €";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFhi") << "hi";
        // The explicit length keeps the NUL byte in the array, so the row checks that it is
        // dropped.
        QTest::newRow("controls dropped") << QByteArray(
                                                 "a\x01"
                                                 "b\0c",
                                                 5)
                                          << "abc";
        // RTF is recognised only at the start, after optional white space or a UTF-8 byte-order
        // mark.
        QTest::newRow("RTF later on is text") << QByteArray("x{\\rtf1 y}") << "x{\\rtf1 y}";
        QTest::newRow("not quite RTF") << QByteArray("{\\rt") << "{\\rt";
        QTest::newRow("white space before RTF") << QByteArray("  \r\n\t{\\rtf1 y}") << "y";
        QTest::newRow("byte-order mark before RTF") << QByteArray("\xEF\xBB\xBF{\\rtf1 y}") << "y";
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void plainTextIsShownAsItIs() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTextDocument document;
        // Input that is not RTF becomes plain text and still counts as success.
        QVERIFY(fromRtf(bytes, &document));
        QCOMPARE(::text(document), text);
        QCOMPARE(describe(document).contains(u'['), false);
        // Only the two rows whose text is y start as RTF, so isRtf must be true exactly for them.
        QCOMPARE(richtext::isRtf(bytes), text == "y");
    }

    void damagedRtfIsReadAsFarAsItGoes_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("ends inside the document")
            << QByteArray("{\\rtf1 a\\par {\\b b") << false << "a\nb";
        QTest::newRow("ends inside a picture") << QByteArray("{\\rtf1 a{\\pict 00") << false << "a";
        QTest::newRow("ends in a control word") << QByteArray("{\\rtf1 a\\b") << false << "a";
        QTest::newRow("ends after a backslash") << QByteArray("{\\rtf1 a\\") << false << "a";
        // A cut-off hex escape keeps its digit as text.
        QTest::newRow("ends in a hex byte") << QByteArray("{\\rtf1 a\\'4") << false << "a4";
        // Braces after the closing one and data after it are ignored, and the read still succeeds.
        QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 abc}}}") << true << "abc";
        QTest::newRow("data after the end") << QByteArray("{\\rtf1 abc}def{") << true << "abc";
        // 1000 nested groups exceed the depth the reader keeps: it reports failure yet still
        // yields the text, while 200 levels succeed.
        QTest::newRow("nested deeper than kept")
            << "{\\rtf1 " + QByteArray(1000, '{') + "\\b x" + QByteArray(1000, '}') + " y}" << false
            << "x y";
        QTest::newRow("nested deep but within reason")
            << "{\\rtf1 " + QByteArray(200, '{') + "x" + QByteArray(200, '}') + "}" << true << "x";
    }
    void damagedRtfIsReadAsFarAsItGoes() {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QTextDocument document;
        // The error starts non-empty, so the test sees it cleared on success and set on failure.
        QString error = QStringLiteral("stale");
        QCOMPARE(fromRtf(rtf, &document, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(::text(document), text);
    }

    // fromRtf must leave a fresh document: history cleared and the modified flag reset, while undo
    // stays enabled and the default font is kept.
    void replacesTheDocumentAndItsHistory() {
        QTextDocument document;
        const QFont font(QStringLiteral("Liberation Mono"), 17);
        document.setDefaultFont(font);
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("old"));
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("text"));
        QVERIFY(document.isUndoAvailable());
        QVERIFY(document.isModified());

        QVERIFY(fromRtf("{\\rtf1 new}", &document));
        QCOMPARE(text(document), QStringLiteral("new"));
        QVERIFY(!document.isUndoAvailable());
        QVERIFY(!document.isModified());
        QVERIFY(document.isUndoRedoEnabled());
        QCOMPARE(document.defaultFont(), font);
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
