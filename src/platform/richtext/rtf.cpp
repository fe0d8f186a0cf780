/*
 * Converts in both directions between QTextDocument and RTF. fromRtf checks for a "{\rtf" header
 * and otherwise inserts decoded plain text. For RTF, a Reader makes one pass over the bytes with a
 * stack of Group states, one per open brace. Text bytes wait in m_bytes until a brace or control
 * word flushes them through the code page in force, and text with the same formatting gathers into
 * runs that become a block at each paragraph end. Writer walks the blocks and turns each
 * fragment's format into CharProps while it collects the fonts and colours used, then writes the
 * tables ahead of the body. Both sides share CharProps, so the writer emits only what the reader
 * reads.
 */
#include "platform/richtext/rtf.h"

#include "platform/system/codepage.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace richtext {
namespace {

// The Windows code page of an RTF \fcharset; 0 for the document's own. Symbol fonts (2) read as
// 1252: their bytes are glyph positions, and so the usual bullet 0xb7 stays a dot.
int codepageOfCharset(int charset) {
    static constexpr std::pair<int, int> codepages[] = {
        {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
    };
    for (const auto& [set, codepage] : codepages) {
        if (set == charset)
            return codepage;
    }
    // Charsets not in the list, including 0, give 0, so codepage() falls back to the document's
    // code page.
    return 0;
}

// Decodes text bytes by code page. 1252 comes from our own table so that it works without
// ICU; code pages Qt cannot convert fall back to it.
class Decoders {
public:
    QString decode(QByteArrayView bytes, int codepage) {
        if (codepage == 1252)
            return sys::fromWindows1252(bytes);
        // A decoder is built the first time a code page is asked for and cached, including invalid
        // ones, so a failed lookup is not tried again.
        auto it = m_decoders.find(codepage);
        if (it == m_decoders.end())
            it = m_decoders.emplace(codepage, make(codepage)).first;
        if (!it->second.isValid())
            return sys::fromWindows1252(bytes);
        return it->second.decode(bytes);
    }

private:
    static QStringDecoder make(int codepage) {
        // Stateless decoders keep nothing between calls, so every flush has to hold whole
        // characters. That is why hex escapes are buffered without flushing.
        constexpr auto flags = QStringDecoder::Flag::Stateless;
        if (codepage == 65001)
            return QStringDecoder(QStringDecoder::Utf8, flags);
        if (codepage == 10000)
            return QStringDecoder("macintosh", flags);
        // Numbers out of range get an invalid decoder, and decode() then falls back to 1252.
        if (codepage <= 0 || codepage > 99999)
            return QStringDecoder();
        // Tries three spellings of the codec name; for 932 these are "windows-932", "cp932" and
        // "IBM932".
        for (const char* form : {"windows-%1", "cp%1", "IBM%1"}) {
            QStringDecoder decoder(QString::fromLatin1(form).arg(codepage).toLatin1().constData(),
                                   flags);
            if (decoder.isValid())
                return decoder;
        }
        return QStringDecoder();
    }

    std::unordered_map<int, QStringDecoder> m_decoders;
};

// Characters the reader never puts into a document: controls other than the tab, paragraph
// separators (a paragraph is a block) and object markers. Lone surrogates become U+FFFD.
QString cleaned(QStringView text, bool keepNewlines = false) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair is copied as two units and i steps past the low half. Only a half without
        // its partner is replaced.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += text[i];
                out += text[++i];
            } else {
                out += QChar::ReplacementCharacter;
            }
        } else if (QChar::isLowSurrogate(c)) {
            out += QChar::ReplacementCharacter;
        } else if (c == u'\t' || (c == u'\n' && keepNewlines)) {
            out += QChar(c);
        } else if (c == 0x0B) {
            out += QChar::LineSeparator;  // Word's vertical tab is a line break
        } else if (c >= 0x20 && c != 0x7F && c != 0x2029 && c != 0xFFFC) {
            out += QChar(c);
        }
    }
    return out;
}

// One run's character formatting, shared by the reader and the writer. Equality lets neighbouring
// runs merge, and the hash lets the Reader build one QTextCharFormat for each distinct set.
struct CharProps {
    int font = -1;           // font table number; -1: the document's default font
    int halfPoints = 0;      // 0: the document's default size
    int colour = -1;         // colour table index; -1: automatic
    int highlight = -1;      // colour table index; -1: none
    // 0 means ordinary placement.
    std::int8_t script = 0;  // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharProps&) const = default;
};

size_t qHash(const CharProps& p, size_t seed = 0) {
    return qHashMulti(seed, p.font, p.halfPoints, p.colour, p.highlight, p.script, p.bold, p.italic,
                      p.underline, p.strike);
}

enum class Align : std::uint8_t { Left, Centre, Right, Justify };

struct Run {
    CharProps props;
    QString text;
};

// Text with the same properties as the last run extends that run: bold "ab" followed by bold "cd"
// gives one run "abcd". Empty text adds nothing, so there are no empty runs.
void append(QList<Run>& runs, const CharProps& props, QStringView text) {
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.back().props == props)
        runs.back().text += text;
    else
        runs.append({props, text.toString()});
}

// Caps both \fs as read and the sizes the writer emits.
constexpr int kMaxHalfPoints = 3276;  // 1638 pt, Word's largest size

