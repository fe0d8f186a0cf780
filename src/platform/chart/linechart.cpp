/*
 * Draws line charts on a Qt Charts view with two category axes, one for the point labels along the
 * bottom and one for formatted value ticks on the left. Each change to data, visibility, format or
 * size ends in rebuildAxes(). It picks ticks from the visible series and the plot height through
 * valueTicks(), and thins the bottom labels to fit the plot width. setLabels() rewrites an axis
 * only when its categories differ. The m_rebuilding flag and a queued call on plotAreaChanged keep
 * rebuilds from nesting. render() sizes the chart to the target, rebuilds the axes for it, paints
 * the scene and restores the size, and printing and saving paint through it.
 */
#include "linechart.h"

#include "platform/chart/exporting.h"
#include "platform/chart/numberformat.h"
#include "platform/ui/guard.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// A font with no pixel size gets its point size in pixels at 96 dots per inch, at least 1; for
// example, 9 pt becomes 12 px.
QFont pixelFont(QFont font) {
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    return font;
}

// A category axis keys its labels by text; equal texts are told apart by invisible marks.
QString unique(QString label, QStringList& used) {
    while (used.contains(label)) label += QChar(0x200B);
    // The text is recorded so that a later equal label gets one more zero-width space; two "2020"
    // labels become "2020" and "2020" followed by one mark.
    used.append(label);
    return label;
}

// Strips the zero-width marks that unique() added, so callers see the labels as written.
QStringList shown(const QStringList& labels) {
    QStringList out;
    for (QString label : labels) {
        label.remove(QChar(0x200B));
        out.append(label);
    }
    return out;
}

// Puts the labels on the axis, each at its value, unless they are there already.
void setLabels(QCategoryAxis* axis, const QList<QPair<QString, double>>& labels, double before) {
    // The used list starts empty on each call, so marks are only unique within this one axis.
    QStringList used;
    QList<QPair<QString, double>> wanted;
    for (const auto& [label, value] : labels) wanted.append({unique(label, used), value});
    const QStringList current = axis->categoriesLabels();
    // The axis counts as unchanged only if the start value, the count, and each label with its end
    // value all match, so repeated rebuilds with the same data leave it alone.
    bool same = current.size() == wanted.size() && axis->startValue() == before;
    for (qsizetype i = 0; same && i < wanted.size(); ++i)
        same = current.at(i) == wanted.at(i).first &&
               axis->endValue(current.at(i)) == wanted.at(i).second;
    if (same)
        return;
    // Otherwise every old category is removed before the new start value is set and the wanted
    // labels are appended in their increasing order.
    for (const QString& label : current) axis->remove(label);
    axis->setStartValue(before);
    for (const auto& [label, value] : wanted) axis->append(label, value);
}

}  // namespace

AxisTicks valueTicks(double min, double max, int maxTicks, double minStep) {
    // Non-finite ends collapse to 0, so the result falls to the zero-range case below and gives 0
    // to 1.
    if (!std::isfinite(min) || !std::isfinite(max)) {
        min = 0;
        max = 0;
    }
    if (min > max)
        std::swap(min, max);
    // At least one interval, so the division below never divides by zero.
    maxTicks = std::max(1, maxTicks);
    const double floorStep = std::isfinite(minStep) && minStep > 0 ? minStep : 0.0;
    const double range = max - min;
    double step = 1;
    if (range > 0) {
        // For example, min 3, max 47 and 5 ticks give raw 8.8 and power 1; no multiplier of 1, 2
        // or 5 reaches 8.8, so the step is 10, with ticks from 0 to 50.
        const double raw = range / maxTicks;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        // The fallback of ten times the power is used when none of the multipliers reaches raw.
        step = 10 * power;
        for (double m : {1.0, 2.0, 5.0})
            if (m * power >= raw) {
                step = m * power;
                break;
            }
    } else {
        // Flat data takes the power of ten of its magnitude; all values at 250 give step 100, low
        // 200 and high 300. Zero gives step 1.
        const double magnitude = std::fabs(min);
        step = magnitude > 0 ? std::pow(10.0, std::floor(std::log10(magnitude))) : 1.0;
    }
    // The minimum step is applied after the 1-2-5 choice, so the step can fall outside that
    // pattern.
    step = std::max(step, floorStep);
    AxisTicks ticks;
    ticks.step = step;
    ticks.low = std::floor(min / step) * step;
    ticks.high = std::ceil(max / step) * step;
    // Equal ends that are already whole steps, such as 300 and 300, get high 400, so the axis
    // always spans one step.
    if (ticks.high <= ticks.low)
        ticks.high = ticks.low + step;
    return ticks;
}

