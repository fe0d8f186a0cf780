/*
 * Paints every picture the program shows with QPainter, so no image files are needed: the splash,
 * the main-window banner, a tiling linen background, the navigator glyphs and the application
 * icon. Each public function follows the same steps. It creates a transparent premultiplied canvas
 * (the background tile uses an opaque image), turns on smooth rendering, paints back to front,
 * ends the painter, then turns the image into a QPixmap or adds it to a QIcon. The helpers in the
 * anonymous namespace are shared: fonts, gradients, the house, box, label, lamp and title, and
 * lattice noise. All share one fixed palette. Paint order matters throughout, because later shapes
 * cover earlier ones.
 */
#include "artwork.h"

#include "belongo/version.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artwork {

namespace {

// The palette the pictures share, so that splash, banner and icon read as one product.
const QColor navy(0x1b, 0x2f, 0x6b);
const QColor navyLight(0x3c, 0x5c, 0xa8);
const QColor roofLight(0xd6, 0x63, 0x3f);
const QColor roofDark(0x9e, 0x3a, 0x22);
const QColor wallLight(0xff, 0xfa, 0xef);
const QColor wallShade(0xec, 0xdc, 0xbd);
const QColor glowLight(0xff, 0xf1, 0xb0);
const QColor glowDeep(0xf4, 0xb9, 0x4a);
const QColor kraftLight(0xdd, 0xab, 0x6c);
const QColor kraftDark(0xb3, 0x7b, 0x3f);
const QColor brown(0x7a, 0x45, 0x20);
const QColor gold(0xc9, 0x96, 0x3f);

// Builds a QFont that tries the families in the given order and falls back to the generic style
// hint if none is installed. The size is in pixels, so text keeps its place on the fixed-size
// pictures whatever the screen's DPI.
QFont font(const QStringList& families, QFont::StyleHint hint, int pixelSize, bool bold,
           bool italic) {
    QFont f;
    f.setFamilies(families);
    f.setStyleHint(hint, QFont::PreferAntialias);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Liberation is what fontconfig gives for the Windows names; the others are the fallbacks.
QFont serif(int pixelSize, bool bold = false, bool italic = false) {
    return font({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                 QStringLiteral("DejaVu Serif")},
                QFont::Serif, pixelSize, bold, italic);
}

// The sans-serif counterpart of serif, always upright.
QFont sans(int pixelSize, bool bold = false) {
    return font(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")},
        QFont::SansSerif, pixelSize, bold, false);
}

// A QImage starts with undefined contents, so it is cleared to transparent here. Without that, the
// areas left unpainted (such as the banner's rounded corners) would hold garbage.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to one painter, so every picture calls this right after it opens its
// painter, before drawing anything.
void smooth(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
}

// The gradient runs from the rectangle's top edge to its bottom edge. Anything outside that span
// takes the end colours, because the default spread is padding.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Takes the colour by value, so the shared palette constants stay unchanged. The rules use it to
// fade gold into transparency.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The house of the brand, filling r: roof, walls, a door and, when there is room, a chimney
// and two lit windows.
void drawHouse(QPainter& p, const QRectF& r, bool detailed) {
    // Every measure is a fraction of r, so one drawing serves both an 11-pixel icon house and the
    // 226-pixel splash house.
    const qreal w = r.width();
    const qreal h = r.height();
    // The stroke width grows with the house but never drops below one pixel. For example, 226 / 90
    // ≈ 2.5 on the splash, while a 16-pixel icon's 11.84-wide house gets 1.0.
    const qreal line = std::max<qreal>(1.0, w / 90.0);
    const QColor outline = QColor(0x5a, 0x2e, 0x18);
    // The walls are inset 12% on each side and reach the bottom of r. The eaves sit at 48%, below
    // the wall top at 44%, so the roof overlaps the top of the walls.
    const QRectF walls(r.left() + 0.12 * w, r.top() + 0.44 * h, 0.76 * w, 0.56 * h);
    const qreal eaves = r.top() + 0.48 * h;

    // The chimney is painted first, so the roof drawn later covers its foot and only its top shows
    // above the slope.
    if (detailed) {
        const QRectF chimney(r.left() + 0.66 * w, r.top() + 0.10 * h, 0.10 * w, 0.26 * h);
        p.setPen(QPen(outline, line));
        p.setBrush(vertical(chimney, roofLight, roofDark));
        p.drawRect(chimney);
    }

    p.setPen(QPen(outline, line));
    p.setBrush(vertical(walls, wallLight, wallShade));
    p.drawRect(walls);

    // The roof is a triangle from eave to apex to eave. Below it hangs a band 5% deep, stepped in
    // 5% on each side, which gives the roof a thick lower edge.
    QPainterPath roof;
    roof.moveTo(r.left(), eaves);
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right(), eaves);
    roof.lineTo(r.right() - 0.05 * w, eaves + 0.05 * h);
    roof.lineTo(r.left() + 0.05 * w, eaves + 0.05 * h);
    roof.closeSubpath();
    // The roof gradient spans from the apex to the bottom of the eave band, so the darkest colour
    // lands on the lowest edge.
    QLinearGradient roofFill(r.left(), r.top(), r.left(), eaves + 0.05 * h);
    roofFill.setColorAt(0, roofLight);
    roofFill.setColorAt(1, roofDark);
    p.setPen(QPen(outline, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(roofFill);
    p.drawPath(roof);

    // The door is centred, 18% wide and 30% high, and stands on the bottom of r. It is still drawn
    // with the roof's round-joined outline pen.
    const QRectF door(r.center().x() - 0.09 * w, r.bottom() - 0.30 * h, 0.18 * w, 0.30 * h);
    p.setBrush(vertical(door, navyLight, navy));
    p.drawRoundedRect(door, 0.03 * w, 0.03 * w);
    // The knob and windows appear only in detailed mode, because at the smallest icon sizes they
    // would shrink to a blur.
    if (detailed) {
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        const qreal knob = 0.022 * w;
        p.drawEllipse(QPointF(door.right() - 0.045 * w, door.center().y()), knob, knob);

        // The two windows are mirror placed. The left one starts 19% from the left, and the right
        // one ends 19% from the right. With w = 100 the left edges fall at 19 and 64.
        for (const qreal left : {r.left() + 0.19 * w, r.right() - 0.19 * w - 0.17 * w}) {
            const QRectF window(left, r.top() + 0.56 * h, 0.17 * w, 0.16 * h);
            // The radius is 0.8 of the window width, about 0.136w. The corners lie about 0.117w
            // from the centre, so they still show some of the deeper colour.
            QRadialGradient glow(window.center(), window.width() * 0.8);
            glow.setColorAt(0, glowLight);
            glow.setColorAt(1, glowDeep);
            p.setPen(QPen(outline, line));
            p.setBrush(glow);
            p.drawRect(window);
            // The glazing bars are in the wall colour and stop one stroke width short of the
            // frame, so they don't cover its outline.
            p.setPen(QPen(wallLight, line * 1.2));
            p.drawLine(QPointF(window.center().x(), window.top() + line),
                       QPointF(window.center().x(), window.bottom() - line));
            p.drawLine(QPointF(window.left() + line, window.center().y()),
                       QPointF(window.right() - line, window.center().y()));
        }
    }
}

// A cardboard box seen a little from above and to the right: front face at `front`.
void drawBox(QPainter& p, const QRectF& front, qreal depth) {
    // The depth runs right and upward, at 0.7 of the depth vertically. For example, a depth of 16
    // moves the back edge by (16, −11.2).
    const QPointF d(depth, -depth * 0.7);
    const QPen edge(QColor(0x7d, 0x52, 0x27), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    const QPolygonF top{front.topLeft(), front.topRight(), front.topRight() + d,
                        front.topLeft() + d};
    const QPolygonF side{front.topRight(), front.topRight() + d, front.bottomRight() + d,
                         front.bottomRight()};
    // The top and side are painted before the front, so the front's outline ends up on top where
    // the faces meet. The side's gradient is laid over the front rectangle, so it darkens over the
    // same height.
    p.setPen(edge);
    p.setBrush(QColor(0xe8, 0xbf, 0x86));
    p.drawPolygon(top);
    p.setBrush(vertical(front, QColor(0xc4, 0x8d, 0x4e), QColor(0xa0, 0x6a, 0x32)));
    p.drawPolygon(side);
    p.setBrush(vertical(front, kraftLight, kraftDark));
    p.drawRect(front);

    // Packing tape over the top and down the front.
    const qreal tape = front.width() * 0.16;
    const qreal mid = front.center().x();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xd6, 0xa6, 200));
    p.drawRect(QRectF(mid - tape / 2, front.top(), tape, front.height() * 0.38));
    p.drawPolygon(QPolygonF{
        QPointF(mid - tape / 2, front.top()), QPointF(mid + tape / 2, front.top()),
        QPointF(mid + tape / 2, front.top()) + d, QPointF(mid - tape / 2, front.top()) + d});
    // The flap seam along the middle of the top.
    p.setPen(QPen(QColor(0x9a, 0x68, 0x35), 1.0));
    // The seam runs halfway back along the top, at half the depth offset.
    p.drawLine(front.topLeft() + d / 2, front.topRight() + d / 2);
}

// An inventory label with ruled lines instead of writing.
void drawLabel(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x9c, 0x8a, 0x70), 0.8));
    p.setBrush(QColor(0xfd, 0xfa, 0xf2));
    p.drawRect(r);
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xc4), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Each ruled line stands in for a line of writing. The lines sit at one, two and three
    // quarters of the height, and the last one stops at the centre, like a short closing line.
    const qreal inset = r.width() * 0.14;
    for (int i = 1; i <= 3; ++i) {
        const qreal y = r.top() + r.height() * i / 4.0;
        const qreal right = i == 3 ? r.center().x() : r.right() - inset;
        p.drawLine(QPointF(r.left() + inset, y), QPointF(right, y));
    }
}