// clang-format off
enum class Kw : std::uint8_t {
    Unknown,
    Ansi, Mac, Pc, Pca, Ansicpg, Uc, U, Bin,                   // the document
    Fonttbl, Colortbl, ListLabel, Pn, SkipDest,                // destinations
    Plain, B, I, Ul, UlNone, Strike, F, Fs, Cf, Highlight,     // characters
    Super, Sub, NoSuperSub, Hidden,
    Fcharset, Cpg, Red, Green, Blue,                           // font and colour tables
    Pard, Ql, Qc, Qr, Qj, PnBullet, PnNumbered,                // paragraphs
    Par, Line, Tab, Char,                                      // breaks and characters
};
// clang-format on

// Destinations whose content is not text of the document, even without \*.
// clang-format off
constexpr std::string_view kSkippedDestinations[] = {
    "stylesheet", "info", "pict", "nonshppict", "shprslt", "fldinst", "header", "headerl",
    "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "ftnsep",
    "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "xe", "tc", "txe", "rxe", "bkmkstart",
    "bkmkend", "listtable", "listoverridetable", "revtbl", "filetbl", "rsidtbl", "generator",
    "themedata", "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "mmathPr", "upr",
    "ud", "userprops", "pgdsctbl", "pntxta", "pntxtb", "objdata", "objclass", "objname",
    "objalias", "objsect", "objtime", "atnid", "atnauthor", "annotation", "atrfstart", "atrfend",
    "atndate", "atnicn", "atnref", "atntime", "private", "template", "do", "comment", "author",
    "operator", "title", "subject", "keywords", "doccomm", "company", "category", "manager",
    "hlinkbase", "buptim", "creatim", "printim", "revtim", "blipuid", "picprop", "shpinst", "sp",
    "sn", "sv", "docvar", "formfield", "falt", "panose", "fontemb", "fontfile", "listpicture",
};
// clang-format on

struct KwInfo {
    Kw kw = Kw::Unknown;
    char16_t ch = 0;  // Kw::Char: the character
};

