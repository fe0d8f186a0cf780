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
#include <QStringList>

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
// the table's columns, or a translation whose placeholders differ in number or order
// from its English text's. The one exception is an English plural ending: a %s right after a
// letter at the very end of the English text ("%d day%s") may be left out.
std::vector<Entry> parseSource(const QByteArray& content);

// The placeholders of a format in order: %s, %d and Qt's %1 to %99; "%%" is a percent sign.
QStringList placeholders(const QString& format);

// A text of a source with its escapes \t, \n, \s and \\ resolved; throws SourceError at the line.
QString unescapeText(const QString& text, int line);

}  // namespace langbuild
