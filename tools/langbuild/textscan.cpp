/*
 * Turns C++ sources into tokens and scans them for three kinds of literal text: texts handed to
 * translating calls, texts put on the screen as they are, and texts carried by user errors without
 * translation. Tokenizer resolves escapes and joins encoding prefixes to their literals, and it
 * records the line where each token starts. scanAll first learns, across all sources, the wrapper
 * functions, the classes derived from a user error and the thrower functions, each in repeated
 * passes. It then runs one Analyser per source and concatenates the results. readTextList reads
 * the explicit list files line by line instead.
 */
#include "textscan.h"

#include "langsource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>

namespace langbuild {

namespace {

// ASCII only: a byte of a UTF-8 identifier falls through to a one-byte Other token.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Includes '\n', but run tests for the newline first so that it can count lines.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// `line` is where the token starts; a literal that spans lines keeps the line of its opening
// quote.
struct Token {
    enum class Kind { Identifier, String, Other };
    Kind kind = Kind::Other;
    QByteArray text;  // the identifier, the literal's bytes with escapes resolved, the punctuation
    int line = 1;

    // Only Other tokens match, so a string literal "(" or an identifier never counts as
    // punctuation.
    bool is(const char* punctuation) const { return kind == Kind::Other && text == punctuation; }
};

// The tokens of a source, comments dropped. A number (digit separators included) and a
// character literal are single Other tokens; "::" and "->" are one token each.
class Tokenizer {
public:
    // Holds a reference to `text`, so the text must outlive run().
    explicit Tokenizer(const QByteArray& text) : m_s(text) {}

    // A single pass over the bytes; each branch advances m_i past what it consumed, and every
    // newline is counted, including those inside block comments, raw literals and continued lines.
    std::vector<Token> run() {
        std::vector<Token> tokens;
        while (m_i < m_s.size()) {
            const char c = m_s.at(m_i);
            if (c == '\n') {
                ++m_line;
                ++m_i;
            } else if (isSpace(c)) {
                ++m_i;
            } else if (c == '/' && peek(1) == '/') {
                while (m_i < m_s.size() && m_s.at(m_i) != '\n') ++m_i;
            } else if (c == '/' && peek(1) == '*') {
                m_i += 2;
                while (m_i < m_s.size() && !(m_s.at(m_i) == '*' && peek(1) == '/')) {
                    if (m_s.at(m_i) == '\n')
                        ++m_line;
                    ++m_i;
                }
                m_i += 2;
            } else if (c >= '0' && c <= '9') {
                const qsizetype start = m_i;
                while (m_i < m_s.size() &&
                       (isIdentifierChar(m_s.at(m_i)) || m_s.at(m_i) == '.' || m_s.at(m_i) == '\''))
                    ++m_i;
                tokens.push_back({Token::Kind::Other, m_s.mid(start, m_i - start), m_line});
            } else if (isIdentifierStart(c)) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isIdentifierChar(m_s.at(m_i))) ++m_i;
                // u8"abc" becomes one String token "abc", while u8 followed by a space stays an
                // Identifier.
                const QByteArray word = m_s.mid(start, m_i - start);
                // An encoding prefix belongs to its literal.
                if (m_i < m_s.size() && m_s.at(m_i) == '"' &&
                    (word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                     word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                    // The line is taken before readString because reading a raw literal advances
                    // m_line.
                    const int line = m_line;
                    tokens.push_back({Token::Kind::String, readString(word.endsWith('R')), line});
                } else {
                    tokens.push_back({Token::Kind::Identifier, word, m_line});
                }
            } else if (c == '"') {
                const int line = m_line;
                tokens.push_back({Token::Kind::String, readString(false), line});
            } else if (c == '\'') {
                const int line = m_line;
                tokens.push_back({Token::Kind::Other, "'" + readQuoted('\'') + "'", line});
            } else if ((c == ':' && peek(1) == ':') || (c == '-' && peek(1) == '>')) {
                tokens.push_back({Token::Kind::Other, m_s.mid(m_i, 2), m_line});
                m_i += 2;
            } else {
                tokens.push_back({Token::Kind::Other, QByteArray(1, c), m_line});
                ++m_i;
            }
        }
        return tokens;
    }

private:
    // Past the end it returns '\0', which matches none of the characters the callers test for.
    char peek(qsizetype ahead) const {
        return m_i + ahead < m_s.size() ? m_s.at(m_i + ahead) : '\0';
    }