// Maps a control word to its kind. The table is built once, on the first call. Several words share
// one kind: \sect, \page, \row and \nestrow end a paragraph like \par; \cell and \nestcell become
// tabs; \cb and \chcbpat are read as \highlight.
KwInfo lookup(std::string_view word) {
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t;
        // clang-format off
        const std::pair<std::string_view, Kw> words[] = {
            {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
            {"ansicpg", Kw::Ansicpg}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},
            {"fonttbl", Kw::Fonttbl}, {"colortbl", Kw::Colortbl}, {"pntext", Kw::ListLabel},
            {"listtext", Kw::ListLabel}, {"pn", Kw::Pn},
            {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"strike", Kw::Strike},
            {"striked", Kw::Strike}, {"f", Kw::F}, {"fs", Kw::Fs}, {"cf", Kw::Cf},
            {"highlight", Kw::Highlight}, {"cb", Kw::Highlight}, {"chcbpat", Kw::Highlight},
            {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub},
            {"v", Kw::Hidden}, {"ulnone", Kw::UlNone},
            {"fcharset", Kw::Fcharset}, {"cpg", Kw::Cpg},
            {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
            {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
            {"qd", Kw::Qj}, {"pnlvlblt", Kw::PnBullet}, {"pnlvlbody", Kw::PnNumbered},
            {"pnlvlcont", Kw::PnNumbered}, {"pnlvl", Kw::PnNumbered},
            {"par", Kw::Par}, {"sect", Kw::Par}, {"page", Kw::Par}, {"row", Kw::Par},
            {"nestrow", Kw::Par}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Tab},
            {"nestcell", Kw::Tab},
        };
        // clang-format on
        for (const auto& [name, kw] : words) t.emplace(name, KwInfo{kw});
        // Every underline style reads as underline.
        for (std::string_view ul : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                    "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd",
                                    "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(ul, KwInfo{Kw::Ul});
        const std::pair<std::string_view, char16_t> chars[] = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
            {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
            {"zwbo", 0x200B},      {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
        };
        // Named characters become Kw::Char together with the UTF-16 unit they stand for.
        for (const auto& [name, ch] : chars) t.emplace(name, KwInfo{Kw::Char, ch});
        for (const std::string_view dest : kSkippedDestinations)
            t.emplace(dest, KwInfo{Kw::SkipDest});
        return t;
    }();
    const auto it = table.find(word);
    // Words not in the table give a default KwInfo, which is Kw::Unknown, and are ignored.
    return it == table.end() ? KwInfo{} : it->second;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 means the byte is not a hex digit; controlSymbol checks both digits before it uses
    // either.
    return -1;
}

// A list label (\pntext, \listtext) made of one of these is a bullet: the usual bullets of
// Word, WordPad and LibreOffice, also as their Symbol and Wingdings bytes read in code page 1252.
bool isBulletLabel(QStringView label) {
    // After trimming, a label must be exactly one character, so a label such as "1." or "a)" never
    // counts as a bullet.
    if (label.size() != 1)
        return false;
    const char16_t c = label[0].unicode();
    static constexpr std::u16string_view bullets =
        u"\u2022\u00B7\u25CF\u25CB\u25E6\u25AA\u25A0\u25A1\u2023\u2043\u2013\u2014-*o\u00A7"
        u"\u00A8\u00D8\u00FCvq";
    return bullets.find(c) != std::u16string_view::npos || (c >= 0xF000 && c <= 0xF0FF);
}

// Beyond this many open groups, further groups share the innermost state: memory stays bounded
// and the text inside is kept.
constexpr qsizetype kMaxDepth = 256;

// Holds the position and all parse state for one read; fromRtf makes a new Reader for each call.
class Reader {
public:
    // The stack never grows past kMaxDepth, so reserving that much up front means push_back never
    // reallocates.
    explicit Reader(QTextDocument* document) : m_cursor(document) { m_stack.reserve(kMaxDepth); }

    void read(QByteArrayView data);
    bool truncated() const { return m_truncated; }
    bool tooDeep() const { return m_tooDeep; }

private:
    enum class Dest : std::uint8_t { Text, FontTable, ColourTable, ListLabel, ListProps };

    // The state RTF ties to a brace group. openGroup copies the enclosing group, so a nested group
    // inherits its formatting, and popping it restores the outer state.
    struct Group {
        Dest dest = Dest::Text;
        CharProps chr;
        Align align = Align::Left;
        bool bullet = false;  // from \pnlvlblt, until \pard
        bool hidden = false;
        int uc = 1;        // fallback characters after \uN
        // Set by \f from the font table and reset by \plain.
        int codepage = 0;  // of the current font; 0: the document's
    };

    struct FontEntry {
        QString name;
        int codepage = 0;
    };

    void openGroup();
    void closeGroup();
    void popGroup();
    void beginSkip();
    void controlWord(std::string_view name, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(char c);
    void skipBinary(int count);

    void flush();
    void put(QStringView text);
    void putChar(char16_t c) { put(QStringView(&c, 1)); }
    void unicode(int value);
    int codepage() const;
    Group* nearestText();

    void startFont(int number);
    void finishFont();
    void finishLabel();
    void endParagraph();
    void endLastParagraph();
    void emitParagraph(Align align, bool bullet, const CharProps& mark);
    QTextCharFormat format(const CharProps& props);
    QColor colour(int index) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_truncated = false;
    bool m_tooDeep = false;

    std::vector<Group> m_stack;
    // Groups past the cap are only counted, so their closing braces can be matched without popping
    // real state.
    qsizetype m_overflow = 0;   // groups open beyond kMaxDepth
    qsizetype m_skipDepth = 0;  // groups open inside a skipped destination, itself included
    bool m_ignorable = false;   // after \*
    int m_ucSkip = 0;           // fallback characters still to skip after \uN

    // The document's code page: 1252 until \ansicpg, \mac, \pc or \pca changes it.
    int m_codepage = 1252;
    QByteArray m_bytes;  // text bytes not yet decoded
    Decoders m_decoders;

    QHash<int, FontEntry> m_fonts;
    // The font-table entry being read. depth is the stack size when its \f was seen, so the entry
    // is finished when that group closes even if its ';' is missing.
    struct {
        bool active = false;
        int number = 0;
        int codepage = 0;
        qsizetype depth = 0;
        QString name;
    } m_font;
    QList<QColor> m_colours;
    // The colour-table entry being read. An entry with no components becomes an invalid QColor,
    // which means automatic.
    struct {
        int red = 0, green = 0, blue = 0;
        bool set = false;
    } m_colour;

    QList<Run> m_runs;   // the open paragraph
    QList<Run> m_label;  // the open list label
    // Both flags describe the label of the paragraph being built; emitParagraph resets them.
    bool m_labelBullet = false;
    bool m_labelText = false;

    QTextCursor m_cursor;
    // The cleared document already has one empty block. The first paragraph fills that block and
    // later ones insert new blocks.
    bool m_firstBlock = true;
    // The list the previous paragraph joined. Consecutive bullet paragraphs share it, and any
    // other paragraph clears it.
    QTextList* m_list = nullptr;
    QHash<CharProps, QTextCharFormat> m_formats;
};

void Reader::read(QByteArrayView data) {
    // One edit: the cursor would otherwise lay out the growing paragraph after every insertion.
    m_cursor.beginEditBlock();
    m_data = data;
    const qsizetype n = data.size();
    // Reading stops once the outermost group has closed, so bytes after the document's closing
    // brace are ignored.
    while (m_pos < n && !m_done) {
        const char c = data[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break;  // a lone backslash at the end
            // A control word is a run of letters, then an optional signed number, then one space,
            // which belongs to the word and is consumed.
            if (isLetter(data[m_pos])) {
                const qsizetype start = m_pos;
                while (m_pos < n && isLetter(data[m_pos])) ++m_pos;
                const std::string_view name(data.data() + start, size_t(m_pos - start));
                bool hasParam = false;
                qint64 value = 0;
                // '-' is a sign only when a digit follows it, so "\b-x" leaves "-x" as text.
                const bool negative =
                    m_pos + 1 < n && data[m_pos] == '-' && isDigit(data[m_pos + 1]);
                if (negative)
                    ++m_pos;
                while (m_pos < n && isDigit(data[m_pos])) {
                    hasParam = true;
                    // Once the value reaches INT_MAX, further digits are skipped. One step past
                    // INT_MAX still fits in qint64, and the clamp below trims it, so
                    // "\fs99999999999" gives INT_MAX.
                    if (value < qint64(INT_MAX))  // saturates; no overflow on long digit runs
                        value = value * 10 + (data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < n && data[m_pos] == ' ')
                    ++m_pos;
                value = std::min(value, qint64(INT_MAX));
                controlWord(name, hasParam, int(negative ? -value : value));
            } else {
                // A control symbol is the single non-letter character after the backslash.
                controlSymbol(data[m_pos++]);
            }
        } else if (c == '\r' || c == '\n') {
            ++m_pos;
        } else if (m_skipDepth > 0) {
            // Inside a skipped destination, plain text is passed over in one step up to the next
            // brace or backslash.
            while (m_pos < n && data[m_pos] != '{' && data[m_pos] != '}' && data[m_pos] != '\\')
                ++m_pos;
        } else {
            ++m_pos;
            textByte(c);
        }
    }
    // Here the braces never balanced, either because the data ran out or because it ended in a
    // lone backslash. What was read is still emitted, and the result is marked truncated.
    if (!m_done) {
        // The data ended inside the document's group.
        m_truncated = true;
        flush();
        endLastParagraph();
    }
    m_cursor.endEditBlock();
}

void Reader::openGroup() {
    // Pending bytes are decoded before the state changes, using the code page of the group they
    // were written in.
    flush();
    m_ucSkip = 0;
    m_ignorable = false;
    // Inside a skipped destination only the depth is counted.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
    } else if (qsizetype(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        m_tooDeep = true;
    } else {
        // The first group is the document's and starts from the default state; each later group
        // starts as a copy of the one around it.
        m_stack.push_back(m_stack.empty() ? Group{} : m_stack.back());
    }
}

void Reader::closeGroup() {
    flush();
    m_ucSkip = 0;
    m_ignorable = false;
    if (m_skipDepth > 0) {
        --m_skipDepth;
    } else if (m_overflow > 0) {
        --m_overflow;
    } else {
        // The last paragraph is emitted while the document group's alignment and bullet state are
        // still on the stack.
        if (m_stack.size() == 1)
            endLastParagraph();
        popGroup();
    }
    // The document is done when the outermost group has closed and no skip is open. A skip that
    // popped the document group ends reading at its own closing brace.
    if (m_stack.empty() && m_skipDepth == 0)
        m_done = true;
}

void Reader::popGroup() {
    if (m_stack.empty())
        return;
    const Dest dest = m_stack.back().dest;
    const Dest outer = m_stack.size() > 1 ? m_stack[m_stack.size() - 2].dest : Dest::Text;
    // Finishes a font entry whose ';' never came, once the group that opened it closes. For
    // example, the group {\f1 Arial} with no ';' is finished here.
    if (dest == Dest::FontTable && m_font.active && qsizetype(m_stack.size()) <= m_font.depth)
        finishFont();
    // When label groups are nested, only the outermost one finishes the label.
    if (dest == Dest::ListLabel && outer != Dest::ListLabel)
        finishLabel();
    m_stack.pop_back();
}

// Skips the rest of the current group: it is a destination that holds no document text.
void Reader::beginSkip() {
    // The current group becomes the first level of the skip, so its own closing brace ends the
    // skip. If it is an overflow group, it is taken off the overflow count instead.
    flush();
    if (m_overflow > 0)
        --m_overflow;
    else
        popGroup();
    m_skipDepth = 1;
}

void Reader::skipBinary(int count) {
    // \binN steps over N raw bytes, capped at the end of the data. A zero or negative count skips
    // nothing.
    if (count > 0)
        m_pos += std::min(qsizetype(count), m_data.size() - m_pos);
}

void Reader::controlWord(std::string_view name, bool hasParam, int param) {
    // Pending bytes are decoded before any formatting change, so they keep the properties they
    // were written under.
    flush();
    // \* applies only to the control word that comes right after it.
    const bool ignorable = std::exchange(m_ignorable, false);
    if (m_skipDepth > 0 || m_ucSkip > 0 || m_stack.empty()) {
        if (m_ucSkip > 0 && m_skipDepth == 0)
            --m_ucSkip;
        if (name == "bin")
            skipBinary(param);
        return;
    }
    const KwInfo info = lookup(name);
    // Any destination marked with \* is skipped, even a known one, except \pn, whose bullet level
    // the reader uses.
    if (ignorable && info.kw != Kw::Pn) {
        if (info.kw == Kw::Bin)
            skipBinary(param);
        beginSkip();
        return;
    }
    Group& g = m_stack.back();
    // Toggles are on with no parameter or any nonzero one; \b0 turns bold off.
    const bool on = !hasParam || param != 0;
    switch (info.kw) {
        case Kw::Unknown:
            break;
        case Kw::Ansi:
            m_codepage = 1252;
            break;
        case Kw::Mac:
            m_codepage = 10000;
            break;
        case Kw::Pc:
            m_codepage = 437;
            break;
        case Kw::Pca:
            m_codepage = 850;
            break;
        case Kw::Ansicpg:
            if (param > 0)
                m_codepage = param;
            break;
        case Kw::Uc:
            if (hasParam)
                g.uc = std::clamp(param, 0, 8);
            break;
        case Kw::U:
            if (hasParam)
                unicode(param);
            m_ucSkip = g.uc;
            break;
        case Kw::Bin:
            skipBinary(param);
            break;
        case Kw::Fonttbl:
            g.dest = Dest::FontTable;
            break;
        case Kw::Colortbl:
            g.dest = Dest::ColourTable;
            // Drops any half-read entry left from earlier.
            m_colour = {};
            break;
        case Kw::ListLabel:
            // A label opens only in text. Nested inside another label it changes nothing, and
            // anywhere else it is skipped.
            if (g.dest == Dest::Text) {
                g.dest = Dest::ListLabel;
                m_label.clear();
            } else if (g.dest != Dest::ListLabel) {
                beginSkip();
            }
            break;
        case Kw::Pn:
            // ListProps text is dropped in put(), but control words inside still run, so \pnlvlblt
            // can reach the paragraph through nearestText.
            g.dest = Dest::ListProps;
            break;
        case Kw::SkipDest:
            beginSkip();
            break;
        case Kw::Plain:
            // \plain resets the character properties and the code page but not the paragraph's
            // alignment.
            g.chr = {};
            g.codepage = 0;
            g.hidden = false;
            break;
        case Kw::B:
            g.chr.bold = on;
            break;
        case Kw::I:
            g.chr.italic = on;
            break;
        case Kw::Ul:
            g.chr.underline = on;
            break;
        case Kw::UlNone:
            g.chr.underline = false;
            break;
        case Kw::Strike:
            g.chr.strike = on;
            break;
        case Kw::F:
            if (g.dest == Dest::FontTable) {
                startFont(param);
            } else {
                g.chr.font = param;
                const auto it = m_fonts.constFind(param);
                // A font not yet in the table decodes in the document's code page.
                g.codepage = it == m_fonts.constEnd() ? 0 : it->codepage;
            }
            break;
        case Kw::Fs:
            // Zero or a negative size means the default size. Sizes above the cap are clamped:
            // \fs5000 gives 3276.
            g.chr.halfPoints = param > 0 ? std::min(param, kMaxHalfPoints) : 0;
            break;
        case Kw::Cf:
            // \cf0 points at colour-table entry 0, which is automatic in tables that begin with
            // ';'. Values below -1 become -1.
            g.chr.colour = std::max(param, -1);
            break;
        case Kw::Highlight:
            // \highlight0 means no highlight.
            g.chr.highlight = param > 0 ? param : -1;
            break;
        case Kw::Super:
            g.chr.script = 1;
            break;
        case Kw::Sub:
            g.chr.script = -1;
            break;
        case Kw::NoSuperSub:
            g.chr.script = 0;
            break;
        case Kw::Hidden:
            g.hidden = on;
            break;
        case Kw::Fcharset:
            // Only the first \fcharset counts; a positive \cpg below overrides it whichever comes
            // first.
            if (g.dest == Dest::FontTable && m_font.active && !m_font.codepage)
                m_font.codepage = codepageOfCharset(param);
            break;
        case Kw::Cpg:
            if (g.dest == Dest::FontTable && m_font.active && param > 0)
                m_font.codepage = param;
            break;
        case Kw::Red:
        case Kw::Green:
        case Kw::Blue:
            if (g.dest == Dest::ColourTable) {
                int& part = info.kw == Kw::Red     ? m_colour.red
                            : info.kw == Kw::Green ? m_colour.green
                                                   : m_colour.blue;
                // Each component is clamped to 0..255; set marks that the entry has a colour.
                part = std::clamp(param, 0, 255);
                m_colour.set = true;
            }
            break;
        case Kw::Pard:
            // \pard resets the paragraph properties only; the character formatting stays.
            g.align = Align::Left;
            g.bullet = false;
            break;
        case Kw::Ql:
            g.align = Align::Left;
            break;
        case Kw::Qc:
            g.align = Align::Centre;
            break;
        case Kw::Qr:
            g.align = Align::Right;
            break;
        case Kw::Qj:
            g.align = Align::Justify;
            break;
        case Kw::PnBullet:
        case Kw::PnNumbered:
            // Inside {\*\pn ...} the level belongs to the paragraph around it.
            if (Group* text = nearestText())
                text->bullet = info.kw == Kw::PnBullet;
            break;
        case Kw::Par:
            endParagraph();
            break;
        case Kw::Line:
            putChar(QChar::LineSeparator);
            break;
        case Kw::Tab:
            putChar(u'\t');
            break;
        case Kw::Char:
            putChar(info.ch);
            break;
    }
}

void Reader::controlSymbol(char c) {
    if (c == '\'') {
        // A byte in hex. An invalid one is dropped and what follows reads as text.
        if (m_pos + 1 >= m_data.size() || hexValue(m_data[m_pos]) < 0 ||
            hexValue(m_data[m_pos + 1]) < 0)
            return;
        // \'xx does not flush, so the hex bytes of one double-byte character decode together.
        const char byte = char(hexValue(m_data[m_pos]) * 16 + hexValue(m_data[m_pos + 1]));
        m_pos += 2;
        if (m_skipDepth > 0)
            return;
        m_ignorable = false;
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            m_bytes.append(byte);
        return;
    }
    if (m_skipDepth > 0)
        return;
    // \* only sets a flag, which the next control word takes.
    if (c == '*') {
        m_ignorable = true;
        return;
    }
    m_ignorable = false;
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (c) {
        case '\\':
        case '{':
        case '}':
            // A byte like any other: in a double-byte code page it can be a trail byte.
            m_bytes.append(c);
            break;
        case '~':
            putChar(0x00A0);
            break;
        case '-':
            putChar(0x00AD);
            break;
        case '_':
            putChar(0x2011);
            break;
        case '\t':
            putChar(u'\t');
            break;
        case '\r':
        case '\n':
            // A backslash before a line break ends the paragraph; the flush puts pending bytes
            // into this paragraph, not the next.
            flush();
            endParagraph();
            break;
        default:
            break;  // \| \: and unknown symbols
    }
}

void Reader::textByte(char c) {
    m_ignorable = false;
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    // Raw bytes below 0x20, other than tab, are dropped; the rest wait in m_bytes for decoding.
    if (c == '\t')
        putChar(u'\t');
    else if (static_cast<unsigned char>(c) >= 0x20)
        m_bytes.append(c);
}

void Reader::unicode(int value) {
    if (value < 0 && value >= -32768)
        value += 65536;  // \u is a signed 16-bit number
    if (value >= 0 && value <= 0xFFFF) {
        putChar(char16_t(value));
    } else if (value > 0xFFFF && value <= 0x10FFFF) {
        const char16_t pair[2] = {QChar::highSurrogate(char32_t(value)),
                                  QChar::lowSurrogate(char32_t(value))};
        put(QStringView(pair, 2));
    }
}

int Reader::codepage() const {
    int cp = 0;
    if (!m_stack.empty()) {
        const Group& g = m_stack.back();
        // While a font entry is being read, its name decodes in that entry's own code page.
        cp = g.dest == Dest::FontTable && m_font.active ? m_font.codepage : g.codepage;
    }
    return cp > 0 ? cp : m_codepage;
}

void Reader::flush() {
    if (m_bytes.isEmpty())
        return;
    // The code page in force at this moment decides the decoding, which is why callers flush
    // before they change it.
    const QString text = m_decoders.decode(m_bytes, codepage());
    m_bytes.clear();
    put(text);
}

void Reader::put(QStringView text) {
    // Bytes buffered before this text go first, so the text stays in order.
    if (!m_bytes.isEmpty())
        flush();
    if (m_stack.empty())
        return;
    const Group& g = m_stack.back();
    switch (g.dest) {
        case Dest::Text:
            // Text hidden with \v is dropped.
            if (!g.hidden)
                append(m_runs, g.chr, text);
            break;
        case Dest::ListLabel:
            append(m_label, g.chr, text);
            break;
        case Dest::FontTable:
            for (const QChar ch : text) {
                // ';' ends a font entry, and one name can arrive over several calls.
                if (ch == u';')
                    finishFont();
                else if (m_font.active)
                    m_font.name += ch;
            }
            break;
        case Dest::ColourTable:
            for (const QChar ch : text) {
                // Each ';' closes a colour entry. The writer's table starts with ";", so its entry
                // 0 is an invalid colour, which means automatic.
                if (ch != u';')
                    continue;
                m_colours.append(m_colour.set ? QColor(m_colour.red, m_colour.green, m_colour.blue)
                                              : QColor());
                m_colour = {};
            }
            break;
        case Dest::ListProps:
            break;
    }
}

Reader::Group* Reader::nearestText() {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (it->dest == Dest::Text)
            return &*it;
    }
    return nullptr;
}

void Reader::startFont(int number) {
    // An earlier entry left without its ';' is finished first.
    finishFont();
    m_font.active = true;
    m_font.number = number;
    m_font.codepage = 0;
    m_font.depth = qsizetype(m_stack.size());
    m_font.name.clear();
}

void Reader::finishFont() {
    if (!m_font.active)
        return;
    m_font.active = false;
    // A name is text of one line; the writer could not give back anything else.
    QString name = cleaned(m_font.name);
    name.remove(u'\t');
    name.remove(QChar::LineSeparator);
    // A second entry with the same number replaces the first.
    m_fonts.insert(m_font.number, {name.trimmed(), m_font.codepage});
    m_font.name.clear();
}

// A list label is the writer's rendering of the item's bullet or number. A bullet makes the
// paragraph a bulleted one; any other label (a number) stays in the text, as the reader of the
// document would have seen it.
void Reader::finishLabel() {
    QString text;
    for (const Run& run : std::as_const(m_label)) text += run.text;
    const QString label = text.trimmed();
    if (isBulletLabel(label)) {
        m_labelBullet = true;
    } else if (!label.isEmpty()) {
        // A text label is added ahead of the paragraph's text, since the label is read before it.
        for (const Run& run : std::as_const(m_label)) append(m_runs, run.props, run.text);
        // Keeps a \pnlvlblt in force from also bulleting a paragraph whose label is shown as text.
        m_labelText = true;
    }
    m_label.clear();
}

void Reader::endParagraph() {
    // A \par inside a table, label or list-properties group makes no paragraph.
    if (m_stack.empty() || m_stack.back().dest != Dest::Text)
        return;
    const Group& g = m_stack.back();
    emitParagraph(g.align, m_labelBullet || (g.bullet && !m_labelText), g.chr);
}

// The document's last paragraph needs no \par, and a damaged document ends where it ends.
void Reader::endLastParagraph() {
    // With no runs nothing is emitted, so a document ending in \par gets no extra empty paragraph.
    if (m_stack.empty() || m_runs.isEmpty())
        return;
    const Group& g = m_stack.back();
    emitParagraph(g.align, m_labelBullet || (g.bullet && !m_labelText), g.chr);
}

void Reader::emitParagraph(Align align, bool bullet, const CharProps& mark) {
    QTextBlockFormat block;
    switch (align) {
        case Align::Left:
            break;
        case Align::Centre:
            block.setAlignment(Qt::AlignHCenter);
            break;
        case Align::Right:
            block.setAlignment(Qt::AlignRight);
            break;
        case Align::Justify:
            block.setAlignment(Qt::AlignJustify);
            break;
    }
    // A bullet that continues the list is inserted into it, not added afterwards: adding would
    // set the paragraph's format a second time.
    const bool continues = bullet && m_list && m_list->count() < kMaxListLength;
    if (continues)
        block.setObjectIndex(m_list->objectIndex());
    const QTextCharFormat markFormat = format(mark);
    if (m_firstBlock) {
        // The first paragraph fills the document's existing block. The mark format keeps the size
        // and font of an empty line.
        m_cursor.setBlockFormat(block);
        m_cursor.setBlockCharFormat(markFormat);
        m_firstBlock = false;
    } else {
        m_cursor.insertBlock(block, markFormat);
    }
    if (!bullet) {
        // A paragraph without a bullet ends the list, so the next bullet starts a new one.
        m_list = nullptr;
    } else if (!continues) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        // createList makes the current block the first item of a new list.
        m_list = m_cursor.createList(list);
    }
    for (const Run& run : std::as_const(m_runs)) {
        // Controls and other characters the document must not hold are removed from each run
        // before it is inserted.
        const QString text = cleaned(run.text);
        if (!text.isEmpty())
            m_cursor.insertText(text, format(run.props));
    }
    // Resets the state for the next paragraph.
    m_runs.clear();
    m_labelBullet = false;
    m_labelText = false;
}

QColor Reader::colour(int index) const {
    // Indexes out of range, including -1, give an invalid colour, which leaves the property unset.
    return index >= 0 && index < m_colours.size() ? m_colours[index] : QColor();
}

QTextCharFormat Reader::format(const CharProps& p) {
    const auto cached = m_formats.constFind(p);
    if (cached != m_formats.constEnd())
        return *cached;
    QTextCharFormat f;
    // Only the properties that are present get set, so the rest follow the document's defaults.
    if (p.bold)
        f.setFontWeight(QFont::Bold);
    if (p.italic)
        f.setFontItalic(true);
    if (p.underline)
        f.setFontUnderline(true);
    if (p.strike)
        f.setFontStrikeOut(true);
    if (p.font >= 0) {
        const auto font = m_fonts.constFind(p.font);
        if (font != m_fonts.constEnd() && !font->name.isEmpty())
            f.setFontFamilies({font->name});
    }
    // Half-points to points: \fs21 gives 10.5 pt.
    if (p.halfPoints > 0)
        f.setFontPointSize(p.halfPoints / 2.0);
    if (const QColor c = colour(p.colour); c.isValid())
        f.setForeground(c);
    if (const QColor c = colour(p.highlight); c.isValid())
        f.setBackground(c);
    if (p.script)
        f.setVerticalAlignment(p.script > 0 ? QTextCharFormat::AlignSuperScript
                                            : QTextCharFormat::AlignSubScript);
    m_formats.insert(p, f);
    return f;
}

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document) {
        // Font 0 is always the document's default family, which the header's \deff0 names.
        m_fonts.append({document.defaultFont().family(), 0});
    }
    QByteArray write();

private:
    struct Font {
        QString name;
        int charset;
    };

    void writeBlock(const QTextBlock& block);
    CharProps props(const QTextCharFormat& format);
    int fontNumber(const QString& family);
    int colourNumber(const QColor& colour);
    int symbolFont();
    void writeRun(const CharProps& props, QStringView text);
    static void writeProps(QByteArray& out, const CharProps& props);
    static void writeText(QByteArray& out, QStringView text);

    const QTextDocument& m_document;
    QList<Font> m_fonts;
    QList<QRgb> m_colours;  // \cf n is m_colours[n - 1]
    int m_symbolFont = -1;
    QByteArray m_body;
};

