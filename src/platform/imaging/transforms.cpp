#include "platform/imaging/transforms.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

// The hottest loops are built twice on x86-64, plainly and for AVX2, and the processor picks.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define IMAGING_VECTOR __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_VECTOR
#endif

namespace imaging {

namespace {

// Memory

std::atomic<std::int64_t> g_limit{0};
std::atomic<std::int64_t> g_peak{0};

constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

#ifdef __linux__
// A "Key:   1234 kB" line of a /proc file, in bytes; -1 when the file has no such line.
std::int64_t procKilobytes(const char* file, const char* key) {
    std::FILE* f = std::fopen(file, "r");
    if (!f)
        return -1;
    std::int64_t bytes = -1;
    char line[256];
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        long long kb = 0;
        if (std::strncmp(line, key, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%lld", &kb) == 1) {
            bytes = std::int64_t(kb) * 1024;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

// Room left under a resource limit of the process, given what it uses of it now.
std::int64_t roomUnder(int resource, const char* usedKey) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnlimited;
    const std::int64_t used = procKilobytes("/proc/self/status", usedKey);
    if (used < 0)
        return kUnlimited;
    return std::max<std::int64_t>(0, std::int64_t(limit.rlim_cur) - used);
}

// A number alone in a file (a control group's memory.max and memory.current); -1 for "max" or
// anything else.
std::int64_t fileNumber(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    long long value = -1;
    if (std::fscanf(f, "%lld", &value) != 1)
        value = -1;
    std::fclose(f);
    return value;
}

// A "key value" line of a control group's memory.stat; -1 when there is none.
std::int64_t statValue(const std::string& path, const char* key) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    std::int64_t value = -1;
    char name[128];
    long long number = 0;
    while (std::fscanf(f, "%127s %lld", name, &number) == 2)
        if (std::strcmp(name, key) == 0) {
            value = number;
            break;
        }
    std::fclose(f);
    return value;
}

// Room left under the memory limit of the process's control group, as containers and systemd
// set it: version 2 (memory.max) or version 1 (the memory controller's limit_in_bytes).
std::int64_t roomInGroup() {
    std::FILE* f = std::fopen("/proc/self/cgroup", "r");
    if (!f)
        return kUnlimited;
    std::string unified, memory;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string entry = line;
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
        if (entry.starts_with("0::"))
            unified = entry.substr(3);
        else if (const size_t at = entry.find(":memory:"); at != std::string::npos)
            memory = entry.substr(at + 8);
    }
    std::fclose(f);
    // The usage counts the files' pages in the cache; those not in use are given back on demand.
    const auto room = [](const std::string& folder, const char* limitFile, const char* usageFile,
                         const char* inactiveKey) {
        const std::int64_t limit = fileNumber(folder + limitFile);
        const std::int64_t used = fileNumber(folder + usageFile);
        if (limit < 0 || used < 0)
            return kUnlimited;
        const std::int64_t inactive = statValue(folder + "/memory.stat", inactiveKey);
        return std::max<std::int64_t>(0, limit - used + std::max<std::int64_t>(0, inactive));
    };
    if (!memory.empty()) {
        // Seen from inside a container the group's folder may be the controller's root.
        for (const std::string& folder :
             {"/sys/fs/cgroup/memory" + memory, std::string("/sys/fs/cgroup/memory")})
            if (fileNumber(folder + "/memory.usage_in_bytes") >= 0)
                return room(folder, "/memory.limit_in_bytes", "/memory.usage_in_bytes",
                            "total_inactive_file");
        return kUnlimited;
    }
    if (unified.empty())
        return kUnlimited;
    return room("/sys/fs/cgroup" + (unified == "/" ? std::string() : unified), "/memory.max",
                "/memory.current", "inactive_file");
}
#endif

std::int64_t systemAvailable() {
#ifdef __linux__
    std::int64_t room = kUnlimited;
    const std::int64_t memory = procKilobytes("/proc/meminfo", "MemAvailable");
    if (memory >= 0)
        room = memory + std::max<std::int64_t>(0, procKilobytes("/proc/meminfo", "SwapFree"));
    room = std::min(room, roomUnder(RLIMIT_AS, "VmSize"));
    room = std::min(room, roomUnder(RLIMIT_DATA, "VmData"));
    room = std::min(room, roomInGroup());
    return room;
#else
    return kUnlimited;
#endif
}

MemoryError notEnoughMemory() {
    return MemoryError(QCoreApplication::translate(
                           "imaging", "There is not enough memory for this change to the picture."),
                       false);
}

MemoryError tooLarge() {
    return MemoryError(
        QCoreApplication::translate("imaging", "The picture is too large for this change."), true);
}

// What one transform holds: every image and table it allocates is taken here before the work
// starts, so that a transform that cannot have them all stops before it has done anything.
class Workspace {
public:
    Workspace() : m_limit(memoryAvailable()) {}
    ~Workspace() {
        std::int64_t seen = g_peak.load();
        while (m_used > seen && !g_peak.compare_exchange_weak(seen, m_used)) {
        }
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void take(std::int64_t bytes) {
        if (bytes > m_limit - m_used)
            throw notEnoughMemory();
        m_used += bytes;
    }

    // Counts an image of this size under the 1 GiB rule, without allocating it.
    void takeImage(std::int64_t width, std::int64_t height, QImage::Format format) {
        const int bits = QImage::toPixelFormat(format).bitsPerPixel();
        if (width <= 0 || height <= 0)
            checkDimensions(width, height, bits);  // the picture has no pixels
        const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
        if (width > kMaxPictureBytes || height > kMaxPictureBytes ||
            rowBytes > kMaxPictureBytes / height)
            throw tooLarge();
        take(rowBytes * height);
    }

    QImage image(std::int64_t width, std::int64_t height, QImage::Format format) {
        takeImage(width, height, format);
        try {
            return newImage(width, height, format);
        } catch (const ImagingError&) {
            throw notEnoughMemory();
        }
    }

    template <typename T>
    std::vector<T> buffer(std::int64_t count, T value = T()) {
        take(count * std::int64_t(sizeof(T)));
        return std::vector<T>(size_t(count), value);
    }

private:
    std::int64_t m_limit;
    std::int64_t m_used = 0;
};

// Runs a transform's body with its workspace; memory that runs out anywhere in it (a table, a
// palette, a library's own allocation) ends it with the same error as a refusal beforehand.
template <typename Body>
Picture withMemory(const Body& body) {
    try {
        Workspace workspace;
        return body(workspace);
    } catch (const std::bad_alloc&) {
        throw notEnoughMemory();
    }
}

// Running row bands on every core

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

// The true colour of every index of a palette image, as Qt's own conversion gives it (indices
// beyond the table included).
std::array<QRgb, 256> trueColours(const QImage& indexed) {
    QImage probe(256, 1, QImage::Format_Indexed8);
    if (probe.isNull())
        throw std::bad_alloc();
    probe.setColorTable(indexed.colorTable());
    for (int i = 0; i < 256; ++i) probe.scanLine(0)[i] = uchar(i);
    const QImage rgb = probe.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        throw std::bad_alloc();
    std::array<QRgb, 256> colours{};
    std::memcpy(colours.data(), rgb.constScanLine(0), sizeof colours);
    return colours;
}

QImage trueColour(const Picture& p, Workspace& ws) {
    const QImage& in = p.image();
    if (in.format() == QImage::Format_RGB32)
        return in;
    if (in.format() != QImage::Format_Indexed8) {
        ws.takeImage(in.width(), in.height(), QImage::Format_RGB32);
        QImage converted = in.convertToFormat(QImage::Format_RGB32);
        if (converted.isNull())
            throw std::bad_alloc();
        return converted;
    }
    QImage out = ws.image(in.width(), in.height(), QImage::Format_RGB32);
    const std::array<QRgb, 256> colours = trueColours(in);
    const int w = in.width();
    forRows(in.height(), w, {}, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = in.constScanLine(y);
            auto* d = reinterpret_cast<QRgb*>(line(out, y));
            for (int x = 0; x < w; ++x) d[x] = colours[s[x]];
        }
    });
    return out;
}

Picture withImage(const Picture& like, QImage image, ColorFormat format) {
    return Picture(std::move(image), format, like.xDpi(), like.yDpi());
}

Picture withImage(const Picture& like, QImage image) {
    return withImage(like, std::move(image), like.format());
}

QImage newIndexed(Workspace& ws, int width, int height, const QList<QRgb>& table) {
    QImage out = ws.image(width, height, QImage::Format_Indexed8);
    out.setColorTable(table);
    return out;
}

// A new image of the source's pixel form (and colour table) at the given size.
QImage blankLike(Workspace& ws, const QImage& source, std::int64_t width, std::int64_t height) {
    QImage out = ws.image(width, height, source.format());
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
Picture mapColours(const Picture& source, const Progress& progress, Workspace& ws, const Map& map) {
    const QImage& in = source.image();
    QImage out = blankLike(ws, in, in.width(), in.height());
    const int w = in.width();
    if (isIndexed(source)) {
        for (int y = 0; y < in.height(); ++y)
            std::memcpy(line(out, y), in.constScanLine(y), size_t(w));
        QList<QRgb> table = out.colorTable();
        for (QRgb& c : table) c = map(c);
        out.setColorTable(table);
        report(progress, 100);
        return withImage(source, out);
    }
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
    if (source.isEmpty())
        return source;
    return withMemory([&](Workspace& ws) {
        return mapColours(source, progress, ws, [&lut](QRgb c) {
            return qRgb(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)]);
        });
    });
}

