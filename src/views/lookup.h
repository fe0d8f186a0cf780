#pragma once

// The lookup window: the inventory in a grid, to find an item, choose the sort order, toggle
// marks and flags and correct costs in place. It has no data of its own: it shows and moves the
// main window's item cursor, so the row chosen here is the main window's current item and the
// sort order chosen here stays in force after it closes.

#include "platform/table/table.h"

#include <QDialog>
#include <QHash>
#include <QTableView>
#include <QVector>

#include <functional>

class QComboBox;
class QFontMetrics;
class QFrame;
class QLabel;
class QPushButton;

namespace views {

class LookupModel;

// One entry of the sort-order box: its text and the index it chooses ("" for the primary).
struct SortOrderEntry {
    QString text;
    QString indexName;
    bool operator==(const SortOrderEntry&) const = default;
};

// One entry per index, in the order of the definitions, named by the index's first field with
// " - Desc" for a descending index; a text already listed is not repeated.
QVector<SortOrderEntry> sortOrderEntries(const QVector<table::IndexDef>& indexes);

// The width in pixels of a grid column the given number of characters wide.
int columnWidth(const QFontMetrics& metrics, int characters);
// The width of the grid's column: its characters, or its title when that is wider.
int columnWidth(const QTableView& grid, int column);

// The grid: in-place editing of the cells the model allows, Ctrl+Delete to delete the current
// item, and no way to add rows.
class LookupGrid : public QTableView {
    Q_OBJECT

public:
    explicit LookupGrid(QWidget* parent = nullptr);

    // A cell editor is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // Hands a value typed into an open cell editor to the model and closes the editor.
    void commitEditor();

signals:
    void deleteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Row height and row indicator width for the grid's font.
    void fitToFont();
};

}  // namespace views

class TfrmLookup : public QDialog {
    Q_OBJECT

public:
    // Lists the records tblItems shows, under its record filter. Throws table::Error when the
    // table cannot be read.
    explicit TfrmLookup(table::Table* tblItems, QWidget* parent = nullptr);
    ~TfrmLookup() override;

    views::LookupModel* model() const { return m_model; }
    // Deletes the record tblItems stands on, once the user has agreed; by default the table's own
    // deletion. The program's removes the item's documents with it.
    void setDeleteRecord(std::function<void()> remove) { m_deleteRecord = std::move(remove); }
    // Adds the column of each item's number of documents.
    void showDocumentCounts(QHash<qint64, int> counts);
    // The sort-order box's entries, in its order.
    const QVector<views::SortOrderEntry>& sortEntries() const { return m_sortEntries; }

    views::LookupGrid* grid;
    QFrame* Panel1;
    QLabel* Label1;
    QComboBox* wwKeyCombo1;
    QPushButton* btMark;
    QPushButton* btOK;

    void done(int result) override;

public slots:
    void FormShow();
    void Panel1Resize();
    void btOKClick();
    void btMarkClick();
    // The user chose an entry of the sort-order box.
    void wwKeyCombo1Change(int entry);
    // Ctrl+Delete in the grid.
    void gridDeleteRecord();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void gridCurrentChanged(const QModelIndex& current);
    void showCursorRow(int row);
    void selectCurrentSortEntry();

    table::Table* m_table;
    views::LookupModel* m_model;
    QVector<table::IndexDef> m_indexes;
    QVector<views::SortOrderEntry> m_sortEntries;
    bool m_syncing = false;
    std::function<void()> m_deleteRecord;
};
