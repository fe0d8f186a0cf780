#include "platform/imaging/transforms.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

// The hottest loops are built twice on x86-64, plainly and for AVX2, and the processor picks.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define IMAGING_VECTOR __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_VECTOR
#endif

namespace imaging {

namespace {

// ---- running row bands on every core ------------------------------------------------------

// Below this many pixels the thread hand-over costs more than it saves.
constexpr std::int64_t kSerialPixels = 1 << 16;

void report(const Progress& progress, int percent) {
    if (progress)
        progress(percent);
}

// Runs body(y0, y1) over rows [0, rows) in bands on the global thread pool. The rows are taken in
// up to ten steps so that progress (from `from` to `to` percent) reaches the caller's thread
// between them. `rowPixels` is the work of one row, to keep small pictures on one thread.
template <typename Body>
void forRows(int rows, std::int64_t rowPixels, const Progress& progress, const Body& body,
             int from = 0, int to = 99) {
    if (rows <= 0)
        return;
    if (std::int64_t(rows) * rowPixels < kSerialPixels) {
        body(0, rows);
        report(progress, to);
        return;
    }
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int steps = std::min(rows, progress ? 10 : 1);
    for (int step = 0; step < steps; ++step) {
        const int a = int(std::int64_t(rows) * step / steps);
        const int b = int(std::int64_t(rows) * (step + 1) / steps);
        const int band = std::max(1, (b - a + threads * 4 - 1) / (threads * 4));
        QList<int> starts;
        for (int y = a; y < b; y += band) starts << y;
        QtConcurrent::blockingMap(starts, [&](int y0) { body(y0, std::min(y0 + band, b)); });
        report(progress, from + (to - from) * (step + 1) / steps);
    }
}

// A row to write from a worker thread. QImage::scanLine would detach, which is not safe from
// several threads at once; every image written here was made by this transform and is not shared.
inline std::uint8_t* line(QImage& image, int y) {
    return const_cast<std::uint8_t*>(image.constBits()) + qsizetype(y) * image.bytesPerLine();
}

inline int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline int roundByte(double v) {
    return clampByte(int(std::floor(v + 0.5)));
}

bool isIndexed(const Picture& p) {
    return p.image().format() == QImage::Format_Indexed8;
}

QImage trueColour(const Picture& p) {
    return p.image().format() == QImage::Format_RGB32
               ? p.image()
               : p.image().convertToFormat(QImage::Format_RGB32);
}

Picture withImage(const Picture& like, QImage image, ColorFormat format) {
    return Picture(std::move(image), format, like.xDpi(), like.yDpi());
}

Picture withImage(const Picture& like, QImage image) {
    return withImage(like, std::move(image), like.format());
}

QImage newIndexed(int width, int height, const QList<QRgb>& table) {
    QImage out = newImage(width, height, QImage::Format_Indexed8);
    out.setColorTable(table);
    return out;
}

// A new image of the source's pixel form (and colour table) at the given size.
QImage blankLike(const QImage& source, int width, int height) {
    QImage out = newImage(width, height, source.format());
    if (source.format() == QImage::Format_Indexed8)
        out.setColorTable(source.colorTable());
    return out;
}

// One row through a colour mapping. The row's length and pointers are the function's own, so
// that the compiler knows no pixel written changes them and can map several pixels at a time.
template <typename Map>
inline void mapRow(const QRgb* __restrict s, QRgb* __restrict d, int width, const Map& map) {
    for (int x = 0; x < width; ++x) d[x] = map(s[x]);
}

// Applies a colour mapping to every pixel, or to the palette of a palette picture.
template <typename Map>
Picture mapColours(const Picture& source, const Progress& progress, const Map& map) {
    if (source.isEmpty())
        return source;
    if (isIndexed(source)) {
        QImage out = source.image().copy();
        QList<QRgb> table = out.colorTable();
        for (QRgb& c : table) c = map(c);
        out.setColorTable(table);
        report(progress, 100);
        return withImage(source, out);
    }
    const QImage& in = source.image();
    QImage out = blankLike(in, in.width(), in.height());
    const int w = in.width();
    forRows(in.height(), w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            mapRow(reinterpret_cast<const QRgb*>(in.constScanLine(y)),
                   reinterpret_cast<QRgb*>(line(out, y)), w, map);
        }
    });
    report(progress, 100);
    return withImage(source, out);
}

// A per-channel table applied to red, green and blue.
Picture mapChannels(const Picture& source, const Progress& progress,
                    const std::array<std::uint8_t, 256>& lut) {
    return mapColours(source, progress,
                      [&lut](QRgb c) { return qRgb(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)]); });
}

// ---- lightness in hue-lightness-saturation ----------------------------------------------

// With hue and saturation fixed, each channel c of a colour whose largest and smallest channels
// sum to `sum` (L = sum / 510) becomes A + K·(c − sum/2), where A = 255·L' and K is the ratio of
// the new chroma to the old one. Both depend only on `sum`, so every answer is tabled once, by
// `sum` and c.
using LightnessTable = std::vector<std::uint8_t>;  // [sum * 256 + c]

