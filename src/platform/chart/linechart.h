#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;

namespace chart {

// The value axis' ticks: from `low` to `high` by `step`.
struct AxisTicks {
    double low = 0;
    double high = 1;
    double step = 1;
    bool operator==(const AxisTicks&) const = default;
};

// Ticks for values from `min` to `max`: a step of 1, 2 or 5 times a power of ten, at least
// `minStep`, giving no more than `maxTicks` intervals; the ends are whole steps around the
// values. Equal or missing values still get one step.
AxisTicks valueTicks(double min, double max, int maxTicks, double minStep);

// Line charts on Qt Charts: a title of several lines, a bottom axis of category labels (one per
// point, as many shown as fit), a value axis with a number picture and a minimum step, a
// vertical gradient behind, and line series without point markers or marks. Series are
// numbered from 0 in the order added. The value axis spans the visible series.
class LineChart : public QWidget {
    Q_OBJECT

public:
    explicit LineChart(QWidget* parent = nullptr);
    ~LineChart() override;

    void setTitle(const QStringList& lines);
    QStringList title() const { return m_title; }
    void setTitleFont(const QFont& font);  // a point size is read at 96 dots per inch
    void setTitleColor(const QColor& color);
    void setBottomAxisTitle(const QString& text);
    // A picture of chart::formatNumber(), "####" for whole numbers without separators.
    void setValueFormat(const QString& picture);
    void setValueMinimumStep(double step);
    void setBackgroundGradient(const QColor& top, const QColor& bottom);
    void setLegendVisible(bool visible);

    int addSeries(const QString& name, const QColor& color);
    int seriesCount() const { return int(m_series.size()); }
    // Appends a point at the next position; the first series to reach a position names it.
    void appendPoint(int series, double value, const QString& label);
    void clearSeries(int series);
    int pointCount(int series) const;
    double pointValue(int series, int point) const;
    QColor seriesColor(int series) const;
    void setSeriesVisible(int series, bool visible);
    bool isSeriesVisible(int series) const;

    // What the axes show now.
    QStringList bottomLabels() const;
    QStringList valueLabels() const;
    AxisTicks ticks() const { return m_ticks; }

    // Paints the chart in a rectangle of `size` at the painter's origin.
    void render(QPainter& painter, const QSize& size);
    void savePng(const QString& path, const QSize& size);  // throws chart::Error
    void savePdf(const QString& path, const QSize& size);  // throws chart::Error
    // Print preview, and the save dialog for PNG and PDF; both report their own failures.
    bool print();
    bool saveAs();

    QChart* chart() const { return m_chart; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildAxes();

    QChart* m_chart;
    QChartView* m_view;
    QCategoryAxis* m_bottom;
    QCategoryAxis* m_values;
    QList<QLineSeries*> m_series;
    QStringList m_categories;
    QStringList m_title;
    QString m_valueFormat = QStringLiteral("####");
    double m_minStep = 0;
    AxisTicks m_ticks;
    bool m_rebuilding = false;
};

}  // namespace chart
