#pragma once

// The rows a report prints, streamed: the engine reads one row at a time, in order, and comes
// back to a row only through a position it was given before.

#include <QtGlobal>

namespace table {
class Record;
class Table;
}  // namespace table

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Stands on the first row; false when there is none.
    virtual bool first() = 0;
    // Stands on the next row; false past the last.
    virtual bool next() = 0;
    // The current row's place, 0 for the first; seek() comes back to it.
    virtual qint64 position() const = 0;
    virtual void seek(qint64 position) = 0;
    virtual const table::Record& record() const = 0;
};

// The rows of an open table or query, in its order and through its filter. The report moves
// the cursor while it runs; nothing else should meanwhile.
class TableSource final : public RowSource {
public:
    explicit TableSource(table::Table& table) : m_table(table) {}
    bool first() override;
    bool next() override;
    qint64 position() const override { return m_position; }
    void seek(qint64 position) override;
    const table::Record& record() const override;

private:
    table::Table& m_table;
    qint64 m_position = 0;
    qint64 m_rid = -1;  // the record the cursor was left on
};

}  // namespace report
