// The picture editor's transforms on a 6000 × 4000 true-colour photograph.
//   bench_imaging generate <file.ppm>            writes the photograph (the same every run)
//   bench_imaging apply <transform> <in> <out>   reads a picture, transforms it, writes it, as
//                                                bench/run.sh times ImageMagick and vips doing
//   bench_imaging measure [transform ...]        each transform in memory, best of three
//   bench_imaging list                           the transform names
//   bench_imaging pages <folder>                 a 50-page TIFF: opened (page count and first
//                                                page shown) and its pages turned one by one

#include "platform/imaging/formats.h"
#include "platform/imaging/tiff.h"
#include "platform/imaging/transforms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using imaging::ColorFormat;
using imaging::Picture;
using imaging::ResizeFilter;

// Pairs the name that list prints and that apply and measure match against with the function that
// turns a source picture into its transformed result.
struct Transform {
    const char* name;
    std::function<Picture(const Picture&)> run;
};

// The table is built on the first call only, since a function-local static is initialised once,
// and find hands out pointers into it that stay valid for the whole run.
const std::vector<Transform>& transforms() {
    static const std::vector<Transform> all = {
        {"rotate90", [](const Picture& p) { return imaging::rotate(p, 90); }},
        {"rotate180", [](const Picture& p) { return imaging::rotate(p, 180); }},
        {"rotate270", [](const Picture& p) { return imaging::rotate(p, 270); }},
        {"rotate45", [](const Picture& p) { return imaging::rotate(p, 45); }},
        {"flip_horizontal", [](const Picture& p) { return imaging::flipHorizontal(p); }},
        {"flip_vertical", [](const Picture& p) { return imaging::flipVertical(p); }},
        {"negative", [](const Picture& p) { return imaging::negative(p); }},
        {"sharpen", [](const Picture& p) { return imaging::filter(p, imaging::Filter::Sharpen); }},
        {"smooth", [](const Picture& p) { return imaging::filter(p, imaging::Filter::Smooth); }},
        {"edge_detection",
         [](const Picture& p) { return imaging::filter(p, imaging::Filter::EdgeDetection); }},
        {"emboss", [](const Picture& p) { return imaging::filter(p, imaging::Filter::Emboss); }},
        {"brightness", [](const Picture& p) { return imaging::brightness(p, 0.03); }},
        {"contrast", [](const Picture& p) { return imaging::contrast(p, true); }},
        {"gamma", [](const Picture& p) { return imaging::gamma(p, 2.2); }},
        {"gray", [](const Picture& p) { return imaging::toGray(p); }},
        {"crop", [](const Picture& p) { return imaging::crop(p, 500, 500, 500, 500); }},
        {"resize_triangle",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::Triangle); }},
        {"resize_hermite",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::Hermite); }},
        {"resize_bell",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::Bell); }},
        {"resize_bspline",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::BSpline); }},
        {"resize_lanczos3",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::Lanczos3); }},
        {"resize_mitchell",
         [](const Picture& p) { return imaging::resize(p, 3000, 2000, ResizeFilter::Mitchell); }},
        {"stretch", [](const Picture& p) { return imaging::stretch(p, 3000, 2000); }},
        {"to_256_colours_dithered",
         [](const Picture& p) {
             return imaging::convertFormat(p, ColorFormat::Palette256, true, true);
         }},
        {"to_256_colours",
         [](const Picture& p) {
             return imaging::convertFormat(p, ColorFormat::Palette256, true, false);
         }},
        {"to_16_grays_dithered",
         [](const Picture& p) {
             return imaging::convertFormat(p, ColorFormat::Gray16, false, true);
         }},
        {"to_black_and_white_dithered",
         [](const Picture& p) {
             return imaging::convertFormat(p, ColorFormat::BlackWhite, false, true);
         }},
    };
    return all;
}

