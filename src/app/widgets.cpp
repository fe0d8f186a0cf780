/*
 * Implements the painted widgets of the main window. The tile background repaints on setTile and
 * forwards mouse moves as a signal. The shadow paints horizontal gray bands. The navigator builds
 * five 25-pixel tool buttons and drives the table set by setTable. Locate emits locateRequested
 * instead of moving the cursor.
 */
#include "widgets.h"

#include "app/artwork/artwork.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace app {

QFont timesFont(int pixels, bool bold, bool italic) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TileBackground::TileBackground(QWidget* parent) : QWidget(parent) {
    // Tracking delivers moves even when no button is held, which mouseMoved relies on.
    setMouseTracking(true);
}

void TileBackground::setTile(const QPixmap& tile) {
    m_tile = tile;
    update();
}

void TileBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With no tile set, the background falls back to the palette's window colour.
    if (m_tile.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawTiledPixmap(rect(), m_tile);
}

void TileBackground::mouseMoveEvent(QMouseEvent* e) {
    // The base handler still runs after the signal, so normal event handling continues.
    emit mouseMoved();
    QWidget::mouseMoveEvent(e);
}

GradientShadow::GradientShadow(int bands, QWidget* parent) : QWidget(parent), m_bands(bands) {
    // Mouse events pass through the shadow to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int h = height();
    for (int i = 0; i < m_bands; ++i) {
        // Band edges come from integer division, so with 64 bands on a 25-pixel height most bands
        // would be empty; std::max keeps each one at least a pixel tall. The level falls from 192
        // at the first band to 0 at the last. With a single band, max(1, 0) avoids dividing by
        // zero and paints it at 192.
        const int top = i * h / m_bands;
        const int bottom = (i + 1) * h / m_bands;
        const int level = 192 - 192 * i / std::max(1, m_bands - 1);  // silver to black
        p.fillRect(QRect(0, top, width(), std::max(1, bottom - top)), QColor(level, level, level));
    }
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    static const char* const names[] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbLocate"};
    static const char* const hints[] = {"Move to first record", "Move to prior record (PgUp)",
                                        "Move to next record (PgDn)", "Move to last record",
                                        "Locate a specific record"};
    static const artwork::NavigatorButton glyphs[] = {
        artwork::NavigatorButton::First, artwork::NavigatorButton::Prior,
        artwork::NavigatorButton::Next, artwork::NavigatorButton::Last,
        artwork::NavigatorButton::Locate};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setGeometry(i * 25, 0, 25, 25);
        b->setIcon(artwork::navigatorGlyph(glyphs[i]));
        b->setToolTip(QString::fromLatin1(hints[i]));
        // The buttons never take focus, so clicking them leaves the focus in the field being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[i] = b;
        if (i == Locate)
            connect(b, &QToolButton::clicked, this, &Navigator::locateRequested);
        else
            connect(b, &QToolButton::clicked, this,
                    [this, i] { ui::guarded([this, i] { move(Button(i)); }); });
    }
}

void Navigator::move(Button b) {
    // Clicks are ignored when there is no table or the table is not active.
    if (!m_table || !m_table->active())
        return;
    switch (b) {
        case First:
            m_table->first();
            break;
        case Prior:
            m_table->prior();
            break;
        case Next:
            m_table->next();
            break;
        case Last:
            m_table->last();
            break;
        // Locate never reaches this switch in practice, because its button emits locateRequested
        // instead.
        case Locate:
            break;
    }
}

}  // namespace app