    // A string literal from its opening quote.
    QByteArray readString(bool raw) {
        // m_i is at the opening quote. For R"x(a)b)x" the delimiter is ")x\"" and the text is
        // "a)b", taken verbatim with no escapes resolved.
        if (!raw)
            return readQuoted('"');
        // R"delim( ... )delim"
        const qsizetype open = m_s.indexOf('(', m_i);
        // With no '(' left, the rest of the source is consumed and the literal is empty.
        if (open < 0) {
            m_i = m_s.size();
            return {};
        }
        const QByteArray delimiter = ")" + m_s.mid(m_i + 1, open - m_i - 1) + "\"";
        const qsizetype close = m_s.indexOf(delimiter, open);
        // An unclosed raw literal runs to the end of the text.
        const qsizetype end = close < 0 ? m_s.size() : close;
        const QByteArray text = m_s.mid(open + 1, end - open - 1);
        m_line += int(text.count('\n'));
        m_i = std::min(m_s.size(), end + delimiter.size());
        return text;
    }

    // Reads a quoted literal from its opening quote; returns its bytes with C escapes resolved.
    QByteArray readQuoted(char quote) {
        QByteArray out;
        ++m_i;
        while (m_i < m_s.size() && m_s.at(m_i) != quote) {
            char c = m_s.at(m_i++);
            if (c == '\n') {
                ++m_line;  // unterminated; keep counting
                return out;
            }
            // A backslash that ends the text is kept as it is.
            if (c != '\\' || m_i >= m_s.size()) {
                out += c;
                continue;
            }
            c = m_s.at(m_i++);
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                // Up to three octal digits: "\101" gives 65 and "\0" gives 0. In "\18" the 8 is
                // not octal, so the result is byte 1 followed by '8'.
                case '7': {
                    int v = c - '0';
                    for (int n = 0;
                         n < 2 && m_i < m_s.size() && m_s.at(m_i) >= '0' && m_s.at(m_i) <= '7'; ++n)
                        v = v * 8 + (m_s.at(m_i++) - '0');
                    out += char(v);
                    break;
                }
                // Takes every hex digit that follows, so "\x41" gives 'A'; the value is then
                // converted to a single char.
                case 'x': {
                    int v = 0;
                    while (m_i < m_s.size() &&
                           std::isxdigit(static_cast<unsigned char>(m_s.at(m_i))))
                        v = v * 16 + QByteArray(1, m_s.at(m_i++)).toInt(nullptr, 16);
                    out += char(v);
                    break;
                }
                // A backslash-newline continues the literal and adds nothing to it.
                case '\n':
                    ++m_line;
                    break;  // a continued line
                // Any other escaped character is kept as itself, so \" gives " and \a gives a.
                default:
                    out += c;
                    break;  // \" \' \\ \?
            }
        }
        ++m_i;
        return out;
    }

    // m_i is the read position in m_s and m_line is the 1-based line at that position.
    const QByteArray& m_s;
    qsizetype m_i = 0;
    int m_line = 1;
};

// Filled from the single token before the name; member and scope are never both set.
struct Qualifier {
    bool member = false;  // obj.f( or obj->f(
    QByteArray scope;     // X::f(
};

// Which arguments of a call hold texts to translate: none, all, or the one at an index.
constexpr int kNone = -2;
// Both are negative so that any value of 0 or more is an argument index.
constexpr int kAll = -1;

// The translating calls this scan knows by name; `wrappers` adds those found in the code.
int takeOf(const QByteArray& name, const Qualifier& q, const Wrappers& wrappers) {
    // Worked cases: QCoreApplication::translate("ctx", "Open") gives 1, so only "Open" is taken.
    // painter.translate(...) and QTransform::translate(...) give kNone. tr gives 0 with any
    // qualifier. The fixed names are checked before `wrappers`, so a wrapper that shares one of
    // these names is never used.
    if (name == "translate") {
        if (q.member)
            return kNone;
        if (q.scope.isEmpty() || q.scope == "core")
            return kAll;
        if (q.scope == "QCoreApplication" || q.scope == "QGuiApplication" ||
            q.scope == "QApplication")
            return 1;
        return kNone;
    }
    if (name == "tx" || name == "translated")
        return q.member ? kNone : kAll;
    if (name == "tr" || name == "QT_TR_NOOP")
        return 0;
    if (name == "QT_TRANSLATE_NOOP" || name == "QT_TRANSLATE_NOOP3")
        return 1;
    const auto found = wrappers.constFind(name);
    return found == wrappers.constEnd() ? kNone : *found;
}

