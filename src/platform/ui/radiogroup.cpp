/*
 * Keeps one radio button per item, laid out column-first in a grid inside the group box. setItems
 * reuses existing buttons and creates or deletes only the difference, and arrange() places them
 * again after any change to the items or the column count. A flag set during setItemIndex stops
 * the toggled handler from emitting clicked, so only the user's choices are reported.
 */
#include "radiogroup.h"

#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace ui {

RadioGroup::RadioGroup(QWidget* parent) : RadioGroup(QString(), parent) {}

RadioGroup::RadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_grid(new QGridLayout(this)) {}

void RadioGroup::setItems(const QStringList& items) {
    while (m_buttons.size() > items.size()) delete m_buttons.takeLast();
    for (int i = 0; i < items.size(); ++i) {
        if (i < m_buttons.size()) {
            m_buttons[i]->setText(items[i]);
            continue;
        }
        auto* button = new QRadioButton(items[i], this);
        // The index is looked up when the button toggles rather than captured, so it stays right
        // after buttons are removed from the end.
        connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
            if (checked && !m_setting)
                emit clicked(int(m_buttons.indexOf(button)));
        });
        m_buttons.append(button);
    }
    arrange();
}

QStringList RadioGroup::items() const {
    QStringList texts;
    for (const QRadioButton* b : m_buttons) texts << b->text();
    return texts;
}

int RadioGroup::itemIndex() const {
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

void RadioGroup::setItemIndex(int index) {
    m_setting = true;
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
    } else if (const int current = itemIndex(); current >= 0) {
        // The chosen button of an exclusive set refuses to be unchecked on its own.
        QRadioButton* b = m_buttons[current];
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    m_setting = false;
}

void RadioGroup::setColumns(int columns) {
    m_columns = std::max(1, columns);
    arrange();
}

QRadioButton* RadioGroup::button(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void RadioGroup::arrange() {
    // Removing every button first lets a changed column count move each one to its new cell.
    for (QRadioButton* b : m_buttons) m_grid->removeWidget(b);
    const int n = int(m_buttons.size());
    // Example: 7 items in 3 columns gives 3 rows per column, so items 0 to 2 fill column 0, items
    // 3 to 5 fill column 1, and item 6 sits alone in column 2.
    const int perColumn = std::max(1, (n + m_columns - 1) / m_columns);
    for (int i = 0; i < n; ++i) m_grid->addWidget(m_buttons[i], i % perColumn, i / perColumn);
}

}  // namespace ui
