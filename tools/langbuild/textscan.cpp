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

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The names whose calls translate their literal arguments.
bool isTranslatingCall(const QByteArray& name) {
    return name == "translate" || name == "tx";
}

class Scanner {
public:
    Scanner(const QByteArray& text, const QString& name) : m_s(text), m_name(name) {}

    std::vector<FoundText> run() {
        while (m_i < m_s.size()) {
            const char c = m_s.at(m_i);
            if (skipCommentOrLiteral())
                continue;
            if (isIdentifierChar(c) && (m_i == 0 || !isIdentifierChar(m_s.at(m_i - 1)))) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isIdentifierChar(m_s.at(m_i))) ++m_i;
                const QByteArray word = m_s.mid(start, m_i - start);
                if (isTranslatingCall(word) && !isMember(start)) {
                    qsizetype j = m_i;
                    while (j < m_s.size() && isSpace(m_s.at(j))) ++j;
                    if (j < m_s.size() && m_s.at(j) == '(') {
                        m_i = j + 1;
                        collectArguments();
                    }
                }
                continue;
            }
            if (c == '\n')
                ++m_line;
            ++m_i;
        }
        return std::move(m_found);
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // A call through an object or another class's scope (painter.translate,
    // QCoreApplication::translate) is not ours; core::translate is.
    bool isMember(qsizetype start) const {
        qsizetype k = start - 1;
        while (k >= 0 && isSpace(m_s.at(k))) --k;
        if (k < 0)
            return false;
        if (m_s.at(k) == '.' || (m_s.at(k) == '>' && k > 0 && m_s.at(k - 1) == '-'))
            return true;
        if (m_s.at(k) == ':' && k > 0 && m_s.at(k - 1) == ':') {
            qsizetype e = k - 1;
            while (e > 0 && isSpace(m_s.at(e - 1))) --e;
            qsizetype b = e;
            while (b > 0 && isIdentifierChar(m_s.at(b - 1))) --b;
            return m_s.mid(b, e - b) != "core";
        }
        return false;
    }

    // Skips a comment or a character literal; a string literal outside a call is skipped too.
    bool skipCommentOrLiteral() {
        const char c = m_s.at(m_i);
        if (c == '/' && m_i + 1 < m_s.size() && m_s.at(m_i + 1) == '/') {
            while (m_i < m_s.size() && m_s.at(m_i) != '\n') ++m_i;
            return true;
        }
        if (c == '/' && m_i + 1 < m_s.size() && m_s.at(m_i + 1) == '*') {
            m_i += 2;
            while (m_i + 1 < m_s.size() && !(m_s.at(m_i) == '*' && m_s.at(m_i + 1) == '/')) {
                if (m_s.at(m_i) == '\n')
                    ++m_line;
                ++m_i;
            }
            m_i += 2;
            return true;
        }
        if (c == '\'') {
            // A digit separator (1'000) is no literal.
            if (m_i > 0 && isIdentifierChar(m_s.at(m_i - 1)) && m_s.at(m_i - 1) >= '0' &&
                m_s.at(m_i - 1) <= '9') {
                ++m_i;
                return true;
            }
            readQuoted('\'');
            return true;
        }
        if (c == '"') {
            readQuoted('"');
            return true;
        }
        return false;
    }

    // Reads a quoted literal from its opening quote; returns its bytes with C escapes resolved.
    QByteArray readQuoted(char quote) {
        // A raw string: R"delim( ... )delim"
        if (quote == '"' && m_i > 0 && m_s.at(m_i - 1) == 'R') {
            const qsizetype open = m_s.indexOf('(', m_i);
            const QByteArray delimiter = ")" + m_s.mid(m_i + 1, open - m_i - 1) + "\"";
            const qsizetype close = m_s.indexOf(delimiter, open);
            const qsizetype end = close < 0 ? m_s.size() : close;
            const QByteArray raw = m_s.mid(open + 1, end - open - 1);
            m_line += int(raw.count('\n'));
            m_i = end + delimiter.size();
            return raw;
        }
        QByteArray out;
        ++m_i;
        while (m_i < m_s.size() && m_s.at(m_i) != quote) {
            char c = m_s.at(m_i++);
            if (c == '\n') {
                ++m_line;  // unterminated; keep counting
                break;
            }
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
                case '7': {
                    int v = c - '0';
                    for (int n = 0;
                         n < 2 && m_i < m_s.size() && m_s.at(m_i) >= '0' && m_s.at(m_i) <= '7'; ++n)
                        v = v * 8 + (m_s.at(m_i++) - '0');
                    out += char(v);
                    break;
                }
                case 'x': {
                    int v = 0;
                    while (m_i < m_s.size() &&
                           std::isxdigit(static_cast<unsigned char>(m_s.at(m_i))))
                        v = v * 16 + QByteArray(1, m_s.at(m_i++)).toInt(nullptr, 16);
                    out += char(v);
                    break;
                }
                case '\n':
                    ++m_line;
                    break;  // a continued line
                default:
                    out += c;
                    break;  // \" \' \\ \?
            }
        }
        ++m_i;
        return out;
    }

    // Collects the literals up to the call's closing parenthesis; adjacent ones are one text.
    void collectArguments() {
        int depth = 1;
        QByteArray pending;
        int pendingLine = 0;
        bool havePending = false;
        auto flush = [&] {
            if (!havePending)
                return;
            QStringDecoder decode(QStringDecoder::Utf8);
            QString text = decode(pending);
            if (decode.hasError())
                text = QString::fromLatin1(pending);
            m_found.push_back({text, QStringLiteral("%1:%2").arg(m_name).arg(pendingLine)});
            pending.clear();
            havePending = false;
        };
        while (m_i < m_s.size() && depth > 0) {
            const char c = m_s.at(m_i);
            if (c == '"') {
                const int line = m_line;
                const QByteArray bytes = readQuoted('"');
                if (!havePending)
                    pendingLine = line;
                pending += bytes;
                havePending = true;
                continue;
            }
            if (isSpace(c)) {
                if (c == '\n')
                    ++m_line;
                ++m_i;
                continue;
            }
            // An encoding prefix or QStringLiteral( keeps joining; anything else ends a text.
            if (c == '/' && m_i + 1 < m_s.size() &&
                (m_s.at(m_i + 1) == '/' || m_s.at(m_i + 1) == '*')) {
                skipCommentOrLiteral();
                continue;
            }
            if (isIdentifierChar(c)) {
                qsizetype j = m_i;
                while (j < m_s.size() && isIdentifierChar(m_s.at(j))) ++j;
                const QByteArray word = m_s.mid(m_i, j - m_i);
                const bool prefix = j < m_s.size() && m_s.at(j) == '"' &&
                                    (word == "u8" || word == "u" || word == "U" || word == "L" ||
                                     word == "R" || word == "u8R" || word == "uR" || word == "LR");
                if (prefix) {
                    m_i = j;
                    continue;
                }
                flush();
                m_i = j;
                continue;
            }
            flush();
            if (c == '\'') {
                readQuoted('\'');
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            ++m_i;
        }
        flush();
    }

    const QByteArray& m_s;
    QString m_name;
    qsizetype m_i = 0;
    int m_line = 1;
    std::vector<FoundText> m_found;
};

}  // namespace

std::vector<FoundText> scanSource(const QByteArray& content, const QString& name) {
    return Scanner(content, name).run();
}

std::vector<FoundText> scanFolder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    std::sort(files.begin(), files.end());
    std::vector<FoundText> all;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw SourceError(0,
                              QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
        const auto found = scanSource(f.readAll(), QDir::toNativeSeparators(path));
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

std::vector<FoundText> readTextList(const QByteArray& content, const QString& name) {
    std::vector<FoundText> out;
    const QList<QByteArray> lines = content.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray bytes = lines[n];
        if (n == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        if (decode.hasError())
            throw SourceError(n + 1, QStringLiteral("the line is not valid UTF-8"));
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;
        if (text.contains(u'\t'))
            throw SourceError(n + 1, QStringLiteral("a tab in a listed text; write it as \\t"));
        out.push_back({unescapeText(text, n + 1), QStringLiteral("%1:%2").arg(name).arg(n + 1)});
    }
    return out;
}

}  // namespace langbuild
