#include "lookupmodel.h"

#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/data/datasource.h"
#include "platform/data/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>

namespace views {

namespace {

struct ColumnDef {
    inventory::Field field;
    int width;  // characters
};

constexpr ColumnDef kColumns[LookupModel::ColumnCount] = {
    {inventory::Field::ItemName, 22}, {inventory::Field::Model, 18},
    {inventory::Field::Location, 16}, {inventory::Field::OriginalCost, 13},
    {inventory::Field::Marked, 6},    {inventory::Field::Personal, 6},
    {inventory::Field::Insured, 5},
};

bool isEditing(table::State s) {
    return s == table::State::Edit || s == table::State::Insert;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

}  // namespace

LookupModel::LookupModel(table::Table* shared, QObject* parent)
    : QAbstractTableModel(parent), m_shared(shared) {
    std::fill(std::begin(m_fields), std::end(m_fields), -1);
    if (m_shared && m_shared->active())
        openReader();
    if (m_shared) {
        m_lastState = m_shared->state();
        connect(m_shared, &table::Table::stateChanged, this, &LookupModel::sharedStateChanged);
        connect(m_shared, &table::Table::dataChanged, this, &LookupModel::sharedDataChanged);
    }
    reload();
}

LookupModel::~LookupModel() = default;

QString LookupModel::fieldName(int column) {
    return column >= 0 && column < ColumnCount ? inventory::fieldName(kColumns[column].field)
                                               : QString();
}

int LookupModel::widthInCharacters(int column) {
    if (column == DocumentsColumn)
        return 4;
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

void LookupModel::setDocumentCounts(QHash<qint64, int> counts) {
    m_documentCounts = std::move(counts);
    if (!m_showDocuments) {
        beginInsertColumns(QModelIndex(), DocumentsColumn, DocumentsColumn);
        m_showDocuments = true;
        endInsertColumns();
    } else if (m_count > 0) {
        emit dataChanged(index(0, DocumentsColumn), index(m_count - 1, DocumentsColumn));
    }
}

int LookupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int LookupModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ColumnCount) + (m_showDocuments ? 1 : 0);
}

QVariant LookupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column == OriginalCost || column == DocumentsColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return {};

    // The record being edited shows its values as they stand, not as stored.
    Row live;
    const Row* r = nullptr;
    if (index.row() == m_currentRow && m_shared && m_shared->state() == table::State::Edit) {
        live = readCurrent(*m_shared);
        r = &live;
    } else {
        r = row(index.row());
    }
    if (!r)
        return {};

    if (column == DocumentsColumn)
        return role == Qt::DisplayRole ? QVariant(m_documentCounts.value(r->rid)) : QVariant();
    if (isFlag(column)) {
        const bool on = r->flag[column - Marked];
        if (role == Qt::CheckStateRole)
            return on ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? QVariant(on) : QVariant();
    }
    if (role == Qt::CheckStateRole)
        return {};
    return r->text[column];
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return section == DocumentsColumn ? core::translate(QStringLiteral("Docs"))
                                              : fieldName(section);
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    if (role != Qt::DisplayRole || section != m_currentRow)
        return {};
    // The row indicator: an arrow on the current record, a caret while it is being edited.
    return m_shared && m_shared->state() == table::State::Edit ? QStringLiteral("I")
                                                               : QString(QChar(0x25B6));
}

Qt::ItemFlags LookupModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == OriginalCost)
        f |= Qt::ItemIsEditable;
    if (isFlag(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool LookupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !m_shared || !m_shared->active())
        return false;
    const int column = index.column();
    if (index.row() != m_currentRow || index.row() >= m_count)
        return false;
    QVariant stored;
    if (column == OriginalCost) {
        if (role != Qt::EditRole)
            return false;
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            double v = 0;
            if (!text.trimmed().isEmpty()) {
                if (!data::NumberValidator::parse(text, true, &v))
                    return false;
                stored = v;
            }
        } else if (!value.isNull()) {
            bool ok = false;
            stored = value.toDouble(&ok);
            if (!ok)
                return false;
        }
    } else if (isFlag(column)) {
        if (role == Qt::CheckStateRole)
            stored = value.toInt() == Qt::Checked;
        else if (role == Qt::EditRole)
            stored = value.toBool();
        else
            return false;
    } else {
        return false;
    }

    const QString field = fieldName(column);
    const QVariant before = m_shared->value(field);
    if (isFlag(column) ? (!before.isNull() && before.toBool()) == stored.toBool()
                       : sameValue(before, stored))
        return true;  // nothing to store
    return ui::guarded([&] {
        m_shared->edit();
        m_shared->setValue(field, stored);
        m_shared->post();
    });
}

void LookupModel::moveTo(int row) {
    if (m_refreshing || !m_shared || !m_shared->active() || row == m_currentRow)
        return;
    const qint64 rid = recordId(row);
    if (rid != 0)
        m_shared->gotoRecordId(rid);
}

