/*
 * Implements UpDown as two auto-repeating arrow buttons that split the widget's height, plus one
 * step routine that both the buttons and the Up/Down keys in the linked field call. Neither the
 * buttons nor the widget take focus, so focus stays in the field. step reads the field's number,
 * moves by one, wraps or clamps at the ends, writes the number back and emits positionChanged.
 */
#include "pictures/updown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace pictures {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With an odd height the spare pixel goes to the down button: 25 gives 12 and 13.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

void UpDown::setAssociate(QLineEdit* field) {
    // Moves the key filter from the old field to the new one.
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    if (m_field)
        m_field->installEventFilter(this);
}

void UpDown::setRange(int minimum, int maximum) {
    m_min = minimum;
    // A maximum below the minimum collapses the range to the minimum: setRange(10, 5) gives 10 to
    // 10.
    m_max = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_min, m_max);
}

void UpDown::setPosition(int position) {
    m_position = std::clamp(position, m_min, m_max);
}

void UpDown::step(int delta) {
    if (!isEnabled())
        return;
    if (m_field) {
        QString text = m_field->text();
        // Commas and spaces are removed, so "1,200" reads as 1200; text that is not a number
        // leaves the position as it was.
        text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
        bool ok = false;
        const int typed = text.toInt(&ok);
        if (ok)
            m_position = std::clamp(typed, m_min, m_max);
    }
    int next = m_position + delta;
    // In a 0–100 range at 100, Up goes to 0 with wrap on and stays at 100 with it off.
    if (next > m_max)
        next = m_wrap ? m_min : m_max;
    if (next < m_min)
        next = m_wrap ? m_max : m_min;
    m_position = next;
    if (m_field)
        m_field->setText(QString::number(m_position));
    emit positionChanged(m_position);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so the field does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Keeps the arrow buttons enabled or disabled along with the widget.
    if (event->type() == QEvent::EnabledChange) {
        m_up->setEnabled(isEnabled());
        m_down->setEnabled(isEnabled());
    }
}

}  // namespace pictures
