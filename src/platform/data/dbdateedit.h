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
class DBDateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }

    void updateRecord() { m_link.updateRecord(); }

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

    FieldLink m_link;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

}  // namespace data