// The chart gets both shared axes before any series exists; each series added later attaches to
// the same two.
LineChart::LineChart(QWidget* parent)
    : QWidget(parent),
      m_chart(new QChart),
      m_bottom(new QCategoryAxis),
      m_values(new QCategoryAxis) {
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    // The background reaches the edges; the right margin keeps the last year label whole.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setMargins(QMargins(4, 4, 18, 4));
    // The title font is converted to pixels so that its size does not depend on the device's
    // resolution.
    m_chart->setTitleFont(pixelFont(m_chart->titleFont()));
    m_chart->setTitleBrush(Qt::black);
    QFont labels = font();
    labels.setPixelSize(11);
    for (QCategoryAxis* axis : {m_bottom, m_values}) {
        // Each label sits at its category's end value, so a value label marks its tick and a
        // bottom label sits under its point.
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsFont(labels);
        axis->setTitleFont(labels);
        axis->setLabelsColor(Qt::black);
        axis->setTitleBrush(Qt::black);
        axis->setGridLineColor(QColor(0, 0, 0, 40));
    }
    m_chart->addAxis(m_bottom, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // A change of the plot area queues a rebuild instead of running one inside the signal. A
    // signal raised while a rebuild is running is dropped by the flag.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        if (!m_rebuilding)
            QMetaObject::invokeMethod(this, &LineChart::rebuildAxes, Qt::QueuedConnection);
    });
    // The first rebuild gives the axes a 0 to 1 range before any data arrives.
    rebuildAxes();
}

LineChart::~LineChart() = default;

void LineChart::setTitle(const QStringList& lines) {
    m_title = lines;
    QStringList html;
    for (const QString& line : lines)
        html.append(line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
    m_chart->setTitle(
        QStringLiteral("<div align=\"center\">%1</div>").arg(html.join(QStringLiteral("<br>"))));
}

void LineChart::setTitleFont(const QFont& font) {
    m_chart->setTitleFont(pixelFont(font));
}

void LineChart::setTitleColor(const QColor& color) {
    m_chart->setTitleBrush(color);
}

void LineChart::setBottomAxisTitle(const QString& text) {
    m_bottom->setTitleText(text);
}

void LineChart::setValueFormat(const QString& picture) {
    m_valueFormat = picture;
    // Tick labels depend on the picture, so they are rebuilt at once.
    rebuildAxes();
}

void LineChart::setValueMinimumStep(double step) {
    // A non-finite or non-positive step is stored as 0, which removes the floor.
    m_minStep = std::isfinite(step) && step > 0 ? step : 0;
    rebuildAxes();
}

void LineChart::setBackgroundGradient(const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(0, 0, 0, 1);
    // In bounding mode the 0 to 1 coordinates stretch over the chart background, so the top colour
    // stays at the top edge at any size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    m_chart->setBackgroundBrush(gradient);
}

void LineChart::setLegendVisible(bool visible) {
    m_chart->legend()->setVisible(visible);
}

int LineChart::addSeries(const QString& name, const QColor& color) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color);
    pen.setWidthF(2);
    series->setPen(pen);
    series->setPointsVisible(false);
    series->setPointLabelsVisible(false);
    m_chart->addSeries(series);
    series->attachAxis(m_bottom);
    series->attachAxis(m_values);
    m_series.append(series);
    // The returned index is the series' position in m_series, which all the per-series calls take.
    return int(m_series.size()) - 1;
}

void LineChart::appendPoint(int series, double value, const QString& label) {
    // An index out of range yields a null pointer from value(), so the point is ignored.
    QLineSeries* line = m_series.value(series);
    if (!line)
        return;
    const int position = line->count();
    // The x value is the point's position in its own series, so series line up by position, not by
    // label. Non-finite values are stored as 0.
    line->append(position, std::isfinite(value) ? value : 0.0);
    while (m_categories.size() <= position) m_categories.append(QString());
    // The first non-empty label for a position stays. If series 0 names position 0 "2020", a later
    // "2021" from series 1 at that position is ignored.
    if (m_categories.at(position).isEmpty())
        m_categories[position] = label;
    rebuildAxes();
}

void LineChart::clearSeries(int series) {
    if (QLineSeries* line = m_series.value(series))
        line->clear();
    // Labels are cut back to the longest remaining series, so positions that no series reaches
    // lose their names; an invalid index still trims and rebuilds.
    int longest = 0;
    for (const QLineSeries* line : m_series) longest = std::max(longest, int(line->count()));
    m_categories = m_categories.mid(0, longest);
    rebuildAxes();
}

int LineChart::pointCount(int series) const {
    const QLineSeries* line = m_series.value(series);
    return line ? int(line->count()) : 0;
}

double LineChart::pointValue(int series, int point) const {
    const QLineSeries* line = m_series.value(series);
    // A point out of range, or an unknown series, reads as 0.
    return line && point >= 0 && point < line->count() ? line->at(point).y() : 0.0;
}

QColor LineChart::seriesColor(int series) const {
    const QLineSeries* line = m_series.value(series);
    return line ? line->pen().color() : QColor();
}

void LineChart::setSeriesVisible(int series, bool visible) {
    if (QLineSeries* line = m_series.value(series)) {
        line->setVisible(visible);
        rebuildAxes();
    }
}

bool LineChart::isSeriesVisible(int series) const {
    const QLineSeries* line = m_series.value(series);
    return line && line->isVisible();
}

QStringList LineChart::bottomLabels() const {
    return shown(m_bottom->categoriesLabels());
}

QStringList LineChart::valueLabels() const {
    return shown(m_values->categoriesLabels());
}