// Names that can be followed by '(' without being a call or a function definition, such as "if (x)
// {".
bool isKeyword(const QByteArray& word) {
    static const char* const keywords[] = {"if",     "for",    "while",   "switch",  "catch",
                                           "return", "sizeof", "alignof", "decltype"};
    for (const char* k : keywords)
        if (word == k)
            return true;
    return false;
}

// Calls that put their text arguments on the screen as they are.
bool showsText(const QByteArray& name) {
    // Matched by name alone, whatever the qualifier; the class names cover constructions such as
    // new QLabel("Name").
    static const char* const names[] = {
        "setText",       "setWindowTitle", "setToolTip",
        "setStatusTip",  "setWhatsThis",   "setPlaceholderText",
        "setTitle",      "setLabelText",   "setTabText",
        "addTab",        "insertTab",      "setItemText",
        "addItem",       "insertItem",     "addAction",
        "setButtonText", "InfoBox",        "ErrorBox",
        "WarningBox",    "showError",      "messageBox",
        "inputBox",      "information",    "warning",
        "critical",      "question",       "showMessage",
        "QLabel",        "QPushButton",    "QCheckBox",
        "QRadioButton",  "QGroupBox",      "QAction",
        "QMenu",
    };
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

// Whether a text has a letter outside markup tags: "<b>%1</b>" has none to translate.
bool hasWords(const QString& text) {
    // Text from '<' to '>' counts as a tag: "<b>%1</b>" has no words, while "Size: %1" has some.
    // isLetter accepts letters in any script.
    bool inTag = false;
    for (const QChar c : text) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag && c.isLetter())
            return true;
    }
    return false;
}

// What the scan has learnt of the code so far: its translating wrappers, its user errors and
// its throwers.
struct Known {
    // Every Analyser reads these fields; scanAll fills them pass by pass, and errorClasses starts
    // out with UserError.
    Wrappers wrappers;
    QSet<QByteArray> errorClasses{QByteArrayLiteral("UserError")};
    Throwers throwers;
};

// One Analyser is built per source per pass, with its own copy of the tokens. m_wrappers refers to
// known.wrappers, so wrappers that findWrappers adds earlier in the same pass already count in
// passesOn.
class Analyser {
public:
    Analyser(std::vector<Token> tokens, const QString& name, const Known& known)
        : m_t(std::move(tokens)), m_name(name), m_wrappers(known.wrappers), m_known(known) {}

    // The classes derived from a user error: class X [final] : public error::UserError, ...
    void findErrorClasses(QSet<QByteArray>& into) const {
        // Because `into` grows during the scan, a class derived later in the same source from one
        // found earlier in it is caught in the same pass.
        for (std::size_t i = 0; i + 2 < m_t.size(); ++i) {
            if (m_t[i].kind != Token::Kind::Identifier ||
                (m_t[i].text != "class" && m_t[i].text != "struct") ||
                m_t[i + 1].kind != Token::Kind::Identifier)
                continue;
            std::size_t k = i + 2;
            // Matches the shape class Name [final] : bases.
            if (k < m_t.size() && m_t[k].kind == Token::Kind::Identifier && m_t[k].text == "final")
                ++k;
            if (k >= m_t.size() || !m_t[k].is(":"))
                continue;
            for (++k; k < m_t.size() && !m_t[k].is("{") && !m_t[k].is(";"); ++k) {
                // A base name followed by "::" is a scope, not the base itself: in "public
                // error::UserError", "error" is skipped and "UserError" matches.
                if (m_t[k].kind == Token::Kind::Identifier && into.contains(m_t[k].text) &&
                    !(k + 1 < m_t.size() && m_t[k + 1].is("::"))) {
                    into.insert(m_t[i + 1].text);
                    break;
                }
            }
        }
    }

