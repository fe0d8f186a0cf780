#pragma once

// Finds the texts the program passes through translate, so that the build can refuse language
// tables that lack one, and the literal texts it shows without translating them.
//
// Texts to translate: every string literal inside the parentheses of a call that ends in the
// program's translation table:
// - translate (plain or core::; not a member such as painter.translate), and QCoreApplication::
//   translate, whose second argument is the text (the program's own contexts reach the table
//   through the translator that core installs; see core/translation.h);
// - tx (any scope), tr (QObject::tr, whose texts reach the table the same way), translated
//   (not a member: the charts'), and the markers QT_TR_NOOP and QT_TRANSLATE_NOOP of texts
//   translated later through a variable;
// - every wrapper around them, found in the code itself: a function that hands one of its text
//   parameters (a QString or a char pointer) to a translating call, such as the report layer's
//   tr(text) { return m_translate(text); }, the preview's say() or a message helper; its
//   callers' literals in that argument are texts to translate.
// Adjacent literals are one text, as the compiler joins them; "a ? b : c" inside the call gives
// both texts. Comments are skipped.
//
// Texts that reach translate only through a variable (a caption kept in an array, a window's
// label or hint translated by translateForm) cannot be seen there: they are listed one a line in
// an explicit list file (lang/formtexts.txt), with the escapes of the language sources.
//
// Shown texts: a literal with a letter in it that starts an argument of a call that puts text
// on the screen (setText, setWindowTitle, setToolTip, the message boxes, new QLabel(...), ...)
// or is assigned to a dialog request's caption or filter. Unless it is a text to translate
// (found above or listed) it bypasses translation; the check fails on it unless it is listed as
// English by design (lang/untranslated.txt).
//
// Thrown texts: a literal with a letter in it anywhere in the arguments of the constructor of a
// user error (UserError and every class derived from it, found in the code) or of a thrower (a
// function or a named lambda that hands a text parameter on to such a constructor, outside a
// translating call), unless it stands inside a translating call. The guard shows an error's text
// as it is, so such a literal reaches the user in English: the check fails on it unless it is
// listed as English by design.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace langbuild {

struct FoundText {
    QString text;
    QString where;  // "file:line"
};

// Functions found to hand a text parameter on to translation: name -> the parameter's index.
using Wrappers = QHash<QByteArray, int>;
// Functions and named lambdas found to put text parameters into a user error: name -> the
// parameters, one bit each.
using Throwers = QHash<QByteArray, quint32>;

// What the code shows and translates.
struct Scan {
    std::vector<FoundText> translated;
    std::vector<FoundText> shown;   // literals put on the screen as they are
    std::vector<FoundText> thrown;  // literals a user error carries as they are
    Wrappers wrappers;
    QSet<QByteArray> errorClasses;
    Throwers throwers;
};

// The texts of one C++ source, in order. `name` is used for `where`.
Scan scanCode(const QByteArray& content, const QString& name);
// The texts to translate of one source.
std::vector<FoundText> scanSource(const QByteArray& content, const QString& name);

// The same for every .cpp and .h file below the folder, files in name order, each file named
// by its path as found from the folder.
Scan scanCodeFolder(const QString& folder);
std::vector<FoundText> scanFolder(const QString& folder);

// The texts of an explicit list file: one a line, the escapes \t \n \s \\, "#" comments and
// blank lines skipped. Throws SourceError at a bad line.
std::vector<FoundText> readTextList(const QByteArray& content, const QString& name);

}  // namespace langbuild