QByteArray Writer::write() {
    // The body is written first, because writing it collects the fonts and colours that the tables
    // ahead of it list.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        writeBlock(block);

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
               QByteArray::number(m_fonts[i].charset) + ' ';
        // ';' is removed from names because it ends a table entry.
        writeText(out, QString(m_fonts[i].name).remove(u';'));
        out += ";}";
    }
    out += "}\n";
    if (!m_colours.isEmpty()) {
        // The leading ';' makes entry 0 automatic, so \cf numbers start at 1.
        out += "{\\colortbl ;";
        for (const QRgb rgb : std::as_const(m_colours)) {
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        }
        out += "}\n";
    }
    out += m_body;
    out += '}';
    return out;
}

bool isBulletStyle(QTextListFormat::Style style) {
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

void Writer::writeBlock(const QTextBlock& block) {
    const QTextList* list = block.textList();
    // Only disc, circle and square lists count as bullets; other lists write their label as text.
    const bool bullet = list && isBulletStyle(list->format().style());
    m_body += "\\pard";
    if (bullet) {
        // WordPad's form: the label for readers without lists, then the list level.
        const QByteArray f = QByteArray::number(symbolFont());
        m_body += "{\\pntext\\f" + f + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f +
                  "\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720";
    }
    const Qt::Alignment align = block.blockFormat().alignment();
    if (align & Qt::AlignJustify)
        m_body += "\\qj";
    else if (align & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (align & Qt::AlignRight)
        m_body += "\\qr";
    // The space ends the last control word, so text that starts with a letter or digit is not read
    // as part of it.
    m_body += ' ';
    if (list && !bullet)
        writeText(m_body, list->itemText(block) + u'\t');

    CharProps current;
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const CharProps p = props(fragment.charFormat());
        // Fragments are gathered while their properties match, and a run is written when they
        // change.
        if (p != current && !text.isEmpty()) {
            writeRun(current, text);
            text.clear();
        }
        current = p;
        text += fragment.text();
    }
    writeRun(current, text);

    // An empty line keeps its size and font through the paragraph mark's format.
    const CharProps mark = block.length() == 1 ? props(block.charFormat()) : CharProps{};
    if (mark != CharProps{}) {
        m_body += '{';
        writeProps(m_body, mark);
        m_body += "\\par}\n";
    } else {
        m_body += "\\par\n";
    }
}

CharProps Writer::props(const QTextCharFormat& format) {
    CharProps p;
    p.bold = format.fontWeight() > QFont::Medium;
    p.italic = format.fontItalic();
    p.underline = format.fontUnderline();
    p.strike = format.fontStrikeOut();
    // Only the first family is used.
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        p.font = fontNumber(families.first());
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
        p.halfPoints = qRound(format.fontPointSize() * 2);
    } else if (format.hasProperty(QTextFormat::FontPixelSize) &&
               format.intProperty(QTextFormat::FontPixelSize) > 0) {
        // Pixels convert to half-points at 96 dpi: 16 px gives 24 half-points, which is 12 pt.
        p.halfPoints = qRound(format.intProperty(QTextFormat::FontPixelSize) * 1.5);  // 96 dpi
    }
    if (p.halfPoints)
        p.halfPoints = std::clamp(p.halfPoints, 1, kMaxHalfPoints);
    // A foreground without a brush counts as automatic.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        p.colour = colourNumber(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        format.background().style() != Qt::NoBrush)
        p.highlight = colourNumber(format.background().color());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p.script = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p.script = -1;
    return p;
}