qint64 LookupModel::recordId(int r) const {
    const Row* found = row(r);
    return found ? found->rid : 0;
}

void LookupModel::openReader() {
    auto reader = std::make_unique<table::Table>();
    reader->setDatabaseName(m_shared->databaseName());
    reader->setTableName(m_shared->tableName());
    reader->setIndexName(m_shared->indexName());
    // The grid shows what the shared cursor shows.
    reader->setOnFilterRecord(m_shared->onFilterRecord());
    reader->setFiltered(m_shared->filtered());
    reader->open();
    // The shared cursor's row set is the grid's: taken, not read again.
    reader->takeRowsFrom(*m_shared);
    for (int c = 0; c < ColumnCount; ++c) {
        m_fields[c] = reader->fieldIndex(fieldName(c));
        if (m_fields[c] < 0)
            throw table::Error(
                QCoreApplication::translate("lookup", "The field %1 is not found in %2.")
                    .arg(fieldName(c), m_shared->tableName()));
    }
    m_reader = std::move(reader);
}

bool LookupModel::readerInStep() const {
    return m_reader && m_shared && m_reader->indexName() == m_shared->indexName() &&
           m_reader->filtered() == m_shared->filtered();
}

void LookupModel::reload() {
    m_stale = false;
    if (m_shared)
        m_lastState = m_shared->state();
    m_refreshing = true;
    m_pages.clear();
    m_pageUse.clear();
    m_readerRow = -1;
    m_errorPending = false;

    int count = 0;
    if (m_shared && m_shared->active()) {
        try {
            if (!m_reader) {
                openReader();
            } else {
                if (m_reader->indexName() != m_shared->indexName())
                    m_reader->setIndexName(m_shared->indexName());
                // The shared cursor's test may have been replaced while its filter stayed on;
                // a test cannot be compared, so the reader takes it again.
                if (m_shared->filtered())
                    m_reader->setOnFilterRecord(m_shared->onFilterRecord());
                if (m_reader->filtered() != m_shared->filtered())
                    m_reader->setFiltered(m_shared->filtered());
            }
            count = m_reader->recordCount();
        } catch (const table::Error& e) {
            m_reader.reset();
            reportReadError(e.text());
        }
    } else {
        m_reader.reset();  // the table was closed: let go of its files
    }

    // Rows are positions in the cursor's order: only the number of them changes shape.
    if (count < m_count) {
        beginRemoveRows(QModelIndex(), count, m_count - 1);
        m_count = count;
        endRemoveRows();
    } else if (count > m_count) {
        beginInsertRows(QModelIndex(), m_count, count - 1);
        m_count = count;
        endInsertRows();
    }
    if (m_count > 0)
        emit dataChanged(index(0, 0), index(m_count - 1, ColumnCount - 1));
    m_refreshing = false;

    ui::guarded([this] { leaveDroppedRecord(); });
    updateCurrent(true);
}

void LookupModel::leaveDroppedRecord() {
    // After a post the shared cursor stays on its record even when the record no longer passes
    // the filter; the grid does not list it, so the cursor goes to the row now in its place.
    if (!m_shared || !m_shared->active() || !m_shared->filtered() || !m_shared->onFilterRecord() ||
        !m_reader)
        return;
    if (m_shared->state() != table::State::Browse)
        return;
    const qint64 rid = m_shared->recordId();
    if (rid == 0)
        return;                            // no record
    const int passed = m_shared->recNo();  // listed records up to and including it
    if (passed >= 1 && recordId(passed - 1) == rid)
        return;
    if (m_count == 0) {
        m_shared->refilter();  // nothing passes: the cursor stands on no record
        return;
    }
    const qint64 target = recordId(std::min(passed, m_count - 1));
    if (target != 0)
        m_shared->gotoRecordId(target);
}

const LookupModel::Row* LookupModel::row(int r) const {
    if (r < 0 || r >= m_count || !m_reader)
        return nullptr;
    const int p = r / kPageRows;
    auto it = m_pages.find(p);
    if (it == m_pages.end()) {
        readPagesBefore(p);
        it = cachePage(p);
    } else if (m_pageUse.front() != p) {
        m_pageUse.remove(p);
        m_pageUse.push_front(p);
    }
    const Page& page = it->second;
    const std::size_t i = std::size_t(r - p * kPageRows);
    if (i >= page.size() || page[i].rid == 0)
        return nullptr;
    return &page[i];
}

std::unordered_map<int, LookupModel::Page>::iterator LookupModel::cachePage(int p) const {
    auto it = m_pages.emplace(p, readPage(p)).first;
    m_pageUse.push_front(p);
    while (int(m_pageUse.size()) > kCachedPages) {
        m_pages.erase(m_pageUse.back());
        m_pageUse.pop_back();
    }
    return it;
}

