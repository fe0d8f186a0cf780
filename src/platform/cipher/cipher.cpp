/*
 * Turns text into hexadecimal and back with libsodium's secretbox, keyed by a hash of a key text.
 * encipher seals the UTF-8 bytes behind a fresh random nonce and writes nonce and box as hex.
 * decipher checks the hex, splits off the nonce, opens the box and throws Error on any failure.
 * decipherOrEmpty turns that Error into an empty string.
 */
#include "cipher.h"

#include <sodium.h>

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <mutex>

namespace cipher {

namespace {

// Separates these keys from any other use of a hash of the same key text.
constexpr char kContext[] = "Belongo reversible text key v1";

class Key {
public:
    explicit Key(const QString& text) {
        const QByteArray bytes = text.toUtf8();
        // The UTF-8 key bytes are hashed by the generic hash, keyed with kContext, to exactly
        // crypto_secretbox_KEYBYTES bytes, so the same key text always gives the same key.
        crypto_generichash(m_key.data(), m_key.size(),
                           reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<unsigned long long>(bytes.size()),
                           reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1);
    }
    // The key bytes are wiped on destruction; copying is deleted so this type never duplicates
    // them.
    ~Key() { sodium_memzero(m_key.data(), m_key.size()); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    const unsigned char* data() const { return m_key.data(); }

private:
    std::array<unsigned char, crypto_secretbox_KEYBYTES> m_key{};
};

void initialise() {
    static std::once_flag once;
    static bool ready = false;
    // call_once runs sodium_init once, even across threads. When it fails, ready stays false and
    // every later call throws.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        throw Error(
            QCoreApplication::translate("cipher", "The cipher library could not be started."));
}

unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

const unsigned char* bytes(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}

}  // namespace

QString encipher(const QString& plain, const QString& key) {
    initialise();
    const Key k(key);
    const QByteArray message = plain.toUtf8();
    // The layout is the nonce, then the MAC and the enciphered bytes. For 3 bytes of text the hex
    // is 2 × (NONCEBYTES + MACBYTES + 3) characters long.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    unsigned char* nonce = bytes(sealed);
    // A fresh random nonce is drawn for each call, so the same text and key give a different
    // result each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(message),
                          static_cast<unsigned long long>(message.size()), nonce, k.data());
    return QString::fromLatin1(sealed.toHex());
}

QString decipher(const QString& hex, const QString& key) {
    const QString trimmed = hex.trimmed();
    // Blank input returns an empty string before the library is started or the key is hashed.
    if (trimmed.isEmpty())
        return QString();
    initialise();
    const bool isHex =
        trimmed.size() % 2 == 0 && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
    if (!isHex)
        throw Error(
            QCoreApplication::translate("cipher", "The enciphered text is not hexadecimal text."));
    const QByteArray sealed = QByteArray::fromHex(trimmed.toLatin1());
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus MAC cannot hold a box; exactly that length deciphers to
    // empty text.
    if (sealed.size() < overhead)
        throw Error(QCoreApplication::translate("cipher", "The enciphered text is too short."));
    const Key k(key);
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const unsigned char* nonce = bytes(sealed);
    // Returns nonzero when the MAC does not match, that is for a wrong key or altered text.
    if (crypto_secretbox_open_easy(
            bytes(message), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
            k.data()) != 0)
        throw Error(QCoreApplication::translate(
            "cipher", "The enciphered text does not decipher under this key."));
    return QString::fromUtf8(message);
}

QString decipherOrEmpty(const QString& hex, const QString& key) {
    try {
        return decipher(hex, key);
    } catch (const Error&) {
        // An empty result may mean blank input, empty plain text or any failure.
        return QString();
    }
}

}  // namespace cipher
