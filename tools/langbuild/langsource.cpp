#include "langsource.h"

#include "core/translation.h"

#include <QHash>
#include <QStringDecoder>

namespace langbuild {

SourceError::SourceError(int line, const QString& message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message) {}

namespace {

QString unescape(const QString& text, int line) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            throw SourceError(
                line, QStringLiteral("a backslash ends a text; write \\\\ for a backslash"));
        switch (text.at(i).unicode()) {
            case u't':
                out += u'\t';
                break;
            case u'n':
                out += u'\n';
                break;
            case u's':
                out += u' ';
                break;
            case u'\\':
                out += u'\\';
                break;
            default:
                throw SourceError(
                    line, QStringLiteral("unknown escape \\%1; the escapes are \\t, \\n, \\s "
                                         "and \\\\")
                              .arg(text.at(i)));
        }
    }
    return out;
}

QString describe(const QString& placeholderList) {
    if (placeholderList.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    for (qsizetype i = 0; i + 1 < placeholderList.size(); i += 2)
        parts << placeholderList.mid(i, 2);
    return parts.join(u' ');
}

}  // namespace

QString placeholders(const QString& format) {
    QString found;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) != u'%')
            continue;
        const QChar next = format.at(i + 1);
        if (next == u's' || next == u'd')
            found += QStringView(format).mid(i, 2);
        if (next == u's' || next == u'd' || next == u'%')
            ++i;
    }
    return found;
}

std::vector<Entry> parseSource(const QByteArray& content) {
    std::vector<Entry> entries;
    QHash<QString, int> seen;
    const QList<QByteArray> lines = content.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const int line = n + 1;
        QByteArray bytes = lines[n];
        if (n == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        if (decode.hasError())
            throw SourceError(line, QStringLiteral("the line is not valid UTF-8"));
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;

        const qsizetype tab = text.indexOf(u'\t');
        if (tab < 0)
            throw SourceError(
                line, QStringLiteral("no tab between the English text and its translation"));
        if (text.indexOf(u'\t', tab + 1) >= 0)
            throw SourceError(
                line, QStringLiteral("more than one tab; write a tab inside a text as \\t"));
        Entry e;
        e.line = line;
        e.english = unescape(text.left(tab), line);
        e.other = unescape(text.mid(tab + 1), line);

        if (e.english.isEmpty())
            throw SourceError(line, QStringLiteral("the English text is empty"));
        if (e.english.size() > core::kLangKeySize)
            throw SourceError(line,
                              QStringLiteral("the English text has %1 characters; at most %2 fit")
                                  .arg(e.english.size())
                                  .arg(core::kLangKeySize));
        if (e.other.size() > core::kLangTextSize)
            throw SourceError(line,
                              QStringLiteral("the translation has %1 characters; at most %2 fit")
                                  .arg(e.other.size())
                                  .arg(core::kLangTextSize));
        if (const auto first = seen.constFind(e.english); first != seen.constEnd())
            throw SourceError(line,
                              QStringLiteral("the English text \"%1\" is listed already on line %2")
                                  .arg(e.english)
                                  .arg(*first));
        // Callers fill the translated format with the English text's values, in its order.
        if (!e.other.isEmpty()) {
            const QString want = placeholders(e.english);
            const QString have = placeholders(e.other);
            if (want != have)
                throw SourceError(line,
                                  QStringLiteral("the translation's placeholders (%1) differ from "
                                                 "the English text's (%2)")
                                      .arg(describe(have), describe(want)));
        }
        seen.insert(e.english, line);
        entries.push_back(e);
    }
    return entries;
}

}  // namespace langbuild