int Writer::fontNumber(const QString& family) {
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        // The Symbol entry is never reused for text, so a text font named "Symbol" gets its own
        // entry with charset 0.
        if (i != m_symbolFont && m_fonts[i].name == family)
            return int(i);
    }
    m_fonts.append({family, 0});
    return int(m_fonts.size() - 1);
}

int Writer::symbolFont() {
    if (m_symbolFont < 0) {
        m_fonts.append({QStringLiteral("Symbol"), 2});
        m_symbolFont = int(m_fonts.size() - 1);
    }
    return m_symbolFont;
}

int Writer::colourNumber(const QColor& colour) {
    // Alpha is forced opaque, so colours that differ only in alpha share one entry. The number
    // returned starts at 1.
    const QRgb rgb = colour.rgb() | 0xFF000000u;
    const qsizetype i = m_colours.indexOf(rgb);
    if (i >= 0)
        return int(i + 1);
    m_colours.append(rgb);
    return int(m_colours.size());
}

void Writer::writeRun(const CharProps& p, QStringView text) {
    if (text.isEmpty())
        return;
    // Runs with default properties are written without a group.
    if (p == CharProps{}) {
        writeText(m_body, text);
        return;
    }
    m_body += '{';
    writeProps(m_body, p);
    m_body += ' ';
    writeText(m_body, text);
    m_body += '}';
}

