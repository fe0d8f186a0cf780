/*
 * A horizontal strip of buttons that drives a Pie3D and mirrors its state back. Clicking a mode
 * button, toggling 3D, or pressing print or save calls straight into the pie. The pie's
 * viewChanged and modeChanged signals call refresh, which checks the current mode's button, sets
 * the 3D button and copies the pie's status text. retranslate reapplies every caption and tooltip
 * through translated() and then refreshes.
 */
#include "pietoolbar.h"

#include "platform/chart/texts.h"
#include "platform/ui/guard.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace chart {

namespace {

struct ModeText {
    Pie3D::Mode mode;
    const char* caption;
    const char* hint;
};

// The order must follow Pie3D::Mode: modeButton indexes the buttons by int(mode), and retranslate
// pairs button i with entry i. These captions and hints are also listed in texts() for the
// language tables.
constexpr ModeText kModes[] = {
    {Pie3D::Mode::Normal, "Normal", "Drag a slice to pull it out of the pie"},
    {Pie3D::Mode::Rotate, "Rotate", "Drag to rotate the chart and change its elevation"},
    {Pie3D::Mode::Move, "Move", "Drag to move the chart"},
    {Pie3D::Mode::Zoom, "Zoom", "Drag up or down to zoom in or out"},
    {Pie3D::Mode::Depth, "Depth", "Drag up or down to change the depth"},
};

QToolButton* makeButton(QWidget* parent, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

PieToolBar::PieToolBar(Pie3D* pie, QWidget* parent) : QWidget(parent), m_pie(pie) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    // Only one mode button is checked at a time; refresh decides which.
    group->setExclusive(true);
    for (const ModeText& text : kModes) {
        QToolButton* button = makeButton(this, true);
        m_modes.append(button);
        group->addButton(button);
        layout->addWidget(button);
        const Pie3D::Mode mode = text.mode;
        // The pie is the connection's context, so the connection ends when the pie is destroyed;
        // each lambda copies its own mode.
        connect(button, &QToolButton::clicked, m_pie,
                [pie = m_pie, mode] { ui::guarded([&] { pie->setMode(mode); }); });
    }
    layout->addWidget(separator(this));
    m_view3D = makeButton(this, true);
    layout->addWidget(m_view3D);
    connect(m_view3D, &QToolButton::toggled, m_pie,
            [pie = m_pie](bool on) { ui::guarded([&] { pie->setView3D(on); }); });
    layout->addWidget(separator(this));
    m_print = makeButton(this, false);
    m_save = makeButton(this, false);
    layout->addWidget(m_print);
    layout->addWidget(m_save);
    connect(m_print, &QToolButton::clicked, m_pie,
            [pie = m_pie] { ui::guarded([pie] { pie->print(); }); });
    connect(m_save, &QToolButton::clicked, m_pie, [pie = m_pie] { pie->saveAs(); });
    m_status = new QLabel(this);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMinimumWidth(80);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stretch of 1 lets the status field take the spare width.
    layout->addWidget(m_status, 1);

    connect(m_pie, &Pie3D::viewChanged, this, &PieToolBar::refresh);
    connect(m_pie, &Pie3D::modeChanged, this, &PieToolBar::refresh);
    retranslate();
    refresh();
}

void PieToolBar::retranslate() {
    for (int i = 0; i < m_modes.size(); ++i) {
        m_modes.at(i)->setText(translated(QString::fromUtf8(kModes[i].caption)));
        m_modes.at(i)->setToolTip(translated(QString::fromUtf8(kModes[i].hint)));
    }
    m_view3D->setText(translated(QStringLiteral("3D")));
    m_view3D->setToolTip(translated(QStringLiteral("Show the chart in three dimensions")));
    m_print->setText(translated(QStringLiteral("Print...")));
    m_print->setToolTip(translated(QStringLiteral("Print the chart")));
    m_save->setText(translated(QStringLiteral("Save...")));
    m_save->setToolTip(translated(QStringLiteral("Save the chart as a picture or a PDF document")));
    // This makes the status field read the pie's text again after a language change.
    refresh();
}

QToolButton* PieToolBar::modeButton(Pie3D::Mode mode) const {
    return m_modes.at(int(mode));
}

void PieToolBar::refresh() {
    modeButton(m_pie->mode())->setChecked(true);
    {
        // Without the blocker, setChecked would emit toggled and call setView3D back into the pie.
        // The mode buttons need no blocker, because setChecked does not emit clicked.
        const QSignalBlocker quiet(m_view3D);
        m_view3D->setChecked(m_pie->view().view3D);
    }
    m_status->setText(m_pie->statusText());
}

}  // namespace chart
