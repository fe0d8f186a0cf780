/*
 * Checks the picture transforms on small hand-built pictures whose exact colours or palette
 * indices are compared: turns, flips, negatives, 3 × 3 filters, brightness, contrast and gamma,
 * gray, crop, resize and stretch, and format conversion with and without dithering or quantizing.
 * truePicture and palettePicture build pictures from rows, pixels and indices read them back, and
 * errorOf turns an ImagingError into its text. The later tests run every transform, from
 * everyTransform or their own lists, under shared rules: a memory limit set through MemoryLimit
 * refuses the work before progress starts, an oversized result is refused with nothing allocated,
 * a progress callback that throws stops the work, and four threads give the same result as one.
 */
#include "platform/imaging/transforms.h"

#include <QThreadPool>
#include <QtTest>

#include <cstring>
#include <functional>

using imaging::ColorFormat;
using imaging::Picture;
using Rows = QList<QList<QRgb>>;
using Transform = std::function<Picture(const Picture&, const imaging::Progress&)>;

// Registered so that Picture and Transform can be QTest data columns and be read back by QFETCH.
Q_DECLARE_METATYPE(Picture)
Q_DECLARE_METATYPE(Transform)

namespace {

// The width comes from the first row, so every row must be as long. The resolutions default to 0.
Picture truePicture(const Rows& rows, int xDpi = 0, int yDpi = 0) {
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, rows[y][x]);
    return Picture(image, ColorFormat::TrueColor, xDpi, yDpi);
}

// Writes the index bytes straight into each scan line, because Indexed8 uses one byte a pixel. The
// format is passed in because the image alone does not tell a gray palette from a colour one.
Picture palettePicture(const QList<QList<int>>& indices, const QList<QRgb>& table,
                       ColorFormat format) {
    QImage image(int(indices[0].size()), int(indices.size()), QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.scanLine(y)[x] = uchar(indices[y][x]);
    return Picture(image, format);
}

// Evenly spaced grays from black to white. 16 levels step by 17, 2 levels give black and white,
// and with 256 levels entry i is gray i.
QList<QRgb> ramp(int levels) {
    QList<QRgb> table;
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        table << qRgb(v, v, v);
    }
    return table;
}

// Reads through QImage::pixel, so an indexed picture gives the colours of its table entries rather
// than its indices.
Rows pixels(const Picture& picture) {
    Rows rows;
    for (int y = 0; y < picture.height(); ++y) {
        rows << QList<QRgb>{};
        for (int x = 0; x < picture.width(); ++x) rows.last() << picture.image().pixel(x, y);
    }
    return rows;
}

// Reads the raw index bytes, which has meaning only for Indexed8 pictures.
QList<QList<int>> indices(const Picture& picture) {
    QList<QList<int>> rows;
    for (int y = 0; y < picture.height(); ++y) {
        rows << QList<int>{};
        for (int x = 0; x < picture.width(); ++x) rows.last() << picture.image().scanLine(y)[x];
    }
    return rows;
}

QRgb gray(int v) {
    return qRgb(v, v, v);
}

// Six distinct colours, named for reading the turned layouts.
const QRgb A = qRgb(10, 0, 0), B = qRgb(20, 0, 0), C = qRgb(30, 0, 0), D = qRgb(40, 0, 0),
           E = qRgb(50, 0, 0), F = qRgb(60, 0, 0), W = qRgb(255, 255, 255), K = qRgb(0, 0, 0),
           R = qRgb(255, 0, 0);

// A photograph-like picture: smooth gradients with some detail, the same every run.
Picture photo(int width, int height) {
    // Red rises across, green rises down and blue follows the diagonals, with small modular terms
    // added for detail. The & 255 keeps each channel in range, and the resolution is 300 × 150.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / width + (x * y) % 7) & 255, (y * 255 / height) & 255,
                                ((x + y) * 3 + (x ^ y) % 13) & 255));
    return Picture(image, ColorFormat::TrueColor, 300, 150);
}

// The memory limit of the transforms for the life of the object.
struct MemoryLimit {
    // The destructor sets the limit back to 0. memoryRefusedBeforeTheWork expects the same
    // transform to succeed under that value.
    explicit MemoryLimit(qint64 bytes) { imaging::setMemoryLimit(bytes); }
    ~MemoryLimit() { imaging::setMemoryLimit(0); }
};

// Every transform once, each by a name, with its progress.
QList<std::pair<const char*, Transform>> everyTransform() {
    // Each lambda passes its Progress on, so the progress and memory tests reach every transform.
    // The generic parameters bind to Transform's const Picture& and const Progress&, and the names
    // become data row tags.
    return {
        {"rotate 90", [](auto& p, auto& g) { return imaging::rotate(p, 90, g); }},
        {"rotate 33", [](auto& p, auto& g) { return imaging::rotate(p, 33, g); }},
        {"flip", [](auto& p, auto& g) { return imaging::flipVertical(p, g); }},
        {"negative", [](auto& p, auto& g) { return imaging::negative(p, g); }},
        {"sharpen",
         [](auto& p, auto& g) { return imaging::filter(p, imaging::Filter::Sharpen, g); }},
        {"smooth", [](auto& p, auto& g) { return imaging::filter(p, imaging::Filter::Smooth, g); }},
        {"edge detection",
         [](auto& p, auto& g) { return imaging::filter(p, imaging::Filter::EdgeDetection, g); }},
        {"emboss", [](auto& p, auto& g) { return imaging::filter(p, imaging::Filter::Emboss, g); }},
        {"brightness", [](auto& p, auto& g) { return imaging::brightness(p, 0.03, g); }},
        {"contrast", [](auto& p, auto& g) { return imaging::contrast(p, false, g); }},
        {"gamma", [](auto& p, auto& g) { return imaging::gamma(p, 2.2, g); }},
        {"gray", [](auto& p, auto& g) { return imaging::toGray(p, g); }},
        {"crop", [](auto& p, auto& g) { return imaging::crop(p, 1, 2, 3, 4, g); }},
        {"resize",
         [](auto& p, auto& g) {
             return imaging::resize(p, 290, 190, imaging::ResizeFilter::Mitchell, std::nullopt, g);
         }},
        {"stretch", [](auto& p, auto& g) { return imaging::stretch(p, 290, 190, g); }},
        {"true colour",
         [](auto& p, auto& g) {
             return imaging::convertFormat(p, ColorFormat::TrueColor, false, false, g);
         }},
        {"256 colours quantized",
         [](auto& p, auto& g) {
             return imaging::convertFormat(p, ColorFormat::Palette256, true, true, g);
         }},
        {"black and white",
         [](auto& p, auto& g) {
             return imaging::convertFormat(p, ColorFormat::BlackWhite, false, true, g);
         }},
    };
}

