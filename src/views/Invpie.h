#pragma once

// The pie charts window: a 3-D pie of the total original cost of the items in each group of one
// grouping (location, method of purchase, category, purchase location, owner or heir), the
// groups being the entries of the grouping's choice list. It sums the items the main window's
// cursor shows, under its filter, and leaves that cursor on its last item.

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace chart {
class Pie3D;
class PieToolBar;
}  // namespace chart
namespace table {
class Table;
}
namespace ui {
class RadioGroup;
}

class TFrmPieChart : public QDialog {
    Q_OBJECT

public:
    // items: the main window's cursor; listFolder: where the choice lists are; filterOn: whether
    // the main window's filter is on, which the window notes.
    TFrmPieChart(table::Table* items, const QString& listFolder, bool filterOn,
                 QWidget* parent = nullptr);
    ~TFrmPieChart() override;

    // The groups of the chart shown, sorted, and their totals in the same order.
    const QStringList& groups() const { return m_groups; }
    const QList<double>& totals() const { return m_totals; }

    void FormShow();
    void DoChart();
    void RadioGroup1Click();
    void cbRotateClick();
    void Timer1Timer();
    void BtnPrintClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    table::Table* m_items;
    QString m_listFolder;
    bool m_filterOn;
    bool m_shown = false;
    bool m_busy = false;  // a rotation tick is being drawn

    chart::Pie3D* Chart1;
    chart::PieToolBar* TeeCommander1;
    ui::RadioGroup* RadioGroup1;
    QCheckBox* cbRotate;
    QPushButton* BtnPrint;  // the design's name for the "Hints" button, which prints nothing
    QPushButton* BtnClose;
    QLabel* lblFilter;
    QLabel* lblEmpty;  // over the chart when the grouping's list has no entries
    QTimer* Timer1;
    // What the design keeps in its hidden list box and grid: the grouping's entries, sorted,
    // and each one's total.
    QStringList m_groups;
    QList<double> m_totals;
};
