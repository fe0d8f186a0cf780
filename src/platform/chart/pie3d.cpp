/*
 * Draws a pie chart, optionally with 3D walls, together with a title, a foot line, percentage
 * marks around the rim and a legend of values and labels. All painting goes through render(),
 * which paintEvent, print and saveAs share. It first calls layOut() to place the title and foot
 * bands, the legend box and the pie area, and to get the pie frame. Mark and legend strings and
 * their widths are cached by refreshTexts(). Slice, format, font and locale changes mark that
 * cache stale. Mouse drags change the view, in m_view, according to the mode, or pull a slice out.
 * Each drag is measured against the view, frame and explode value saved when the button was
 * pressed. Setters that change the view call changed(), which repaints and emits viewChanged.
 */
#include "pie3d.h"

#include "platform/chart/exporting.h"
#include "platform/chart/numberformat.h"
#include "platform/chart/texts.h"
#include "platform/ui/guard.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace chart {

namespace {

// The fill behind each percentage mark.
const QColor kMarkBack(255, 255, 225);
constexpr double kMargin = 8;
// The length in pixels of the line from the rim out to a mark.
constexpr double kConnector = 14;
constexpr double kSwatch = 12;
constexpr double kOutlineMinSpan = 2.0;  // thinner slices are drawn without an outline
constexpr int kCrowded = 90;             // more slices than this are drawn without smoothing
constexpr double kRimStep = 3.0;         // degrees between the points of a rim

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Fonts are laid out in pixels so that a chart scales as one picture on any device.
QFont pixelFont(QFont font) {
    // For example, 10 pt becomes qRound(13.33), which is 13 px.
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    return font;
}

QSize paintSize(const QWidget* widget) {
    const QSize size = widget->size();
    // A widget with no size yet prints and saves at 600 by 400.
    return size.isEmpty() ? QSize(600, 400) : size;
}

bool inFront(double angle) {
    // Angles with a negative sine, 180 to 360 degrees, form the near half of the pie, where the
    // wall faces the viewer.
    return std::sin(radians(angle)) < 0;
}

}  // namespace

// Everything render() needs for one target size; frame() reuses it to hit-test the pie.
struct Pie3D::Layout {
    QFont text;
    QFont title;
    QFont foot;
    double titleBottom = 0;
    double footTop = 0;
    QRectF legend;
    int legendRows = 0;
    double rowHeight = 0;
    double valueColumn = 0;
    QRectF pieArea;
    PieFrame frame;
    QList<SliceArc> arcs;
};

// Default title and foot fonts are derived from the widget font in pixel sizes: 13 px bold and 11
// px.
Pie3D::Pie3D(QWidget* parent) : QWidget(parent) {
    m_titleFont = font();
    m_titleFont.setBold(true);
    m_titleFont.setPixelSize(13);
    m_footFont = font();
    m_footFont.setPixelSize(11);
    setMinimumSize(120, 90);
    setMouseTracking(false);
}

void Pie3D::changed() {
    // Both a repaint and the signal are issued, since the status text shows view values.
    update();
    emit viewChanged();
}

void Pie3D::clear() {
    m_slices.clear();
    // Selection and drag indices are reset so that statusText() and a drag in progress do not
    // refer to removed slices.
    m_lastSlice = -1;
    m_dragSlice = -1;
    m_textsStale = true;
    changed();
}

int Pie3D::addSlice(double value, const QString& label, const QColor& color) {
    m_slices.append({value, label, color, 0});
    // A new value changes the total, so every slice's percentage and text width must be
    // recomputed.
    m_textsStale = true;
    update();
    return int(m_slices.size()) - 1;
}

void Pie3D::setExplode(int index, double percent) {
    if (index < 0 || index >= m_slices.size())
        return;
    // Non-finite values become 0 and others are clamped to 0 to 100; the slice becomes the one
    // that statusText() reports.
    m_slices[index].explodePercent = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0;
    m_lastSlice = index;
    changed();
}

QList<SliceArc> Pie3D::arcs() const {
    QList<double> values;
    values.reserve(m_slices.size());
    for (const Slice& s : m_slices) values.append(s.value);
    // Arcs are worked out again on each call from the current values and rotation; nothing is
    // cached.
    return sliceArcs(values, m_view.rotation);
}

void Pie3D::setRotation(double degrees) {
    // A value of exactly 360 is stored as it is instead of going through normalAngle().
    m_view.rotation = degrees == 360.0 ? 360.0 : normalAngle(degrees);
    changed();
}