    // The functions that put a text parameter into a user error without translating it there:
    // void fail(const QString& text) { throw ImagingError(text); }. With `here`, every function
    // and named lambda of this source (auto fail = [](const QString& text) { ... }), those that
    // throw nothing too: a name defined here means the definition here.
    void findThrowers(Throwers& into, bool here = false) const {
        // A candidate is either name( that is not a member call, or, with `here`, a lambda
        // assigned with name = [. It becomes a definition only when a '{' follows the parameters.
        for (std::size_t i = 0; i + 1 < m_t.size(); ++i) {
            if (m_t[i].kind != Token::Kind::Identifier || isKeyword(m_t[i].text))
                continue;
            std::size_t open = 0;
            if (m_t[i + 1].is("(") && !(i > 0 && (m_t[i - 1].is(".") || m_t[i - 1].is("->")))) {
                open = i + 1;
            } else if (here && m_t[i + 1].is("=") && i + 2 < m_t.size() && m_t[i + 2].is("[")) {
                // closing counts all three kinds of bracket, so it returns the ']' of the
                // captures; the parameter list must come right after it.
                open = closing(i + 2) + 1;  // auto fail = [captures](parameters) { ... };
                if (open >= m_t.size() || !m_t[open].is("("))
                    continue;
            } else {
                continue;
            }
            const std::size_t close = closing(open);
            std::size_t k = close + 1;
            // Up to seven tokens (const, noexcept, -> Type) may stand between ')' and '{'. A ';',
            // ':', '(' or '=' marks a declaration, an initialiser list or a call, so the match is
            // dropped.
            while (k < m_t.size() && k < close + 8 && !m_t[k].is("{") && !m_t[k].is(";") &&
                   !m_t[k].is(":") && !m_t[k].is("(") && !m_t[k].is("="))
                ++k;
            if (k >= m_t.size() || !m_t[k].is("{"))
                continue;
            const std::size_t end = closing(k);
            const auto params = arguments(open, close);
            quint32 mask = 0;
            // Only the first 32 parameters fit the bit mask.
            for (std::size_t p = 0; p < params.size() && p < 32; ++p) {
                const QByteArray param = textParameter(params[p].first, params[p].second);
                if (!param.isEmpty() && putsIntoError(k + 1, end, param))
                    mask |= quint32(1) << p;
            }
            // With `here`, a mask of 0 is stored too, so a local function that throws nothing
            // hides a thrower of the same name elsewhere. |= merges the masks of overloads that
            // share a name.
            if (mask || here)
                into[m_t[i].text] |= mask;
        }
    }

    // The functions that hand a text parameter on to a translating call, with the parameter's
    // index: QString tx(const char* text) { return core::translate(QString::fromUtf8(text)); }
    void findWrappers(Wrappers& into) const {
        // Only the first text parameter handed on counts: tx(const char* text) { return
        // core::translate(...text...); } records tx -> 0.
        for (std::size_t i = 0; i + 1 < m_t.size(); ++i) {
            if (m_t[i].kind != Token::Kind::Identifier || !m_t[i + 1].is("(") ||
                isKeyword(m_t[i].text) || (i > 0 && (m_t[i - 1].is(".") || m_t[i - 1].is("->"))))
                continue;
            const std::size_t close = closing(i + 1);
            std::size_t k = close + 1;
            // The qualifiers that may stand between ')' and '{'; anything else, such as ':' or
            // ';', fails the '{' test below.
            while (k < m_t.size() && m_t[k].kind == Token::Kind::Identifier &&
                   (m_t[k].text == "const" || m_t[k].text == "override" ||
                    m_t[k].text == "noexcept" || m_t[k].text == "final"))
                ++k;
            if (k >= m_t.size() || !m_t[k].is("{"))
                continue;
            const std::size_t end = closing(k);
            const auto params = arguments(i + 1, close);
            for (std::size_t p = 0; p < params.size(); ++p) {
                const QByteArray param = textParameter(params[p].first, params[p].second);
                if (!param.isEmpty() && passesOn(k + 1, end, param)) {
                    // An entry already present is kept, so the first definition found wins, across
                    // both passes in scanAll as well.
                    if (!into.contains(m_t[i].text))
                        into.insert(m_t[i].text, int(p));
                    break;
                }
            }
        }
    }