void LineChart::rebuildAxes() {
    // Returns at once when called from inside a rebuild, for example through an axis change made
    // below.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const QRectF plot = m_chart->plotArea();
    const QFontMetricsF metrics(pixelFont(m_values->labelsFont()));

    // The value axis spans the visible series.
    double min = 0;
    double max = 0;
    bool any = false;
    for (const QLineSeries* line : m_series) {
        if (!line->isVisible())
            continue;
        for (const QPointF& p : line->points()) {
            min = any ? std::min(min, p.y()) : p.y();
            max = any ? std::max(max, p.y()) : p.y();
            any = true;
        }
    }
    // Before the chart has been laid out the plot area is empty, so the widget size less 80
    // pixels, at least 60, stands in.
    const double plotHeight = plot.height() > 0 ? plot.height() : std::max(60, height() - 80);
    // One tick label per 1.6 line heights, at least 2; a 300 px plot with 14 px lines gives 13.
    const int maxTicks = std::max(2, int(plotHeight / (metrics.height() * 1.6)));
    m_ticks = valueTicks(min, max, maxTicks, m_minStep);
    QList<QPair<QString, double>> values;
    // The count is rounded because low and high are multiples of the step in floating point; 0 to
    // 50 by 10 gives 5 steps and six labels.
    const int steps = qRound((m_ticks.high - m_ticks.low) / m_ticks.step);
    for (int i = 0; i <= steps; ++i) {
        const double v = m_ticks.low + i * m_ticks.step;
        values.append({formatNumber(m_valueFormat, v, locale()), v});
    }
    // The start lies one step below low, so the first category ends at low and its label sits on
    // the lowest tick.
    setLabels(m_values, values, m_ticks.low - m_ticks.step);
    m_values->setRange(m_ticks.low, m_ticks.high);

    // As many category labels as fit side by side, evenly spread.
    const int count = int(m_categories.size());
    double widest = 0;
    for (const QString& label : m_categories)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const double plotWidth = plot.width() > 0 ? plot.width() : std::max(60, width() - 80);
    const int fitting = std::max(1, int(plotWidth / (widest + 8)));
    // For example, 40 labels, the widest 30 px wide and a 380 px plot fit 10 side by side, so the
    // stride is 4 and positions 0, 4 and so on up to 36 are named.
    const int stride = std::max(1, (count + fitting - 1) / fitting);
    QList<QPair<QString, double>> categories;
    for (int i = 0; i < count; i += stride) categories.append({m_categories.at(i), double(i)});
    // A start of -1 gives the category at position 0 a positive width.
    setLabels(m_bottom, categories, -1);
    // With one point or none the range is -0.5 to 0.5, so it is never empty and a single point
    // sits in the middle.
    if (count > 1)
        m_bottom->setRange(0, count - 1);
    else
        m_bottom->setRange(-0.5, 0.5);
    m_rebuilding = false;
}

// Tick count and label thinning depend on the plot size, so the axes are rebuilt for the target
// size and rebuilt again for the widget's own size afterwards.
void LineChart::render(QPainter& painter, const QSize& size) {
    const QSizeF before = m_chart->size();
    const bool resized = QSizeF(size) != before;
    if (resized) {
        m_chart->resize(size);
        // The layout is activated before the rebuild so that the plot area reflects the new size,
        // and again after it because new labels can move the plot area.
        m_chart->layout()->activate();
        rebuildAxes();
        m_chart->layout()->activate();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The source is the chart's own geometry in scene coordinates, so only the chart is painted,
    // scaled to fill the target.
    m_chart->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), m_chart->geometry());
    painter.restore();
    if (resized) {
        m_chart->resize(before);
        m_chart->layout()->activate();
        rebuildAxes();
    }
}

void LineChart::savePng(const QString& path, const QSize& size) {
    // The export code receives a callback and paints each page or image through render().
    chart::savePng(path, size, [this](QPainter& p, const QSize& s) { render(p, s); });
}

void LineChart::savePdf(const QString& path, const QSize& size) {
    chart::savePdf(path, size, [this](QPainter& p, const QSize& s) { render(p, s); });
}

bool LineChart::print() {
    // A widget that has no size yet, for example one never shown, prints at 600 by 400.
    const QSize size = this->size().isEmpty() ? QSize(600, 400) : this->size();
    return printChart(size, [this](QPainter& p, const QSize& s) { render(p, s); });
}

bool LineChart::saveAs() {
    const QSize size = this->size().isEmpty() ? QSize(600, 400) : this->size();
    bool saved = false;
    ui::guarded(
        [&] { saved = saveChartAs(size, [this](QPainter& p, const QSize& s) { render(p, s); }); });
    return saved;
}

void LineChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size changes how many ticks and labels fit, so the axes are rebuilt.
    rebuildAxes();
}

void LineChart::changeEvent(QEvent* event) {
    // Value labels are formatted with the widget's locale, so a locale change rebuilds them.
    if (event->type() == QEvent::LocaleChange)
        rebuildAxes();
    QWidget::changeEvent(event);
}

}  // namespace chart