template <typename NewLightness>
LightnessTable lightnessTable(const NewLightness& f) {
    LightnessTable t(511 * 256);
    for (int sum = 0; sum <= 510; ++sum) {
        const double l = sum / 510.0;
        const double l2 = std::clamp(f(l), 0.0, 1.0);
        const double span = l <= 0.5 ? 2 * l : 2 - 2 * l;  // chroma per saturation
        const double span2 = l2 <= 0.5 ? 2 * l2 : 2 - 2 * l2;
        const double a = 255.0 * l2, k = span > 0 ? span2 / span : 0.0;
        for (int c = 0; c < 256; ++c)
            t[size_t(sum) * 256 + size_t(c)] = std::uint8_t(roundByte(a + k * (c - sum * 0.5)));
    }
    return t;
}

Picture changeLightness(const Picture& source, const LightnessTable& t, const Progress& progress) {
    return mapColours(source, progress, [&t](QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        const std::uint8_t* row = &t[size_t(std::max({r, g, b}) + std::min({r, g, b})) * 256];
        return qRgb(row[r], row[g], row[b]);
    });
}

// ---- palettes and colour mapping --------------------------------------------------------

int distance2(QRgb a, int r, int g, int b) {
    const int dr = qRed(a) - r, dg = qGreen(a) - g, db = qBlue(a) - b;
    return dr * dr + dg * dg + db * db;
}

int nearestIndex(const QList<QRgb>& table, int r, int g, int b) {
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int d = distance2(table[i], r, g, b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Nearest palette entry of a 24-bit colour (ties to the lowest index), remembered per colour so
// that a photograph's repeated colours are searched once. Safe to share between threads: every
// thread would store the same answer.
class NearestColour {
public:
    explicit NearestColour(const QList<QRgb>& table) : m_table(table) {
        if (table.size() > 16)
            m_cache.assign(size_t(1) << 24, 0);
    }
    int operator()(int r, int g, int b) const {
        if (m_cache.empty())
            return nearestIndex(m_table, r, g, b);
        const size_t key = size_t(r) << 16 | size_t(g) << 8 | size_t(b);
        std::atomic_ref<std::uint16_t> slot(const_cast<std::uint16_t&>(m_cache[key]));
        const std::uint16_t known = slot.load(std::memory_order_relaxed);
        if (known)
            return known - 1;
        const int index = nearestIndex(m_table, r, g, b);
        slot.store(std::uint16_t(index + 1), std::memory_order_relaxed);
        return index;
    }

private:
    QList<QRgb> m_table;
    std::vector<std::uint16_t> m_cache;
};

QList<QRgb> grayRamp(int levels) {
    QList<QRgb> table;
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        table << qRgb(v, v, v);
    }
    return table;
}

QList<QRgb> standard16() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QList<QRgb> standard256() {
    QList<QRgb> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) table << qRgb(r * 51, g * 51, b * 51);
    for (int i = 1; i <= 40; ++i) {
        const int v = (i * 255 + 20) / 41;
        table << qRgb(v, v, v);
    }
    return table;
}

int grayOf(int r, int g, int b) {
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// One row of true colour to gray levels; like mapRow, the arguments are the function's own.
inline void grayRow(const QRgb* __restrict s, std::uint8_t* __restrict d, int width) {
    for (int x = 0; x < width; ++x)
        d[x] = std::uint8_t(grayOf(qRed(s[x]), qGreen(s[x]), qBlue(s[x])));
}

// The palette libimagequant builds for at most `colours` colours of the picture. Large pictures
// are sampled on a regular grid first: the palette needs the colours, not every pixel.
QList<QRgb> quantizedPalette(const QImage& rgb, int colours) {
    constexpr std::int64_t kSample = 1 << 20;
    const std::int64_t pixels = std::int64_t(rgb.width()) * rgb.height();
    const int step = pixels > kSample ? int(std::ceil(std::sqrt(double(pixels) / kSample))) : 1;
    const int w = (rgb.width() + step - 1) / step, h = (rgb.height() + step - 1) / step;
    std::vector<std::uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y * step));
        std::uint8_t* d = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, d += 4) {
            const QRgb c = s[x * step];
            d[0] = std::uint8_t(qRed(c));
            d[1] = std::uint8_t(qGreen(c));
            d[2] = std::uint8_t(qBlue(c));
            d[3] = 255;
        }
    }
    const auto fail = [] {
        return ImagingError(
            QCoreApplication::translate("imaging", "The picture's colours could not be reduced."));
    };
    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr || liq_set_max_colors(attr.get(), colours) != LIQ_OK)
        throw fail();
    std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0), liq_image_destroy);
    if (!image)
        throw fail();
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw)
        throw fail();
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw, liq_result_destroy);
    const liq_palette* palette = liq_get_palette(result.get());
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table << qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b);
    if (table.isEmpty())
        throw fail();
    return table;
}