void Writer::writeProps(QByteArray& out, const CharProps& p) {
    if (p.font >= 0)
        out += "\\f" + QByteArray::number(p.font);
    if (p.halfPoints > 0)
        out += "\\fs" + QByteArray::number(p.halfPoints);
    if (p.bold)
        out += "\\b";
    if (p.italic)
        out += "\\i";
    if (p.underline)
        out += "\\ul";
    if (p.strike)
        out += "\\strike";
    if (p.colour >= 0)
        out += "\\cf" + QByteArray::number(p.colour);
    if (p.highlight >= 0)
        out += "\\highlight" + QByteArray::number(p.highlight);
    if (p.script > 0)
        out += "\\super";
    else if (p.script < 0)
        out += "\\sub";
}

void Writer::writeText(QByteArray& out, QStringView text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
            case u'\\':
                out += "\\\\";
                continue;
            case u'{':
                out += "\\{";
                continue;
            case u'}':
                out += "\\}";
                continue;
            case u'\t':
                out += "\\tab ";
                continue;
            case QChar::LineSeparator:
                out += "\\line ";
                continue;
            case QChar::Nbsp:
                out += "\\~";
                continue;
            case QChar::SoftHyphen:
                out += "\\-";
                continue;
            case 0x2011:
                out += "\\_";
                continue;
            default:
                break;
        }
        // Characters that cleaned() would drop on reading are not written.
        if (c < 0x20 || c == 0x7F || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter)
            continue;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // \u takes a signed 16-bit number; the fallback is for readers without Unicode.
        out += "\\u" + QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
        // A nonzero byte from windows1252Byte becomes the \'xx fallback; otherwise the fallback is
        // '?'.
        if (const unsigned char b = sys::windows1252Byte(c)) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += '?';
        }
    }
}

