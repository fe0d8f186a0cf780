/*
 * Paints one centred line of text with a lettering effect and repaints after every setter. The
 * effect layers go down first and the text in its own colour last, so the letters sit on top of
 * their shadow or edges.
 */
#include "title.h"

#include <QPainter>

namespace net {

EffectTitle::EffectTitle(QWidget* parent) : QWidget(parent) {}

void EffectTitle::setText(const QString& text) {
    m_text = text;
    update();
}

void EffectTitle::setEffect(Effect effect, const QColor& shadow, int depth) {
    m_effect = effect;
    // An invalid colour, as the default argument gives, keeps the shadow colour already set.
    if (shadow.isValid())
        m_shadow = shadow;
    // Depth is at least 1, so the default depth of 0 becomes 1.
    m_depth = std::max(1, depth);
    update();
}

void EffectTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    // A raised title always uses depth 1, whatever depth was set.
    const int depth = m_effect == Effect::Extruded ? m_depth : 1;
    // Leave room for the effect, so the lettering stays centred as a whole.
    const QRect area = rect().adjusted(0, 0, -depth, -depth);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (m_effect == Effect::Extruded) {
        p.setPen(m_shadow);
        // Deepest layer first, so nearer layers cover farther ones: depth 3 draws at offsets 3, 2,
        // then 1.
        for (int d = depth; d >= 1; --d) p.drawText(area.translated(d, d), flags, m_text);
    } else {
        // Raised: a white copy one pixel up and left, a dark grey copy one pixel down and right.
        p.setPen(Qt::white);
        p.drawText(area.translated(-1, -1), flags, m_text);
        p.setPen(QColor(64, 64, 64));
        p.drawText(area.translated(1, 1), flags, m_text);
    }
    p.setPen(m_color);
    p.drawText(area, flags, m_text);
}

}  // namespace net