// Maps a true-colour picture onto a palette: each pixel the nearest entry, or, dithering, the
// nearest entry after the Floyd–Steinberg share of its neighbours' errors. Gray palettes map the
// pixel's gray value. Dithering runs row after row on one thread (each row needs the one above).
QImage toPalette(const QImage& rgb, const QList<QRgb>& table, bool gray, bool dither,
                 const Progress& progress) {
    const int w = rgb.width(), h = rgb.height();
    QImage out = newIndexed(w, h, table);
    const NearestColour nearest(gray ? QList<QRgb>{} : table);
    // Gray palettes: the nearest entry of each gray level, tabled.
    std::array<std::uint8_t, 256> grayIndex{};
    if (gray)
        for (int v = 0; v < 256; ++v)
            grayIndex[size_t(v)] = std::uint8_t(nearestIndex(table, v, v, v));
    const auto pick = [&](int r, int g, int b) {
        return gray ? int(grayIndex[size_t(grayOf(r, g, b))]) : nearest(r, g, b);
    };
    if (!dither) {
        forRows(h, w, progress, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                std::uint8_t* d = line(out, y);
                for (int x = 0; x < w; ++x)
                    d[x] = std::uint8_t(pick(qRed(s[x]), qGreen(s[x]), qBlue(s[x])));
            }
        });
        return out;
    }
    // Errors in sixteenths, three channels (one for gray), one row ahead; two guard columns.
    const int channels = gray ? 1 : 3;
    std::vector<int> current(size_t(w + 2) * size_t(channels), 0),
        next(size_t(w + 2) * size_t(channels), 0);
    const int reportEvery = std::max(1, h / 10);
    for (int y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), 0);
        const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* d = line(out, y);
        for (int x = 0; x < w; ++x) {
            int want[3];
            if (gray) {
                want[0] = clampByte(grayOf(qRed(s[x]), qGreen(s[x]), qBlue(s[x])) +
                                    current[size_t(x + 1)] / 16);
            } else {
                want[0] = clampByte(qRed(s[x]) + current[size_t(x + 1) * 3] / 16);
                want[1] = clampByte(qGreen(s[x]) + current[size_t(x + 1) * 3 + 1] / 16);
                want[2] = clampByte(qBlue(s[x]) + current[size_t(x + 1) * 3 + 2] / 16);
            }
            const int index =
                gray ? grayIndex[size_t(want[0])] : nearest(want[0], want[1], want[2]);
            d[x] = std::uint8_t(index);
            const QRgb got = table[index];
            const int have[3] = {qRed(got), qGreen(got), qBlue(got)};
            for (int c = 0; c < channels; ++c) {
                const int e = want[c] - have[c];
                current[size_t(x + 2) * size_t(channels) + size_t(c)] += e * 7;
                next[size_t(x) * size_t(channels) + size_t(c)] += e * 3;
                next[size_t(x + 1) * size_t(channels) + size_t(c)] += e * 5;
                next[size_t(x + 2) * size_t(channels) + size_t(c)] += e;
            }
        }
        std::swap(current, next);
        if ((y + 1) % reportEvery == 0 && y + 1 < h)
            report(progress, int(std::int64_t(y + 1) * 99 / h));
    }
    return out;
}

// The held image of `format` for a true-colour image.
QImage inFormat(const QImage& rgb, ColorFormat format, bool quantize, bool dither,
                const Progress& progress) {
    switch (format) {
        case ColorFormat::BlackWhite:
            return toPalette(rgb, grayRamp(2), true, dither, progress);
        case ColorFormat::Gray16:
            return toPalette(rgb, grayRamp(16), true, dither, progress);
        case ColorFormat::Gray256:
            return toPalette(rgb, grayRamp(256), true, dither, progress);
        case ColorFormat::Palette16:
            return toPalette(rgb, quantize ? quantizedPalette(rgb, 16) : standard16(), false,
                             dither, progress);
        case ColorFormat::Palette256:
            return toPalette(rgb, quantize ? quantizedPalette(rgb, 256) : standard256(), false,
                             dither, progress);
        case ColorFormat::TrueColor:
            break;
    }
    return rgb;
}

// ---- quarter turns and flips --------------------------------------------------------------

// Destination rows y0..y1 (a block of a few rows). The odd turns read the source down its
// columns, so they walk the block column by column: each source row then gives one cache line
// to the whole block.
template <typename Pixel>
void quarterTurn(const QImage& in, QImage& out, int turns, int y0, int y1) {
    const int w = in.width(), h = in.height();
    const int ow = out.width();
    const std::uint8_t* src = in.constBits();
    const qsizetype srcLine = in.bytesPerLine();
    if (turns == 2) {
        for (int y = y0; y < y1; ++y) {
            auto* d = reinterpret_cast<Pixel*>(line(out, y));
            const auto* s = reinterpret_cast<const Pixel*>(in.constScanLine(h - 1 - y));
            for (int x = 0; x < ow; ++x) d[x] = s[w - 1 - x];
        }
        return;
    }
    Pixel* rows[16];
    for (int y = y0; y < y1; ++y) rows[y - y0] = reinterpret_cast<Pixel*>(line(out, y));
    const int n = y1 - y0;
    for (int x = 0; x < ow; ++x) {
        if (turns == 1) {  // clockwise: destination (x, y) from source (y, h − 1 − x)
            const Pixel* s = &reinterpret_cast<const Pixel*>(src + (h - 1 - x) * srcLine)[y0];
            for (int k = 0; k < n; ++k) rows[k][x] = s[k];
        } else {  // destination (x, y) from source (w − 1 − y, x)
            const Pixel* s = &reinterpret_cast<const Pixel*>(src + x * srcLine)[w - 1 - y0];
            for (int k = 0; k < n; ++k) rows[k][x] = s[-k];
        }
    }
}