void Pie3D::setElevation(double degrees) {
    // A non-finite elevation falls back to 315 degrees; other values are clamped to the allowed
    // range.
    m_view.elevation =
        std::isfinite(degrees) ? std::clamp(degrees, kMinElevation, kMaxElevation) : 315.0;
    changed();
}

void Pie3D::setDepthPercent(int percent) {
    m_view.depthPercent = std::clamp(percent, 0, 100);
    changed();
}

void Pie3D::setZoomPercent(int percent) {
    m_view.zoomPercent = std::clamp(percent, 10, 1000);
    changed();
}

void Pie3D::setOffset(const QPointF& offset) {
    m_view.offset = offset;
    changed();
}

void Pie3D::setView3D(bool on) {
    m_view.view3D = on;
    changed();
}

void Pie3D::setMode(Mode mode) {
    // Choosing the current mode again does nothing. Otherwise any drag ends, and the cursor shows
    // an arrow in Normal, four arrows in Move, and a vertical resize cursor in the other modes.
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_dragging = false;
    setCursor(mode == Mode::Normal ? Qt::ArrowCursor
              : mode == Mode::Move ? Qt::SizeAllCursor
                                   : Qt::SizeVerCursor);
    emit modeChanged(mode);
    emit viewChanged();
}

QString Pie3D::statusText() const {
    switch (m_mode) {
        case Mode::Rotate:
            return translated(QStringLiteral("Rotation: %1°  Elevation: %2°"))
                .arg(qRound(m_view.rotation))
                .arg(qRound(m_view.elevation));
        case Mode::Move:
            return translated(QStringLiteral("Horizontal offset: %1  Vertical offset: %2"))
                .arg(qRound(m_view.offset.x()))
                .arg(qRound(m_view.offset.y()));
        case Mode::Zoom:
            return translated(QStringLiteral("Zoom: %1 %")).arg(m_view.zoomPercent);
        case Mode::Depth:
            return translated(QStringLiteral("Depth: %1 %")).arg(m_view.depthPercent);
        case Mode::Normal:
            break;
    }
    // With no slice selected, or a stale index, Normal mode shows an empty status.
    if (m_lastSlice < 0 || m_lastSlice >= m_slices.size())
        return {};
    return translated(QStringLiteral("Exploded slice: %1 %"))
        .arg(qRound(m_slices.at(m_lastSlice).explodePercent));
}

void Pie3D::setTitle(const QStringList& lines) {
    m_title = lines;
    update();
}

void Pie3D::setTitleFont(const QFont& font) {
    m_titleFont = font;
    update();
}

void Pie3D::setTitleColor(const QColor& color) {
    m_titleColor = color;
    update();
}

void Pie3D::setFoot(const QString& text) {
    m_foot = text;
    update();
}

void Pie3D::setFootFont(const QFont& font) {
    m_footFont = font;
    update();
}

void Pie3D::setFootColor(const QColor& color) {
    m_footColor = color;
    update();
}

void Pie3D::setBackground(const QBrush& brush) {
    m_background = brush;
    update();
}

void Pie3D::setMarkFormat(const QString& picture) {
    m_markFormat = picture;
    m_textsStale = true;
    update();
}

void Pie3D::setLegendFormat(const QString& picture) {
    m_legendFormat = picture;
    m_textsStale = true;
    update();
}

void Pie3D::setMarksVisible(bool visible) {
    m_marksVisible = visible;
    update();
}

void Pie3D::setLegendVisible(bool visible) {
    m_legendVisible = visible;
    update();
}

void Pie3D::setLegendTopPercent(int percent) {
    m_legendTopPercent = std::clamp(percent, 0, 100);
    update();
}

QString Pie3D::markText(int index) const {
    // The cached texts are refreshed first; an index out of range yields an empty string through
    // value().
    refreshTexts();
    return m_marks.value(index);
}

QString Pie3D::legendText(int index) const {
    refreshTexts();
    const QString value = m_legendValues.value(index);
    // An empty value marks a slice that has no text, so the label is only read for a slice that
    // has one.
    return value.isEmpty() ? value : value + u' ' + m_slices.at(index).label;
}

