#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Writes the document as 7-bit RTF 1 (code page 1252, \uc1): paragraphs with their alignment,
// bulleted paragraphs, and per run bold, italic, underline, strike-out, font face and size, text
// and highlight colour, super- and subscript. Other formatting (images, tables, links, indents)
// is left out; the text itself is always kept. Numbered list items keep their label as text.
QByteArray toRtf(const QTextDocument& document);

// Replaces the document's content with the RTF read from `rtf`, clears its undo history and keeps
// its default font. Bytes that do not begin with "{\rtf" are taken as plain text (UTF-8, else
// code page 1252). The reader takes what it understands and skips the rest; it never fails on
// untrusted input. It returns false, with a text for the user in `error`, when the RTF was
// damaged (groups left open, nesting too deep); the document then holds what could be read.
bool fromRtf(const QByteArray& rtf, QTextDocument* document, QString* error = nullptr);

// The most paragraphs fromRtf puts in one list. Every paragraph added to a QTextList marks all of
// the list's paragraphs changed, so one list of n bullets would cost time in n²; a longer run of
// bullets is read into consecutive lists of this many. Bullets carry no numbers, so the seams do
// not show, and the writer writes every bulleted paragraph alike.
inline constexpr int kMaxListLength = 16;

// Whether the bytes look like RTF (after white space and a UTF-8 byte-order mark).
bool isRtf(const QByteArray& bytes);

}  // namespace richtext
