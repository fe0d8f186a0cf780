#pragma once

// Windows code page 1252, the code page of the files older Windows installations wrote, and of
// RTF's \ansi text.

#include <QByteArrayView>
#include <QString>

namespace sys {

// Every byte is a character: the five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) read as the C1 controls of the same number, as Windows and the WHATWG encoding
// standard read them, so that no byte is lost.
QString fromWindows1252(QByteArrayView bytes);

// The code page 1252 byte of a non-ASCII character; 0 when the code page lacks it.
unsigned char windows1252Byte(char16_t c);

// Text of unknown encoding: UTF-8 when the bytes are valid UTF-8, else code page 1252. A leading
// UTF-8 byte-order mark is dropped in either case.
QString decodeText(QByteArrayView bytes);

}  // namespace sys