    Scan run() {
        // The second pass lets a local lambda that calls a local thrower found in the first pass
        // be recorded as a thrower too, since errorArguments consults m_here.
        for (int round = 0; round < 2; ++round) findThrowers(m_here, true);
        std::size_t i = 0;
        while (i < m_t.size()) {
            const Token& t = m_t[i];
            if (t.kind != Token::Kind::Identifier) {
                ++i;
                continue;
            }
            // Every name( is visited, nested calls included, except inside translating calls,
            // which are skipped whole.
            if (i + 1 < m_t.size() && m_t[i + 1].is("(")) {
                const Qualifier q = qualifierOf(i);
                const std::size_t close = closing(i + 1);
                const auto args = arguments(i + 1, close);
                const int take = takeOf(t.text, q, m_wrappers);
                if (take != kNone) {
                    for (std::size_t a = 0; a < args.size(); ++a)
                        if (take == kAll || std::size_t(take) == a)
                            collect(args[a].first, args[a].second, m_scan.translated);
                    // Jumping past the call keeps its literals out of `shown` and `thrown` and
                    // leaves the calls nested in it unvisited.
                    i = close + 1;
                    continue;
                }
                // Runs only when the call is not a translating one, so setText(tr("x")) is handled
                // by the tr branch instead.
                if (showsText(t.text))
                    for (const auto& [from, to] : args) leadingLiteral(from, to, m_scan.shown);
                // Member calls are excluded, so obj.fail("x") is never taken for the thrower fail.
                if (!q.member) {
                    const quint32 carried = errorArguments(t.text);
                    for (std::size_t a = 0; a < args.size() && a < 32; ++a)
                        if (carried & (quint32(1) << a))
                            untranslatedLiterals(args[a].first, args[a].second);
                }
            } else if ((t.text == "caption" || t.text == "filter") && i > 0 &&
                       (m_t[i - 1].is(".") || m_t[i - 1].is("->")) && i + 1 < m_t.size() &&
                       m_t[i + 1].is("=")) {
                // For request.caption = "Open file"; the range runs from after '=' up to the ';'.
                leadingLiteral(i + 2, statementEnd(i + 2), m_scan.shown);
            }
            ++i;
        }
        // m_scan is moved out, so run gives a result only once per Analyser.
        return std::move(m_scan);
    }

private:
    // The arguments, one bit each, that a call puts into a user error: every argument of an
    // error's constructor, the text parameters of a thrower.
    quint32 errorArguments(const QByteArray& name) const {
        // Priority: an error class takes every argument, then a function defined in this source
        // (its mask, possibly 0), then a thrower known from any source, else nothing.
        if (m_known.errorClasses.contains(name))
            return ~quint32(0);
        // m_here is empty until run fills it, so during scanAll's thrower passes only the error
        // classes and known.throwers are consulted.
        const auto defined = m_here.constFind(name);
        return defined != m_here.constEnd() ? *defined : m_known.throwers.value(name, 0);
    }

    // Whether the token at k starts a call that translates its arguments.
    bool translatingCall(std::size_t k) const {
        // The same test that run applies, so a thrown literal inside tx(...) counts as translated.
        return m_t[k].kind == Token::Kind::Identifier && k + 1 < m_t.size() && m_t[k + 1].is("(") &&
               takeOf(m_t[k].text, qualifierOf(k), m_wrappers) != kNone;
    }

    // Whether the body [from, to) hands the parameter to a user error outside a translating call.
    bool putsIntoError(std::size_t from, std::size_t to, const QByteArray& param) const {
        // Example: { throw ImagingError(text + ": x"); } returns true for `text`, while { throw
        // ImagingError(tx(text)); } returns false because the tx call is skipped.
        for (std::size_t j = from; j + 1 < to; ++j) {
            if (m_t[j].kind != Token::Kind::Identifier || !m_t[j + 1].is("(") ||
                qualifierOf(j).member)
                continue;
            const quint32 carried = errorArguments(m_t[j].text);
            if (!carried)
                continue;
            // The call's range is clipped to the body so that an unclosed call does not reach past
            // it.
            const auto args = arguments(j + 1, std::min(closing(j + 1), to));
            for (std::size_t a = 0; a < args.size() && a < 32; ++a) {
                if (!(carried & (quint32(1) << a)))
                    continue;
                for (std::size_t k = args[a].first; k < args[a].second; ++k) {
                    if (translatingCall(k))
                        k = closing(k + 1);
                    else if (m_t[k].kind == Token::Kind::Identifier && m_t[k].text == param)
                        return true;
                }
            }
        }
        return false;
    }

