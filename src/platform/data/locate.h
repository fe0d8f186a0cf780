#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace table {
class Table;
}

namespace data {

enum class LocateMatch { Exact, Start, AnyPart };

// Moves the table to the first record, in its current order and among the records its filter
// lets through, whose field matches the value; with fromNext, to the first such record after the
// current one. A pending edit is posted first, as every move does. Returns false and leaves the
// cursor where it was when no record matches.
//
// The field's text is compared (the text the field shows, "True"/"False" for a flag); an exact
// match on a number, date, time or flag field compares values when the typed text reads as one,
// so "12.50" finds 12.5. Blob fields cannot be searched (table::Error); the search reads no blob.
bool locate(table::Table& table, const QString& field, const QString& value, LocateMatch match,
            bool caseSensitive, bool fromNext);

// The navigator's "Locate a specific record" dialog. It stays open to find the next match; not
// finding one is told in an information box.
class LocateDialog : public QDialog {
    Q_OBJECT

public:
    explicit LocateDialog(table::Table* table, QWidget* parent = nullptr);

    // The fields offered: every field of the table but the blobs, in field order.
    QStringList fields() const;
    QString field() const;
    void setField(const QString& name);
    QString value() const;
    void setValue(const QString& value);
    LocateMatch match() const;
    void setMatch(LocateMatch match);
    bool caseSensitive() const;
    void setCaseSensitive(bool on);

    // The buttons' commands; true when a record was found.
    bool findFirst();
    bool findNext();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFields();
    bool find(bool fromNext);

    QPointer<table::Table> m_table;
    QLineEdit* m_value;
    QListWidget* m_fields;
    QCheckBox* m_caseSensitive;
    QRadioButton* m_exact;
    QRadioButton* m_start;
    QRadioButton* m_anyPart;
    QPushButton* m_first;
    QPushButton* m_next;
};

}  // namespace data
