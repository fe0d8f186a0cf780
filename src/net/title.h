#pragma once

// A one-line title drawn with a lettering effect: raised (a light edge above, a dark one below)
// or extruded (a solid shadow several pixels deep, down and to the right).

#include <QColor>
#include <QWidget>

namespace net {

class EffectTitle : public QWidget {
    Q_OBJECT
public:
    enum class Effect { Raised, Extruded };

    explicit EffectTitle(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }
    // The shadow's colour and depth of an extruded title.
    void setEffect(Effect effect, const QColor& shadow = {}, int depth = 0);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_color = Qt::black;
    QColor m_shadow = Qt::gray;
    Effect m_effect = Effect::Raised;
    int m_depth = 1;
};

}  // namespace net