void Pie3D::refreshTexts() const {
    // The caches are filled from const methods as well, whenever anything has marked them stale.
    if (!m_textsStale)
        return;
    m_textsStale = false;
    const QLocale numbers = locale();
    // Widths are measured in the same pixel font that layOut() and render() use for these texts.
    const QFontMetricsF metrics(pixelFont(font()));
    double total = 0;
    for (const Slice& s : m_slices)
        if (std::isfinite(s.value) && s.value > 0)
            total += s.value;
    const qsizetype count = m_slices.size();
    m_marks = QStringList(count);
    m_legendValues = QStringList(count);
    m_markWidths = QList<double>(count, 0.0);
    m_legendValueWidths = QList<double>(count, 0.0);
    m_legendLabelWidths = QList<double>(count, 0.0);
    for (qsizetype i = 0; i < count; ++i) {
        const Slice& s = m_slices.at(i);
        // Such slices keep empty texts and zero widths; the negated test also covers a NaN total.
        if (!std::isfinite(s.value) || s.value <= 0 || !(total > 0))
            continue;
        m_marks[i] = formatNumber(m_markFormat, 100.0 * s.value / total, numbers);
        m_legendValues[i] = formatNumber(m_legendFormat, s.value, numbers);
        m_markWidths[i] = metrics.horizontalAdvance(m_marks.at(i));
        m_legendValueWidths[i] = metrics.horizontalAdvance(m_legendValues.at(i));
        m_legendLabelWidths[i] = metrics.horizontalAdvance(s.label);
    }
}

Pie3D::Layout Pie3D::layOut(const QSize& size) const {
    refreshTexts();
    Layout l;
    l.text = pixelFont(font());
    l.title = pixelFont(m_titleFont);
    l.foot = pixelFont(m_footFont);
    l.arcs = arcs();
    const QFontMetricsF text(l.text);
    const double width = size.width();
    const double height = size.height();

    l.titleBottom = kMargin / 2;
    // The title band takes one line spacing per title line below half a margin; the foot band does
    // the same at the bottom.
    if (!m_title.isEmpty())
        l.titleBottom += m_title.size() * QFontMetricsF(l.title).lineSpacing();
    l.footTop = height - kMargin / 2;
    if (!m_foot.isEmpty())
        l.footTop -= QFontMetricsF(l.foot).lineSpacing();

    double right = width - kMargin;
    // Each legend row is as tall as the taller of a text line and a swatch, plus 2 pixels.
    l.rowHeight = std::max(text.lineSpacing(), kSwatch) + 2;
    if (m_legendVisible && !l.arcs.isEmpty()) {
        double valueWidth = 0;
        double labelWidth = 0;
        // The legend starts at the given share of the height, but never above the title band.
        const double top = std::max(l.titleBottom + 4, height * m_legendTopPercent / 100.0);
        const double room = l.footTop - 4 - top - 6;
        // Only as many rows as fit are listed, taken in arc order; 100 pixels of room at 16 per
        // row give 6.
        l.legendRows = std::clamp(int(room / l.rowHeight), 0, int(l.arcs.size()));
        for (int row = 0; row < l.legendRows; ++row) {
            const int i = l.arcs.at(row).slice;
            // Column widths come from the listed rows only.
            valueWidth = std::max(valueWidth, m_legendValueWidths.at(i));
            labelWidth = std::max(labelWidth, m_legendLabelWidths.at(i));
        }
        const double gap = text.horizontalAdvance(u' ') * 2;
        double boxWidth = 6 + kSwatch + gap + valueWidth + gap + labelWidth + 6;
        // The box takes at most 45 percent of the width; render() elides labels that then do not
        // fit.
        boxWidth = std::min(boxWidth, width * 0.45);
        // The offset of the value column's right edge from the box's left edge, where values are
        // aligned right.
        l.valueColumn = 6 + kSwatch + gap + valueWidth;
        if (l.legendRows > 0) {
            l.legend = QRectF(right - boxWidth, top, boxWidth, l.legendRows * l.rowHeight + 6);
            // The pie area then ends one margin to the left of the legend.
            right = l.legend.left() - kMargin;
        }
    }

    QRectF area(kMargin, l.titleBottom + 4, right - kMargin, l.footTop - 4 - l.titleBottom - 4);
    if (m_marksVisible && !l.arcs.isEmpty()) {
        double markWidth = 0;
        for (const SliceArc& arc : l.arcs)
            markWidth = std::max(markWidth, m_markWidths.at(arc.slice));
        // Each side is inset by the widest mark, its padding and the connector, so marks drawn
        // outward from the rim stay inside the area left for them.
        const double dx = markWidth + 6 + kConnector;
        const double dy = text.height() + 2 + kConnector;
        area.adjust(dx, dy, -dx, -dy);
    }
    // Areas that are too small are replaced by a 10 by 10 square on the same centre, so the frame
    // never has a zero or negative size.
    if (area.width() < 10 || area.height() < 10)
        area = QRectF(area.center() - QPointF(5, 5), QSizeF(10, 10));
    l.pieArea = area;
    double maxExplode = 0;
    // The largest explode value across all slices goes to pieFrame() along with the area and view.
    for (const Slice& s : m_slices) maxExplode = std::max(maxExplode, s.explodePercent);
    l.frame = pieFrame(area, m_view, maxExplode);
    return l;
}