// Lightness in hue-lightness-saturation

// With hue and saturation fixed, each channel c of a colour whose largest and smallest channels
// sum to `sum` (L = sum / 510) becomes A + K·(c − sum/2), where A = 255·L' and K is the ratio of
// the new chroma to the old one. Both depend only on `sum`, so every answer is tabled once, by
// `sum` and c.
using LightnessTable = std::vector<std::uint8_t>;  // [sum * 256 + c]

template <typename NewLightness>
LightnessTable lightnessTable(Workspace& ws, const NewLightness& f) {
    LightnessTable t = ws.buffer<std::uint8_t>(511 * 256);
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

template <typename NewLightness>
Picture changeLightness(const Picture& source, const Progress& progress, const NewLightness& f) {
    if (source.isEmpty())
        return source;
    return withMemory([&](Workspace& ws) {
        const LightnessTable t = lightnessTable(ws, f);
        return mapColours(source, progress, ws, [&t](QRgb c) {
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            const std::uint8_t* row = &t[size_t(std::max({r, g, b}) + std::min({r, g, b})) * 256];
            return qRgb(row[r], row[g], row[b]);
        });
    });
}

// Palettes and colour mapping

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

// Below this many pixels a large palette is searched for each pixel rather than through a
// remembered answer per colour, whose table (32 MiB) would outweigh the picture.
constexpr std::int64_t kRememberedPixels = 1 << 20;

// Nearest palette entry of a 24-bit colour (ties to the lowest index), remembered per colour so
// that a photograph's repeated colours are searched once. Safe to share between threads: every
// thread would store the same answer.
class NearestColour {
public:
    NearestColour(const QList<QRgb>& table, std::int64_t pixels, Workspace& ws) : m_table(table) {
        if (table.size() > 16 && pixels >= kRememberedPixels)
            m_cache = ws.buffer<std::uint16_t>(std::int64_t(1) << 24);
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
QList<QRgb> quantizedPalette(const QImage& rgb, int colours, Workspace& ws) {
    constexpr std::int64_t kSample = 1 << 20;
    const std::int64_t pixels = std::int64_t(rgb.width()) * rgb.height();
    const int step = pixels > kSample ? int(std::ceil(std::sqrt(double(pixels) / kSample))) : 1;
    const int w = (rgb.width() + step - 1) / step, h = (rgb.height() + step - 1) / step;
    std::vector<std::uint8_t> rgba = ws.buffer<std::uint8_t>(std::int64_t(w) * h * 4);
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
                 const Progress& progress, Workspace& ws) {
    const int w = rgb.width(), h = rgb.height();
    QImage out = newIndexed(ws, w, h, table);
    const NearestColour nearest(gray ? QList<QRgb>{} : table, std::int64_t(w) * h, ws);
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
    std::vector<int> current = ws.buffer<int>(std::int64_t(w + 2) * channels),
                     next = ws.buffer<int>(std::int64_t(w + 2) * channels);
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
                const Progress& progress, Workspace& ws) {
    switch (format) {
        case ColorFormat::BlackWhite:
            return toPalette(rgb, grayRamp(2), true, dither, progress, ws);
        case ColorFormat::Gray16:
            return toPalette(rgb, grayRamp(16), true, dither, progress, ws);
        case ColorFormat::Gray256:
            return toPalette(rgb, grayRamp(256), true, dither, progress, ws);
        case ColorFormat::Palette16:
            return toPalette(rgb, quantize ? quantizedPalette(rgb, 16, ws) : standard16(), false,
                             dither, progress, ws);
        case ColorFormat::Palette256:
            return toPalette(rgb, quantize ? quantizedPalette(rgb, 256, ws) : standard256(), false,
                             dither, progress, ws);
        case ColorFormat::TrueColor:
            break;
    }
    return rgb;
}

// Quarter turns and flips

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

Picture quarterTurns(const Picture& source, int turns, const Progress& progress, Workspace& ws) {
    const QImage& in = source.image();
    const bool swap = turns % 2 == 1;
    QImage out =
        blankLike(ws, in, swap ? in.height() : in.width(), swap ? in.width() : in.height());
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
    return withMemory([&](Workspace& ws) {
        const QImage& in = source.image();
        QImage out = blankLike(ws, in, in.width(), in.height());
        forRows(in.height(), in.width(), progress, [&](int y0, int y1) {
            if (isIndexed(source))
                mirrorRows<std::uint8_t>(in, out, horizontal, y0, y1);
            else
                mirrorRows<QRgb>(in, out, horizontal, y0, y1);
        });
        report(progress, 100);
        return withImage(source, out);
    });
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

// Resampling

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

// Result columns x0..x1 of one row across: each the weighted sum of its source pixels, the four
// bytes of a pixel at once. `s` holds the source pixels from position `origin` on.
IMAGING_VECTOR void resampleAcross(const std::uint8_t* s, int origin, std::uint8_t* d, int x0,
                                   int x1, const Contributions& cx) {
    using Bytes4 = std::int32_t __attribute__((vector_size(16)));
    using Bytes8 = std::int32_t __attribute__((vector_size(32)));
    for (int x = x0; x < x1; ++x, d += 4) {
        const std::int32_t* wt = &cx.weights[size_t(x) * size_t(cx.stride)];
        const std::uint8_t* p = s + size_t(cx.first[size_t(x)] - origin) * 4;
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
        d[0] = fixedToByte(sum[0]);
        d[1] = fixedToByte(sum[1]);
        d[2] = fixedToByte(sum[2]);
        d[3] = 255;
    }
}

// One row of the result's width added, with its weight, into a result row's sums.
IMAGING_VECTOR void addWeighted(std::int32_t* sum, const std::uint8_t* s, std::int32_t f,
                                int bytes) {
    for (int i = 0; i < bytes; ++i) sum[i] += f * s[i];
}

// A result row from its sums.
IMAGING_VECTOR void finishRow(const std::int32_t* sum, std::uint8_t* d, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const std::int32_t v = (sum[i] + (1 << (kShift - 1))) >> kShift;
        d[i] = std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    for (int i = 3; i < bytes; i += 4) d[i] = 255;
}

// An axis shrunk more than this many times is first averaged down to kAveragedTo times its new
// size: the filter's windows, and so its tables, then stay in proportion to the result.
constexpr int kWidestWindow = 256;
constexpr int kAveragedTo = 4;

// One axis of a resize: the samples the filter reads (the source's, or averages of runs of
// them) and its weights from those to the result.
struct Axis {
    int from = 0;
    int mid = 0;  // == from when nothing is averaged
    Contributions weights;

    bool averaged() const { return mid != from; }
    // Average m is of source samples [spanStart(m), spanStart(m + 1)).
    int spanStart(int m) const { return int(std::int64_t(m) * from / mid); }
};

Axis axisOf(int from, int to, const Kernel& kernel, Workspace& ws) {
    Axis axis;
    axis.from = from;
    axis.mid = from > std::int64_t(to) * kWidestWindow ? to * kAveragedTo : from;
    // What contributions() allocates.
    const double scale = double(to) / axis.mid;
    const double widen = scale < 1 ? 1 / scale : 1.0;
    const std::int64_t stride = std::int64_t(std::ceil(kernel.support * widen)) * 2 + 2;
    ws.take(std::int64_t(to) * (stride + 2) * 4 + stride * 8);
    axis.weights = contributions(axis.mid, to, kernel);
    return axis;
}

// The four bytes of n true-colour pixels summed, each byte on its own.
void sumBytes(const std::uint8_t* p, int n, std::uint64_t* sum) {
    std::uint64_t s0 = 0, s1 = 0, s2 = 0;
    for (const std::uint8_t* end = p + size_t(n) * 4; p < end; p += 4) {
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
    }
    sum[0] += s0;
    sum[1] += s1;
    sum[2] += s2;
}

// The same for palette pixels: how often each index comes, then its colour that many times.
void sumIndexed(const std::uint8_t* p, int n, const std::array<QRgb, 256>& colours,
                std::uint64_t* sum) {
    if (n < 1024) {
        for (int i = 0; i < n; ++i)
            sumBytes(reinterpret_cast<const std::uint8_t*>(&colours[p[i]]), 1, sum);
        return;
    }
    std::array<std::uint32_t, 256> counts{};
    for (const std::uint8_t* end = p + n; p < end; ++p) ++counts[*p];
    for (size_t i = 0; i < 256; ++i) {
        const auto* c = reinterpret_cast<const std::uint8_t*>(&colours[i]);
        for (int k = 0; k < 3; ++k) sum[k] += std::uint64_t(counts[i]) * c[k];
    }
}

// The rounded average of the bytes summed over n pixels.
inline std::uint8_t averageByte(std::uint64_t sum, std::uint64_t n) {
    return std::uint8_t((sum + n / 2) / n);
}

// A run of result columns, resampled row by row down the source. Each source row is resampled
// across into `row`; the rows of the filter's samples down are added into the sums of every
// result row whose window holds them (a ring of those open), and a result row is written once
// its last sample is in.
struct Strip {
    int x0 = 0, x1 = 0;
    int readFrom = 0, readTo = 0;       // the samples across the filter reads for these columns
    std::vector<std::uint8_t> samples;  // those samples as true colour, when not read in place
    std::vector<std::uint8_t> row;
    std::vector<std::uint64_t> averages;  // a run of rows being averaged down
    std::vector<std::int32_t> sums;       // ring × (x1 − x0) × 4
    int averageRow = 0;                   // the average down being summed
    int averageEnd = 0;                   // and the source row after its last
    int openFrom = 0, openTo = 0;         // result rows open
};

class Resampler {
public:
    Resampler(const QImage& in, int width, int height, const Kernel& kernel, Workspace& ws)
        : m_in(in),
          m_height(height),
          m_indexed(in.format() == QImage::Format_Indexed8),
          m_out(ws.image(width, height, QImage::Format_RGB32)),
          m_across(axisOf(in.width(), width, kernel, ws)),
          m_down(axisOf(in.height(), height, kernel, ws)) {
        if (m_indexed)
            m_colours = trueColours(in);
        openingRows(ws);
        const std::int64_t work = std::int64_t(in.height()) * std::max(in.width(), width);
        const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
        const int strips = work < kSerialPixels ? 1 : std::clamp(width / 8, 1, threads);
        const Contributions& cx = m_across.weights;
        for (int i = 0; i < strips; ++i) {
            Strip s;
            s.x0 = int(std::int64_t(width) * i / strips);
            s.x1 = int(std::int64_t(width) * (i + 1) / strips);
            s.readFrom = m_across.mid;
            for (int x = s.x0; x < s.x1; ++x) {
                s.readFrom = std::min(s.readFrom, cx.first[size_t(x)]);
                s.readTo = std::max(s.readTo, cx.first[size_t(x)] + cx.count[size_t(x)]);
            }
            const std::int64_t bytes = std::int64_t(s.x1 - s.x0) * 4;
            if (m_indexed || m_across.averaged())
                s.samples = ws.buffer<std::uint8_t>(std::int64_t(s.readTo - s.readFrom) * 4);
            s.row = ws.buffer<std::uint8_t>(bytes);
            if (m_down.averaged()) {
                s.averages = ws.buffer<std::uint64_t>(bytes);
                s.averageEnd = m_down.spanStart(1);
            }
            s.sums = ws.buffer<std::int32_t>(m_ring * bytes);
            m_strips.push_back(std::move(s));
        }
    }

    QImage run(const Progress& progress) {
        const int rows = m_in.height();
        const int steps = std::min(rows, progress ? 10 : 1);
        for (int step = 0; step < steps; ++step) {
            const int a = int(std::int64_t(rows) * step / steps);
            const int b = int(std::int64_t(rows) * (step + 1) / steps);
            if (m_strips.size() == 1)
                rowsOf(m_strips.front(), a, b);
            else
                QtConcurrent::blockingMap(m_strips, [&](Strip& s) { rowsOf(s, a, b); });
            report(progress, 99 * (step + 1) / steps);
        }
        return m_out;
    }

private:
    // Result row Y reads samples down from first(Y) to last(Y); made monotonic (the even-count
    // padding may move a window's start back by one), they say when a row opens and closes.
    void openingRows(Workspace& ws) {
        const Contributions& cy = m_down.weights;
        m_opens = ws.buffer<int>(m_height);
        m_closes = ws.buffer<int>(m_height);
        int last = 0;
        for (int y = 0; y < m_height; ++y) {
            last = std::max(last, cy.first[size_t(y)] + cy.count[size_t(y)] - 1);
            m_closes[size_t(y)] = last;
        }
        int first = std::numeric_limits<int>::max();
        for (int y = m_height - 1; y >= 0; --y) {
            first = std::min(first, cy.first[size_t(y)]);
            m_opens[size_t(y)] = first;
        }
        // The most rows open at once: just after the rows that open at one sample have opened.
        m_ring = 1;
        for (int lo = 0, hi = 0; hi < m_height;) {
            const int at = m_opens[size_t(hi)];
            while (hi < m_height && m_opens[size_t(hi)] <= at) ++hi;
            while (m_closes[size_t(lo)] < at) ++lo;
            m_ring = std::max(m_ring, hi - lo);
        }
    }

    // The samples across of source row y for the strip, as true colour.
    const std::uint8_t* samplesOf(Strip& s, int y, int& origin) const {
        const std::uint8_t* in = m_in.constScanLine(y);
        if (!m_indexed && !m_across.averaged()) {
            origin = 0;
            return in;
        }
        origin = s.readFrom;
        auto* d = reinterpret_cast<QRgb*>(s.samples.data());
        if (!m_across.averaged()) {
            for (int x = s.readFrom; x < s.readTo; ++x) d[x - s.readFrom] = m_colours[in[x]];
            return s.samples.data();
        }
        for (int m = s.readFrom; m < s.readTo; ++m) {
            const int a = m_across.spanStart(m), b = m_across.spanStart(m + 1);
            std::uint64_t sum[4] = {};
            if (m_indexed)
                sumIndexed(in + a, b - a, m_colours, sum);
            else
                sumBytes(in + size_t(a) * 4, b - a, sum);
            const auto n = std::uint64_t(b - a);
            std::uint8_t* o = s.samples.data() + size_t(m - s.readFrom) * 4;
            for (int k = 0; k < 3; ++k) o[k] = averageByte(sum[k], n);
            o[3] = 255;
        }
        return s.samples.data();
    }

    void rowsOf(Strip& s, int y0, int y1) {
        const int bytes = (s.x1 - s.x0) * 4;
        for (int y = y0; y < y1; ++y) {
            int origin = 0;
            const std::uint8_t* samples = samplesOf(s, y, origin);
            resampleAcross(samples, origin, s.row.data(), s.x0, s.x1, m_across.weights);
            if (!m_down.averaged()) {
                addDown(s, y, s.row.data());
                continue;
            }
            for (int i = 0; i < bytes; ++i) s.averages[size_t(i)] += s.row[size_t(i)];
            if (y + 1 < s.averageEnd)
                continue;
            const int m = s.averageRow;
            const std::uint64_t n = std::uint64_t(s.averageEnd - m_down.spanStart(m));
            for (int i = 0; i < bytes; ++i) {
                s.row[size_t(i)] = averageByte(s.averages[size_t(i)], n);
                s.averages[size_t(i)] = 0;
            }
            addDown(s, m, s.row.data());
            ++s.averageRow;
            s.averageEnd = m_down.spanStart(m + 2);
        }
    }

    // Sample r down, resampled across, into the sums of the result rows that read it.
    void addDown(Strip& s, int r, const std::uint8_t* row) {
        const Contributions& cy = m_down.weights;
        const int bytes = (s.x1 - s.x0) * 4;
        const auto sumsOf = [&](int y) { return &s.sums[size_t(y % m_ring) * size_t(bytes)]; };
        while (s.openTo < m_height && m_opens[size_t(s.openTo)] <= r) {
            std::fill_n(sumsOf(s.openTo), bytes, 0);
            ++s.openTo;
        }
        for (int y = s.openFrom; y < s.openTo; ++y) {
            const int k = r - cy.first[size_t(y)];
            if (k < 0 || k >= cy.count[size_t(y)])
                continue;
            const std::int32_t f = cy.weights[size_t(y) * size_t(cy.stride) + size_t(k)];
            if (f != 0)
                addWeighted(sumsOf(y), row, f, bytes);
        }
        while (s.openFrom < s.openTo && m_closes[size_t(s.openFrom)] <= r) {
            finishRow(sumsOf(s.openFrom), line(m_out, s.openFrom) + size_t(s.x0) * 4, bytes);
            ++s.openFrom;
        }
    }

    const QImage& m_in;
    const int m_height;
    const bool m_indexed;
    std::array<QRgb, 256> m_colours{};
    QImage m_out;  // first, so that a result too large is refused before anything else
    const Axis m_across, m_down;
    std::vector<int> m_opens, m_closes;
    int m_ring = 1;
    std::vector<Strip> m_strips;
};

// Resampled across, then down, row by row: nothing of the source's size is held besides the
// source itself.
QImage resample(const QImage& in, int width, int height, const Kernel& kernel, Workspace& ws,
                const Progress& progress) {
    Resampler resampler(in, width, height, kernel, ws);
    return resampler.run(progress);
}

// Maps a resampled true-colour image back to a palette picture's own palette.
QImage toOwnPalette(const QImage& rgb, const Picture& source, const Progress& progress,
                    Workspace& ws) {
    const QList<QRgb> table = source.image().colorTable();
    const bool gray = source.format() == ColorFormat::BlackWhite ||
                      source.format() == ColorFormat::Gray16 ||
                      source.format() == ColorFormat::Gray256;
    return toPalette(rgb, table, gray, false, progress, ws);
}

[[noreturn]] void invalidSize() {
    throw ImagingError(QCoreApplication::translate("imaging", "Invalid resize parameters"));
}

}  // namespace

// The transforms

std::int64_t memoryAvailable() {
    const std::int64_t limit = g_limit.load();
    return limit > 0 ? limit : systemAvailable();
}

void setMemoryLimit(std::int64_t bytes) {
    g_limit.store(std::max<std::int64_t>(0, bytes));
}

std::int64_t peakMemory() {
    return g_peak.load();
}

void resetPeakMemory() {
    g_peak.store(0);
}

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
        return withMemory([&](Workspace& ws) { return quarterTurns(source, turns, progress, ws); });
    }
    const QImage& in = source.image();
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int w = in.width(), h = in.height();
    // The bounding box, ignoring the last millionth of a pixel that rounding leaves.
    const double bw = std::abs(w * c) + std::abs(h * s), bh = std::abs(w * s) + std::abs(h * c);
    const auto ow = std::max<std::int64_t>(1, std::int64_t(std::ceil(bw - 1e-6))),
               oh = std::max<std::int64_t>(1, std::int64_t(std::ceil(bh - 1e-6)));
    return withMemory([&](Workspace& ws) {
        QImage out = blankLike(ws, in, ow, oh);
        // A destination pixel centre, taken back by the turn, falls into its source pixel.
        // Along a row the source position moves by a fixed step, kept in 32.32 fixed point.
        if (isIndexed(source))
            turnRows<std::uint8_t>(in, out, c, s,
                                   std::uint8_t(nearestIndex(in.colorTable(), 255, 255, 255)),
                                   progress);
        else
            turnRows<QRgb>(in, out, c, s, qRgb(255, 255, 255), progress);
        report(progress, 100);
        return withImage(source, out);
    });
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
    if (source.isEmpty())
        return source;
    return withMemory([&](Workspace& ws) {
        if (!isIndexed(source) ||
            (f != ColorFormat::BlackWhite && f != ColorFormat::Gray16 && f != ColorFormat::Gray256))
            return mapColours(source, progress, ws, invert);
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
        QImage out = blankLike(ws, in, in.width(), in.height());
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
    });
}

Picture filter(const Picture& source, Filter which, const Progress& progress) {
    if (source.isEmpty() || source.width() < 3 || source.height() < 3) {
        report(progress, 100);
        return source;
    }
    return withMemory([&](Workspace& ws) {
        const int w = source.width(), h = source.height();
        QImage out = ws.image(w, h, QImage::Format_RGB32);
        const QImage in = trueColour(source, ws);
        const auto run = [&](auto rows) {
            forRows(h, w, progress, [&](int y0, int y1) {
                // The outermost rows and columns keep their values.
                for (int y = y0; y < y1; ++y) {
                    const auto* s = reinterpret_cast<const QRgb*>(in.constScanLine(y));
                    auto* d = reinterpret_cast<QRgb*>(line(out, y));
                    if (y == 0 || y == h - 1) {
                        std::memcpy(d, s, size_t(w) * sizeof(QRgb));
                    } else {
                        d[0] = s[0];
                        d[w - 1] = s[w - 1];
                    }
                }
                const int a = std::max(y0, 1), b = std::min(y1, h - 1);
                if (a < b)
                    rows(in, out, a, b);
            });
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
    });
}

Picture brightness(const Picture& source, double step, const Progress& progress) {
    return changeLightness(source, progress, [step](double l) { return l + step; });
}

Picture contrast(const Picture& source, bool increase, const Progress& progress) {
    const auto curve = [](double l) { return (1 + std::sin((l - 0.5) * std::numbers::pi)) / 2; };
    return changeLightness(source, progress, [&](double l) {
        const double half = (curve(l) - l) / 2;
        return increase ? l + half : l - half;
    });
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
    return withMemory([&](Workspace& ws) {
        const QImage& in = source.image();
        QImage out = newIndexed(ws, in.width(), in.height(), grayRamp(256));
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
    });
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
    return withMemory([&](Workspace& ws) {
        const QImage& in = source.image();
        const int width = int(w - left - right), height = int(h - top - bottom);
        QImage out = blankLike(ws, in, width, height);
        const int pixelBytes = in.depth() / 8;  // the held forms: 8 or 32 bits a pixel
        forRows(height, width, progress, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(line(out, y), in.constScanLine(top + y) + qsizetype(left) * pixelBytes,
                            size_t(width) * size_t(pixelBytes));
        });
        report(progress, 100);
        return withImage(source, out);
    });
}

Picture resize(const Picture& source, int width, int height, ResizeFilter which,
               std::optional<ColorFormat> format, const Progress& progress) {
    if (width < 1 || height < 1)
        invalidSize();
    if (source.isEmpty())
        return source;
    return withMemory([&](Workspace& ws) {
        const ColorFormat target = format.value_or(source.format());
        const bool mapped = target != ColorFormat::TrueColor;
        // Palette results are mapped in the last tenth of the progress.
        Progress part;
        if (progress && mapped)
            part = [&progress](int p) { progress(std::min(p, 99) * 9 / 10); };
        // The held forms are read as they are; anything else is made true colour first.
        const QImage& held = source.image();
        const QImage in =
            held.format() == QImage::Format_RGB32 || held.format() == QImage::Format_Indexed8
                ? held
                : trueColour(source, ws);
        const QImage rgb =
            resample(in, width, height, kernelOf(which), ws, mapped ? part : progress);
        QImage out = rgb;
        if (mapped) {
            Progress rest;
            if (progress)
                rest = [&progress](int p) { progress(90 + std::min(p, 99) / 10); };
            out = target == source.format() && isIndexed(source)
                      ? toOwnPalette(rgb, source, rest, ws)
                      : inFormat(rgb, target, true, false, rest, ws);
        }
        report(progress, 100);
        return withImage(source, out, target);
    });
}

Picture stretch(const Picture& source, int width, int height, const Progress& progress) {
    if (width < 1 || height < 1)
        invalidSize();
    if (source.isEmpty())
        return source;
    return withMemory([&](Workspace& ws) {
        const QImage& in = source.image();
        QImage out = blankLike(ws, in, width, height);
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
        std::vector<std::pair<int, int>> xs = ws.buffer<std::pair<int, int>>(width);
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
    });
}

Picture convertFormat(const Picture& source, ColorFormat format, bool quantize, bool dither,
                      const Progress& progress) {
    if (source.isEmpty() || format == source.format()) {
        report(progress, 100);
        return source;
    }
    return withMemory([&](Workspace& ws) {
        const QImage out = inFormat(trueColour(source, ws), format, quantize, dither, progress, ws);
        report(progress, 100);
        return withImage(source, out, format);
    });
}

QSize proposedSize(const Picture& picture) {
    return {std::min(picture.width(), kProposedWidth), std::min(picture.height(), kProposedHeight)};
}

bool exceedsProposedSize(const Picture& picture) {
    return picture.width() > kProposedWidth || picture.height() > kProposedHeight;
}

}  // namespace imaging
