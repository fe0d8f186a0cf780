#include "clicklabel.h"

#include <QMouseEvent>

namespace ui {

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void ClickLabel::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved();
    QLabel::mouseMoveEvent(e);
    // Taken here: passed on, the move would reach the background under the label as well.
    e->accept();
}

}  // namespace ui