PieFrame Pie3D::frame(const QSize& size) const {
    return layOut(size).frame;
}

void Pie3D::render(QPainter& painter, const QSize& size) const {
    const Layout l = layOut(size);
    const PieFrame& f = l.frame;
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(whole, m_background);

    if (!m_title.isEmpty()) {
        painter.setFont(l.title);
        painter.setPen(m_titleColor);
        const double line = QFontMetricsF(l.title).lineSpacing();
        double y = kMargin / 2;
        for (const QString& text : m_title) {
            painter.drawText(QRectF(0, y, size.width(), line), Qt::AlignCenter, text);
            y += line;
        }
    }

    // Slices from the back to the front, so nearer ones cover farther ones.
    const int n = int(l.arcs.size());
    QList<double> nearness(n);
    // Slices with a larger nearness are nearer; a middle at 90 degrees gives -1 and is drawn
    // first, and one at 270 gives +1 and is drawn last. A stable sort keeps arc order between
    // ties.
    for (int k = 0; k < n; ++k) nearness[k] = -std::sin(radians(l.arcs.at(k).mid()));
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return nearness.at(a) < nearness.at(b); });
    // Many slices meet edge to edge without smoothing, which keeps a redraw quick; the rim
    // is smoothed afterwards.
    const bool crowded = n > kCrowded;
    bool exploded = false;
    for (const SliceArc& arc : l.arcs) exploded |= m_slices.at(arc.slice).explodePercent > 0;
    painter.setRenderHint(QPainter::Antialiasing, !crowded);
    const QPen outline(Qt::black, 1.0);
    // Walls are drawn only in 3D and with at least half a pixel of depth.
    const bool walls = m_view.view3D && f.depth > 0.5;
    const QPointF down(0, f.depth);
    const auto explodeOf = [&](int k) {
        // The index wraps, so the first and last arcs count as neighbours.
        return m_slices.at(l.arcs.at((k + n) % n).slice).explodePercent;
    };
    // The rim from angle a to b, every few degrees, moved by `by`.
    QPolygonF points;
    const auto appendRim = [&](double a, double b, QPointF by) {
        // One rim point every 3 degrees, at least one step; a 100 degree span takes 34 steps and
        // 35 points.
        const int steps = std::max(1, int(std::ceil(std::fabs(b - a) / kRimStep)));
        for (int i = 0; i <= steps; ++i) points.append(f.rimPoint(a + (b - a) * i / steps) + by);
    };
    for (int k : order) {
        const SliceArc& arc = l.arcs.at(k);
        const Slice& s = m_slices.at(arc.slice);
        const QPointF shift = f.explodeShift(arc.mid(), s.explodePercent);
        // A slice of nearly a full turn is drawn as an ellipse, since a wedge polygon would close
        // on itself.
        const bool whole360 = arc.span >= 359.999;
        // Slices narrower than 2 degrees get no outline, so that packed thin slices do not turn
        // black.
        painter.setPen(arc.span >= kOutlineMinSpan ? outline : QPen(Qt::NoPen));
        if (walls) {
            // The cut faces show only where the slice stands apart from a neighbour.
            if (!whole360 && n > 1) {
                const QPointF c = f.centre + shift;
                const auto face = [&](double angle) {
                    const QPointF rim = f.rimPoint(angle) + shift;
                    painter.setBrush(s.color.darker(115));
                    painter.drawPolygon(QPolygonF{c, rim, rim + down, c + down});
                };
                // The start face is drawn only where it turns toward the viewer (cosine above 0)
                // and the end face only where cosine is below 0, and each only when this slice or
                // that neighbour is pulled out; otherwise the touching slice hides it.
                if (std::cos(radians(arc.start)) > 0 &&
                    (s.explodePercent > 0 || explodeOf(k - 1) > 0))
                    face(arc.start);
                if (std::cos(radians(arc.start + arc.span)) < 0 &&
                    (s.explodePercent > 0 || explodeOf(k + 1) > 0))
                    face(arc.start + arc.span);
            }
            // The outer wall where it faces the viewer: angles 180 to 360 (and once round).
            const double from = normalAngle(arc.start);
            const double to = from + arc.span;
            // The span may pass one full turn, so a second window from 540 catches the rest. A
            // slice from 350 spanning 200 degrees shows a wall from 350 to 360 and from 540 to
            // 550.
            for (const double lo : {180.0, 540.0}) {
                const double a = std::max(from, lo);
                const double b = std::min(to, lo + 180.0);
                if (b - a <= 0)
                    continue;
                points.clear();
                appendRim(a, b, shift);
                // The top edge runs from a to b and the bottom edge back from b to a, closing the
                // wall band.
                appendRim(b, a, shift + down);
                painter.setBrush(s.color.darker(135));
                painter.drawPolygon(points);
            }
        }
        // The top face is drawn after its walls so it covers them.
        painter.setBrush(s.color);
        if (whole360) {
            painter.drawEllipse(f.topRect().translated(shift));
        } else {
            points.clear();
            points.append(f.centre + shift);
            appendRim(arc.start, arc.start + arc.span, shift);
            painter.drawPolygon(points);
        }
    }
    // Smoothing comes back on for the outline, marks and legend.
    painter.setRenderHint(QPainter::Antialiasing);
    // One smoothed outline around the whole pie, its front wall edge and its two side edges
    // replaces the per-slice outlines. It is only drawn when no slice is pulled out of place.
    if (crowded && !exploded) {
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(f.topRect());
        if (walls) {
            points.clear();
            appendRim(180, 360, down);
            painter.drawPolyline(points);
            painter.drawLine(f.rimPoint(180), f.rimPoint(180) + down);
            painter.drawLine(f.rimPoint(360), f.rimPoint(360) + down);
        }
    }

    painter.setFont(l.text);
    const QFontMetricsF metrics(l.text);
    if (m_marksVisible && !l.arcs.isEmpty()) {
        // Marks that would cover one already drawn are left out: a thousand thin slices cannot
        // all be told apart.
        QList<QRectF> placed;
        if (!l.legend.isEmpty())
            placed.append(l.legend);
        const double boxHeight = metrics.height() + 2;
        for (const SliceArc& arc : l.arcs) {
            const Slice& s = m_slices.at(arc.slice);
            const double mid = arc.mid();
            const double a = radians(mid);
            const QPointF shift = f.explodeShift(mid, s.explodePercent);
            QPointF anchor = f.rimPoint(mid) + shift;
            QPointF end = anchor + QPointF(std::cos(a), -std::sin(a)) * kConnector;
            if (walls && inFront(mid)) {
                // On front slices with walls the line starts halfway down the wall and ends a full
                // depth lower, so it leaves the visible wall face.
                anchor += down / 2;
                end += down;
            }
            const double boxWidth = m_markWidths.at(arc.slice) + 6;
            // The box opens to the right of the line's end on the right half of the pie and to the
            // left on the left half, centred on the end vertically.
            QRectF box(std::cos(a) >= 0 ? end.x() : end.x() - boxWidth, end.y() - boxHeight / 2,
                       boxWidth, boxHeight);
            // The box is kept inside the target rectangle, or at its left and top edges when it is
            // wider or taller than the target.
            box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, size.width() - boxWidth)));
            box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, size.height() - boxHeight)));
            // The 1 pixel spacing makes boxes that only touch count as overlapping too; earlier
            // arcs keep their marks.
            const QRectF spaced = box.adjusted(-1, -1, 1, 1);
            if (std::any_of(placed.begin(), placed.end(),
                            [&](const QRectF& r) { return r.intersects(spaced); }))
                continue;
            placed.append(box);
            painter.setPen(QPen(Qt::black, 1.0));
            painter.drawLine(anchor, end);
            painter.setBrush(kMarkBack);
            painter.drawRect(box);
            painter.drawText(box, Qt::AlignCenter, m_marks.at(arc.slice));
        }
    }

    if (l.legendRows > 0) {
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(Qt::white);
        painter.drawRect(l.legend);
        const double gap = metrics.horizontalAdvance(u' ') * 2;
        for (int row = 0; row < l.legendRows; ++row) {
            // Rows follow arc order, as in layOut(), so the widths measured there fit these rows.
            const int i = l.arcs.at(row).slice;
            const double y = l.legend.top() + 3 + row * l.rowHeight;
            const QRectF swatch(l.legend.left() + 6, y + (l.rowHeight - kSwatch) / 2, kSwatch,
                                kSwatch);
            painter.setBrush(m_slices.at(i).color);
            painter.drawRect(swatch);
            const double valueRight = l.legend.left() + l.valueColumn;
            painter.drawText(
                QRectF(swatch.right() + gap, y, valueRight - swatch.right() - gap, l.rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, m_legendValues.at(i));
            const double labelLeft = valueRight + gap;
            const double labelWidth = std::max(0.0, l.legend.right() - 6 - labelLeft);
            painter.drawText(QRectF(labelLeft, y, labelWidth, l.rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(m_slices.at(i).label, Qt::ElideRight, labelWidth));
        }
    }

    if (!m_foot.isEmpty()) {
        painter.setFont(l.foot);
        painter.setPen(m_footColor);
        // The foot is centred in the band from footTop to the bottom edge.
        painter.drawText(QRectF(0, l.footTop, size.width(), size.height() - l.footTop),
                         Qt::AlignHCenter | Qt::AlignTop, m_foot);
    }
    painter.restore();
}

bool Pie3D::print() {
    return printChart(paintSize(this),
                      [this](QPainter& painter, const QSize& size) { render(painter, size); });
}

bool Pie3D::saveAs() {
    bool saved = false;
    ui::guarded([&] {
        saved = saveChartAs(paintSize(this), [this](QPainter& painter, const QSize& size) {
            render(painter, size);
        });
    });
    return saved;
}

void Pie3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, size());
}

