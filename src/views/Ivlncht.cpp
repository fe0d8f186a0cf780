/*
 * Builds the depreciation chart window and reads schedule cell texts back into numbers for it. The
 * constructor makes three line charts, each holding the Depreciation, Cumulative and Remaining
 * series at indices 0, 1 and 2, then the legend quarter and the bottom panel. FormCreate then
 * empties all nine series and refills them once from the three grids. The series are numbered 1 to
 * 9 across the charts, and seriesChart and seriesIndex map a number to its chart and its index
 * there. Every legend box runs cbRedClick, which reapplies all three boxes to all nine series.
 */
#include "Ivlncht.h"

#include "core/translation.h"
#include "platform/chart/linechart.h"
#include "platform/ui/guard.h"
#include "views/depreciation.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace views {

namespace {

// A decimal digit of any script, as 0 to 9; -1 for anything else.
int digit(QChar c) {
    // digitValue gives 0 to 9 for a decimal digit of any script, such as an Arabic-Indic digit.
    return c.category() == QChar::Number_DecimalDigit ? c.digitValue() : -1;
}

// The number of a plain decimal text with the separator; nothing readable gives 0.
double plainNumber(const QString& stripped, QChar decimalSeparator) {
    QString text;
    for (const QChar c : stripped)
        text += c == decimalSeparator ? QChar(u'.') : QChar(char16_t(u'0' + digit(c)));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that does not parse gives 0, for example "1.2.3" with two points, as does an infinite
    // value.
    return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace

QString StripToNumber(const QString& text, QChar decimalSeparator) {
    QString kept;
    for (const QChar c : text)
        if (digit(c) >= 0 || c == decimalSeparator)
            kept += c;
    return kept;
}

double chartValue(const QString& cell, const QLocale& locale) {
    // A cell such as "$5" plots as 0.
    if (cell.size() <= 2)
        return 0;
    const QString point = locale.decimalPoint();
    // If the locale reports an empty decimal point, '.' is used instead.
    const QChar separator = point.isEmpty() ? QLatin1Char('.') : point.front();

    // The number runs from its first digit to its last; an upper-case E right after a digit
    // starts the exponent of the general number form.
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype exponentAt = -1;
    // For "Rs.1,234.50" with '.' as separator, first is the '1' at index 3, so the point after
    // "Rs" is left out. The cut "1,234.50" strips to "1234.50", giving 1234.5. For "(12.00)" the
    // parentheses are dropped and the value is positive.
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (digit(cell.at(i)) >= 0) {
            if (first < 0)
                first = i;
            last = i;
        } else if (cell.at(i) == QLatin1Char('E') && last == i - 1 && last >= 0) {
            exponentAt = i;
            break;
        }
    }
    if (first < 0)
        return 0;
    double value =
        plainNumber(StripToNumber(cell.mid(first, last - first + 1), separator), separator);
    if (exponentAt >= 0) {
        const QString rest = cell.mid(exponentAt + 1);
        // For "1.5E-7", rest is "-7". The exponent reads as 7 and is negated, so the value is
        // 1.5e-7.
        const bool negative = rest.startsWith(locale.negativeSign()) || rest.startsWith(u'-');
        // An exponent has no decimal part, so a null separator keeps only its digits.
        const double exponent = plainNumber(StripToNumber(rest, QChar()), QChar());
        value *= std::pow(10.0, negative ? -exponent : exponent);
    }
    // An exponent that overflows, such as 9E999, makes the product infinite, and the cell plots as
    // 0.
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace views

namespace {

// The height of the bottom panel; FormResize gives the charts what remains above it.
constexpr int kBottomHeight = 37;

const QColor kRed(255, 0, 0);
const QColor kAqua(0, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kSilver(192, 192, 192);

struct ChartLook {
    const char* name;
    const char* method;
    QColor gradientEnd;
};
// Indexed by chart position. The order must match the fill offsets 0, 3 and 6 (double, line, sum)
// and the three print handlers.
const ChartLook kLooks[] = {
    {"Chart1", "Double Declining Balance", QColor(255, 255, 0)},
    {"Chart2", "Straight Line", QColor(192, 255, 255)},
    {"Chart3", "Sum-of-Years", QColor(192, 255, 192)},
};

QPushButton* button(QWidget* parent, const char* name, const char* caption, int width) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(width, 25);
    // A button that is not auto-default does not become the dialog's default button when it takes
    // focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFrmLineGraph::TFrmLineGraph(const views::ScheduleGrid& sgDouble, const views::ScheduleGrid& sgLine,
                             const views::ScheduleGrid& sgSum, const QString& itemName,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmLineGraph"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // The series are added in the order of the grid's columns 1 to 3, which is the order
    // seriesIndex assumes.
    for (std::size_t i = 0; i < m_charts.size(); ++i) {
        auto* c = new chart::LineChart(this);
        c->setObjectName(QString::fromLatin1(kLooks[i].name));
        QFont title(QStringLiteral("Arial"));
        title.setPixelSize(13);
        title.setBold(true);
        c->setTitleFont(title);
        c->setTitleColor(Qt::black);
        c->setBottomAxisTitle(core::translate(QStringLiteral("Years")));
        c->setValueFormat(QStringLiteral("####"));
        c->setValueMinimumStep(1);
        c->setBackgroundGradient(kSilver, kLooks[i].gradientEnd);
        c->setLegendVisible(false);
        c->addSeries(QStringLiteral("Depreciation"), kRed);
        c->addSeries(QStringLiteral("Cumulative"), kAqua);
        c->addSeries(QStringLiteral("Remaining"), kYellow);
        m_charts[i] = c;
    }
    buildLegend();

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFrameShape(QFrame::StyledPanel);
    pnlBottom->resize(632, kBottomHeight);
    btPrint = button(pnlBottom, "btPrint", "&Print", 90);
    PopupMenu1 = new QMenu(btPrint);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu entry prints one chart, in the order of kLooks.
    const struct {
        const char* name;
        const char* caption;
        void (TFrmLineGraph::*handler)();
    } entries[] = {
        {"DoubleDecliningBalance1", "Double Declining Balance",
         &TFrmLineGraph::DoubleDecliningBalance1Click},
        {"StraightLine1", "Straight Line", &TFrmLineGraph::StraightLine1Click},
        {"SumofYears1", "Sum-of-Years", &TFrmLineGraph::SumofYears1Click},
    };
    for (const auto& e : entries) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        connect(a, &QAction::triggered, this,
                [this, handler = e.handler] { ui::guarded([&] { (this->*handler)(); }); });
    }
    btPrint->setMenu(PopupMenu1);
    btClose = button(pnlBottom, "btClose", "&Close", 75);
    connect(btClose, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btCloseClick(); }); });
    // Only y is fixed here; pnlBottomResize sets x whenever the panel changes size.
    for (QPushButton* b : {btPrint, btClose}) b->move(b->x(), 6);
    // The filter lets a resize of the panel move its buttons, through eventFilter.
    pnlBottom->installEventFilter(this);

    // The charts and the legend must exist before they are filled, titled and laid out.
    FormCreate(sgDouble, sgLine, sgSum);
    FormShow(itemName);
    resize(632, 429);
    // This lays out the quarters at once instead of waiting for a resize event on the hidden
    // dialog.
    FormResize();
}

