#pragma once

#include "platform/data/datasource.h"

#include <QLineEdit>

class QCalendarWidget;
class QFrame;

namespace data {

// A date box that can be empty: the date in the short date format, typed or picked from a
// calendar that drops down from the button in the box or with Alt+Down (or F4). Typed text is
// read with the short date format, a two-digit year as 1950 to 2049; text that is no date is
// dropped and the box shows the field's date again.
class DBDateEdit : public QLineEdit, public BoundControl {
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    void showPopup();
    void hidePopup();
    bool popupVisible() const;
    // The drop-down's calendar; created when first needed.
    QCalendarWidget* calendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write();
    void userEdited();
    void pick(const QDate& date);

    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

}  // namespace data
