#pragma once

// Bounds-checked reading and little-endian writing for the picture readers and writers of this
// folder. Every read past the end throws ImagingError, so a reader never looks outside its input.

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace imaging::detail {

[[noreturn]] void fail(const QString& text);
[[noreturn]] void truncated();
[[noreturn]] void damagedPalette();
[[noreturn]] void damagedData();
[[noreturn]] void notA(const char* kind);
[[noreturn]] void unsupported(const char* kind);

class ByteReader {
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    qsizetype size() const { return m_data.size(); }
    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    void seek(qsizetype pos) {
        if (pos < 0 || pos > m_data.size())
            truncated();
        m_pos = pos;
    }
    void skip(qsizetype count) {
        if (count < 0 || count > remaining())
            truncated();
        m_pos += count;
    }
    std::uint8_t u8() {
        if (m_pos >= m_data.size())
            truncated();
        return std::uint8_t(m_data[m_pos++]);
    }
    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        return std::uint16_t(lo | (std::uint16_t(u8()) << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    // The next `count` bytes, checked to be there.
    const std::uint8_t* take(qsizetype count) {
        if (count < 0 || count > remaining())
            truncated();
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_data.data()) + m_pos;
        m_pos += count;
        return p;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

inline void put8(QByteArray& out, unsigned v) {
    out.append(char(v & 0xFF));
}
inline void put16(QByteArray& out, unsigned v) {
    put8(out, v);
    put8(out, v >> 8);
}
inline void put32(QByteArray& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Dots per inch from dots per metre and back, rounded.
inline int dpiFromDpm(double dpm) {
    return dpm > 0 && dpm <= 1e7 ? int(dpm * 0.0254 + 0.5) : 0;
}
inline std::uint32_t dpmFromDpi(int dpi) {
    return dpi > 0 ? std::uint32_t(dpi / 0.0254 + 0.5) : 0;
}

// The index of the darkest entry of a two-entry table (the "black" of a black-and-white picture).
int darkestIndex(const QImage& image);

}  // namespace imaging::detail
