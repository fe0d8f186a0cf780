#pragma once

// The lookup grid's rows: the records of the main window's item cursor, in its order and under
// its filter, read lazily a page at a time.
//
// The rows are read through a cursor of the model's own on the same table, kept on the shared
// cursor's index and record filter (the one the shared cursor holds, whoever set it), so that
// showing rows never moves the shared cursor (which would post an edit and reload the item
// page). The shared cursor stays the current record: the grid's current row is the record it
// stands on, and every change the grid makes goes through it, so its before-post and post-error
// handlers run as for any edit of the record. A record that leaves the filter through such a
// change makes the shared cursor move to the row now in its place, so that the two never part.

#include "platform/table/table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace views {

class LookupModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ItemName, Model, Location, OriginalCost, Marked, Personal, Insured, ColumnCount };
    // After the field columns, shown only while the model has document counts: the number of
    // documents of each item.
    static constexpr int DocumentsColumn = ColumnCount;

    // Rows read at once, and pages kept; a screen needs one to three pages.
    static constexpr int kPageRows = 16;
    static constexpr int kCachedPages = 16;
    // Missing pages read on the way to a page asked for; more between is a jump.
    static constexpr int kGapPages = 4;

    // Throws table::Error when the table cannot be read.
    explicit LookupModel(table::Table* shared, QObject* parent = nullptr);
    ~LookupModel() override;

    table::Table* sharedTable() const { return m_shared; }

    // The column's field; empty for the documents column.
    static QString fieldName(int column);
    // The column's width in characters.
    static int widthInCharacters(int column);
    static bool isFlag(int column) { return column >= Marked && column <= Insured; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Cost (a number as text, empty for none) and the three flags (a check state or a bool),
    // written to the record the shared cursor stands on and posted at once. Refused for any
    // other row. A failure of the table is reported to the user.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The row of the record the shared cursor stands on; -1 when it stands on none (an empty
    // list, a new record that is not stored yet, or a record the grid does not list).
    int currentRow() const { return m_currentRow; }
    // Makes the shared cursor stand on the row's record (posting an open edit first). Errors of
    // the table reach the caller. Ignored while the model re-reads after a change.
    void moveTo(int row);
    // The record shown in the row; 0 when the row cannot be read.
    qint64 recordId(int row) const;

    // Drops everything read and reads the rows again in the shared cursor's order and filter.
    void reload();

    // Shows the documents column with these counts by record id (an item not in them has none);
    // the column is added the first time.
    void setDocumentCounts(QHash<qint64, int> counts);
    bool showsDocuments() const { return m_showDocuments; }

signals:
    // The shared cursor stands on another row (or the rows were read again).
    void currentRowChanged(int row);

private:
    struct Row {
        qint64 rid = 0;
        QString text[OriginalCost + 1];  // the four shown as text
        bool flag[3] = {false, false, false};
    };
    using Page = std::vector<Row>;

    void openReader();
    bool readerInStep() const;
    const Row* row(int row) const;
    std::unordered_map<int, Page>::iterator cachePage(int page) const;
    void readPagesBefore(int page) const;
    Page readPage(int page) const;
    Row readCurrent(const table::Table& cursor) const;
    void reportReadError(const QString& message) const;
    int sharedRow() const;
    void updateCurrent(bool force);
    void leaveDroppedRecord();

    void sharedStateChanged();
    void sharedDataChanged(int field);

    QPointer<table::Table> m_shared;
    std::unique_ptr<table::Table> m_reader;
    int m_fields[ColumnCount];  // field numbers of the columns
    int m_count = 0;
    int m_currentRow = -1;
    table::State m_lastState = table::State::Inactive;
    bool m_refreshing = false;
    bool m_stale = false;  // a post or cancel happened; read again at the next move notice

    // The reader's row (0-based) when known, -1 after anything that may have moved it.
    mutable int m_readerRow = -1;
    mutable std::unordered_map<int, Page> m_pages;
    mutable std::list<int> m_pageUse;  // most recent first
    mutable bool m_errorPending = false;
    QHash<qint64, int> m_documentCounts;
    bool m_showDocuments = false;
};

}  // namespace views