Picture quarterTurns(const Picture& source, int turns, const Progress& progress) {
    const QImage& in = source.image();
    const bool swap = turns % 2 == 1;
    QImage out = blankLike(in, swap ? in.height() : in.width(), swap ? in.width() : in.height());
    // Quarter turns read the source down its columns; blocks of destination rows keep those
    // columns in cache.
    forRows(out.height(), out.width(), progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; y += 16) {
            if (isIndexed(source))
                quarterTurn<std::uint8_t>(in, out, turns, y, std::min(y + 16, y1));
            else
                quarterTurn<QRgb>(in, out, turns, y, std::min(y + 16, y1));
        }
    });
    report(progress, 100);
    Picture result = withImage(source, out);
    if (swap)  // the picture's sides change places, and so do their resolutions
        result.setResolution(source.yDpi(), source.xDpi());
    return result;
}

template <typename Pixel>
void mirrorRows(const QImage& in, QImage& out, bool horizontal, int y0, int y1) {
    const int w = in.width(), h = in.height();
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<Pixel*>(line(out, y));
        if (horizontal) {
            const auto* s = reinterpret_cast<const Pixel*>(in.constScanLine(y));
            for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
        } else {
            std::memcpy(d, in.constScanLine(h - 1 - y), size_t(w) * sizeof(Pixel));
        }
    }
}

Picture mirror(const Picture& source, bool horizontal, const Progress& progress) {
    if (source.isEmpty())
        return source;
    const QImage& in = source.image();
    QImage out = blankLike(in, in.width(), in.height());
    forRows(in.height(), in.width(), progress, [&](int y0, int y1) {
        if (isIndexed(source))
            mirrorRows<std::uint8_t>(in, out, horizontal, y0, y1);
        else
            mirrorRows<QRgb>(in, out, horizontal, y0, y1);
    });
    report(progress, 100);
    return withImage(source, out);
}

template <typename Pixel>
void turnRows(const QImage& in, QImage& out, double c, double s, Pixel white,
              const Progress& progress) {
    const int w = in.width(), h = in.height(), ow = out.width(), oh = out.height();
    constexpr double kOne = 4294967296.0;
    const std::int64_t stepX = std::llround(c * kOne), stepY = std::llround(-s * kOne);
    const std::uint8_t* src = in.constBits();
    const qsizetype stride = in.bytesPerLine();
    // Tiles of 32 rows by 256 columns keep the source pixels a tile reads in cache.
    constexpr int kTileRows = 32, kTileColumns = 256;
    forRows(oh, ow, progress, [&](int y0, int y1) {
        std::int64_t fx[kTileRows], fy[kTileRows];
        for (int yb = y0; yb < y1; yb += kTileRows) {
            const int n = std::min(kTileRows, y1 - yb);
            for (int k = 0; k < n; ++k) {
                const double dy = yb + k + 0.5 - oh / 2.0, dx = 0.5 - ow / 2.0;
                fx[k] = std::llround((dy * s + w / 2.0 + dx * c) * kOne);
                fy[k] = std::llround((dy * c + h / 2.0 - dx * s) * kOne);
            }
            for (int xb = 0; xb < ow; xb += kTileColumns) {
                const int xe = std::min(ow, xb + kTileColumns);
                for (int k = 0; k < n; ++k) {
                    auto* d = reinterpret_cast<Pixel*>(line(out, yb + k));
                    for (int x = xb; x < xe; ++x) {
                        const auto sx = (fx[k] + x * stepX) >> 32, sy = (fy[k] + x * stepY) >> 32;
                        d[x] = sx >= 0 && sx < w && sy >= 0 && sy < h
                                   ? reinterpret_cast<const Pixel*>(src + sy * stride)[sx]
                                   : white;
                    }
                }
            }
        }
    });
}

// One 3 × 3 filter over rows y0..y1 (none on the picture's edge), byte by byte: the three
// colour channels are independent, so a row is one run of bytes the compiler can vectorise.
template <int k0, int k1, int k2, int k3, int k4, int k5, int k6, int k7, int k8, int divisor>
[[gnu::always_inline]] inline void filterRows(const QImage& in, QImage& out, int y0, int y1) {
    const int w = in.width();
    const int bytes = (w - 2) * 4;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* p0 = in.constScanLine(y - 1);
        const std::uint8_t* p1 = in.constScanLine(y);
        const std::uint8_t* p2 = in.constScanLine(y + 1);
        std::uint8_t* d = line(out, y) + 4;
        for (int i = 0; i < bytes; ++i) {
            const int sum = k0 * p0[i] + k1 * p0[i + 4] + k2 * p0[i + 8] + k3 * p1[i] +
                            k4 * p1[i + 4] + k5 * p1[i + 8] + k6 * p2[i] + k7 * p2[i + 4] +
                            k8 * p2[i + 8];
            const int q = sum < 0 ? 0 : sum / divisor;
            d[i] = std::uint8_t(q > 255 ? 255 : q);
        }
        auto* pixels = reinterpret_cast<QRgb*>(d);
        for (int x = 0; x < w - 2; ++x) pixels[x] |= 0xFF000000u;  // the alpha bytes
    }
}