// Where "{\rtf" starts after leading white space and a UTF-8 byte-order mark; -1 if it doesn't.
qsizetype rtfStart(const QByteArray& bytes) {
    // A UTF-8 byte-order mark is skipped, and the offset returned counts from the start of the
    // array.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf") ? i : -1;
}

QString plainText(const QByteArray& bytes) {
    QString text = sys::decodeText(bytes);
    // CRLF is replaced first so it becomes one newline; lone CRs are replaced after.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return cleaned(text, true);
}

}  // namespace

QByteArray toRtf(const QTextDocument& document) {
    return Writer(document).write();
}

bool isRtf(const QByteArray& bytes) {
    return rtfStart(bytes) >= 0;
}

bool fromRtf(const QByteArray& rtf, QTextDocument* document, QString* error) {
    Q_ASSERT(document);
    if (error)
        error->clear();
    // Undo is off while loading, so the load is not an undo step; the old setting is restored
    // after.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // The content is replaced, not added to.
    document->clear();

    bool ok = true;
    const qsizetype start = rtfStart(rtf);
    if (start < 0) {
        QTextCursor(document).insertText(plainText(rtf));
    } else {
        Reader reader(document);
        // The reader sees the data from "{\rtf" on.
        reader.read(QByteArrayView(rtf).sliced(start));
        // When both faults occur, the truncation message is the one reported.
        if (reader.truncated() || reader.tooDeep()) {
            ok = false;
            if (error) {
                *error = reader.truncated()
                             ? QCoreApplication::translate(
                                   "richtext",
                                   "The rich text ends too early; some of it may be missing.")
                             : QCoreApplication::translate(
                                   "richtext",
                                   "The rich text is nested too deeply; some of its formatting "
                                   "was ignored.");
            }
        }
    }
    document->setUndoRedoEnabled(undo);
    // Freshly loaded content counts as unmodified.
    document->setModified(false);
    return ok;
}

}  // namespace richtext