TFrmLineGraph::~TFrmLineGraph() = default;

void TFrmLineGraph::buildLegend() {
    Chart4 = new QFrame(this);
    Chart4->setObjectName(QStringLiteral("Chart4"));
    Chart4->setStyleSheet(
        QStringLiteral("QFrame#Chart4 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #c0c0c0, stop:1 #ffffff); }"));
    auto* title = new QLabel(QStringLiteral("Depreciation Legend"), Chart4);
    title->setObjectName(QStringLiteral("lblLegend"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(8);
    // Plain check boxes keep their captions through translateForm, so they are translated here.
    const struct {
        const char* swatch;
        QColor color;
        const char* name;
        const char* caption;
        QCheckBox** box;
    } legend[] = {
        {"shpRed", kRed, "cbRed", "&Depreciation", &cbRed},
        {"shpYellow", kYellow, "cbYellow", "&Remaining", &cbYellow},
        {"shpAqua", kAqua, "cbGreen", "&Cumulative", &cbGreen},
    };
    int row = 0;
    for (const auto& l : legend) {
        auto* swatch = new QFrame(Chart4);
        swatch->setObjectName(QString::fromLatin1(l.swatch));
        swatch->setFixedSize(36, 14);
        swatch->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid black; }")
                                  .arg(l.color.name()));
        auto* box = new QCheckBox(core::translate(QString::fromLatin1(l.caption)), Chart4);
        box->setObjectName(QString::fromLatin1(l.name));
        box->setChecked(true);
        // All three boxes share one handler, which reads every box again.
        connect(box, &QCheckBox::clicked, this, [this] { ui::guarded([this] { cbRedClick(); }); });
        *l.box = box;
        rows->addWidget(swatch, row, 0);
        rows->addWidget(box, row, 1);
        ++row;
    }
    auto* layout = new QVBoxLayout(Chart4);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addSpacing(12);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(rows);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch(2);
}

