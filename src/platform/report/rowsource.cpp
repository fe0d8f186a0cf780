#include "rowsource.h"

#include "platform/report/report.h"
#include "platform/table/table.h"

namespace report {

bool TableSource::first() {
    m_table.first();
    m_position = 0;
    return !m_table.eof();
}

bool TableSource::next() {
    m_table.next();
    if (m_table.eof())
        return false;
    ++m_position;
    return true;
}

void TableSource::seek(qint64 position) {
    m_table.first();
    // Moving over the cursor's row set reads no record but the one it lands on.
    if (position > 0 && m_table.moveBy(int(position)) != position)
        throw Error(QStringLiteral("The rows of the report changed while it was printed."));
    m_position = position;
}

const table::Record& TableSource::record() const {
    return m_table.record();
}

}  // namespace report
