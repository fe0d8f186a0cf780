/*
 * A fixed-size dialog showing a 3D pie chart of item costs, summed by one of the groupings of
 * views::kPieGroupings. The constructor builds and places the chart, its toolbar, the grouping
 * choice, the animate box, the filter note and the two buttons, and runs each signal's handler
 * through ui::guarded. The first show runs FormShow, which draws through DoChart. DoChart reads
 * the chosen list file's groups, sums the items' costs per group with the cursor's controls
 * detached, and adds the slices. The animate box starts a 100 ms timer whose ticks turn the chart
 * by 4 degrees.
 */
#include "Invpie.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "platform/chart/pie3d.h"
#include "platform/chart/pietoolbar.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"
#include "platform/ui/radiogroup.h"
#include "views/piesums.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// The layout below is in pixels of this fixed size: the toolbar and the chart take its full width,
// and the empty note takes it less 80.
constexpr int kWidth = 592;
constexpr int kHeight = 404;

// Holds the cursor's controls off the record for a walk and gives them back however it ends.
class DetachedControls {
public:
    // Controls are disabled when this is built and enabled when it goes, also when the summing
    // throws. Copying is deleted, so they are enabled exactly once.
    explicit DetachedControls(table::Table& items) : m_items(items) { m_items.disableControls(); }
    ~DetachedControls() { m_items.enableControls(); }
    DetachedControls(const DetachedControls&) = delete;
    DetachedControls& operator=(const DetachedControls&) = delete;

private:
    table::Table& m_items;
};

}  // namespace

