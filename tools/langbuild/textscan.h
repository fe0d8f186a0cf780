#pragma once

// Finds the texts the program passes through translate, so that the build can refuse language
// tables that lack one.
//
// The rule: every string literal inside the parentheses of a call of translate (plain or
// core::translate; not a member translate such as painter.translate or
// QCoreApplication::translate) is a text to translate. Adjacent literals are one text, as the
// compiler joins them; "a ? b : c" inside the call gives both texts. Comments are skipped.
//
// Texts that reach translate only through a variable (a caption kept in an array, a window's
// label or hint translated by translateForm) cannot be seen there: they are listed one a line in
// an explicit list file (lang/formtexts.txt), with the escapes of the language sources.

#include <QByteArray>
#include <QString>

#include <vector>

namespace langbuild {

struct FoundText {
    QString text;
    QString where;  // "file:line"
};

// The texts of one C++ source, in order. `name` is used for `where`.
std::vector<FoundText> scanSource(const QByteArray& content, const QString& name);

// The texts of every .cpp and .h file below the folder, files in name order, each file named by
// its path as found from the folder.
std::vector<FoundText> scanFolder(const QString& folder);

// The texts of an explicit list file: one a line, the escapes \t \n \s \\, "#" comments and
// blank lines skipped. Throws SourceError at a bad line.
std::vector<FoundText> readTextList(const QByteArray& content, const QString& name);

}  // namespace langbuild
