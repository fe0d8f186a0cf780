/*
 * A line edit for a date field with a drop-down calendar. Typed text is held as pending like the
 * other bound controls; on write it is read with sys::parseShortDate, an empty text writes null
 * and an unreadable one reloads the record's value. The calendar popup is built on first use and
 * placed under the edit within the screen. A picked date is formatted into the text, marked
 * pending and handed to the record at once. Alt+Down or F4 opens the popup; Escape inside it
 * closes it.
 */
#include "dbdateedit.h"

#include "platform/system/clock.h"
#include "platform/system/formatsettings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace data {

DBDateEdit::DBDateEdit(QWidget* parent) : QLineEdit(parent) {
    // The arrow shown at the end of the text opens the calendar.
    QAction* drop =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &DBDateEdit::showPopup);
    m_link.onLoad = [this] { setText(m_link.text()); };
    m_link.onWrite = [this] { write(); };
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::userEdited);
}

QCalendarWidget* DBDateEdit::calendar() {
    if (!m_calendar) {
        // Built once and reused; the frame is a child of this edit, so it goes with it.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        m_popup->installEventFilter(this);
        // Both a single click and an activation choose the date.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);
    }
    return m_calendar;
}

void DBDateEdit::showPopup() {
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget* cal = calendar();
    // The calendar opens on the typed date if it reads, else on the record's date, else today.
    QDate shown = sys::parseShortDate(text());
    if (!shown.isValid())
        shown = m_link.value().toDate();
    if (!shown.isValid())
        shown = sys::today();
    cal->setSelectedDate(shown);

    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        const QSize size = m_popup->sizeHint();
        // A popup running past the screen's right edge moves left; one running past the bottom
        // opens above the edit instead.
        if (at.x() + size.width() > room.right())
            at.setX(room.right() - size.width());
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The left and top edges are applied last, so they win on a screen too small for the
        // popup.
        at.setX(std::max(at.x(), room.left()));
        at.setY(std::max(at.y(), room.top()));
    }
    m_popup->move(at);
    m_popup->show();
    // Focus goes to the calendar with PopupFocusReason, which focusOutEvent skips, so typed text
    // stays pending while the popup is open.
    cal->setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::hidePopup() {
    if (m_popup)
        m_popup->hide();
}

bool DBDateEdit::popupVisible() const {
    return m_popup && m_popup->isVisible();
}

void DBDateEdit::pick(const QDate& date) {
    hidePopup();
    // A refused edit drops the pick and shows the record's value again.
    if (!m_link.edit()) {
        m_link.reset();
        return;
    }
    setText(sys::formatShortDate(date));
    m_link.setModified();
    // A picked date is complete; it goes to the record at once.
    m_link.updateRecord();
}

void DBDateEdit::write() {
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        m_link.setValue(QVariant());
        return;
    }
    const QDate date = sys::parseShortDate(typed);
    if (!date.isValid()) {
        m_link.reset();
        return;
    }
    m_link.setValue(date);
}

void DBDateEdit::userEdited() {
    m_link.userChanged();
}

void DBDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    // Alt+Down, or F4 with no modifier, opens the calendar and is not passed on to the line edit.
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showPopup();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_link.updateRecord();
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus moving to the calendar popup does not hand the typed value over.
    if (event->reason() != Qt::PopupFocusReason)
        m_link.updateRecord();
}

bool DBDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the popup is consumed here, so it closes only the calendar.
    if (watched == m_popup && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hidePopup();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace data