IMAGING_VECTOR void sharpenRows(const QImage& in, QImage& out, int y0, int y1) {
    filterRows<-1, -2, -1, -2, 37, -2, -1, -2, -1, 25>(in, out, y0, y1);
}
IMAGING_VECTOR void smoothRows(const QImage& in, QImage& out, int y0, int y1) {
    filterRows<1, 2, 1, 2, 35, 2, 1, 2, 1, 47>(in, out, y0, y1);
}
IMAGING_VECTOR void edgeRows(const QImage& in, QImage& out, int y0, int y1) {
    filterRows<1, 1, 1, 1, -8, 1, 1, 1, 1, 1>(in, out, y0, y1);
}
IMAGING_VECTOR void embossRows(const QImage& in, QImage& out, int y0, int y1) {
    filterRows<-1, -1, 0, -1, 1, 1, 0, 1, 1, 1>(in, out, y0, y1);
}

// ---- resampling ----------------------------------------------------------------------------

struct Kernel {
    double support;
    double (*weight)(double);
};

double sinc(double x) {
    if (x == 0)
        return 1;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

Kernel kernelOf(ResizeFilter which) {
    switch (which) {
        case ResizeFilter::Triangle:
            return {1.0, [](double x) { return x < 1 ? 1 - x : 0.0; }};
        case ResizeFilter::Hermite:
            return {1.0, [](double x) { return x < 1 ? (2 * x - 3) * x * x + 1 : 0.0; }};
        case ResizeFilter::Bell:
            return {1.5, [](double x) {
                        if (x < 0.5)
                            return 0.75 - x * x;
                        if (x < 1.5)
                            return 0.5 * (x - 1.5) * (x - 1.5);
                        return 0.0;
                    }};
        case ResizeFilter::BSpline:
            return {2.0, [](double x) {
                        if (x < 1)
                            return (0.5 * x - 1) * x * x + 2.0 / 3;
                        if (x < 2)
                            return (2 - x) * (2 - x) * (2 - x) / 6;
                        return 0.0;
                    }};
        case ResizeFilter::Lanczos3:
            return {3.0, [](double x) { return x < 3 ? sinc(x) * sinc(x / 3) : 0.0; }};
        case ResizeFilter::Mitchell:
            return {2.0, [](double x) {
                        constexpr double B = 1.0 / 3, C = 1.0 / 3;
                        if (x < 1)
                            return ((12 - 9 * B - 6 * C) * x * x * x +
                                    (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) /
                                   6;
                        if (x < 2)
                            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x +
                                    (-12 * B - 48 * C) * x + (8 * B + 24 * C)) /
                                   6;
                        return 0.0;
                    }};
    }
    return {1.0, [](double) { return 0.0; }};
}

// For each destination position along one axis: the first source position and the fixed-point
// weights (summing to 1 << kShift) of the source positions it reads. Sample centres line up
// ((i + 0.5) / scale − 0.5); positions outside the source repeat its edge.
constexpr int kShift = 14;
struct Contributions {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int32_t> weights;  // count.max() per position
    int stride = 0;
};

Contributions contributions(int from, int to, const Kernel& kernel) {
    const double scale = double(to) / from;
    const double widen = scale < 1 ? 1 / scale : 1.0;  // shrinking widens the filter
    const double support = kernel.support * widen;
    Contributions c;
    c.stride = int(std::ceil(support)) * 2 + 2;
    c.first.resize(size_t(to));
    c.count.resize(size_t(to));
    c.weights.assign(size_t(to) * size_t(c.stride), 0);
    std::vector<double> w(size_t(c.stride));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int lo = int(std::ceil(centre - support)), hi = int(std::floor(centre + support));
        if (hi - lo + 1 > c.stride) {
            const int mid = int(std::floor(centre + 0.5));
            lo = mid - c.stride / 2 + 1;
            hi = lo + c.stride - 1;
        }
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            w[size_t(j - lo)] = kernel.weight(std::abs(centre - j) / widen);
            total += w[size_t(j - lo)];
        }
        if (total == 0) {  // a filter that misses every sample here: take the nearest one
            lo = hi = std::clamp(int(std::floor(centre + 0.5)), 0, from - 1);
            w[0] = total = 1;
        }
        // Positions off the edge fold onto the edge sample.
        const int first = std::clamp(lo, 0, from - 1), last = std::clamp(hi, 0, from - 1);
        c.first[size_t(i)] = first;
        c.count[size_t(i)] = last - first + 1;
        std::int32_t* out = &c.weights[size_t(i) * size_t(c.stride)];
        std::int32_t sum = 0;
        int biggest = 0;
        for (int j = lo; j <= hi; ++j) {
            const int k = std::clamp(j, 0, from - 1) - first;
            const auto q = std::int32_t(std::lround(w[size_t(j - lo)] / total * (1 << kShift)));
            out[k] += q;
            sum += q;
        }
        for (int k = 1; k < c.count[size_t(i)]; ++k)
            if (std::abs(out[k]) > std::abs(out[biggest]))
                biggest = k;
        out[biggest] += (1 << kShift) - sum;  // rounding rest to the heaviest weight
        // An even number of weights lets the sums take two source pixels at a time: a zero
        // weight is added on whichever side stays inside the source.
        int& count = c.count[size_t(i)];
        if (count % 2 == 1 && count < c.stride) {
            if (first + count < from) {
                out[count++] = 0;
            } else if (first > 0) {
                std::memmove(out + 1, out, size_t(count) * sizeof(std::int32_t));
                out[0] = 0;
                --c.first[size_t(i)];
                ++count;
            }
        }
    }
    return c;
}

