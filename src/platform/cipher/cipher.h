#pragma once

#include "platform/error/usererror.h"

#include <QString>

#include <stdexcept>

namespace cipher {

// A text that cannot be enciphered or deciphered, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// Reversible texts under a key text: authenticated encryption (XSalsa20-Poly1305) under a key
// derived from the key text, written as printable lower-case hexadecimal text of the random
// nonce followed by the sealed text. The same text enciphers differently each time. This keeps
// texts out of plain sight; it is only as secret as the key text, which lives beside them.

// The hexadecimal text of plain under key.
QString encipher(const QString& plain, const QString& key);

// The plain text of hex (surrounding blanks and line ends ignored) under key; an empty text
// gives an empty text. Throws Error when hex is not hexadecimal text, is too short or was not
// enciphered under key, or was altered.
QString decipher(const QString& hex, const QString& key);

// decipher(), but an empty text for anything that does not decipher.
QString decipherOrEmpty(const QString& hex, const QString& key);

}  // namespace cipher
