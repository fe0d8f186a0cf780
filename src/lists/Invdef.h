#pragma once

// The list editor: one choice list in a sorted list box, with an entry panel below it for adding
// and modifying entries. lists::EditChoiceList opens it and writes the list back.

#include <QDialog>
#include <QStringList>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFrmDefault : public QDialog {
    Q_OBJECT

public:
    explicit TFrmDefault(QWidget* owner = nullptr);

    // The entries typed into EdAdd are limited to this many characters.
    static constexpr int kEntryLength = 20;

    QLabel* LblTitle;
    QListWidget* LbDefault;
    QPushButton* BtnAdd;
    QPushButton* BtnEdit;
    QPushButton* BtnDelete;
    QPushButton* BtnClose;
    QFrame* Panel1;
    QLineEdit* EdAdd;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

    // Replaces the list's entries; the list sorts them.
    void setEntries(const QStringList& entries);
    // The entries in the list's order.
    QStringList entries() const;
    // The row an entry being typed replaces; -1 while a new entry is added.
    int editIndex() const { return m_editIndex; }

    // false opens the entry panel and disables the list's commands; true closes it again.
    void SetButtonEnable(bool enabled);

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Whether the released key was one of the window's own.
    bool FormKeyUp(QKeyEvent* event);

    // The client area ends this far below the widget.
    void fitHeightBelow(const QWidget* widget, int gap);
    // The selected entry's row, or -1.
    int selectedRow() const;
    bool listed(const QString& text) const;
    void insertSorted(const QString& text);
    // Removes the entry and leaves nothing selected.
    void removeRow(int row);

    int m_editIndex = -1;
};
