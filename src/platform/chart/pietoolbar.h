#pragma once

#include "platform/chart/pie3d.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace chart {

// The pie chart's toolbar, across the top of the chart: the mouse modes (normal, rotate, move,
// zoom, depth), the 3-D switch, print and save, and a field that tells the aspect the mode
// changes. Its texts pass through chart::translated(); retranslate() applies them again.
class PieToolBar : public QWidget {
    Q_OBJECT

public:
    explicit PieToolBar(Pie3D* pie, QWidget* parent = nullptr);

    void retranslate();

    QToolButton* modeButton(Pie3D::Mode mode) const;
    QToolButton* view3DButton() const { return m_view3D; }
    QToolButton* printButton() const { return m_print; }
    QToolButton* saveButton() const { return m_save; }
    QLabel* statusField() const { return m_status; }

private:
    void refresh();

    Pie3D* m_pie;
    QList<QToolButton*> m_modes;  // in the order of Pie3D::Mode
    QToolButton* m_view3D;
    QToolButton* m_print;
    QToolButton* m_save;
    QLabel* m_status;
};

}  // namespace chart
