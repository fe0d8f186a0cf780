#pragma once

#include <QLabel>

namespace ui {

// A label (or picture) that reports clicks and mouse moves, as the design's clickable labels and
// images do.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();
    void mouseMoved();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

}  // namespace ui
