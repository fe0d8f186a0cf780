#include "rowsource.h"

#include "platform/report/report.h"
#include "platform/table/table.h"

#include <QCoreApplication>

namespace report {

bool TableSource::first() {
    m_table.first();
    m_position = 0;
    m_rid = m_table.eof() ? -1 : m_table.recordId();
    return !m_table.eof();
}

bool TableSource::next() {
    m_table.next();
    if (m_table.eof())
        return false;
    ++m_position;
    m_rid = m_table.recordId();
    return true;
}

void TableSource::seek(qint64 position) {
    // Pages printed in order start where the last one stopped: the cursor is there already.
    const bool standsHere = m_rid >= 0 && !m_table.eof() && m_table.recordId() == m_rid;
    if (standsHere && position == m_position)
        return;
    qint64 from = m_position;
    if (!standsHere || position < m_position) {
        m_table.first();
        from = 0;
    }
    // Moving over the cursor's row set reads no record but the one it lands on.
    const qint64 steps = position - from;
    if (m_table.eof() || (steps > 0 && m_table.moveBy(int(steps)) != steps))
        throw Error(QCoreApplication::translate(
            "report", "The rows of the report changed while it was printed."));
    m_position = position;
    m_rid = m_table.recordId();
}

const table::Record& TableSource::record() const {
    return m_table.record();
}

}  // namespace report
