#pragma once

// Up and down arrows beside a text field: each press writes the next whole number into the
// field. The field keeps accepting any text; the arrows start from the number it holds when
// it holds one, and stay within their range.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace pictures {

class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    // The field the arrows write into; the Up and Down keys in it press the arrows.
    void setAssociate(QLineEdit* field);
    QLineEdit* associate() const { return m_field; }

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setPosition(int position);
    int position() const { return m_position; }
    // Past either end the arrows wrap around to the other.
    void setWrap(bool wrap) { m_wrap = wrap; }
    bool wrap() const { return m_wrap; }

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void positionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int delta);

    QLineEdit* m_field = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_wrap = false;
};

}  // namespace pictures
