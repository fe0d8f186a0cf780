#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QGridLayout;
class QRadioButton;

namespace ui {

// A captioned box of radio buttons, one per item, of which at most one is chosen. The items run
// down the first column, then down the next, as many rows as the columns need.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);
    explicit RadioGroup(const QString& caption, QWidget* parent = nullptr);

    // Relabels the buttons in place; the chosen item stays chosen while it still exists.
    void setItems(const QStringList& items);
    QStringList items() const;
    int count() const { return int(m_buttons.size()); }

    // -1 when none is chosen. Setting an index outside the items chooses none.
    int itemIndex() const;
    void setItemIndex(int index);

    int columns() const { return m_columns; }
    void setColumns(int columns);  // at least 1

    QRadioButton* button(int index) const;

signals:
    // The user chose another item, by mouse or keyboard; not sent for setItemIndex.
    void clicked(int index);

private:
    void arrange();

    QGridLayout* m_grid;
    QList<QRadioButton*> m_buttons;
    int m_columns = 1;
    bool m_setting = false;
};

}  // namespace ui