// Returns the text of an ImagingError, or an empty string when run throws nothing. Any other
// exception passes straight through.
QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const imaging::ImagingError& e) {
        return e.text();
    }
    return {};
}

}  // namespace

class TestTransforms : public QObject {
    Q_OBJECT

private slots:
    // The source is {{A, B, C}, {D, E, F}}. A clockwise quarter turn makes its left column, read
    // bottom up, the top row: D, A. Angles that differ by whole turns, or that lie within a few
    // thousandths of a degree of a multiple of 90, act as that exact multiple.
    // arbitraryBoundingBox shows that 90.01 does not.
    void rotate_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<Rows>("expected");
        const Rows quarter{{D, A}, {E, B}, {F, C}};
        const Rows half{{F, E, D}, {C, B, A}};
        const Rows threeQuarters{{C, F}, {B, E}, {A, D}};
        const Rows same{{A, B, C}, {D, E, F}};
        QTest::newRow("90") << 90.0 << quarter;
        QTest::newRow("180") << 180.0 << half;
        QTest::newRow("270") << 270.0 << threeQuarters;
        QTest::newRow("450 is a quarter turn") << 450.0 << quarter;
        QTest::newRow("89.999 is the exact quarter turn") << 89.999 << quarter;
        QTest::newRow("90.005 is the exact quarter turn") << 90.005 << quarter;
        QTest::newRow("-90 is three quarters") << -90.0 << threeQuarters;
        QTest::newRow("0 unchanged") << 0.0 << same;
        QTest::newRow("359.996 unchanged") << 359.996 << same;
        QTest::newRow("720 unchanged") << 720.0 << same;
    }
    // A 3-row result means a quarter turn, which swaps width and height, so the two resolutions
    // must swap as well.
    void rotate() {
        QFETCH(double, angle);
        QFETCH(Rows, expected);
        const Picture source = truePicture({{A, B, C}, {D, E, F}}, 300, 150);
        const Picture turned = imaging::rotate(source, angle);
        QCOMPARE(pixels(turned), expected);
        QCOMPARE(turned.format(), ColorFormat::TrueColor);
        const bool swapped = expected.size() == 3;
        QCOMPARE(turned.xDpi(), swapped ? 150 : 300);
        QCOMPARE(turned.yDpi(), swapped ? 300 : 150);
    }

    // A quarter turn moves the indices but leaves the palette and the format untouched. Row 0 of
    // the result is column 0 of the source read upward: 2, then 0.
    void quarterTurnKeepsPalette() {
        const QList<QRgb> table{K, R, W};
        const Picture source =
            palettePicture({{0, 1, 2}, {2, 1, 0}}, table, ColorFormat::Palette16);
        const Picture turned = imaging::rotate(source, 90);
        QCOMPARE(turned.format(), ColorFormat::Palette16);
        QCOMPARE(turned.image().colorTable(), table);
        QCOMPARE(indices(turned), (QList<QList<int>>{{2, 0}, {1, 1}, {0, 2}}));
    }

    void arbitraryTurnsClockwiseIntoWhiteCorners() {
        // A red pixel at the top middle of a black 3 × 3 moves up and right when turned by 45°;
        // the box grows to 5 × 5 and its corners are white.
        const Picture source = truePicture({{K, R, K}, {K, K, K}, {K, K, K}});
        const Picture turned = imaging::rotate(source, 45);
        QCOMPARE(turned.width(), 5);
        QCOMPARE(turned.height(), 5);
        const Rows p = pixels(turned);
        QCOMPARE(p[1][3], R);
        // The centre pixel stays in place and keeps its colour.
        QCOMPARE(p[2][2], K);
        for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}}) QCOMPARE(p[y][x], W);
        // Turning the other way puts it up and left.
        QCOMPARE(pixels(imaging::rotate(source, -45))[1][1], R);
    }

    // The box is w|cos| + h|sin| wide and w|sin| + h|cos| high, rounded up. For 10 × 4 at 30° that
    // is 8.66 + 2 = 10.66 → 11 wide and 5 + 3.46 = 8.46 → 9 high. For 40 × 20 at 90.01° it is
    // 20.007 → 21 wide and 40.004 → 41 high.
    void arbitraryBoundingBox_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("size");
        QTest::newRow("30 degrees") << 10 << 4 << 30.0 << QSize(11, 9);
        QTest::newRow("60 degrees") << 10 << 4 << 60.0 << QSize(9, 11);
        QTest::newRow("135 degrees") << 4 << 4 << 135.0 << QSize(6, 6);
        QTest::newRow("just beyond the quarter rule") << 40 << 20 << 90.01 << QSize(21, 41);
    }
    void arbitraryBoundingBox() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, angle);
        QFETCH(QSize, size);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(R);
        const Picture turned = imaging::rotate(Picture(image), angle);
        QCOMPARE(QSize(turned.width(), turned.height()), size);
        // The centre lies inside the turned rectangle, so it keeps the fill colour.
        QCOMPARE(turned.image().pixel(size.width() / 2, size.height() / 2), R);
    }

    // White is entry 15 of ramp(16), so a gray palette picture can have white corners and still
    // stay Gray16.
    void arbitraryKeepsPaletteWithWhiteCorners() {
        const Picture source = palettePicture({{1, 1}, {1, 1}}, ramp(16), ColorFormat::Gray16);
        const Picture turned = imaging::rotate(source, 45);
        QCOMPARE(turned.format(), ColorFormat::Gray16);
        QCOMPARE(turned.image().pixel(0, 0), W);
    }

    // NaN and infinity are refused with an error instead of producing a picture.
    void rotateRefusesAngleThatIsNotFinite() {
        const Picture source = truePicture({{A}});
        QCOMPARE(errorOf([&] { imaging::rotate(source, qQNaN()); }), "Invalid rotation angle");
        QCOMPARE(errorOf([&] { imaging::rotate(source, qInf()); }), "Invalid rotation angle");
    }

    // Horizontal flipping reverses each row, and vertical flipping reverses the order of the rows.
    // The indexed case shows that indices are moved, not remapped.
    void flips() {
        const Picture source = truePicture({{A, B, C}, {D, E, F}});
        QCOMPARE(pixels(imaging::flipHorizontal(source)), (Rows{{C, B, A}, {F, E, D}}));
        QCOMPARE(pixels(imaging::flipVertical(source)), (Rows{{D, E, F}, {A, B, C}}));
        const Picture indexed = palettePicture({{0, 1}}, {K, R}, ColorFormat::Palette16);
        QCOMPARE(indices(imaging::flipHorizontal(indexed)), (QList<QList<int>>{{1, 0}}));
    }

    // Each channel becomes 255 minus itself: (0, 100, 255) gives (255, 155, 0), and white gives
    // black.
    void negativeOfTrueColour() {
        const Picture result = imaging::negative(truePicture({{qRgb(0, 100, 255), W}}));
        QCOMPARE(pixels(result), (Rows{{qRgb(255, 155, 0), K}}));
        QCOMPARE(result.format(), ColorFormat::TrueColor);
    }

    void negativeOfPalette_data() {
        QTest::addColumn<Picture>("source");
        QTest::addColumn<QList<QRgb>>("table");
        QTest::addColumn<QList<QList<int>>>("expected");
        // Colour palettes invert their entries; the pixels keep their indices.
        QTest::newRow("16 colours")
            << palettePicture({{0, 1, 2}}, {K, qRgb(10, 200, 30), R}, ColorFormat::Palette16)
            << QList<QRgb>{W, qRgb(245, 55, 225), qRgb(0, 255, 255)}
            << QList<QList<int>>{{0, 1, 2}};
        // Gray palettes stay darkest first, so the pixels move to their inverted level.
        QTest::newRow("16 grays") << palettePicture({{0, 3, 15}}, ramp(16), ColorFormat::Gray16)
                                  << ramp(16) << QList<QList<int>>{{15, 12, 0}};
        // In ramp(2), index 0 is black and index 1 is white, so the negative swaps the two
        // indices.
        QTest::newRow("black and white")
            << palettePicture({{0, 1, 1}}, ramp(2), ColorFormat::BlackWhite) << ramp(2)
            << QList<QList<int>>{{1, 0, 0}};
    }
    // The format is kept in every case. Only the place of the change differs: the table for colour
    // palettes, the indices for gray ones.
    void negativeOfPalette() {
        QFETCH(Picture, source);
        QFETCH(QList<QRgb>, table);
        QFETCH(QList<QList<int>>, expected);
        const Picture result = imaging::negative(source);
        QCOMPARE(result.format(), source.format());
        QCOMPARE(result.image().colorTable(), table);
        QCOMPARE(indices(result), expected);
    }

    // Only the centre pixel has all eight neighbours. expected copies the source everywhere else,
    // so every border pixel must come through unchanged.
    void filters_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QRgb>("centre");
        // Red 10..90 row by row; green 100 but 103 at the bottom right; blue 255 in the middle,
        // 9 at the bottom right, else 0. Sums below zero give 0, quotients truncate, above 255
        // gives 255.
        QTest::newRow("sharpen") << int(imaging::Filter::Sharpen) << qRgb(50, 99, 255);
        QTest::newRow("smooth") << int(imaging::Filter::Smooth) << qRgb(50, 100, 190);
        QTest::newRow("edge detection") << int(imaging::Filter::EdgeDetection) << qRgb(0, 3, 0);
        QTest::newRow("emboss") << int(imaging::Filter::Emboss) << qRgb(210, 103, 255);
    }
    void filters() {
        QFETCH(int, which);
        QFETCH(QRgb, centre);
        const Rows source{{qRgb(10, 100, 0), qRgb(20, 100, 0), qRgb(30, 100, 0)},
                          {qRgb(40, 100, 0), qRgb(50, 100, 255), qRgb(60, 100, 0)},
                          {qRgb(70, 100, 0), qRgb(80, 100, 0), qRgb(90, 103, 9)}};
        Rows expected = source;
        expected[1][1] = centre;
        QCOMPARE(pixels(imaging::filter(truePicture(source), imaging::Filter(which))), expected);
    }

    // A Gray16 source comes out TrueColor in RGB32. A lone white dot on black gives black at its
    // centre, and the black border stays black.
    void filterMakesTrueColour() {
        const Picture source =
            palettePicture({{0, 0, 0}, {0, 15, 0}, {0, 0, 0}}, ramp(16), ColorFormat::Gray16);
        const Picture result = imaging::filter(source, imaging::Filter::EdgeDetection);
        QCOMPARE(result.format(), ColorFormat::TrueColor);
        QCOMPARE(result.image().format(), QImage::Format_RGB32);
        QCOMPARE(result.image().pixel(1, 1), K);
        QCOMPARE(result.image().pixel(0, 0), K);
    }

    // Each of filters 0 to 3 runs on pictures under 3 pixels in one dimension. The result must
    // equal the source, so a black-and-white picture is not turned into true colour either.
    void filterLeavesSmallPicturesUnchanged_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<Picture>("source");
        const Picture twoByTwo = truePicture({{A, B}, {C, D}});
        const Picture fiveByTwo =
            palettePicture({{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}}, ramp(2), ColorFormat::BlackWhite);
        for (int which = 0; which < 4; ++which) {
            QTest::addRow("2x2 filter %d", which) << which << twoByTwo;
            QTest::addRow("5x2 black and white filter %d", which) << which << fiveByTwo;
        }
    }
    void filterLeavesSmallPicturesUnchanged() {
        QFETCH(int, which);
        QFETCH(Picture, source);
        QVERIFY(imaging::filter(source, imaging::Filter(which)) == source);
    }

    // The brightness rows match a shift of HSL lightness by 0.03 × 255 ≈ 7.65 levels, with hue and
    // saturation kept. Gray 64 becomes 71.65 → 72. Pure red, at lightness 127.5, becomes 135.15,
    // whose lowest channel is 2 × 135.15 − 255 ≈ 15. White cannot rise and black cannot fall.
    void lightness_data() {
        QTest::addColumn<Transform>("transform");
        QTest::addColumn<QList<QRgb>>("expected");
        // Source pixels: gray 64, (200, 100, 50), (30, 60, 90), pure red, gray 100, black, white.
        QTest::newRow("brighter") << Transform([](auto& p, auto& g) {
            return imaging::brightness(p, 0.03, g);
        }) << QList<QRgb>{gray(72),
                          qRgb(206, 108, 59),
                          qRgb(34, 68, 101),
                          qRgb(255, 15, 15),
                          gray(108),
                          gray(8),
                          W};
        QTest::newRow("darker") << Transform([](auto& p, auto& g) {
            return imaging::brightness(p, -0.03, g);
        }) << QList<QRgb>{gray(56), qRgb(188, 94, 47), qRgb(26, 52, 79), qRgb(240, 0, 0), gray(92),
                          K,        gray(247)};
        QTest::newRow("more contrast")
            << Transform([](auto& p, auto& g) { return imaging::contrast(p, true, g); })
            << QList<QRgb>{gray(51), qRgb(199, 99, 50), qRgb(23, 47, 70), R, gray(93), K, W};
        QTest::newRow("less contrast")
            << Transform([](auto& p, auto& g) { return imaging::contrast(p, false, g); })
            << QList<QRgb>{gray(77), qRgb(201, 101, 50), qRgb(37, 73, 110), R, gray(107), K, W};
    }
    void lightness() {
        QFETCH(Transform, transform);
        QFETCH(QList<QRgb>, expected);
        const QList<QRgb> row{gray(64), qRgb(200, 100, 50), qRgb(30, 60, 90), R, gray(100), K, W};
        // The table is compared with expected because palette entry i is row[i].
        QCOMPARE(pixels(transform(truePicture({row}), {}))[0], expected);
        // A palette picture changes its palette the same way and keeps its format.
        QList<QList<int>> at{{0, 1, 2, 3, 4, 5, 6}};
        const Picture palette = transform(palettePicture(at, row, ColorFormat::Palette16), {});
        QCOMPARE(palette.format(), ColorFormat::Palette16);
        QCOMPARE(palette.image().colorTable(), expected);
    }

    // The values match 255 × (v / 255)^(1 / gamma); for example, gamma 2 on 64 gives 255 × 0.501 ≈
    // 127.7 → 128. Gamma is held between 0.1 and 7, so 10 and 0.05 act as 7 and 0.1. Black and
    // white never move.
    void gamma_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QList<QRgb>>("expected");
        QTest::newRow("1 unchanged") << 1.0 << QList<QRgb>{K, gray(64), gray(200), W};
        QTest::newRow("2") << 2.0 << QList<QRgb>{K, gray(128), gray(226), W};
        QTest::newRow("10 acts as 7") << 10.0 << QList<QRgb>{K, gray(209), gray(246), W};
        QTest::newRow("7") << 7.0 << QList<QRgb>{K, gray(209), gray(246), W};
        QTest::newRow("0.05 acts as 0.1") << 0.05 << QList<QRgb>{K, K, gray(22), W};
        QTest::newRow("0.1") << 0.1 << QList<QRgb>{K, K, gray(22), W};
    }
    void gamma() {
        QFETCH(double, value);
        QFETCH(QList<QRgb>, expected);
        const Picture source = truePicture({{K, gray(64), gray(200), W}});
        QCOMPARE(pixels(imaging::gamma(source, value))[0], expected);
    }

    // The grays match 0.299 R + 0.587 G + 0.114 B, truncated: pure green gives 149.7 → 149, and
    // (10, 20, 30) gives 18.15 → 18. The result is Gray256 with ramp(256), so each index equals
    // its gray level.
    void toGray() {
        const Picture result = imaging::toGray(
            truePicture({{R, qRgb(0, 255, 0), qRgb(0, 0, 255), W, qRgb(10, 20, 30)}}));
        QCOMPARE(result.format(), ColorFormat::Gray256);
        QCOMPARE(result.image().colorTable(), ramp(256));
        QCOMPARE(indices(result), (QList<QList<int>>{{76, 149, 29, 255, 18}}));
        // A palette picture is weighed by its table colours: index 1 is red, giving 76, and index
        // 0 is white, giving 255.
        const Picture fromPalette =
            imaging::toGray(palettePicture({{1, 0}}, {W, R}, ColorFormat::Palette16));
        QCOMPARE(indices(fromPalette), (QList<QList<int>>{{76, 255}}));
    }

    // On the 4 × 2 source the result is 4 − left − right wide and 2 − top − bottom high. A size of
    // 0 or less, or any negative margin, is refused. The row "to one pixel" keeps column 2 of row
    // 1, which is index 6.
    void crop_data() {
        QTest::addColumn<QList<int>>("margins");  // left, top, right, bottom
        QTest::addColumn<QList<QList<int>>>("expected");
        QTest::newRow("zeros keep the picture")
            << QList<int>{0, 0, 0, 0} << QList<QList<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}};
        QTest::newRow("one off left and bottom")
            << QList<int>{1, 0, 0, 1} << QList<QList<int>>{{1, 2, 3}};
        QTest::newRow("to one pixel") << QList<int>{2, 1, 1, 0} << QList<QList<int>>{{6}};
        QTest::newRow("top meets bottom") << QList<int>{0, 1, 0, 1} << QList<QList<int>>{};
        QTest::newRow("left meets right") << QList<int>{2, 0, 2, 0} << QList<QList<int>>{};
        QTest::newRow("left beyond the width") << QList<int>{9, 0, 0, 0} << QList<QList<int>>{};
        QTest::newRow("negative margin") << QList<int>{-1, 0, 0, 0} << QList<QList<int>>{};
        QTest::newRow("negative widening the other")
            << QList<int>{0, 0, 4, -1} << QList<QList<int>>{};
    }
    void crop() {
        QFETCH(QList<int>, margins);
        QFETCH(QList<QList<int>>, expected);
        QList<QRgb> table;
        for (int i = 0; i < 8; ++i) table << qRgb(i * 30, 0, 0);
        Picture source =
            palettePicture({{0, 1, 2, 3}, {4, 5, 6, 7}}, table, ColorFormat::Palette16);
        // Set so that the checks below show that cropping keeps the resolution.
        source.setResolution(72, 96);
        Picture result;
        const QString error = errorOf([&] {
            result = imaging::crop(source, margins[0], margins[1], margins[2], margins[3]);
        });
        // An empty expected list marks a crop that must be refused.
        if (expected.isEmpty()) {
            QCOMPARE(error, "Invalid crop parameters");
            return;
        }
        QCOMPARE(error, QString());
        QCOMPARE(indices(result), expected);
        QCOMPARE(result.format(), ColorFormat::Palette16);
        QCOMPARE(result.xDpi(), 72);
        QCOMPARE(result.yDpi(), 96);
        // The same cut from a true-colour picture of the palette's colours.
        const auto colours = [&table](const QList<QList<int>>& from) {
            Rows rows;
            for (const QList<int>& row : from) {
                rows.append(QList<QRgb>());
                for (int i : row) rows.last() << table[i];
            }
            return rows;
        };
        const Picture trueResult = imaging::crop(truePicture(colours({{0, 1, 2, 3}, {4, 5, 6, 7}})),
                                                 margins[0], margins[1], margins[2], margins[3]);
        QCOMPARE(pixels(trueResult), colours(expected));
    }

    // Pixel centres are aligned. Doubling {0, 255} to 4 puts output 1 at source position 0.25,
    // giving 0.75 × 0 + 0.25 × 255 = 63.75 → 64. Halving widens the triangle to two source pixels
    // and repeats the edge outside. The first output sits at 0.5, with weights 0.25 on the
    // repeated 0, 0.75 on each of pixels 0 and 1, and 0.25 on 255. The weights sum to 2, giving
    // 63.75 / 2 ≈ 32.
    void resizeByHand_data() {
        QTest::addColumn<QList<int>>("source");  // gray levels of one row
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("triangle doubling")
            << QList<int>{0, 255} << 4 << QList<int>{0, 64, 191, 255};
        QTest::newRow("triangle halving") << QList<int>{0, 0, 255, 255} << 2 << QList<int>{32, 223};
    }
    void resizeByHand() {
        QFETCH(QList<int>, source);
        QFETCH(int, width);
        QFETCH(QList<int>, expected);
        QList<QRgb> row;
        for (int v : source) row << gray(v);
        const Picture result =
            imaging::resize(truePicture({row}), width, 1, imaging::ResizeFilter::Triangle);
        QList<int> got;
        const Rows rows = pixels(result);
        for (QRgb c : rows[0]) got << qRed(c);
        QCOMPARE(got, expected);
    }

    // Each of the six filters, 0 to 5, resizes to a larger size, a smaller size and a single
    // pixel.
    void resizeFilters_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QSize>("size");
        for (int which = 0; which < 6; ++which) {
            QTest::addRow("filter %d enlarging", which) << which << QSize(13, 7);
            QTest::addRow("filter %d shrinking", which) << which << QSize(3, 2);
            QTest::addRow("filter %d to one pixel", which) << which << QSize(1, 1);
        }
    }
    // A flat colour must come back exact at every size, with the resolution unchanged. The edge at
    // pixel 4 of 8, doubled to 16 pixels, falls between pixels 7 and 8.
    void resizeFilters() {
        // Every filter keeps a flat colour flat and carries a sharp edge across at its middle.
        QFETCH(int, which);
        QFETCH(QSize, size);
        const auto filter = imaging::ResizeFilter(which);
        QImage flat(6, 5, QImage::Format_RGB32);
        flat.fill(qRgb(90, 160, 30));
        const Picture result =
            imaging::resize(Picture(flat, 300, 300), size.width(), size.height(), filter);
        QCOMPARE(QSize(result.width(), result.height()), size);
        QCOMPARE(result.xDpi(), 300);
        for (const auto& row : pixels(result))
            for (QRgb c : row) QCOMPARE(c, qRgb(90, 160, 30));
        QImage edge(8, 1, QImage::Format_RGB32);
        for (int x = 0; x < 8; ++x) edge.setPixel(x, 0, x < 4 ? K : W);
        const Rows twice = pixels(imaging::resize(Picture(edge), 16, 1, filter));
        QVERIFY(qRed(twice[0][0]) < 8);
        QVERIFY(qRed(twice[0][15]) > 247);
        QVERIFY(qRed(twice[0][7]) < qRed(twice[0][8]));
    }

    // format is cast to ColorFormat: 0 is black and white, 1 is 16 grays, 3 is 16 colours, 4 is
    // 256 colours and 5 is true colour, as the row names show.
    void resizeFormats_data() {
        QTest::addColumn<Picture>("source");
        QTest::addColumn<int>("format");  // -1: the source's own
        QTest::addColumn<int>("expected");
        const Picture grays =
            palettePicture({{0, 5, 10, 15}, {15, 10, 5, 0}}, ramp(16), ColorFormat::Gray16);
        const Picture colours =
            palettePicture({{0, 1}, {2, 0}}, {K, R, qRgb(0, 0, 255)}, ColorFormat::Palette16);
        QTest::newRow("16 grays stay") << grays << -1 << 1;
        QTest::newRow("16 colours keep their palette") << colours << -1 << 3;
        QTest::newRow("grays to black and white") << grays << 0 << 0;
        QTest::newRow("true colour to 256 colours") << photo(20, 10) << 4 << 4;
        QTest::newRow("colours to true colour") << colours << 5 << 5;
    }
    void resizeFormats() {
        QFETCH(Picture, source);
        QFETCH(int, format);
        QFETCH(int, expected);
        // −1 becomes std::nullopt, which asks resize to keep the source's format.
        const auto target = format < 0 ? std::nullopt : std::optional(ColorFormat(format));
        const Picture result =
            imaging::resize(source, 7, 5, imaging::ResizeFilter::Mitchell, target);
        QCOMPARE(int(result.format()), expected);
        QCOMPARE(result.image().format(),
                 expected == 5 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        // Only when a palette format is kept must its table come through unchanged.
        if (format < 0 && source.format() != ColorFormat::TrueColor)
            QCOMPARE(result.image().colorTable(), source.image().colorTable());
    }

    // resize and stretch both refuse zero and negative sizes, with the same text.
    void resizeRefusesNoPixels_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("zero width") << QSize(0, 5);
        QTest::newRow("negative height") << QSize(5, -1);
    }
    void resizeRefusesNoPixels() {
        QFETCH(QSize, size);
        const Picture source = truePicture({{A, B}});
        QCOMPARE(errorOf([&] {
                     imaging::resize(source, size.width(), size.height(),
                                     imaging::ResizeFilter::Bell);
                 }),
                 "Invalid resize parameters");
        QCOMPARE(errorOf([&] { imaging::stretch(source, size.width(), size.height()); }),
                 "Invalid resize parameters");
    }

    // Stretch takes the source pixel at floor((x + 0.5) × source / result). Going from 2 to 4
    // columns gives columns 0, 0, 1, 1, and going from 2 rows to 1 gives row 1, hence C, C, D, D.
    // Halving the Gray16 row of 4 gives indices 1 and 3, kept as indices in the same format.
    void stretch() {
        const Picture small = truePicture({{A, B}, {C, D}});
        QCOMPARE(pixels(imaging::stretch(small, 4, 1)), (Rows{{C, C, D, D}}));
        const Picture indexed = palettePicture({{0, 1, 2, 3}}, ramp(16), ColorFormat::Gray16);
        const Picture halved = imaging::stretch(indexed, 2, 3);
        QCOMPARE(halved.format(), ColorFormat::Gray16);
        QCOMPARE(indices(halved), (QList<QList<int>>{{1, 3}, {1, 3}, {1, 3}}));
    }

    void stretchHalftonesLargeTrueColour() {
        // Columns alternate black and red; shrinking to half averages each pair above 1024
        // pixels and picks one of them at or below.
        const auto stripes = [](int width) {
            QImage image(width, 2, QImage::Format_RGB32);
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < 2; ++y) image.setPixel(x, y, x % 2 ? R : K);
            return Picture(image);
        };
        // The average of red 0 and red 255 is 127.5, which appears as 128.
        QCOMPARE(imaging::stretch(stripes(2048), 1024, 1).image().pixel(5, 0), qRgb(128, 0, 0));
        QCOMPARE(qGreen(imaging::stretch(stripes(1024), 512, 1).image().pixel(5, 0)), 0);
        QVERIFY(qRed(imaging::stretch(stripes(1024), 512, 1).image().pixel(5, 0)) % 255 == 0);
    }

    // Each source pixel goes through each format without dithering. Black and white splits at 128:
    // 127 becomes black, 128 white, and the red, whose gray is 81 as in the 256-gray row, black.
    // 16 grays take the nearest multiple of 17: 127 / 17 = 7.47 gives 119, and 128 / 17 = 7.53
    // gives 136. 256 grays use the weights of toGray, so (51, 102, 153) gives 92.56 → 92.
    void convert_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("dither");
        QTest::addColumn<QList<QRgb>>("expected");
        // Source: gray 127, gray 128, (250, 10, 10), (51, 102, 153), gray 100.
        QTest::newRow("black and white") << 0 << false << QList<QRgb>{K, W, K, K, K};
        QTest::newRow("16 grays") << 1 << false
                                  << QList<QRgb>{gray(119), gray(136), gray(85), gray(85),
                                                 gray(102)};
        QTest::newRow("256 grays")
            << 2 << false << QList<QRgb>{gray(127), gray(128), gray(81), gray(92), gray(100)};
        QTest::newRow("16 standard colours")
            << 3 << false << QList<QRgb>{gray(128), gray(128), R, qRgb(0, 128, 128), gray(128)};
        QTest::newRow("colour cube")
            << 4 << false
            << QList<QRgb>{gray(124), gray(131), qRgb(255, 0, 0), qRgb(51, 102, 153), gray(100)};
        QTest::newRow("true colour")
            << 5 << false
            << QList<QRgb>{gray(127), gray(128), qRgb(250, 10, 10), qRgb(51, 102, 153), gray(100)};
    }
    void convert() {
        QFETCH(int, format);
        QFETCH(bool, dither);
        QFETCH(QList<QRgb>, expected);
        const Picture source =
            truePicture({{gray(127), gray(128), qRgb(250, 10, 10), qRgb(51, 102, 153), gray(100)}});
        const Picture result = imaging::convertFormat(source, ColorFormat(format), false, dither);
        QCOMPARE(int(result.format()), format);
        QCOMPARE(pixels(result)[0], expected);
        QCOMPARE(result.image().format(),
                 format == 5 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    }

    void floydSteinbergDither_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QList<QRgb>>("expected");
        // Gray 128 in a row: 255 (error −127, 7/16 of it right), 73 → 0, 159 → 255, 86 → 0.
        QTest::newRow("black and white") << 0 << QList<QRgb>{W, K, W, K};
        // Gray 128 is itself one of the standard colours, so there is no error to spread and every
        // pixel stays 128.
        QTest::newRow("16 standard colours")
            << 3 << QList<QRgb>{gray(128), gray(128), gray(128), gray(128)};
    }
    void floydSteinbergDither() {
        QFETCH(int, format);
        QFETCH(QList<QRgb>, expected);
        const Picture source = truePicture({{gray(128), gray(128), gray(128), gray(128)}});
        QCOMPARE(pixels(imaging::convertFormat(source, ColorFormat(format), false, true))[0],
                 expected);
    }

    void ditherKeepsTheAverage() {
        // A smooth gray ramp in black and white: each column's dithered average stays near its
        // gray.
        QImage image(32, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) image.setPixel(x, y, gray(x * 8 + 3));
        const Picture result =
            imaging::convertFormat(Picture(image), ColorFormat::BlackWhite, false, true);
        for (int x = 0; x < 32; x += 5) {
            int sum = 0;
            for (int y = 0; y < 64; ++y) sum += qRed(result.image().pixel(x, y));
            // The mean of 64 pixels, each 0 or 255, must stay within 40 of the column's gray, x ×
            // 8 + 3. Every fifth column is checked.
            QVERIFY2(std::abs(sum / 64 - (x * 8 + 3)) < 40, qPrintable(QString::number(x)));
        }
    }

    // Three colours laid in diagonal bands of 10 × 10 blocks. Quantizing without dithering must
    // find them exactly, so converting back gives the same image, with no more entries than the
    // format holds.
    void quantizeFindsThePicturesColours() {
        const QList<QRgb> colours{qRgb(12, 200, 77), qRgb(250, 250, 3), qRgb(90, 10, 140)};
        QImage image(30, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) image.setPixel(x, y, colours[(x / 10 + y / 10) % 3]);
        for (auto format : {ColorFormat::Palette16, ColorFormat::Palette256}) {
            const Picture result = imaging::convertFormat(Picture(image), format, true, false);
            QCOMPARE(result.format(), format);
            QVERIFY(result.image().colorTable().size() <=
                    (format == ColorFormat::Palette16 ? 16 : 256));
            QCOMPARE(result.image().convertToFormat(QImage::Format_RGB32), image);
        }
    }

    // Converting to the picture's own format gives an equal picture, even with quantizing and
    // dithering asked for. Index 3 of a Gray16 picture, back in true colour, is ramp(16)'s gray
    // 51.
    void convertToOwnFormatIsACopy() {
        const Picture source = truePicture({{A, B}});
        QVERIFY(imaging::convertFormat(source, ColorFormat::TrueColor, true, true) == source);
        const Picture grays = palettePicture({{3}}, ramp(16), ColorFormat::Gray16);
        const Picture back = imaging::convertFormat(grays, ColorFormat::TrueColor, false, false);
        QCOMPARE(pixels(back), (Rows{{gray(51)}}));
    }

    // The proposed size is at most 300 × 200, with each side clamped on its own, so 600 × 300
    // becomes 300 × 200 and loses its proportions. A single side over its bound is enough to
    // exceed.
    void proposedSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("exceeds");
        QTest::addColumn<QSize>("proposed");
        QTest::newRow("300 x 200") << QSize(300, 200) << false << QSize(300, 200);
        QTest::newRow("301 x 1") << QSize(301, 1) << true << QSize(300, 1);
        QTest::newRow("1 x 201") << QSize(1, 201) << true << QSize(1, 200);
        QTest::newRow("600 x 300 loses its proportions")
            << QSize(600, 300) << true << QSize(300, 200);
    }
    void proposedSize() {
        QFETCH(QSize, size);
        QFETCH(bool, exceeds);
        QFETCH(QSize, proposed);
        QImage image(size, QImage::Format_RGB32);
        image.fill(W);
        QCOMPARE(imaging::exceedsProposedSize(Picture(image)), exceeds);
        QCOMPARE(imaging::proposedSize(Picture(image)), proposed);
    }

    // Under too small a memory limit every transform refuses before it starts (no progress),
    // with the memory error; the picture is untouched, and with memory enough the same call
    // works. Palette pictures go through true colour for the filters and the conversions.
    void memoryRefusedBeforeTheWork_data() {
        QTest::addColumn<Transform>("transform");
        QTest::addColumn<int>("format");
        for (const auto& [name, transform] : everyTransform()) {
            if (std::strcmp(name, "true colour") != 0)  // else an unchanged copy
                QTest::addRow("%s", name) << transform << int(ColorFormat::TrueColor);
            QTest::addRow("%s of 256 grays", name) << transform << int(ColorFormat::Gray256);
        }
    }
    void memoryRefusedBeforeTheWork() {
        QFETCH(Transform, transform);
        QFETCH(int, format);
        // In RGB32, 300 × 200 is 240,000 bytes, and every result here is far larger than the 16
        // KiB limit below.
        Picture source = photo(300, 200);
        if (ColorFormat(format) != ColorFormat::TrueColor)
            source = imaging::convertFormat(source, ColorFormat(format), false, false);
        const Picture before = source;
        QList<int> seen;
        {
            // The limit holds only inside this scope. It is lifted before the source is compared
            // and before the transform runs again.
            const MemoryLimit limit(16 * 1024);
            try {
                transform(source, [&](int p) { seen << p; });
                QFAIL("no memory error");
            } catch (const imaging::MemoryError& e) {
                QVERIFY(!e.tooLarge());
                QCOMPARE(e.text(), "There is not enough memory for this change to the picture.");
            }
        }
        // No progress at all means the refusal came before the first step.
        QCOMPARE(seen, QList<int>());
        QVERIFY(source == before);
        QVERIFY(!transform(source, {}).isEmpty());
    }

    // A result beyond the 1 GiB rule is refused before anything is allocated, whatever memory
    // there is.
    void resultOverTheRuleRefused_data() {
        QTest::addColumn<Transform>("transform");
        QTest::newRow("stretch") << Transform(
            [](auto& p, auto& g) { return imaging::stretch(p, 32768, 32768, g); });
        QTest::newRow("resize") << Transform([](auto& p, auto& g) {
            return imaging::resize(p, 20000, 20000, imaging::ResizeFilter::Bell, std::nullopt, g);
        });
        QTest::newRow("resize to 256 grays") << Transform([](auto& p, auto& g) {
            return imaging::resize(p, 40000, 40000, imaging::ResizeFilter::Bell,
                                   ColorFormat::Gray256, g);
        });
    }
    void resultOverTheRuleRefused() {
        QFETCH(Transform, transform);
        // Reset so that peakMemory shows only what this call allocated. A peak of 0 means the
        // refusal came before any allocation.
        imaging::resetPeakMemory();
        try {
            transform(truePicture({{A, B}, {C, D}}), {});
            QFAIL("no memory error");
        } catch (const imaging::MemoryError& e) {
            QVERIFY(e.tooLarge());
            QCOMPARE(e.text(), "The picture is too large for this change.");
        }
        QCOMPARE(imaging::peakMemory(), 0);
    }

    // Resizing holds memory in proportion to the result, not to the source: a row of 67,108,863
    // pixels (a 64 MiB palette picture) or a column of a million come down to 300 pixels in
    // a few kilobytes, under a limit far below what one row of weights per result pixel took.
    void resizeHoldsMemoryOfTheResult_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<int>("which");
        QTest::newRow("wide, lanczos3") << QSize(67108863, 1) << QSize(300, 1) << 4;
        QTest::newRow("tall, mitchell") << QSize(1, 1048576) << QSize(1, 300) << 5;
    }
    void resizeHoldsMemoryOfTheResult() {
        QFETCH(QSize, source);
        QFETCH(QSize, result);
        QFETCH(int, which);
        // First half red, second half blue, as palette entries 1 and 2.
        QImage image(source, QImage::Format_Indexed8);
        image.setColorTable({K, R, qRgb(0, 0, 255)});
        // Half the bytes, padding included. The wide picture is one line of 67,108,864 bytes,
        // because Indexed8 lines are padded to 4. The tall picture is filled line by line instead,
        // because only byte 0 of each of its lines is a pixel.
        const qsizetype half = image.sizeInBytes() / 2;
        if (source.height() == 1) {
            std::memset(image.bits(), 1, size_t(half));
            std::memset(image.bits() + half, 2, size_t(image.sizeInBytes() - half));
        } else {
            for (int y = 0; y < source.height(); ++y)
                image.scanLine(y)[0] = y < source.height() / 2 ? 1 : 2;
        }
        const Picture picture(image, ColorFormat::Palette16);
        // The 1 MiB limit holds during the resize, and the peak must stay under a quarter of it.
        const MemoryLimit limit(1 << 20);
        imaging::resetPeakMemory();
        const Picture small = imaging::resize(picture, result.width(), result.height(),
                                              imaging::ResizeFilter(which), ColorFormat::TrueColor);
        QVERIFY2(imaging::peakMemory() < 256 * 1024,
                 qPrintable(QString::number(imaging::peakMemory())));
        QCOMPARE(QSize(small.width(), small.height()), result);
        const QImage& out = small.image();
        const QPoint last(result.width() - 1, result.height() - 1);
        QCOMPARE(out.pixel(0, 0), R);
        QCOMPARE(out.pixel(last), qRgb(0, 0, 255));
        const QPoint quarter(result.width() / 4, result.height() / 4);
        // A quarter of the way along lies well inside the red half, away from the change of colour
        // at the middle.
        QCOMPARE(out.pixel(quarter), R);
    }

    // Shrunk more than 256 times an axis is first averaged: a flat colour stays flat, a sharp
    // edge stays where it was, and the sides keep their colours.
    void resizeFarDown_data() {
        QTest::addColumn<int>("which");
        for (int which = 0; which < 6; ++which) QTest::addRow("filter %d", which) << which;
    }
    // The shrink factors are 3000 / 4 = 750 across and 900 / 3 = 300 down for the flat picture,
    // and 5000 / 16 = 312.5 across the edge. All are over 256.
    void resizeFarDown() {
        QFETCH(int, which);
        QImage flat(3000, 900, QImage::Format_RGB32);
        flat.fill(qRgb(90, 160, 30));
        const Picture flatResult =
            imaging::resize(Picture(flat), 4, 3, imaging::ResizeFilter(which));
        for (const auto& row : pixels(flatResult))
            for (QRgb c : row) QCOMPARE(c, qRgb(90, 160, 30));
        QImage edge(5000, 2, QImage::Format_RGB32);
        for (int x = 0; x < 5000; ++x)
            for (int y = 0; y < 2; ++y) edge.setPixel(x, y, x < 2500 ? K : W);
        const Rows shrunk =
            pixels(imaging::resize(Picture(edge), 16, 1, imaging::ResizeFilter(which)));
        QCOMPARE(shrunk[0][0], K);
        QCOMPARE(shrunk[0][15], W);
        QVERIFY(qRed(shrunk[0][6]) < 8);
        QVERIFY(qRed(shrunk[0][9]) > 247);
        QVERIFY(qRed(shrunk[0][7]) < qRed(shrunk[0][8]));
    }

    // A palette picture is resized as the true colours of its palette are.
    void resizeReadsThePalette() {
        const Picture grays =
            imaging::convertFormat(photo(90, 70), ColorFormat::Gray16, false, false);
        const Picture colours =
            imaging::convertFormat(photo(90, 70), ColorFormat::Palette256, false, false);
        // Pictures are compared with ==. 16-gray and 256-colour sources are resized straight to
        // true colour and checked against their true-colour conversions, at one narrow tall size
        // and one wide flat size.
        for (const Picture& source : {grays, colours}) {
            const Picture asTrue =
                imaging::convertFormat(source, ColorFormat::TrueColor, false, false);
            for (QSize size : {QSize(31, 97), QSize(200, 20)})
                QVERIFY(imaging::resize(source, size.width(), size.height(),
                                        imaging::ResizeFilter::Lanczos3, ColorFormat::TrueColor) ==
                        imaging::resize(asTrue, size.width(), size.height(),
                                        imaging::ResizeFilter::Lanczos3));
        }
    }

    // A progress callback that throws stops the transform at that step: the exception comes
    // through and nothing is returned.
    void progressThatThrowsStops_data() {
        QTest::addColumn<Transform>("transform");
        for (const auto& [name, transform] : everyTransform())
            QTest::addRow("%s", name) << transform;
    }
    void progressThatThrowsStops() {
        QFETCH(Transform, transform);
        // Stop is a local type, so no code in the transforms can catch it by name. A count of 1
        // shows that the first call ended the work and that progress was not called again while
        // unwinding.
        struct Stop {};
        int calls = 0;
        const Picture source = photo(400, 300);
        QVERIFY_THROWS_EXCEPTION(Stop, transform(source, [&](int) {
                                     ++calls;
                                     throw Stop();
                                 }));
        QCOMPARE(calls, 1);
    }

    // Every transform on a picture big enough to be split into bands: the same result on one
    // thread as on several, and progress that rises to 100 once.
    void bandsAndProgress_data() {
        QTest::addColumn<Transform>("transform");
        QTest::newRow("rotate 90")
            << Transform([](auto& p, auto& g) { return imaging::rotate(p, 90, g); });
        QTest::newRow("rotate 270")
            << Transform([](auto& p, auto& g) { return imaging::rotate(p, 270, g); });
        QTest::newRow("rotate 33")
            << Transform([](auto& p, auto& g) { return imaging::rotate(p, 33, g); });
        QTest::newRow("flip") << Transform(
            [](auto& p, auto& g) { return imaging::flipHorizontal(p, g); });
        QTest::newRow("negative") << Transform(
            [](auto& p, auto& g) { return imaging::negative(p, g); });
        QTest::newRow("sharpen") << Transform(
            [](auto& p, auto& g) { return imaging::filter(p, imaging::Filter::Sharpen, g); });
        QTest::newRow("brightness")
            << Transform([](auto& p, auto& g) { return imaging::brightness(p, 0.03, g); });
        QTest::newRow("contrast") << Transform(
            [](auto& p, auto& g) { return imaging::contrast(p, true, g); });
        QTest::newRow("gamma") << Transform(
            [](auto& p, auto& g) { return imaging::gamma(p, 2.2, g); });
        QTest::newRow("gray") << Transform([](auto& p, auto& g) { return imaging::toGray(p, g); });
        QTest::newRow("crop") << Transform(
            [](auto& p, auto& g) { return imaging::crop(p, 3, 4, 5, 6, g); });
        QTest::newRow("lanczos") << Transform([](auto& p, auto& g) {
            return imaging::resize(p, 211, 377, imaging::ResizeFilter::Lanczos3, std::nullopt, g);
        });
        QTest::newRow("lanczos averaged first") << Transform([](auto& p, auto& g) {
            return imaging::resize(p, 1, 1, imaging::ResizeFilter::Lanczos3, std::nullopt, g);
        });
        QTest::newRow("lanczos to 16 grays") << Transform([](auto& p, auto& g) {
            return imaging::resize(p, 150, 100, imaging::ResizeFilter::Lanczos3,
                                   ColorFormat::Gray16, g);
        });
        QTest::newRow("stretch") << Transform(
            [](auto& p, auto& g) { return imaging::stretch(p, 500, 170, g); });
        QTest::newRow("256 colours quantized dithered") << Transform([](auto& p, auto& g) {
            return imaging::convertFormat(p, ColorFormat::Palette256, true, true, g);
        });
        QTest::newRow("black and white dithered") << Transform([](auto& p, auto& g) {
            return imaging::convertFormat(p, ColorFormat::BlackWhite, false, true, g);
        });
        QTest::newRow("256 colours nearest") << Transform([](auto& p, auto& g) {
            return imaging::convertFormat(p, ColorFormat::Palette256, false, false, g);
        });
    }
    // Four threads with progress are compared with one thread without it, so splitting into bands
    // alone must not change the result. The pool's own count is restored before any check, so a
    // failing check still leaves the other tests their threads.
    void bandsAndProgress() {
        QFETCH(Transform, transform);
        const Picture source = photo(400, 300);
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QList<int> seen;
        pool->setMaxThreadCount(4);
        const Picture several = transform(source, [&](int p) { seen << p; });
        pool->setMaxThreadCount(1);
        const Picture one = transform(source, {});
        pool->setMaxThreadCount(threads);
        QVERIFY(several == one);
        QVERIFY(!several.isEmpty());
        // Progress never goes back, starts at 0 or above and ends with a single 100.
        QCOMPARE(seen.count(100), 1);
        QCOMPARE(seen.last(), 100);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.first() >= 0);
    }
};

QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