    // The literals with words in [from, to) that stand outside every translating call; each
    // reported once, though the calls that carry it nest.
    void untranslatedLiterals(std::size_t from, std::size_t to) {
        // Adjacent literals become one text reported at its first token. m_thrownAt holds these
        // first indices, so in fail(UserError("x")), which run visits twice, "x" is reported once.
        for (std::size_t k = from; k < to; ++k) {
            if (translatingCall(k)) {
                k = closing(k + 1);
                continue;
            }
            if (m_t[k].kind != Token::Kind::String)
                continue;
            const std::size_t first = k;
            QByteArray text;
            while (k < to && m_t[k].kind == Token::Kind::String) text += m_t[k++].text;
            // Steps back so that the loop's ++k lands on the first token after the joined
            // literals.
            --k;
            const FoundText f = found(text, m_t[first].line);
            if (hasWords(f.text) && !m_thrownAt.contains(first)) {
                m_thrownAt.insert(first);
                m_scan.thrown.push_back(f);
            }
        }
    }

    // Only one token back: in a::b::f the scope is "b", and in ::f the scope stays empty.
    Qualifier qualifierOf(std::size_t i) const {
        Qualifier q;
        if (i == 0)
            return q;
        const Token& before = m_t[i - 1];
        if (before.is(".") || before.is("->"))
            q.member = true;
        else if (before.is("::") && i >= 2 && m_t[i - 2].kind == Token::Kind::Identifier)
            q.scope = m_t[i - 2].text;
        return q;
    }

    // The index of the parenthesis that closes the one at `open` (the end when none does).
    std::size_t closing(std::size_t open) const {
        // Bracket kinds are not matched against each other, only counted: "( a [ b ] )" reaches
        // depth 0 at the final ')'. Callers take m_t.size() as the end of the tokens.
        int depth = 0;
        for (std::size_t k = open; k < m_t.size(); ++k) {
            if (m_t[k].is("(") || m_t[k].is("[") || m_t[k].is("{"))
                ++depth;
            else if ((m_t[k].is(")") || m_t[k].is("]") || m_t[k].is("}")) && --depth == 0)
                return k;
        }
        return m_t.size();
    }

    // The arguments between the parentheses, as [from, to) token ranges.
    std::vector<std::pair<std::size_t, std::size_t>> arguments(std::size_t open,
                                                               std::size_t close) const {
        // Commas split arguments only at depth 0. "()" gives no argument, and a trailing empty
        // argument, as in "(a,)", is dropped.
        std::vector<std::pair<std::size_t, std::size_t>> args;
        int depth = 0;
        std::size_t from = open + 1;
        for (std::size_t k = open + 1; k < close; ++k) {
            if (m_t[k].is("(") || m_t[k].is("[") || m_t[k].is("{"))
                ++depth;
            else if (m_t[k].is(")") || m_t[k].is("]") || m_t[k].is("}"))
                --depth;
            else if (depth == 0 && m_t[k].is(",")) {
                args.emplace_back(from, k);
                from = k + 1;
            }
        }
        // Adds the last argument only when it is not empty.
        if (from < close)
            args.emplace_back(from, close);
        return args;
    }

    // The name of a text parameter (a QString or a char pointer), or nothing.
    QByteArray textParameter(std::size_t from, std::size_t to) const {
        // Example: "const QString& text = {}" gives "text". A parameter without a name, "const
        // char*", ends on "char" and so gives nothing, and "int n" gives nothing.
        bool text = false;
        QByteArray name;
        // The tokens from '=' on are a default value, not part of the declaration.
        for (std::size_t k = from; k < to && !m_t[k].is("="); ++k) {
            if (m_t[k].kind != Token::Kind::Identifier)
                continue;
            text = text || m_t[k].text == "QString" || m_t[k].text == "char";
            name = m_t[k].text;
        }
        // The last identifier is taken as the parameter name, so an unnamed parameter whose type
        // ends in QString or char yields nothing.
        return text && name != "QString" && name != "char" ? name : QByteArray();
    }