inline std::uint8_t fixedToByte(std::int32_t v) {
    v = (v + (1 << (kShift - 1))) >> kShift;
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One row across: each destination pixel the weighted sum of its source pixels, the four bytes
// of a pixel at once.
IMAGING_VECTOR void resampleAcross(const std::uint8_t* s, std::uint8_t* d, int width,
                                   const Contributions& cx) {
    using Bytes4 = std::int32_t __attribute__((vector_size(16)));
    using Bytes8 = std::int32_t __attribute__((vector_size(32)));
    for (int x = 0; x < width; ++x) {
        const std::int32_t* wt = &cx.weights[size_t(x) * size_t(cx.stride)];
        const std::uint8_t* p = s + size_t(cx.first[size_t(x)]) * 4;
        const int n = cx.count[size_t(x)];
        Bytes8 pairs = {0, 0, 0, 0, 0, 0, 0, 0};
        int k = 0;
        for (; k + 1 < n; k += 2, p += 8) {
            const Bytes8 v = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
            const Bytes8 w = {wt[k],     wt[k],     wt[k],     wt[k],
                              wt[k + 1], wt[k + 1], wt[k + 1], wt[k + 1]};
            pairs += w * v;
        }
        Bytes4 sum = {pairs[0] + pairs[4], pairs[1] + pairs[5], pairs[2] + pairs[6],
                      pairs[3] + pairs[7]};
        if (k < n) {
            const Bytes4 v = {p[0], p[1], p[2], p[3]};
            sum += wt[k] * v;
        }
        d[x * 4] = fixedToByte(sum[0]);
        d[x * 4 + 1] = fixedToByte(sum[1]);
        d[x * 4 + 2] = fixedToByte(sum[2]);
        d[x * 4 + 3] = 255;
    }
}

// One row down: the weighted sum of `count` rows, byte by byte.
IMAGING_VECTOR void resampleDown(const std::uint8_t* const* rows, const std::int32_t* wt, int count,
                                 std::int32_t* sum, std::uint8_t* d, int bytes) {
    for (int i = 0; i < bytes; ++i) sum[i] = 0;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* s = rows[k];
        const std::int32_t f = wt[k];
        for (int i = 0; i < bytes; ++i) sum[i] += f * s[i];
    }
    for (int i = 0; i < bytes; ++i) {
        const std::int32_t v = (sum[i] + (1 << (kShift - 1))) >> kShift;
        d[i] = std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    for (int i = 3; i < bytes; i += 4) d[i] = 255;
}

QImage resample(const QImage& in, int width, int height, const Kernel& kernel,
                const Progress& progress) {
    const int w = in.width(), h = in.height();
    checkDimensions(width, height, 32);
    checkDimensions(width, h, 32);
    const Contributions cx = contributions(w, width, kernel);
    const Contributions cy = contributions(h, height, kernel);
    // Across first, into rows of the new width; then down.
    QImage across = newImage(width, h, QImage::Format_RGB32);
    QImage out = newImage(width, height, QImage::Format_RGB32);
    forRows(
        h, width, progress,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                resampleAcross(in.constScanLine(y), line(across, y), width, cx);
            }
        },
        0, 49);
    std::vector<const std::uint8_t*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = across.constScanLine(y);
    const int bytes = width * 4;
    forRows(
        height, width, progress,
        [&](int y0, int y1) {
            std::vector<std::int32_t> sum(static_cast<size_t>(bytes));
            for (int y = y0; y < y1; ++y) {
                const std::int32_t* wt = &cy.weights[size_t(y) * size_t(cy.stride)];
                const int first = cy.first[size_t(y)];
                resampleDown(&rows[size_t(first)], wt, cy.count[size_t(y)], sum.data(),
                             line(out, y), bytes);
            }
        },
        50, 99);
    return out;
}

// Maps a resampled true-colour image back to a palette picture's own palette.
QImage toOwnPalette(const QImage& rgb, const Picture& source, const Progress& progress) {
    const QList<QRgb> table = source.image().colorTable();
    const bool gray = source.format() == ColorFormat::BlackWhite ||
                      source.format() == ColorFormat::Gray16 ||
                      source.format() == ColorFormat::Gray256;
    return toPalette(rgb, table, gray, false, progress);
}

[[noreturn]] void invalidSize() {
    throw ImagingError(QCoreApplication::translate("imaging", "Invalid resize parameters"));
}

}  // namespace

// ---- the transforms ------------------------------------------------------------------------

