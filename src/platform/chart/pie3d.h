#pragma once

#include "platform/chart/piegeometry.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace chart {

// A pie chart drawn in three dimensions without perspective: a title of several lines above,
// a foot line below, a legend on the right and a mark beside each slice. Slices are drawn in
// the order they were added. The mouse changes the view as the mode says:
//   Normal  dragging a slice outwards pulls it out of the pie (inwards pushes it back);
//   Rotate  left and right turn the pie, up and down change the elevation;
//   Move    moves the pie;
//   Zoom    up zooms in, down out;
//   Depth   up makes the pie thicker, down thinner.
class Pie3D : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Normal, Rotate, Move, Zoom, Depth };

    struct Slice {
        double value = 0;
        QString label{};
        QColor color{};
        double explodePercent = 0;
    };

    explicit Pie3D(QWidget* parent = nullptr);

    // Slices. A value that is not above zero gets no share of the pie, no mark and no legend
    // line; it keeps its place, so a slice's index stays the order it was added in.
    void clear();
    int addSlice(double value, const QString& label, const QColor& color);
    int sliceCount() const { return int(m_slices.size()); }
    const Slice& slice(int index) const { return m_slices.at(index); }
    // How far the slice is pulled out, per cent of the radius, 0 to 100.
    void setExplode(int index, double percent);
    // The slices' shares as drawn now.
    QList<SliceArc> arcs() const;

    // The view. Setters keep values in range: rotation in [0, 360] (360 is kept as given, any
    // other value is brought into [0, 360)), elevation 270 to 360, depth 0 to 100 %, zoom 10 to
    // 1000 %.
    const PieView& view() const { return m_view; }
    void setRotation(double degrees);
    void setElevation(double degrees);
    void setDepthPercent(int percent);
    void setZoomPercent(int percent);
    void setOffset(const QPointF& offset);
    void setView3D(bool on);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The line that tells the aspect the mode changes: rotation and elevation, offsets, zoom,
    // depth, or the pulled-out share of the slice last dragged.
    QString statusText() const;

    // Texts and looks.
    void setTitle(const QStringList& lines);
    QStringList title() const { return m_title; }
    void setTitleFont(const QFont& font);  // a point size is read at 96 dots per inch
    void setTitleColor(const QColor& color);
    void setFoot(const QString& text);
    QString foot() const { return m_foot; }
    void setFootFont(const QFont& font);
    void setFootColor(const QColor& color);
    void setBackground(const QBrush& brush);
    // Number pictures of chart::formatNumber(); marks show the slice's share in per cent.
    void setMarkFormat(const QString& picture);
    void setLegendFormat(const QString& picture);
    void setMarksVisible(bool visible);
    void setLegendVisible(bool visible);
    // The legend's top edge, per cent of the chart's height.
    void setLegendTopPercent(int percent);
    // The texts of a slice's mark and legend line; empty for a slice that has no share.
    QString markText(int index) const;
    QString legendText(int index) const;

    // Where the pie lies in a chart of this size.
    PieFrame frame(const QSize& size) const;
    // Paints the whole chart in a rectangle of `size` at the painter's origin.
    void render(QPainter& painter, const QSize& size) const;

    // Print preview, and the save dialog for PNG and PDF; both report their own failures.
    bool print();
    bool saveAs();

signals:
    void viewChanged();
    void modeChanged(chart::Pie3D::Mode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout;
    Layout layOut(const QSize& size) const;
    void refreshTexts() const;
    void changed();

    QList<Slice> m_slices;
    PieView m_view;
    Mode m_mode = Mode::Normal;
    QStringList m_title;
    QFont m_titleFont;
    QColor m_titleColor = Qt::black;
    QString m_foot;
    QFont m_footFont;
    QColor m_footColor = Qt::black;
    QBrush m_background = Qt::white;
    QString m_markFormat = QStringLiteral("##0.## %");
    QString m_legendFormat = QStringLiteral("$ ##,##0.###");
    bool m_marksVisible = true;
    bool m_legendVisible = true;
    int m_legendTopPercent = 15;

    // Texts and widths, remade when slices, formats, fonts or the locale change.
    mutable bool m_textsStale = true;
    mutable QStringList m_marks;
    mutable QList<double> m_markWidths;
    mutable QStringList m_legendValues;
    mutable QList<double> m_legendValueWidths;
    mutable QList<double> m_legendLabelWidths;

    // The drag in progress.
    bool m_dragging = false;
    QPointF m_dragStart;
    PieView m_dragView;
    PieFrame m_dragFrame;
    int m_dragSlice = -1;
    double m_dragExplode = 0;
    int m_lastSlice = -1;
};

}  // namespace chart