void LookupModel::readPagesBefore(int p) const {
    // A view paints from the top down, so scrolling up asks for the top page of a screen before
    // the ones below it. Reading that page first would make the reader jump over the missing
    // pages and turn back for them, and every turn restarts the engine's read-ahead, which then
    // reads rows this model holds already. The missing pages between the reader and the page are
    // read first instead, in the reader's walk; they are on the same screen. A longer way is a
    // jump, whose gap nobody asked for.
    if (m_readerRow < 0)
        return;
    const int at = m_readerRow / kPageRows;
    const int gap = std::abs(p - at) - 1;
    if (gap < 1 || gap > kGapPages)
        return;
    const int step = p < at ? -1 : 1;
    for (int q = at + step; q != p; q += step)
        if (m_pages.find(q) == m_pages.end())
            cachePage(q);
}

LookupModel::Page LookupModel::readPage(int p) const {
    const int first = p * kPageRows;
    const int last = std::min(first + kPageRows, m_count) - 1;
    Page page;
    if (first > last)
        return page;
    page.resize(std::size_t(last - first + 1));
    try {
        if (m_readerRow < 0) {
            // After a change the reader may stand on a record that has moved or no longer passes
            // the filter, holding its values as they were: start again from the first row.
            m_reader->first();
            if (m_reader->bof() && m_reader->eof())
                return page;
            m_readerRow = 0;
        }
        // Read from the end nearer the reader, so that paging on in either direction continues
        // its walk and the engine's read-ahead serves it.
        const bool forward = std::abs(m_readerRow - first) <= std::abs(m_readerRow - last);
        const int step = forward ? 1 : -1;
        int at = forward ? first : last;
        if (at != m_readerRow) {
            const int moved = m_reader->moveBy(at - m_readerRow);
            m_readerRow += at > m_readerRow ? moved : -moved;
            if (m_readerRow != at)
                return page;  // the rows changed under the reader
        }
        for (;;) {
            page[std::size_t(at - first)] = readCurrent(*m_reader);
            const int next = at + step;
            if (next < first || next > last || m_reader->moveBy(step) != 1)
                break;
            m_readerRow = at = next;
        }
    } catch (const table::Error& e) {
        m_readerRow = -1;
        reportReadError(e.text());
    }
    return page;
}

LookupModel::Row LookupModel::readCurrent(const table::Table& cursor) const {
    Row r;
    const table::Record& record = cursor.record();
    r.rid = cursor.recordId();
    for (int c = ItemName; c <= OriginalCost; ++c) r.text[c] = record.asString(m_fields[c]);
    for (int c = Marked; c <= Insured; ++c) {
        const QVariant v = record.value(m_fields[c]);
        r.flag[c - Marked] = !v.isNull() && v.toBool();
    }
    return r;
}

void LookupModel::reportReadError(const QString& message) const {
    // Rows are read while painting; the error is shown once the paint is over.
    if (m_errorPending)
        return;
    m_errorPending = true;
    QMetaObject::invokeMethod(
        const_cast<LookupModel*>(this), [message] { ui::showError(message); },
        Qt::QueuedConnection);
}

int LookupModel::sharedRow() const {
    if (!m_shared || !m_shared->active() || m_shared->state() == table::State::Insert)
        return -1;
    const int r = m_shared->recNo() - 1;
    if (r < 0 || r >= m_count)
        return -1;
    // recNo counts the listed records up to the cursor's; when the cursor stands on a record the
    // grid does not list, that row holds another record and must not carry the arrow, nor take
    // the grid's changes.
    return recordId(r) == m_shared->recordId() ? r : -1;
}

void LookupModel::updateCurrent(bool force) {
    const int r = sharedRow();
    if (r == m_currentRow && !force)
        return;
    const int old = m_currentRow;
    m_currentRow = r;
    if (old >= 0 && old < m_count && old != r)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (r >= 0)
        emit headerDataChanged(Qt::Vertical, r, r);
    emit currentRowChanged(r);
}

void LookupModel::sharedStateChanged() {
    const table::State now = m_shared->state();
    const table::State was = m_lastState;
    m_lastState = now;
    if (now == table::State::Inactive || was == table::State::Inactive) {
        reload();
        return;
    }
    if (isEditing(was) && !isEditing(now)) {
        // A post or a cancel: the move notice that follows it reads the rows again.
        m_stale = true;
        return;
    }
    updateCurrent(true);  // the indicator shows the edit
}

void LookupModel::sharedDataChanged(int field) {
    if (m_refreshing || !m_shared || !m_shared->active())
        return;
    if (field >= 0) {
        if (m_currentRow < 0)
            return;
        for (int c = 0; c < ColumnCount; ++c)
            if (m_fields[c] == field)
                emit dataChanged(index(m_currentRow, c), index(m_currentRow, c));
        return;
    }
    bool changed = m_stale || !readerInStep();
    if (!changed) {
        try {
            changed = m_shared->recordCount() != m_count;
        } catch (const table::Error&) {
            changed = true;
        }
    }
    if (changed)
        reload();
    else
        updateCurrent(false);
}

}  // namespace views