Picture rotate(const Picture& source, double degrees, const Progress& progress) {
    if (!std::isfinite(degrees))
        throw ImagingError(QCoreApplication::translate("imaging", "Invalid rotation angle"));
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    const double quarters = std::round(angle / 90.0);
    if (source.isEmpty())
        return source;
    if (std::abs(angle - quarters * 90.0) <= 0.005 + 1e-9) {
        const int turns = int(quarters) % 4;
        if (turns == 0) {
            report(progress, 100);
            return source;
        }
        return quarterTurns(source, turns, progress);
    }
    const QImage& in = source.image();
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int w = in.width(), h = in.height();
    // The bounding box, ignoring the last millionth of a pixel that rounding leaves.
    const double bw = std::abs(w * c) + std::abs(h * s), bh = std::abs(w * s) + std::abs(h * c);
    const int ow = std::max(1, int(std::ceil(bw - 1e-6))),
              oh = std::max(1, int(std::ceil(bh - 1e-6)));
    QImage out = blankLike(in, ow, oh);
    // A destination pixel centre, taken back by the turn, falls into its source pixel. Along a
    // row the source position moves by a fixed step, kept in 32.32 fixed point.
    if (isIndexed(source))
        turnRows<std::uint8_t>(
            in, out, c, s, std::uint8_t(nearestIndex(in.colorTable(), 255, 255, 255)), progress);
    else
        turnRows<QRgb>(in, out, c, s, qRgb(255, 255, 255), progress);
    report(progress, 100);
    return withImage(source, out);
}

Picture flipHorizontal(const Picture& source, const Progress& progress) {
    return mirror(source, true, progress);
}

Picture flipVertical(const Picture& source, const Progress& progress) {
    return mirror(source, false, progress);
}

Picture negative(const Picture& source, const Progress& progress) {
    const auto invert = [](QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); };
    const ColorFormat f = source.format();
    if (source.isEmpty() || !isIndexed(source) ||
        (f != ColorFormat::BlackWhite && f != ColorFormat::Gray16 && f != ColorFormat::Gray256))
        return mapColours(source, progress, invert);
    // Gray levels: the inverted palette put back in its darkest-first order, and every pixel
    // moved to its level's new place, so the picture keeps the held form of its format.
    const QList<QRgb> table = source.image().colorTable();
    std::vector<int> order(size_t(table.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return qRed(table[a]) > qRed(table[b]); });
    QList<QRgb> inverted;
    std::array<std::uint8_t, 256> place{};
    for (size_t i = 0; i < order.size(); ++i) {
        inverted << invert(table[order[i]]);
        place[size_t(order[i])] = std::uint8_t(i);
    }
    const QImage& in = source.image();
    QImage out = blankLike(in, in.width(), in.height());
    out.setColorTable(inverted);
    const int w = in.width();
    forRows(in.height(), w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = in.constScanLine(y);
            std::uint8_t* d = line(out, y);
            for (int x = 0; x < w; ++x) d[x] = place[s[x]];
        }
    });
    report(progress, 100);
    return withImage(source, out);
}

Picture filter(const Picture& source, Filter which, const Progress& progress) {
    if (source.isEmpty() || source.width() < 3 || source.height() < 3) {
        report(progress, 100);
        return source;
    }
    const QImage in = trueColour(source);
    QImage out = in.copy();  // the outermost rows and columns stay as they are
    const int w = in.width(), h = in.height();
    // Rows 1 .. h − 2; band rows count from 0.
    const auto run = [&](auto rows) {
        forRows(h - 2, w, progress, [&](int y0, int y1) { rows(in, out, y0 + 1, y1 + 1); });
    };
    switch (which) {
        case Filter::Sharpen:
            run(sharpenRows);
            break;
        case Filter::Smooth:
            run(smoothRows);
            break;
        case Filter::EdgeDetection:
            run(edgeRows);
            break;
        case Filter::Emboss:
            run(embossRows);
            break;
    }
    report(progress, 100);
    return withImage(source, out, ColorFormat::TrueColor);
}

Picture brightness(const Picture& source, double step, const Progress& progress) {
    return changeLightness(source, lightnessTable([step](double l) { return l + step; }), progress);
}

Picture contrast(const Picture& source, bool increase, const Progress& progress) {
    const auto curve = [](double l) { return (1 + std::sin((l - 0.5) * std::numbers::pi)) / 2; };
    return changeLightness(source, lightnessTable([&](double l) {
                               const double half = (curve(l) - l) / 2;
                               return increase ? l + half : l - half;
                           }),
                           progress);
}

Picture gamma(const Picture& source, double value, const Progress& progress) {
    if (std::isnan(value))
        throw ImagingError(QCoreApplication::translate("imaging", "Invalid gamma value"));
    value = std::clamp(value, 0.1, 7.0);
    std::array<std::uint8_t, 256> lut{};
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = std::uint8_t(roundByte(255.0 * std::pow(v / 255.0, 1.0 / value)));
    return mapChannels(source, progress, lut);
}

Picture toGray(const Picture& source, const Progress& progress) {
    if (source.isEmpty())
        return source;
    const QImage& in = source.image();
    QImage out = newIndexed(in.width(), in.height(), grayRamp(256));
    std::array<std::uint8_t, 256> paletteGray{};
    const QList<QRgb> table = in.colorTable();
    for (int i = 0; i < table.size(); ++i)
        paletteGray[size_t(i)] =
            std::uint8_t(grayOf(qRed(table[i]), qGreen(table[i]), qBlue(table[i])));
    const bool indexed = isIndexed(source);
    const int w = in.width();
    forRows(in.height(), w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = line(out, y);
            if (indexed) {
                const std::uint8_t* s = in.constScanLine(y);
                for (int x = 0; x < w; ++x) d[x] = paletteGray[s[x]];
            } else {
                grayRow(reinterpret_cast<const QRgb*>(in.constScanLine(y)), d, w);
            }
        }
    });
    report(progress, 100);
    return withImage(source, out, ColorFormat::Gray256);
}

