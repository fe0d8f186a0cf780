/*
 * Shows the picture held in a bound field and moves it to and from the clipboard. The link's
 * onLoad hook only marks the picture stale. decode() reads the blob while the box is visible, and
 * otherwise showEvent reads it later; paintEvent draws only what is already decoded. image()
 * decodes on demand, so the clipboard commands also work on a hidden box. Every write first calls
 * m_link.edit() and gives up with false when that fails.
 */
#include "dbimage.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/graphic.h"
#include "platform/ui/guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace data {

DBImage::DBImage(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    m_link.onLoad = [this] { load(); };
}

// Dropping the old picture here means a hidden box never paints the previous record's picture once
// it is shown again.
void DBImage::load() {
    m_image = QImage();
    m_stale = true;
    if (isVisible())
        decode();
    update();
}

void DBImage::decode() const {
    if (!m_stale)
        return;
    // Cleared before the read, so a read that fails is not retried on each call and m_image stays
    // null.
    m_stale = false;
    // The blob is read here; a damaged blob file is reported like any failed read.
    ui::guarded([this] { m_image = imaging::decodeStoredImage(m_link.value().toByteArray()); });
}

QImage DBImage::image() const {
    decode();
    return m_image;
}

void DBImage::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // A box shown again with no new load() since the last read reads no blob.
    if (m_stale) {
        decode();
        update();
    }
}

QSize DBImage::sizeHint() const {
    return {200, 150};
}

void DBImage::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;  // read when shown, never while painting
    // At its own size, centred: a picture larger than the box loses its edges on every side.
    const QRect room = contentsRect();
    const QSize size = m_image.size();
    const QRect target(room.x() + (room.width() - size.width()) / 2,
                       room.y() + (room.height() - size.height()) / 2, size.width(), size.height());
    QPainter painter(this);
    painter.setClipRect(room);
    painter.drawImage(target, m_image);
}

void DBImage::copyToClipboard() const {
    const QImage shown = image();
    if (!shown.isNull())
        QGuiApplication::clipboard()->setImage(shown);
}

bool DBImage::cutToClipboard() {
    const QImage shown = image();
    // When edit() fails, nothing reaches the clipboard and the field is left as it was.
    if (!m_link.edit())
        return false;
    if (!shown.isNull())
        QGuiApplication::clipboard()->setImage(shown);
    return ui::guarded([this] { m_link.setValue(QVariant()); });
}

bool DBImage::pasteFromClipboard() {
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull())
        return false;
    return setImage(pasted);
}

bool DBImage::setImage(const QImage& image) {
    if (!m_link.edit())
        return false;
    const QByteArray stored = imaging::encodeStoredImage(image);
    // An empty encoding is stored as a null value, so the field becomes empty instead of holding
    // zero bytes.
    return ui::guarded([&] { m_link.setValue(stored.isEmpty() ? QVariant() : QVariant(stored)); });
}

void DBImage::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is masked so that keypad Insert and Delete act as the main keys; any other
    // added modifier, as in Ctrl+Shift+C, matches no shortcut.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool shift = mods == Qt::ShiftModifier;
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) {
        copyToClipboard();
    } else if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
        cutToClipboard();
    } else if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
        pasteFromClipboard();
    } else if (key == Qt::Key_Escape && mods == Qt::NoModifier && m_link.editing()) {
        ui::guarded([this] { m_link.table()->cancel(); });
    } else {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace data