TFrmPieChart::TFrmPieChart(table::Table* items, const QString& listFolder, bool filterOn,
                           QWidget* parent)
    : QDialog(parent), m_items(items), m_listFolder(listFolder), m_filterOn(filterOn) {
    setObjectName(QStringLiteral("FrmPieChart"));
    setWindowTitle(QStringLiteral("Belongo"));
    // No buttons in the title bar: the window closes through "&Close" or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    Chart1 = new chart::Pie3D(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle({QStringLiteral("Pie Chart Comparing Total Costs")});
    Chart1->setView3D(true);
    Chart1->setDepthPercent(30);
    Chart1->setElevation(315);
    Chart1->setRotation(360);
    Chart1->setLegendTopPercent(15);
    Chart1->setMarkFormat(QStringLiteral("##0.## %"));
    Chart1->setLegendFormat(QStringLiteral("$ ##,##0.###"));
    QFont foot(QStringLiteral("Arial"));
    foot.setPixelSize(11);
    Chart1->setFootFont(foot);
    Chart1->setFootColor(Qt::black);

    TeeCommander1 = new chart::PieToolBar(Chart1, this);
    TeeCommander1->setObjectName(QStringLiteral("TeeCommander1"));
    // The toolbar takes the top 30 pixels and the chart lies below it, down to 302, just above the
    // radio group at 303.
    TeeCommander1->setGeometry(0, 0, kWidth, 30);
    Chart1->setGeometry(0, 30, kWidth, 272);

    // A child of the chart, so it lies over the slices; DoChart shows it only when there are no
    // groups.
    lblEmpty = new QLabel(Chart1);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setWordWrap(true);
    lblEmpty->setStyleSheet(QStringLiteral("color: maroon; background: transparent;"));
    lblEmpty->setGeometry(40, 90, kWidth - 80, 90);
    lblEmpty->hide();

    RadioGroup1 = new ui::RadioGroup(QStringLiteral("Select Chart"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    QStringList choices;
    // The captions follow kPieGroupings' order, so DoChart can use the chosen index as an index
    // into that table.
    for (const views::PieGrouping& g : views::kPieGroupings)
        choices << QString::fromLatin1(g.caption);
    RadioGroup1->setColumns(2);
    RadioGroup1->setItems(choices);
    RadioGroup1->setItemIndex(0);
    RadioGroup1->setGeometry(6, 303, 340, 98);

    cbRotate = new QCheckBox(QStringLiteral("Animate?"), this);
    cbRotate->setObjectName(QStringLiteral("cbRotate"));
    cbRotate->setGeometry(358, 314, 110, 22);

    lblFilter = new QLabel(QStringLiteral("Note: Filters are activated"), this);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setStyleSheet(QStringLiteral("color: red;"));
    lblFilter->setGeometry(358, 378, 230, 20);
    lblFilter->hide();

    BtnPrint = new QPushButton(QStringLiteral("Hints"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    // Neither button becomes the dialog's default, so Enter presses neither.
    BtnPrint->setAutoDefault(false);
    BtnPrint->setGeometry(480, 312, 104, 26);
    BtnClose = new QPushButton(QStringLiteral("&Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    BtnClose->setGeometry(480, 344, 104, 26);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At 4 degrees a tick, a full turn takes 90 ticks, about 9 seconds.
    Timer1->setInterval(100);

    // An exception in any handler is reported by the guard instead of reaching Qt's event loop.
    connect(RadioGroup1, &ui::RadioGroup::clicked, this,
            [this] { ui::guarded([this] { RadioGroup1Click(); }); });
    connect(cbRotate, &QCheckBox::toggled, this,
            [this] { ui::guarded([this] { cbRotateClick(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { BtnPrintClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { BtnCloseClick(); }); });

    // Centred in the available area of the screen the dialog is on; without a screen it stays
    // where Qt puts it.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmPieChart::~TFrmPieChart() {
    // The timer is stopped before the members go, so no tick reaches a half-destroyed dialog.
    Timer1->stop();
}

void TFrmPieChart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes each time the dialog is shown again; the chart is built on the first
    // only.
    if (m_shown)
        return;
    // Set before FormShow, so a failing first show is not run again. The reject is queued, so the
    // dialog closes once showEvent has returned, not in the middle of being shown.
    m_shown = true;
    // A list that cannot be read keeps the window from opening, after the error is shown.
    if (!ui::guarded([this] { FormShow(); }))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TFrmPieChart::keyPressEvent(QKeyEvent* event) {
    // Plain Escape goes through the Close button; Escape with a modifier falls through to
    // QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BtnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmPieChart::FormShow() {
    setWindowTitle(QStringLiteral("Belongo"));
    DoChart();
    lblFilter->setVisible(m_filterOn);
}

void TFrmPieChart::DoChart() {
    Chart1->clear();
    m_groups.clear();
    m_totals.clear();
    // An index out of range, -1 when nothing is chosen, falls back to the nearest grouping: -1
    // becomes 0.
    const int choice = std::clamp(RadioGroup1->itemIndex(), 0, views::kPieGroupingCount - 1);
    const views::PieGrouping& grouping = views::kPieGroupings[choice];
    const QString fileName = inventory::ListFileName(grouping.list);
    m_groups = views::PieGroups(core::PathJoin(m_listFolder, fileName));
    // The totals start at zero, one for each group. Without a cursor, with an inactive one or with
    // no groups they stay zero, and PieSlices gets the groups with zero totals.
    m_totals = QList<double>(m_groups.size(), 0.0);
    if (!m_groups.isEmpty() && m_items && m_items->active()) {
        const ui::WaitCursor hourglass;
        const DetachedControls detached(*m_items);
        m_totals = views::SumCostsByGroup(
            *m_items, inventory::fieldName(inventory::ListField(grouping.list)), m_groups);
    }
    for (const views::PieSlice& slice : views::PieSlices(m_groups, m_totals))
        Chart1->addSlice(slice.value, slice.label, slice.color);
    lblEmpty->setText(
        m_groups.isEmpty()
            ? core::translate(QStringLiteral("Nothing to chart: the list file %1 is missing "
                                             "or empty. Add entries to it through the Edit "
                                             "menu."))
                  .arg(fileName)
            : QString());
    lblEmpty->setVisible(m_groups.isEmpty());
    // The foot shows the chosen caption; value() gives the empty text for an index the radio group
    // lacks.
    Chart1->setFoot(RadioGroup1->items().value(choice));
}

void TFrmPieChart::RadioGroup1Click() {
    DoChart();
}

void TFrmPieChart::cbRotateClick() {
    if (cbRotate->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TFrmPieChart::Timer1Timer() {
    // A tick that comes while the last one is still drawing is dropped.
    if (m_busy)
        return;
    m_busy = true;
    // Clears m_busy on every exit from the tick, also when the repaint throws.
    const struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{m_busy};
    // fmod keeps the angle below 360: 358 plus 4 becomes 2.
    Chart1->setRotation(std::fmod(Chart1->view().rotation + 4, 360.0));
    // A hidden chart takes the new angle without being drawn.
    if (Chart1->isVisible())
        Chart1->repaint();
}

void TFrmPieChart::BtnPrintClick() {
    // Shown as written, in every language.
    core::InfoBox(QStringLiteral("Hint: Drag the mouse on top of the chart to change aspects"));
}

void TFrmPieChart::BtnCloseClick() {
    close();
}
