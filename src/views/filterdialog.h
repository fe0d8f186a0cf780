#pragma once

// The advanced filter dialog: every condition of the filter list, editable field by field.
//
// The fields of the table (blobs left out) are listed in field order. Choosing one shows its
// condition in the editor (its first, when it has several), or an empty editor with the match
// "Any part". Whatever is typed or chosen there is the field's condition at once: it joins the
// list of conditions in force when it has something to test, and leaves it when it has not (a
// text match with an empty value, a range without bounds, the match None). The list shows every
// condition with its field, match, value and options; choosing one there edits it, and it can be
// removed, or the whole list cleared.
//
// After the fields come the documents tests, "Has a receipt" and "Has no documents", by their
// translated names. Their editor is the check box "Use this condition", which puts the test in
// the list or takes it out, and Negate; the match, value, bounds and letter case do not apply.
//
// The dialog works on a copy. OK checks every condition (a value the smart filter cannot read,
// a bound that is not a number or a date where the field needs one) and, when one fails, shows
// why below the list, selects that condition and stays open with nothing changed. Otherwise it
// stores the conditions in the filter list and applies it to the table. Cancel leaves both as
// they were. The caller passes the window through core::translateForm; the texts it builds
// itself (the list's rows, the messages, the check boxes) it translates.

#include "platform/table/table.h"
#include "views/filters.h"

#include <QDialog>
#include <QHash>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace documents {
class Store;
}

namespace ui {
class RadioGroup;
}

namespace views {

class FilterDialog : public QDialog {
    Q_OBJECT

public:
    FilterDialog(FilterList& list, table::Table& table, QWidget* parent = nullptr);

    // The items' documents, which OK applies the documents tests with; none (the default) when
    // the household keeps no documents.
    void setDocuments(documents::Store* store) { m_documents = store; }

    // The name a field is shown by, here and in the conditions made for it; the field's own name
    // unless set.
    void setDisplayLabel(const QString& fieldName, const QString& label);
    QString displayLabel(const QString& fieldName) const;

    // The fields offered, in field order; the documents tests follow them in the list.
    QStringList fieldNames() const;
    // Empty while a documents test is chosen.
    QString currentField() const;
    void setCurrentField(const QString& fieldName);
    // What the chosen entry of the list tests: Subject::Field for a field.
    Subject currentSubject() const;
    void setCurrentSubject(Subject subject);

    // The conditions as edited so far, and the one the editor shows (-1: none yet).
    const QVector<FilterCondition>& conditions() const { return m_conditions; }
    int currentCondition() const { return m_current; }
    void setCurrentCondition(int index);

    // The buttons under the list.
    void removeCondition();
    void clearConditions();

    // Why OK was refused; empty otherwise.
    QString errorText() const;

    void accept() override;

    QListWidget* lbFields;
    ui::RadioGroup* rgMatch;  // items in the order of MatchType
    QLineEdit* edValue;
    QLabel* lblValueHint;
    QLineEdit* edMinimum;
    QLineEdit* edMaximum;
    QCheckBox* cbCaseSensitive;
    QCheckBox* cbNegate;
    QCheckBox* cbUse;  // shown for a documents test
    QTreeWidget* tvConditions;
    QPushButton* btRemove;
    QPushButton* btClearAll;
    QLabel* lblError;
    QPushButton* btOk;
    QPushButton* btCancel;

private:
    void buildLayout();
    void fillFields();
    // The editor shows the condition, or an empty one for the current field.
    void loadEditor();
    // The editor's state became the current field's condition.
    void editorChanged();
    void updateControls();
    void fillConditions();
    void markFields();
    int fieldRow(const QString& fieldName) const;
    // The entry of the list a condition belongs to: its field's, or its documents test's.
    int entryRow(const FilterCondition& condition) const;
    int firstConditionAt(int row) const;
    // What the editor works on: the current condition's subject, or the chosen entry's.
    Subject editedSubject() const;
    void setCurrentRow(int row);
    table::FieldType fieldType(const QString& fieldName) const;
    // Checks every condition; on a failure shows it, selects the condition and returns false.
    bool validate();
    void showError(const QString& text);

    FilterList& m_list;
    table::Table& m_table;
    documents::Store* m_documents = nullptr;
    QVector<table::FieldDef> m_fields;
    QHash<QString, QString> m_labels;  // by lower-case field name
    QVector<FilterCondition> m_conditions;
    int m_current = -1;
    bool m_loading = false;
};

}  // namespace views
