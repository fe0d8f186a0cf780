#pragma once

// The depreciation chart: three line charts of the current item's schedules, one per method,
// with a legend quarter whose check boxes show or hide each kind of line in all three charts,
// and a print button for any one chart. The window reads the schedules once, when it is made.

#include <QDialog>
#include <QLocale>
#include <QString>

#include <array>

class QCheckBox;
class QFrame;
class QMenu;
class QPushButton;

namespace chart {
class LineChart;
}

namespace views {

class ScheduleGrid;

// A chart shows the first years of a longer schedule only.
inline constexpr int kMaxChartPoints = 41;

// Keeps, in order, every decimal digit and every decimal separator of the text and drops
// everything else (currency symbol, thousands separators, blanks, signs, parentheses).
QString StripToNumber(const QString& text, QChar decimalSeparator);

// The value a chart plots for a schedule cell written in the locale: the amount's magnitude, a
// negative amount drawing as a positive one. Only the number itself is read, so a currency symbol
// holding a point ("Rs.") does not join it; an amount in the general number form keeps its
// exponent (1.25E9). A cell of two characters or fewer, or one that holds no number, plots as 0.
double chartValue(const QString& cell, const QLocale& locale);

}  // namespace views

class TFrmLineGraph : public QDialog {
    Q_OBJECT

public:
    // The three schedules in the order of the charts: double declining balance, straight line,
    // sum of years; itemName ends each chart's title.
    TFrmLineGraph(const views::ScheduleGrid& sgDouble, const views::ScheduleGrid& sgLine,
                  const views::ScheduleGrid& sgSum, const QString& itemName,
                  QWidget* parent = nullptr);
    ~TFrmLineGraph() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const views::ScheduleGrid& sgDouble, const views::ScheduleGrid& sgLine,
                    const views::ScheduleGrid& sgSum);
    // The three-line titles. The item's name is known when the window is made, so they are set
    // then rather than at each showing.
    void FormShow(const QString& itemName);
    void FormResize();
    void pnlBottomResize();
    void cbRedClick();
    void DoubleDecliningBalance1Click();
    void StraightLine1Click();
    void SumofYears1Click();
    void btCloseClick();

    void buildLegend();
    void fillChart(const views::ScheduleGrid& grid, int offset);
    // LineSeries1 to LineSeries9, numbered across the charts: its chart and its index there.
    chart::LineChart* seriesChart(int number) const;
    static int seriesIndex(int number) { return (number - 1) % 3; }

    std::array<chart::LineChart*, 3> m_charts{};  // Chart1 to Chart3
    QFrame* Chart4 = nullptr;
    QCheckBox* cbRed = nullptr;
    QCheckBox* cbGreen = nullptr;
    QCheckBox* cbYellow = nullptr;
    QFrame* pnlBottom = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
};