// A photograph-like picture: a sky gradient, soft hills, a few hard-edged objects, fine texture
// and sensor noise from a fixed generator, so every run sees the same pixels.
QImage photograph(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QList<int> rows;
    for (int y = 0; y < height; ++y) rows << y;
    QtConcurrent::blockingMap(rows, [&](int y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Each row starts from its own seed, which depends only on y, so the parallel map gives
        // the same noise whatever order the threads take the rows in.
        std::uint32_t seed = 2463534242u ^ std::uint32_t(y) * 2654435761u;
        for (int x = 0; x < width; ++x) {
            // Three shift-and-xor steps advance the seed once per pixel; only the last step's
            // result feeds the noise below.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // u and v run from 0 at the left and top edges towards 1, so the same shapes land at
            // the same relative places at any size.
            const double u = double(x) / width, v = double(y) / height;
            // The horizon's height wavers with two sine waves, staying between 0.42 and 0.68 of
            // the height. Because v grows downwards, pixels with v below it are sky.
            const double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.05 * std::sin(u * 23.0 + 1.3);
            double r, g, b;
            if (v < hill) {  // sky
                r = 90 + 110 * v;
                g = 140 + 80 * v;
                b = 230 - 30 * v;
            } else {  // grass with texture
                // t is a sine pattern between 0 and 1 whose phase shifts with y, so the grass
                // shows slanting stripes rather than flat colour.
                const double t = 0.5 + 0.5 * std::sin(x * 0.31 + std::sin(y * 0.17) * 3.0);
                r = 50 + 40 * t;
                g = 110 + 60 * t - 40 * (v - hill);
                b = 40 + 20 * t;
            }
            // The lowest fifth of the picture is split into 48-pixel cells. Each cell's hash sets
            // how much its disc's squared radius exceeds 12², by 0 to 99, and its hue from 0 to
            // 359 degrees. The three cosines, with phases about a third of a turn apart, turn that
            // hue into red, green and blue, each between 50 and 250.
            if (v > 0.8) {  // a bed of flowers in every hue
                const int cx = x / 48, cy = y / 48;
                const std::uint32_t cell =
                    std::uint32_t(cx) * 73856093u ^ std::uint32_t(cy) * 19349663u;
                const int ox = x % 48 - 24, oy = y % 48 - 24;
                if (ox * ox + oy * oy < 12 * 12 + int(cell % 100)) {
                    const double hue = (cell % 360) * 3.14159265 / 180;
                    r = 150 + 100 * std::cos(hue);
                    g = 150 + 100 * std::cos(hue - 2.094);
                    b = 150 + 100 * std::cos(hue + 2.094);
                }
            }
            // dy is scaled by 2/3 so that, on a 3:2 picture such as 6000 × 4000, both offsets are
            // in units of the width and the ball comes out round. Its radius is about 0.077 of the
            // width, about 465 pixels at 6000.
            const double dx = u - 0.3, dy = (v - 0.6) * 2.0 / 3.0;
            if (dx * dx + dy * dy < 0.006) {  // a red ball, lit from the upper left
                // Shade falls with the distance from a point up and to the left of the centre, so
                // the ball is brightest there. At the centre it is 1.1 − 40 × 0.0018 = 1.028, and
                // it never drops below 0.2.
                const double shade =
                    1.1 - 40.0 * ((dx + 0.03) * (dx + 0.03) + (dy + 0.03) * (dy + 0.03));
                r = 230 * std::max(shade, 0.2);
                g = 40 * std::max(shade, 0.2);
                b = 50 * std::max(shade, 0.2);
            }
            if (u > 0.62 && u < 0.8 && v > 0.35 && v < 0.75) {  // a house with windows
                // Windows fall where both fractional parts are below one half. At 6000 × 4000 that
                // means 100-pixel columns and roughly 133-pixel rows, half of each lit.
                const bool window = std::fmod(u * 60, 1.0) < 0.5 && std::fmod(v * 30, 1.0) < 0.5;
                r = window ? 250 : 180;
                g = window ? 240 : 150;
                b = window ? 160 : 120;
            }
            // The same noise, from −6 to +6, goes on all three channels, and clamping keeps each
            // channel within 0 to 255.
            const int noise = int(seed % 13) - 6;
            line[x] = qRgb(std::clamp(int(r) + noise, 0, 255), std::clamp(int(g) + noise, 0, 255),
                           std::clamp(int(b) + noise, 0, 255));
        }
    });
    return image;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
// On x86-64 with GCC, this builds an AVX2 copy and a plain copy of each row function, and the one
// run is picked by the processor at load time. AddressSanitizer builds leave this out.
#define ROW_VECTOR __attribute__((target_clones("avx2", "default")))
#else
#define ROW_VECTOR
#endif

// A PPM row into the held true-colour form and back. The row's length and pointers are the
// functions' own, so that the compiler knows no pixel written changes them.
ROW_VECTOR void expandRow(const uchar* __restrict s, QRgb* __restrict d, int width) {
    // The PPM bytes come in red, green, blue order, three per pixel. qRgb fills the alpha byte
    // with opaque.
    for (int x = 0; x < width; ++x) d[x] = qRgb(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
}

ROW_VECTOR void packRow(const QRgb* __restrict s, uchar* __restrict d, int width) {
    for (int x = 0; x < width; ++x) {
        d[3 * x] = uchar(qRed(s[x]));
        d[3 * x + 1] = uchar(qGreen(s[x]));
        d[3 * x + 2] = uchar(qBlue(s[x]));
    }
}

// s holds one palette index per pixel, and the colour table turns each index into the three bytes
// the PPM expects.
void packIndexedRow(const uchar* s, const QRgb* table, uchar* d, int width) {
    for (int x = 0; x < width; ++x, d += 3) {
        const QRgb c = table[s[x]];
        d[0] = uchar(qRed(c));
        d[1] = uchar(qGreen(c));
        d[2] = uchar(qBlue(c));
    }
}

// Binary PPM (P6, 8 bits): read through a map of the file, as vips reads it, and written in
// blocks of rows, so that the comparison is about the transforms.
QImage readPpm(const QString& name) {
    QFile file(name);
    // A missing, unreadable or empty file gives a null image, which is what the apply mode checks
    // for.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    // The whole file is mapped, so the header scan and the rows read straight from the mapping.
    // The pixels are copied into the image before the file closes.
    const auto* data = file.map(0, file.size());
    if (!data)
        return {};
    const qint64 size = file.size();
    qint64 at = 0;
    QByteArray word;
    QList<int> numbers;
    int fields = 0;
    // Four words (P6, width, height, 255) with comments between, and one white space after.
    while (fields < 4 && at < size) {
        const char c = char(data[at++]);
        // A comment is skipped up to its newline but not past it, and that newline then ends any
        // word that came before it.
        if (c == '#') {
            while (at < size && data[at] != '\n') ++at;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word.isEmpty())
            continue;
        // The words after "P6" are width, height and the largest value, which must be 255. A file
        // that stops right after 255, with no whitespace, is left with fewer than three numbers.
        if (fields > 0)
            numbers << word.toInt();
        else if (word != "P6")
            return {};
        ++fields;
        word.clear();
    }
    if (numbers.size() != 3 || numbers[2] != 255)
        return {};
    QImage image = imaging::newImage(numbers[0], numbers[1], QImage::Format_RGB32);
    const int width = image.width();  // asked once: the loop below runs for every pixel
    const qsizetype rowBytes = qsizetype(width) * 3;
    // A file too short for width × height × 3 pixel bytes is rejected, while extra bytes after the
    // pixels are ignored.
    if (size - at < rowBytes * image.height())
        return {};
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) rows << y;
    // Each row is copied into its own scan line, so the parallel jobs never write the same memory.
    QtConcurrent::blockingMap(rows, [&](int y) {
        expandRow(data + at + y * rowBytes, reinterpret_cast<QRgb*>(bits + y * stride), width);
    });
    return image;
}

bool writePpm(const QImage& image, const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The header is written in the same four-word form that readPpm parses.
    file.write(
        QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1());
    const QList<QRgb> table = image.colorTable();
    const bool indexed = image.format() == QImage::Format_Indexed8;
    // Indexed and 32-bit pictures are read in place, while any other format is converted once to
    // 32-bit first.
    const QImage rgb = indexed || image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();  // asked once: the loop below runs for every pixel
    const qsizetype rowBytes = qsizetype(width) * 3;
    // block is the number of rows that fit in 1 MiB. For a width of 6000, a row is 18,000 bytes
    // and a block is 58 rows, so 4000 rows take 69 writes, the last one holding 56 rows. The max
    // with 1 keeps one row per write when a single row is larger than 1 MiB.
    const int block = std::max(1, int((1 << 20) / std::max<qsizetype>(rowBytes, 1)));
    QByteArray buffer(rowBytes * block, Qt::Uninitialized);
    for (int y0 = 0; y0 < image.height(); y0 += block) {
        const int rows = std::min(block, image.height() - y0);
        QList<int> each;
        for (int r = 0; r < rows; ++r) each << r;
        uchar* out = reinterpret_cast<uchar*>(buffer.data());
        QtConcurrent::blockingMap(each, [&](int r) {
            uchar* d = out + r * rowBytes;
            const uchar* s = rgb.constScanLine(y0 + r);
            if (indexed)
                packIndexedRow(s, table.constData(), d, width);
            else
                packRow(reinterpret_cast<const QRgb*>(s), d, width);
        });
        // A short write makes the function report failure, which main turns into exit status 1.
        if (file.write(buffer.constData(), rowBytes * rows) != rowBytes * rows)
            return false;
    }
    return true;
}

// The process clock adds up processor time over all threads, so a transform spread over eight busy
// threads shows about eight times its wall time.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Names are compared exactly, with a linear search, and an unknown name yields null, which main
// answers with the usage text.
const Transform* find(const char* name) {
    for (const Transform& t : transforms())
        if (qstrcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_imaging generate <file.ppm> | apply <transform> <in> <out> | "
                 "measure | list | pages <folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Each mode is picked by its word together with an exact argument count, and anything that
    // matches none of them falls through to usage at the end.
    if (args.size() == 3 && args[1] == "generate")
        return writePpm(photograph(6000, 4000), args[2]) ? 0 : 1;
    if (args.size() == 2 && args[1] == "list") {
        for (const Transform& t : transforms()) std::printf("%s\n", t.name);
        return 0;
    }
    if (args.size() == 5 && args[1] == "apply") {
        const Transform* t = find(argv[2]);
        if (!t)
            return usage();
        const QImage in = readPpm(args[3]);
        if (in.isNull())
            return 1;
        const Picture result = t->run(Picture(in));
        return writePpm(result.image(), args[4]) ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == "pages") {
        // Scanned letter pages at 200 dpi, as a document feeder delivers them: true colour (JPEG)
        // and black and white (G4) in turn.
        const QString path = args[2] + QStringLiteral("/pages50.tif");
        // Page 0 and every even page get the colour picture, and the odd pages get its dithered
        // black-and-white copy.
        const Picture colour(photograph(1700, 2200).convertToFormat(QImage::Format_RGB32),
                             ColorFormat::TrueColor, 200, 200);
        const Picture mono = imaging::convertFormat(colour, ColorFormat::BlackWhite, false, true);
        {
            // The writer's scope ends at the closing brace, before any timed read of the file.
            imaging::TiffWriter writer(path);
            for (int page = 0; page < 50; ++page) writer.addPage(page % 2 ? mono : colour);
        }
        QElapsedTimer clock;
        double best = 1e18;
        for (int run = 0; run < 3; ++run) {
            clock.start();
            // Pages are numbered from 1 here: the open reads page 1, and the turning loop below
            // reads pages 2 to 50.
            const int count = imaging::imageCount(path);
            const Picture first = imaging::readImage(path, 1);
            best = std::min(best, clock.nsecsElapsed() / 1e6);
            // A wrong page count or an empty first page ends the run with status 1 instead of
            // printing a time.
            if (count != 50 || first.isEmpty())
                return 1;
        }
        std::printf("tiff50_open %.1f ms\n", best);
        clock.start();
        for (int page = 2; page <= 50; ++page)
            if (imaging::readImage(path, page).isEmpty())
                return 1;
        // The time for reading 49 pages is divided by 49 to give the time per page turn.
        std::printf("tiff50_turn_page %.1f ms\n", clock.nsecsElapsed() / 1e6 / 49);
        std::printf("tiff50_bytes %lld\n", static_cast<long long>(QFile(path).size()));
        return 0;
    }
    if (args.size() >= 2 && args[1] == "measure") {
        // With no names given, every transform runs; otherwise only those named.
        const QStringList only = args.mid(2);
        const Picture source(photograph(6000, 4000));
        std::printf("imaging_threads %d\n", QThreadPool::globalInstance()->maxThreadCount());
        for (const Transform& t : transforms()) {
            if (!only.isEmpty() && !only.contains(QString::fromLatin1(t.name)))
                continue;
            // The best wall time and the best processor time are kept separately, so the two
            // printed figures may come from different runs.
            double best = 1e18, bestCpu = 1e18;
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer clock;
                clock.start();
                const double cpu = cpuMs();
                const Picture result = t.run(source);
                best = std::min(best, clock.nsecsElapsed() / 1e6);
                bestCpu = std::min(bestCpu, cpuMs() - cpu);
            }
            // The processor time of all threads tells more than the clock on a busy machine.
            std::printf("imaging_%s %.1f ms (processor %.1f ms)\n", t.name, best, bestCpu);
            // Flushing after each line lets the results appear one by one while the later
            // transforms are still running.
            std::fflush(stdout);
        }
        return 0;
    }
    return usage();
}