void Pie3D::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The start point and the view are saved, so each move is applied from the press, not added
    // step by step.
    m_dragging = true;
    m_dragStart = event->position();
    m_dragView = m_view;
    m_dragSlice = -1;
    if (m_mode == Mode::Normal) {
        QList<double> explode;
        for (const Slice& s : m_slices) explode.append(s.explodePercent);
        m_dragFrame = frame(size());
        // In Normal mode the press picks the slice under the pointer on the current frame, if
        // there is one, and saves its explode value.
        m_dragSlice = sliceAt(arcs(), m_dragFrame, explode, event->position());
        if (m_dragSlice >= 0) {
            m_dragExplode = m_slices.at(m_dragSlice).explodePercent;
            m_lastSlice = m_dragSlice;
            emit viewChanged();
        }
    }
    event->accept();
}

void Pie3D::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF d = event->position() - m_dragStart;
    switch (m_mode) {
        case Mode::Rotate:
            // Each pixel across turns the pie by one degree; each pixel up raises the elevation by
            // one degree, within the allowed range.
            m_view.rotation = normalAngle(m_dragView.rotation + d.x());
            m_view.elevation =
                std::clamp(m_dragView.elevation - d.y(), kMinElevation, kMaxElevation);
            changed();
            break;
        case Mode::Move:
            setOffset(m_dragView.offset + d);
            break;
        case Mode::Zoom:
            // Dragging up adds one percent per pixel to the zoom or depth; the setters clamp the
            // result.
            setZoomPercent(m_dragView.zoomPercent - qRound(d.y()));
            break;
        case Mode::Depth:
            setDepthPercent(m_dragView.depthPercent - qRound(d.y()));
            break;
        case Mode::Normal: {
            if (m_dragSlice < 0)
                break;
            // Measured on the pie as it was when the drag began, since pulling a slice out
            // shrinks the pie to keep it in its area.
            const PieFrame& f = m_dragFrame;
            double mid = 0;
            // The slice's middle is looked up again, since its arc comes from the values and
            // rotation, not from its explode value.
            for (const SliceArc& arc : arcs())
                if (arc.slice == m_dragSlice)
                    mid = arc.mid();
            const double a = radians(mid);
            // The direction from the pie's centre to the rim at the slice's middle, in pixels; y
            // is negated because screen y grows downward.
            QPointF direction(f.rx * std::cos(a), -f.ry * std::sin(a));
            const double length = std::hypot(direction.x(), direction.y());
            if (length <= 0)
                break;
            // This is the drag's projection on that direction, in radii. With a 100 pixel radius,
            // a 50 pixel outward drag adds 50 percent; setExplode() clamps the sum.
            const double along =
                (d.x() * direction.x() + d.y() * direction.y()) / (length * length);
            setExplode(m_dragSlice, m_dragExplode + 100.0 * along);
            break;
        }
    }
    event->accept();
}

void Pie3D::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends a drag, since only it starts one.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void Pie3D::changeEvent(QEvent* event) {
    // Marks and legend values are formatted with the locale and measured with the font, so either
    // change marks the texts stale.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange) {
        m_textsStale = true;
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace chart