// `foot` is where the lamp meets the floor, and `height` is the distance up to the top of the
// shade. Layers go from back to front: wall halo, floor pool, cast shadow, pole, base, shade,
// trim.
void drawFloorLamp(QPainter& p, const QPointF& foot, qreal height) {
    const QColor bronze(0x5b, 0x46, 0x32);
    // The shade takes the top 27% of the height. On the splash (foot y 350, height 150) it spans y
    // 200 to 240.5.
    const qreal shadeTop = foot.y() - height;
    const qreal shadeBottom = shadeTop + height * 0.27;

    // The light the lamp throws on the wall and the floor.
    QRadialGradient halo(QPointF(foot.x(), shadeBottom), height * 1.05);
    halo.setColorAt(0, QColor(255, 214, 120, 210));
    halo.setColorAt(0.4, QColor(255, 214, 120, 90));
    halo.setColorAt(1, QColor(255, 214, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(foot.x(), shadeBottom), height * 1.05, height * 1.05);
    QRadialGradient pool(QPointF(foot.x(), foot.y()), height * 0.6);
    pool.setColorAt(0, QColor(255, 236, 180, 150));
    pool.setColorAt(1, QColor(255, 236, 180, 0));
    p.setBrush(pool);
    // The floor pool is squashed to 0.12 of the height vertically, so it lies flat on the floor.
    p.drawEllipse(QPointF(foot.x(), foot.y()), height * 0.6, height * 0.12);

    p.setBrush(QColor(0x6a, 0x45, 0x22, 60));
    // The cast shadow uses fixed pixel offsets, 6 right and 2 down, whatever the height.
    p.drawEllipse(QPointF(foot.x() + 6, foot.y() + 2), height * 0.2, height * 0.035);

    QLinearGradient pole(foot.x() - 2.5, 0, foot.x() + 2.5, 0);
    pole.setColorAt(0, QColor(0x8a, 0x70, 0x52));
    pole.setColorAt(1, bronze);
    p.setBrush(pole);
    // The pole starts 4 pixels above the shade's bottom edge, so the shade painted later hides its
    // top end.
    p.drawRect(QRectF(foot.x() - 2.2, shadeBottom - 4, 4.4, foot.y() - shadeBottom));
    p.setBrush(bronze);
    p.drawEllipse(QPointF(foot.x(), foot.y() - 2), height * 0.14, height * 0.03);

    // These are the shade's half-widths, 15% at the top and 27% at the bottom, which make it a
    // trapezoid.
    const qreal topHalf = height * 0.15;
    const qreal bottomHalf = height * 0.27;
    const QPolygonF shade{
        QPointF(foot.x() - topHalf, shadeTop), QPointF(foot.x() + topHalf, shadeTop),
        QPointF(foot.x() + bottomHalf, shadeBottom), QPointF(foot.x() - bottomHalf, shadeBottom)};
    QLinearGradient cloth(foot.x() - bottomHalf, 0, foot.x() + bottomHalf, 0);
    cloth.setColorAt(0, QColor(0xf6, 0xcf, 0x80));
    cloth.setColorAt(0.45, QColor(0xff, 0xf4, 0xd6));
    cloth.setColorAt(1, QColor(0xe9, 0xb5, 0x5e));
    p.setPen(QPen(QColor(0xb0, 0x7c, 0x38), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(cloth);
    p.drawPolygon(shade);
    p.setPen(QPen(gold, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Points 3 and 2 are the shade's bottom-left and bottom-right corners, so the gold trim runs
    // along the lower rim.
    p.drawLine(shade.at(3), shade.at(2));
}

// Text with a soft drop shadow, baseline at `at`.
void drawTitle(QPainter& p, const QPointF& at, const QString& text, const QFont& f,
               const QColor& color, qreal shadow) {
    p.setFont(f);
    if (shadow > 0) {
        p.setPen(QColor(0x5a, 0x35, 0x10, 50));
        p.drawText(at + QPointF(shadow, shadow), text);
    }
    p.setPen(color);
    p.drawText(at, text);
}

// Hash of a lattice point into [0, 1), the same on every platform.
double lattice(int x, int y, std::uint32_t seed) {
    // Uses only unsigned 32-bit arithmetic, which wraps by the language's definition, so every
    // platform gives the same pattern. Negative coordinates convert modulo 2³².
    std::uint32_t h = seed ^ (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the low 24 bits and divides by 2²⁴. This gives values from 0 up to 1 − 2⁻²⁴, each
    // exactly representable as a double.
    return double(h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise that repeats every `period` pixels in both directions.
double periodicNoise(int x, int y, int cell, int period, std::uint32_t seed) {
    const int cells = period / cell;
    const int i0 = x / cell;
    const int j0 = y / cell;
    // The far corner wraps modulo the cell count, so the last cell blends back into lattice point
    // 0. With period 64 and cell 16 there are 4 cells, and x = 60 gives i0 = 3, i1 = 0.
    const int i1 = (i0 + 1) % cells;
    const int j1 = (j0 + 1) % cells;
    // Smoothstep has zero slope at both ends, so neighbouring cells meet without visible creases.
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    const double u = ease(double(x % cell) / cell);
    const double v = ease(double(y % cell) / cell);
    // Bilinear blend of the four corner values: first across each row with u, then between the
    // rows with v.
    const double top = lattice(i0, j0, seed) * (1 - u) + lattice(i1, j0, seed) * u;
    const double bottom = lattice(i0, j1, seed) * (1 - u) + lattice(i1, j1, seed) * u;
    return top * (1 - v) + bottom * v;
}

}  // namespace

// A fixed 600 × 394 scene. The wall runs down to y 330 and the floor fills the rest. Objects are
// placed in absolute pixels that line up with one another.
QPixmap splashPicture() {
    const int width = 600;
    const int height = 394;
    const qreal floorTop = 330;
    QImage image = canvas(width, height);
    QPainter p(&image);
    smooth(p);

    // A warm wall with a faint striped paper, and a light wooden floor.
    const QRectF wall(0, 0, width, floorTop);
    QLinearGradient wallFill = vertical(wall, QColor(0xff, 0xf9, 0xee), QColor(0xf5, 0xd9, 0xab));
    wallFill.setColorAt(0.55, QColor(0xfc, 0xec, 0xd0));
    p.fillRect(wall, wallFill);
    // Stripes 9 pixels wide every 28 pixels, in white at low alpha, over the wall gradient.
    for (int x = 12; x < width; x += 28)
        p.fillRect(QRectF(x, 0, 9, floorTop), QColor(0xff, 0xff, 0xff, 34));

    const QRectF floor(0, floorTop, width, height - floorTop);
    p.fillRect(floor, vertical(floor, QColor(0xe6, 0xc9, 0x9c), QColor(0xf0, 0xdc, 0xb8)));
    p.setPen(QPen(QColor(0xb8, 0x8a, 0x55, 70), 1));
    // The 0.5 offset puts each one-pixel line on pixel centres, so it stays sharp instead of
    // blurring across two rows.
    for (const int y : {343, 360, 380}) p.drawLine(QPointF(0, y + 0.5), QPointF(width, y + 0.5));
    // Each board row spans from one seam to the next. Its joints start 61 pixels further along
    // than the row above and repeat every 150, so the joints are staggered.
    for (int row = 0; row < 3; ++row) {
        const int top = row == 0 ? 331 : row == 1 ? 344 : 361;
        const int bottom = row == 0 ? 343 : row == 1 ? 360 : 380;
        for (int x = 37 + row * 61; x < width; x += 150)
            p.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
    }
    // A 7-pixel skirting board just above the floor line hides where the wall meets the floor.
    p.fillRect(QRectF(0, floorTop - 7, width, 7),
               vertical(QRectF(0, floorTop - 7, width, 7), QColor(0xd9, 0xb0, 0x7a),
                        QColor(0xb6, 0x86, 0x4e)));

    // Shadows first, so that everything stands on the floor.
    p.setPen(Qt::NoPen);
    // The first shadow sits under the house, whose centre is 352 + 226 / 2 = 465. The second sits
    // under the pile of boxes.
    p.setBrush(QColor(0x6a, 0x45, 0x22, 55));
    p.drawEllipse(QPointF(465, 336), 130, 9);
    p.drawEllipse(QPointF(262, 352), 100, 7);

    // A soft light behind the house lifts it off the wall.
    QRadialGradient aura(QPointF(465, 205), 175);
    aura.setColorAt(0, QColor(0xff, 0xff, 0xff, 150));
    aura.setColorAt(1, QColor(0xff, 0xff, 0xff, 0));
    p.setBrush(aura);
    p.drawEllipse(QPointF(465, 205), 175, 175);

    drawFloorLamp(p, QPointF(96, 350), 150);
    // The house bottom lands at 64 + 272 = 336, which is on the floor.
    drawHouse(p, QRectF(352, 64, 226, 272), true);

    // The large box's front runs down to 350. The label goes on its front. The middle box's front
    // ends at 222 + 50 = 272, so it rests on the large box's top. The small box stands beside
    // them, also ending at 350.
    drawBox(p, QRectF(168, 272, 112, 78), 16);
    drawLabel(p, QRectF(182, 300, 42, 28));
    drawBox(p, QRectF(186, 222, 76, 50), 12);
    drawBox(p, QRectF(290, 306, 54, 44), 10);

    // The name, the tagline and the version.
    const QFont nameFont = serif(72, true);
    drawTitle(p, QPointF(38, 98), QStringLiteral("Belongo"), nameFont, navy, 2.5);
    // The rule under the name is measured from the rendered name, 30 pixels longer, and fades from
    // gold to transparent.
    const qreal nameWidth = QFontMetricsF(nameFont).horizontalAdvance(QStringLiteral("Belongo"));
    QLinearGradient rule(40, 0, 40 + nameWidth + 30, 0);
    rule.setColorAt(0, gold);
    rule.setColorAt(1, withAlpha(gold, 0));
    p.fillRect(QRectF(40, 114, nameWidth + 30, 2.5), rule);
    drawTitle(p, QPointF(40, 146), QStringLiteral("Personal Inventory Manager"),
              serif(25, false, true), brown, 0);
    // The version line is built from the version constant, so the splash always shows the build it
    // belongs to.
    drawTitle(p, QPointF(41, 172), QStringLiteral("Version ") + QLatin1String(belongo::kVersion),
              sans(14), QColor(0x7d, 0x6a, 0x55), 0);

    // A soft vignette and a thin frame, since the splash window has no border of its own.
    QRadialGradient vignette(QPointF(width / 2.0, height / 2.0), width * 0.62);
    vignette.setColorAt(0.7, QColor(0x5a, 0x35, 0x10, 0));
    vignette.setColorAt(1, QColor(0x5a, 0x35, 0x10, 45));
    p.fillRect(image.rect(), vignette);
    p.setBrush(Qt::NoBrush);
    // Two one-pixel rectangles on half-pixel coordinates, each covering exactly one ring of
    // pixels: a brown outer edge and a white inner highlight.
    p.setPen(QPen(QColor(0x8c, 0x62, 0x35), 1));
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 110), 1));
    p.drawRect(QRectF(1.5, 1.5, width - 3, height - 3));
    // Painting is finished before the image is converted to a pixmap.
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap backgroundTile() {
    const int size = 64;
    // The image is opaque, and every pixel is written below, so it needs no fill.
    QImage image(size, size, QImage::Format_RGB32);
    // Everything below repeats with a period that divides the tile, so the tile's right edge
    // runs on into its left edge and its bottom into its top.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Two octaves of noise, with cells of 16 and 8 pixels. Both divide 64, so both wrap at
            // the tile's edges.
            const double cloud = 0.6 * periodicNoise(x, y, 16, size, 0xB1A5u) +
                                 0.4 * periodicNoise(x, y, 8, size, 0x5EEDu);
            // The weave's sign flips with row parity for the weft and column parity for the warp,
            // with a per-row or per-column strength from 0.6 to 1.6. Since 64 is even, row 63 and
            // row 0 differ in sign just as any neighbouring rows do.
            const double weft = (y % 2 ? -1.0 : 1.0) * (0.6 + lattice(0, y, 0xC0FEu));
            const double warp = (x % 2 ? -1.0 : 1.0) * (0.6 + lattice(x, 0, 0xFACEu));
            const double grain = lattice(x, y, 0x1234u) - 0.5;
            // The shade is in colour levels. The cloud term contributes at most ±4.5, so the linen
            // varies by only a few levels around its base colour.
            const double shade = (cloud - 0.5) * 9.0 + weft * 1.3 + warp * 1.1 + grain * 2.2;
            // Each channel is clamped to 0–255. Blue responds at 0.85 weight, so darker spots turn
            // slightly warmer instead of grey.
            auto channel = [shade](int base, double weight) {
                return std::clamp(int(std::lround(base + shade * weight)), 0, 255);
            };
            image.setPixel(x, y, qRgb(channel(243, 1.0), channel(237, 1.0), channel(224, 0.85)));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap bannerPicture() {
    const int width = 471;
    const int height = 65;
    QImage image = canvas(width, height);
    QPainter p(&image);
    smooth(p);

    // The frame sits on half-pixel coordinates so its one-pixel outline is sharp. Outside the
    // rounded corners the canvas stays transparent.
    const QRectF frame(0.5, 0.5, width - 1, height - 1);
    QLinearGradient fill = vertical(frame, QColor(0xff, 0xfc, 0xf4), QColor(0xf2, 0xdf, 0xbc));
    fill.setColorAt(0.5, QColor(0xfb, 0xef, 0xd8));
    p.setPen(QPen(QColor(0xb9, 0x8c, 0x4f), 1));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 9, 9);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 160), 1));
    p.setBrush(Qt::NoBrush);
    // The inner highlight is inset one pixel, with a radius one pixel smaller, so it follows the
    // outer curve.
    p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 8, 8);

    const QFont nameFont = serif(38, true);
    const QFont taglineFont = serif(20, false, true);
    const QString name = QStringLiteral("Belongo");
    const QString tagline = QStringLiteral("Personal Inventory Manager");
    const qreal house = 46;
    const qreal gap = 12;
    const qreal nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
    const qreal taglineWidth = QFontMetricsF(taglineFont).horizontalAdvance(tagline);
    // The width of the whole row is house, gap, name, one and a half gaps, then tagline. It is
    // centred and rounded to a whole pixel. For example, a total of 400 gives left = round(35.5) =
    // 36.
    const qreal total = house + gap + nameWidth + gap * 1.5 + taglineWidth;
    const qreal left = std::round((width - total) / 2);
    const qreal baseline = 45;

    // The house is 46 wide and 46.92 tall from y 9, so it ends just short of the banner's bottom
    // at 64.5.
    drawHouse(p, QRectF(left, 9, house, house * 1.02), true);
    drawTitle(p, QPointF(left + house + gap, baseline), name, nameFont, navy, 1.5);
    const qreal taglineLeft = left + house + gap + nameWidth + gap * 1.5;
    drawTitle(p, QPointF(taglineLeft, baseline), tagline, taglineFont, brown, 0);
    QLinearGradient rule(taglineLeft, 0, taglineLeft + taglineWidth, 0);
    rule.setColorAt(0, gold);
    rule.setColorAt(1, withAlpha(gold, 0));
    // A fading gold rule 6 pixels under the shared baseline, exactly as wide as the measured
    // tagline.
    p.fillRect(QRectF(taglineLeft, baseline + 6, taglineWidth, 1.5), rule);
    p.end();
    return QPixmap::fromImage(image);
}

// Both sizes are drawn from one design in 16-unit coordinates, scaled by size / 16, so the
// 32-pixel glyph is painted sharp instead of enlarged. QIcon picks the pixmap closest to the size
// it needs.
QIcon navigatorGlyph(NavigatorButton which) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QImage image = canvas(size, size);
        QPainter p(&image);
        smooth(p);
        p.scale(size / 16.0, size / 16.0);
        const QPen outline(QColor(0x11, 0x1f, 0x4a), 0.7, Qt::SolidLine, Qt::RoundCap,
                           Qt::RoundJoin);
        // The fill gradient spans y 3 to 13, the height of the arrows and bar, so they shade from
        // light at the top to dark at the bottom.
        QLinearGradient fill(0, 3, 0, 13);
        fill.setColorAt(0, navyLight);
        fill.setColorAt(1, navy);

        if (which == NavigatorButton::Locate) {
            // A magnifying glass.
            p.setPen(QPen(QColor(0x6b, 0x44, 0x22), 2.6, Qt::SolidLine, Qt::RoundCap));
            // The handle is drawn first, so the lens painted after it covers the handle's inner
            // end.
            p.drawLine(QPointF(9.8, 9.8), QPointF(13.8, 13.8));
            QRadialGradient glass(QPointF(5.4, 5.2), 5);
            glass.setColorAt(0, QColor(0xff, 0xff, 0xff));
            glass.setColorAt(1, QColor(0xb9, 0xd3, 0xf2));
            // The lens rim is stroked with the navy gradient, and its inside is filled with the
            // pale radial glass.
            p.setPen(QPen(fill, 1.8));
            p.setBrush(glass);
            p.drawEllipse(QPointF(6.6, 6.6), 4.3, 4.3);
        } else {
            // Drawn pointing left; next and last are the mirror images of prior and first.
            const bool toEnd = which == NavigatorButton::First || which == NavigatorButton::Last;
            if (which == NavigatorButton::Next || which == NavigatorButton::Last) {
                // Translating by 16 and then negating x maps each x to 16 − x. The prior-arrow tip
                // at 4.6 lands at 11.4 for next.
                p.translate(16, 0);
                p.scale(-1, 1);
            }
            p.setPen(outline);
            p.setBrush(fill);
            if (toEnd) {
                // Going to the end adds a bar at x 3 to 5.2. The triangle's tip at 6.2 leaves a
                // gap of one unit before the bar.
                p.drawRect(QRectF(3, 3, 2.2, 10));
                p.drawPolygon(QPolygonF{QPointF(12.5, 3), QPointF(12.5, 13), QPointF(6.2, 8)});
            } else {
                p.drawPolygon(QPolygonF{QPointF(11, 3), QPointF(11, 13), QPointF(4.6, 8)});
            }
        }
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Paints at the painter's origin in a `size` × `size` square. The border appears only from 32
// pixels, with a width of s / 64 (4 pixels at 256). The glow appears only from 48 pixels, and the
// house's details only from 32.
void paintAppIcon(QPainter& p, int size) {
    smooth(p);
    const qreal s = size;
    const QRectF tile(0.5, 0.5, s - 1, s - 1);
    QLinearGradient back(0, 0, 0, s);
    back.setColorAt(0, QColor(0x35, 0x57, 0xa6));
    back.setColorAt(1, QColor(0x14, 0x23, 0x54));
    p.setPen(size >= 32 ? QPen(QColor(0x0d, 0x18, 0x3d), s / 64) : Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);

    if (size >= 48) {
        QRadialGradient glow(QPointF(s / 2, s * 0.62), s * 0.5);
        glow.setColorAt(0, QColor(255, 214, 120, 110));
        glow.setColorAt(1, QColor(255, 214, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    }
    drawHouse(p, QRectF(s * 0.13, s * 0.12, s * 0.74, s * 0.76), size >= 32);
}

QIcon appIcon() {
    QIcon icon;
    // Each size is painted on its own, so small sizes get the simpler drawing instead of a
    // scaled-down large one.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image = canvas(size, size);
        QPainter p(&image);
        paintAppIcon(p, size);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace artwork