Picture crop(const Picture& source, int left, int top, int right, int bottom,
             const Progress& progress) {
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        report(progress, 100);
        return source;
    }
    const std::int64_t w = source.width(), h = source.height();
    // Negative margins would read outside the picture.
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || top >= h - bottom || left >= w - right)
        throw ImagingError(QCoreApplication::translate("imaging", "Invalid crop parameters"));
    const QImage& in = source.image();
    const int width = int(w - left - right), height = int(h - top - bottom);
    QImage out = blankLike(in, width, height);
    const int pixelBytes = in.depth() / 8;  // the held forms: 8 or 32 bits a pixel
    forRows(height, width, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(line(out, y), in.constScanLine(top + y) + qsizetype(left) * pixelBytes,
                        size_t(width) * size_t(pixelBytes));
    });
    report(progress, 100);
    return withImage(source, out);
}

Picture resize(const Picture& source, int width, int height, ResizeFilter which,
               std::optional<ColorFormat> format, const Progress& progress) {
    if (width < 1 || height < 1)
        invalidSize();
    if (source.isEmpty())
        return source;
    const ColorFormat target = format.value_or(source.format());
    const bool mapped = target != ColorFormat::TrueColor;
    // Palette results are mapped in the last tenth of the progress.
    Progress part;
    if (progress && mapped)
        part = [&progress](int p) { progress(std::min(p, 99) * 9 / 10); };
    const QImage rgb =
        resample(trueColour(source), width, height, kernelOf(which), mapped ? part : progress);
    QImage out = rgb;
    if (mapped) {
        Progress rest;
        if (progress)
            rest = [&progress](int p) { progress(90 + std::min(p, 99) / 10); };
        out = target == source.format() && isIndexed(source)
                  ? toOwnPalette(rgb, source, rest)
                  : inFormat(rgb, target, true, false, rest);
    }
    report(progress, 100);
    return withImage(source, out, target);
}

Picture stretch(const Picture& source, int width, int height, const Progress& progress) {
    if (width < 1 || height < 1)
        invalidSize();
    if (source.isEmpty())
        return source;
    const QImage& in = source.image();
    QImage out = blankLike(in, width, height);
    const int w = in.width(), h = in.height();
    const bool indexed = isIndexed(source);
    const bool halftone = !indexed && (w > 1024 || h > 1024);
    // Source span [from(i), to(i)) of each destination column and row.
    const auto span = [](int i, int src, int dst, bool area) {
        if (!area) {
            const int at = int((2 * std::int64_t(i) + 1) * src / (2 * std::int64_t(dst)));
            return std::pair{at, at + 1};
        }
        const int a = int(std::int64_t(i) * src / dst);
        const int b = int(std::int64_t(i + 1) * src / dst);
        return std::pair{a, std::max(b, a + 1)};
    };
    std::vector<std::pair<int, int>> xs(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) xs[size_t(x)] = span(x, w, width, halftone);
    forRows(height, width, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto [ya, yb] = span(y, h, height, halftone);
            if (indexed) {
                const std::uint8_t* s = in.constScanLine(ya);
                std::uint8_t* d = line(out, y);
                for (int x = 0; x < width; ++x) d[x] = s[xs[size_t(x)].first];
                continue;
            }
            auto* d = reinterpret_cast<QRgb*>(line(out, y));
            for (int x = 0; x < width; ++x) {
                const auto [xa, xb] = xs[size_t(x)];
                if (!halftone || (xb - xa == 1 && yb - ya == 1)) {
                    d[x] = reinterpret_cast<const QRgb*>(in.constScanLine(ya))[xa];
                    continue;
                }
                std::int64_t r = 0, g = 0, b = 0;
                for (int sy = ya; sy < yb; ++sy) {
                    const auto* s = reinterpret_cast<const QRgb*>(in.constScanLine(sy));
                    for (int sx = xa; sx < xb; ++sx) {
                        r += qRed(s[sx]);
                        g += qGreen(s[sx]);
                        b += qBlue(s[sx]);
                    }
                }
                const std::int64_t n = std::int64_t(xb - xa) * (yb - ya);
                d[x] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
            }
        }
    });
    report(progress, 100);
    return withImage(source, out);
}

Picture convertFormat(const Picture& source, ColorFormat format, bool quantize, bool dither,
                      const Progress& progress) {
    if (source.isEmpty() || format == source.format()) {
        report(progress, 100);
        return source;
    }
    const QImage out = inFormat(trueColour(source), format, quantize, dither, progress);
    report(progress, 100);
    return withImage(source, out, format);
}

QSize proposedSize(const Picture& picture) {
    return {std::min(picture.width(), kProposedWidth), std::min(picture.height(), kProposedHeight)};
}

bool exceedsProposedSize(const Picture& picture) {
    return picture.width() > kProposedWidth || picture.height() > kProposedHeight;
}

}  // namespace imaging