void TFrmLineGraph::FormCreate(const views::ScheduleGrid& sgDouble,
                               const views::ScheduleGrid& sgLine,
                               const views::ScheduleGrid& sgSum) {
    setWindowTitle(QStringLiteral("Belongo"));
    // Every series starts hidden and empty. A grid without periods therefore leaves its chart
    // blank.
    for (int number = 1; number <= 9; ++number) {
        chart::LineChart* c = seriesChart(number);
        c->setSeriesVisible(seriesIndex(number), false);
        c->clearSeries(seriesIndex(number));
    }
    fillChart(sgDouble, 0);
    fillChart(sgLine, 3);
    fillChart(sgSum, 6);
}

void TFrmLineGraph::fillChart(const views::ScheduleGrid& grid, int offset) {
    // Row 0 of a grid is its header. A grid of 61 rows gives 60 periods, of which 41 are plotted.
    const int rows = std::min(grid.rowCount() - 1, views::kMaxChartPoints);
    for (int column = 1; column <= 3; ++column) {
        chart::LineChart* c = seriesChart(offset + column);
        // For sgLine the offset is 3, so column 1 is series 4, which is chart 1, index 0.
        const int series = seriesIndex(offset + column);
        for (int row = 1; row <= rows; ++row) {
            const QString year = grid.cell(row, 0);
            // A row without a period ends the schedule.
            if (year.isEmpty())
                break;
            // A series becomes visible only once it has a point.
            c->setSeriesVisible(series, true);
            // The year text is the point's label on the bottom axis.
            c->appendPoint(series, views::chartValue(grid.cell(row, column), grid.locale()), year);
        }
    }
}

void TFrmLineGraph::FormShow(const QString& itemName) {
    // Each title has three lines: an empty first line, the method, then the item's name.
    for (std::size_t i = 0; i < m_charts.size(); ++i)
        m_charts[i]->setTitle(
            {QString(), core::translate(QString::fromLatin1(kLooks[i].method)), itemName});
}

chart::LineChart* TFrmLineGraph::seriesChart(int number) const {
    // Numbers 1 to 3 map to chart 0, 4 to 6 to chart 1, and 7 to 9 to chart 2.
    return m_charts[std::size_t((number - 1) / 3)];
}

void TFrmLineGraph::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFrmLineGraph::FormResize() {
    // The charts leave the bottom panel and a one-pixel gap free, and never get a negative height.
    const int height = std::max(0, this->height() - kBottomHeight - 1);
    // For 632 by 429, the height is 391, so each quarter is 316 by 195. Chart2 starts at x 316,
    // while Chart3 and the legend start at y 196.
    const int w = width() / 2;
    const int h = height / 2;
    chart::LineChart* Chart1 = m_charts[0];
    Chart1->setGeometry(0, 0, w, h);
    m_charts[1]->setGeometry(Chart1->x() + Chart1->width(), 0, w, h);
    m_charts[2]->setGeometry(0, Chart1->height() + 1, w, h);
    Chart4->setGeometry(Chart1->x() + Chart1->width(), Chart1->height() + 1, w, h);
    // The panel spans the full width along the bottom edge.
    pnlBottom->setGeometry(0, this->height() - kBottomHeight, width(), kBottomHeight);
}

bool TFrmLineGraph::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize)
        pnlBottomResize();
    return QDialog::eventFilter(watched, event);
}

void TFrmLineGraph::pnlBottomResize() {
    // With a panel width of 632, Close lands at x 547 and Print at 547 - 90 - 5 = 452.
    btClose->move(pnlBottom->width() - btClose->width() - 10, btClose->y());
    btPrint->move(btClose->x() - btPrint->width() - 5, btPrint->y());
}

void TFrmLineGraph::cbRedClick() {
    // The boxes are ordered by series index: cbRed is Depreciation (0), cbGreen is the aqua
    // Cumulative (1) and cbYellow is Remaining (2).
    const QCheckBox* boxes[] = {cbRed, cbGreen, cbYellow};
    for (int number = 1; number <= 9; ++number)
        seriesChart(number)->setSeriesVisible(seriesIndex(number),
                                              boxes[seriesIndex(number)]->isChecked());
}

void TFrmLineGraph::DoubleDecliningBalance1Click() {
    // The chart's own print handles the output.
    m_charts[0]->print();
}

void TFrmLineGraph::StraightLine1Click() {
    m_charts[1]->print();
}

void TFrmLineGraph::SumofYears1Click() {
    m_charts[2]->print();
}

void TFrmLineGraph::btCloseClick() {
    close();
}

void TFrmLineGraph::keyPressEvent(QKeyEvent* event) {
    // Escape presses Close, as the button's own shortcut.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
