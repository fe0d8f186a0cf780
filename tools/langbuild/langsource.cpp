/*
 * Parses the text source of a language table into checked entries. parseSource splits the bytes
 * into lines, decodes each line as UTF-8 and splits it at its single tab. It resolves each side's
 * escapes with unescapeText, then checks lengths and duplicates, and checks that the translation's
 * placeholders from placeholders() match the English text's. The first bad line throws a
 * SourceError that carries the line number.
 */
#include "langsource.h"

#include "core/translation.h"

#include <QHash>
#include <QStringDecoder>

namespace langbuild {

// The message is kept both as what() text and as a QString, so callers can show it beside the line
// number.
SourceError::SourceError(int line, const QString& message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message) {}

QString unescapeText(const QString& text, int line) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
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

namespace {

// "%d day%s": the last %s, right after a letter at the end, is an English plural ending. A
// language that forms its plural otherwise leaves it out; the program's formatting skips a value
// it has no placeholder for, so nothing else shifts.
bool dropsPluralEnding(const QString& english, const QStringList& want, const QStringList& have) {
    // "%d day%s" gives want [%d, %s], and "%d Tage" gives have [%d]. The size is 8, the text ends
    // in %s, the character at index 5 is the letter y, and want is have plus one trailing item, so
    // the translation is accepted.
    return english.size() > 2 && english.endsWith(QLatin1String("%s")) &&
           english.at(english.size() - 3).isLetter() && want.size() == have.size() + 1 &&
           want.mid(0, have.size()) == have;
}

// Used only in error messages, where an empty list reads as "none".
QString describe(const QStringList& placeholderList) {
    return placeholderList.isEmpty() ? QStringLiteral("none") : placeholderList.join(u' ');
}

}  // namespace

// "%1 of %d, 50%%" gives [%1, %d]. The loop stops before the last character, so a trailing lone %
// and unknown pairs such as %x are ignored, and a digit run such as %12 is taken whole.
QStringList placeholders(const QString& format) {
    QStringList found;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) != u'%')
            continue;
        const QChar next = format.at(i + 1);
        if (next == u's' || next == u'd' || next == u'%') {
            if (next != u'%')
                found << format.mid(i, 2);
            ++i;
        } else if (next >= u'1' && next <= u'9') {
            qsizetype end = i + 2;
            while (end < format.size() && format.at(end).isDigit()) ++end;
            found << format.mid(i, end - i);
            i = end - 1;
        }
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
        // A byte order mark is removed only from the start of the file.
        if (n == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Lets files with CRLF line endings parse the same way as LF files.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // A fresh decoder for each line keeps an error on one line from carrying into the next.
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        if (decode.hasError())
            throw SourceError(line, QStringLiteral("the line is not valid UTF-8"));
        // Only a # as the very first character marks a comment; a line that starts with blanks and
        // then # is parsed as an entry.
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
        // Unescaping happens after the split at the raw tab, so an escaped \t inside a text never
        // acts as the separator.
        e.english = unescapeText(text.left(tab), line);
        e.other = unescapeText(text.mid(tab + 1), line);

        if (e.english.isEmpty())
            throw SourceError(line, QStringLiteral("the English text is empty"));
        // Lengths are counted in UTF-16 units after unescaping, so \s counts as one character.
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
            // An empty translation means the entry is untranslated, and so has no placeholders to
            // compare.
            const QStringList want = placeholders(e.english);
            const QStringList have = placeholders(e.other);
            if (want != have && !dropsPluralEnding(e.english, want, have))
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
