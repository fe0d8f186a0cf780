#pragma once

// Small painted widgets of the main window: the tiled background, the gradient shadows under
// the buttons and the table navigator.

#include <QFont>
#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace table {
class Table;
}

namespace app {

// "Times New Roman" at a pixel size, the face of the window's captions.
QFont timesFont(int pixels, bool bold = false, bool italic = false);

// Paints a picture repeated over the whole widget; reports mouse moves over itself.
class TileBackground : public QWidget {
    Q_OBJECT
public:
    explicit TileBackground(QWidget* parent = nullptr);
    void setTile(const QPixmap& tile);

signals:
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QPixmap m_tile;
};

// A shape filled with a gradient of colour bands from silver at the top to black at the bottom.
class GradientShadow : public QWidget {
    Q_OBJECT
public:
    GradientShadow(int bands, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_bands;
};

// The navigator: first, prior, next, last and locate buttons acting on a table cursor.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Locate };
    explicit Navigator(QWidget* parent = nullptr);
    void setTable(table::Table* table) { m_table = table; }
    QToolButton* button(Button b) const { return m_buttons[b]; }

signals:
    void locateRequested();

private:
    void move(Button b);
    table::Table* m_table = nullptr;
    QToolButton* m_buttons[5] = {};
};

}  // namespace app
