#pragma once

// The text source of a language table, one file per language, UTF-8, kept for reviewers and
// translators:
//
//   # a comment; blank lines are skipped
//   E&xit<TAB>&Beenden
//   Notes - %s<TAB>Notizen - %s
//   Picture\s<TAB>            an empty translation leaves the text in English
//
// One entry a line: the English text exactly as the program passes it, one tab, its translation.
// Both sides take the escapes \t (tab), \n (line break), \s (blank) and \\ (backslash); \s keeps
// a blank at either end of a text visible to the reader.

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

namespace langbuild {

struct Entry {
    QString english;
    QString other;  // empty: untranslated
    int line = 0;
};

// A fault of the source, at a line (0 when it concerns the whole file).
class SourceError : public std::runtime_error {
public:
    SourceError(int line, const QString& message);
    int line() const { return m_line; }
    QString message() const { return m_message; }

private:
    int m_line;
    QString m_message;
};

// The entries in file order. Throws SourceError at the first line that is not a valid entry: no
// tab or more than one, an unknown escape, an empty or duplicate English text, a text wider than
// the table's columns, or a translation whose %s and %d placeholders differ in number or order
// from its English text's.
std::vector<Entry> parseSource(const QByteArray& content);

// The %s and %d placeholders of a format in order, as "%d%s"; "%%" is a percent sign.
QString placeholders(const QString& format);

}  // namespace langbuild
