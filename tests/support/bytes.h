#pragma once

// Bytes for test files.

#include <QByteArray>

namespace fixture {

// Bytes that no compressor shrinks, the same for the same seed, so that a large file stays
// large in an archive.
inline QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

}  // namespace fixture