    // Whether the body [from, to) hands the parameter to a translating call.
    bool passesOn(std::size_t from, std::size_t to, const QByteArray& param) const {
        // Nested translating calls are not skipped here, so the parameter counts anywhere inside a
        // taken argument.
        for (std::size_t j = from; j + 1 < to; ++j) {
            if (m_t[j].kind != Token::Kind::Identifier || !m_t[j + 1].is("("))
                continue;
            std::size_t open = j + 1;
            int take = takeOf(m_t[j].text, qualifierOf(j), m_wrappers);
            // An m_translate(...) call hands its first argument on, whatever takeOf says.
            if (m_t[j].text == "m_translate")
                take = 0;
            // A translation held by a function that returns it: translator()(text).
            if (take == kNone && open + 2 < to && m_t[open + 1].is(")") && m_t[open + 2].is("(") &&
                m_t[j].text.contains("translat")) {
                // In translator()(text), j is translator, so open moves to the second '(' and
                // takes text as argument 0.
                take = 0;
                open += 2;
            }
            if (take == kNone)
                continue;
            // As in putsIntoError, the call is clipped to the body.
            const auto args = arguments(open, std::min(closing(open), to));
            for (std::size_t a = 0; a < args.size(); ++a) {
                if (take != kAll && std::size_t(take) != a)
                    continue;
                for (std::size_t k = args[a].first; k < args[a].second; ++k)
                    if (m_t[k].kind == Token::Kind::Identifier && m_t[k].text == param)
                        return true;
            }
        }
        return false;
    }

    // Returns the index of the next ';', or m_t.size() when none follows.
    std::size_t statementEnd(std::size_t from) const {
        std::size_t k = from;
        while (k < m_t.size() && !m_t[k].is(";")) ++k;
        return k;
    }

    // Bytes that are not valid UTF-8 are read as Latin-1, one character per byte; `where` is
    // "name:line".
    FoundText found(const QByteArray& bytes, int line) const {
        QStringDecoder decode(QStringDecoder::Utf8);
        QString text = decode(bytes);
        if (decode.hasError())
            text = QString::fromLatin1(bytes);
        return {text, QStringLiteral("%1:%2").arg(m_name).arg(line)};
    }

    // Every text in the range; adjacent literals are one.
    void collect(std::size_t from, std::size_t to, std::vector<FoundText>& into) const {
        // Each run of adjacent string tokens is one text; in a ? "b" : "c" the '?' and ':'
        // separate them, so two texts result.
        for (std::size_t k = from; k < to; ++k) {
            if (m_t[k].kind != Token::Kind::String)
                continue;
            QByteArray text;
            const int line = m_t[k].line;
            while (k < to && m_t[k].kind == Token::Kind::String) text += m_t[k++].text;
            into.push_back(found(text, line));
        }
    }

    // The text that starts the range, through QStringLiteral( and its kind; one with a letter.
    void leadingLiteral(std::size_t from, std::size_t to, std::vector<FoundText>& into) const {
        // Steps through nested QStringLiteral( and QString::fromUtf8( prefixes. Any other first
        // token, such as a variable or a tr(, means no literal is reported.
        std::size_t k = from;
        while (k < to && m_t[k].kind == Token::Kind::Identifier) {
            const QByteArray& w = m_t[k].text;
            if ((w == "QStringLiteral" || w == "QLatin1String" || w == "QLatin1StringView" ||
                 w == "QString") &&
                k + 1 < to && m_t[k + 1].is("(")) {
                k += 2;
            } else if (w == "QString" && k + 3 < to && m_t[k + 1].is("::") &&
                       (m_t[k + 2].text == "fromUtf8" || m_t[k + 2].text == "fromLatin1") &&
                       m_t[k + 3].is("(")) {
                // Skips "QString", "::", the function name and "(".
                k += 4;
            } else {
                return;
            }
        }
        // After the prefixes, the next token must be a string for anything to be reported.
        if (k >= to || m_t[k].kind != Token::Kind::String)
            return;
        QByteArray text;
        const int line = m_t[k].line;
        while (k < to && m_t[k].kind == Token::Kind::String) text += m_t[k++].text;
        const FoundText f = found(text, line);
        if (hasWords(f.text))
            into.push_back(f);
    }

    // m_t is this Analyser's own copy of the tokens.
    std::vector<Token> m_t;
    QString m_name;
    // Refers to the same hash as m_known.wrappers.
    const Wrappers& m_wrappers;
    const Known& m_known;
    Scan m_scan;
    // The first token index of each thrown text already reported.
    QSet<std::size_t> m_thrownAt;
    Throwers m_here;  // the functions and lambdas defined in this source
};

// Learns the wrappers, the user errors and the throwers of the sources, then scans each.
Scan scanAll(const std::vector<std::pair<QString, std::vector<Token>>>& sources) {
    // The order of the stages matters: wrappers first, since translatingCall relies on them, and
    // error classes before throwers, since errorArguments relies on both.
    Known known;
    // A wrapper is called from other files than its own, and may wrap another wrapper; a user
    // error may derive from one defined elsewhere, and a thrower may call another thrower.
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, tokens] : sources)
            Analyser(tokens, name, known).findWrappers(known.wrappers);
    // Starting `before` at -1 forces a first pass, and the loop repeats until a pass adds no
    // class; the set only grows, so it ends.
    for (qsizetype before = -1; before != known.errorClasses.size();) {
        before = known.errorClasses.size();
        for (const auto& [name, tokens] : sources)
            Analyser(tokens, name, known).findErrorClasses(known.errorClasses);
    }
    // Three passes let a thrower that calls another thrower be found even when its caller's source
    // comes earlier in the order.
    for (int round = 0; round < 3; ++round)
        for (const auto& [name, tokens] : sources)
            Analyser(tokens, name, known).findThrowers(known.throwers);
    // The results are concatenated in source order, followed by copies of the tables that were
    // learnt.
    Scan all;
    for (const auto& [name, tokens] : sources) {
        Scan found = Analyser(tokens, name, known).run();
        all.translated.insert(all.translated.end(), found.translated.begin(),
                              found.translated.end());
        all.shown.insert(all.shown.end(), found.shown.begin(), found.shown.end());
        all.thrown.insert(all.thrown.end(), found.thrown.begin(), found.thrown.end());
    }
    all.wrappers = known.wrappers;
    all.errorClasses = known.errorClasses;
    all.throwers = known.throwers;
    return all;
}

}  // namespace

// With a single source, every learning pass sees only this code.
Scan scanCode(const QByteArray& content, const QString& name) {
    return scanAll({{name, Tokenizer(content).run()}});
}

// The same scan, keeping only the texts to translate.
std::vector<FoundText> scanSource(const QByteArray& content, const QString& name) {
    return scanCode(content, name).translated;
}

// Collects every *.cpp and *.h file in all subfolders.
Scan scanCodeFolder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // Sorting by path makes the scan order, and so the output order, independent of the directory
    // listing.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<QString, std::vector<Token>>> sources;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw SourceError(0,
                              QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
        // The file's bytes are tokenised as soon as they are read, and the file is named by its
        // native-separator path.
        sources.emplace_back(QDir::toNativeSeparators(path), Tokenizer(f.readAll()).run());
    }
    return scanAll(sources);
}

// The folder scan, keeping only the texts to translate.
std::vector<FoundText> scanFolder(const QString& folder) {
    return scanCodeFolder(folder).translated;
}

// Lines are numbered from 1, both in each error and in `where`.
std::vector<FoundText> readTextList(const QByteArray& content, const QString& name) {
    std::vector<FoundText> out;
    const QList<QByteArray> lines = content.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray bytes = lines[n];
        // A UTF-8 byte order mark is dropped, and only from the first line.
        if (n == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // Each line is decoded on its own, so an error names the exact line.
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        if (decode.hasError())
            throw SourceError(n + 1, QStringLiteral("the line is not valid UTF-8"));
        // Whitespace-only lines are skipped, and so are lines whose first character is '#'; a '#'
        // after leading spaces stays in the text.
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;
        // A literal tab is refused; the escape \t stands for it.
        if (text.contains(u'\t'))
            throw SourceError(n + 1, QStringLiteral("a tab in a listed text; write it as \\t"));
        // unescapeText turns the escapes of the list into characters, and it is given the line
        // number for its own errors.
        out.push_back({unescapeText(text, n + 1), QStringLiteral("%1:%2").arg(name).arg(n + 1)});
    }
    return out;
}

}  // namespace langbuild
