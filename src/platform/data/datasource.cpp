/*
 * Relays a table's signals to the controls bound to it and turns those controls' typing into
 * writes to the record. DataSource listens to the table's stateChanged, dataChanged and
 * updateRecord signals and passes each to its registered FieldLinks, walking a copy of the list
 * and skipping links removed meanwhile. A FieldLink calls its control's callbacks: onBind then
 * onLoad when the binding or record changes, and onWrite when a pending value is handed over. The
 * pending mark is set by the control and cleared by every load and hand-over. m_loading and
 * m_ownEdit keep the program's own display changes and the link's own edit from being taken as
 * typing or reloaded.
 */
#include "datasource.h"

#include "platform/ui/guard.h"

#include <QCoreApplication>

namespace data {

// DataSource

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(table::Table* table, QObject* parent) : QObject(parent) {
    setTable(table);
}

// Only this object's connections to the old table are dropped. The final tableStateChanged makes
// every link compare its binding with the new table, also when the table becomes null.
void DataSource::setTable(table::Table* table) {
    if (m_table == table)
        return;
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &table::Table::stateChanged, this, &DataSource::tableStateChanged);
        connect(m_table, &table::Table::dataChanged, this, &DataSource::tableDataChanged);
        connect(m_table, &table::Table::updateRecord, this, &DataSource::updateRecord);
    }
    tableStateChanged();
}

table::State DataSource::state() const {
    return m_table ? m_table->state() : table::State::Inactive;
}

// An edit already in progress counts as success without calling the table again. With autoEdit
// off, a browsing table refuses the change and the control reloads.
bool DataSource::edit() {
    if (!m_table || !m_table->active())
        return false;
    if (m_table->editing())
        return true;
    if (!m_autoEdit)
        return false;
    m_table->edit();
    return m_table->editing();
}

void DataSource::updateRecord() {
    // A write may lead a handler to drop a link (a window closing its page); walk a copy.
    const QList<FieldLink*> links = m_links;
    for (FieldLink* link : links)
        if (m_links.contains(link) && link->modified())
            link->updateRecord();
}

void DataSource::addLink(FieldLink* link) {
    if (link && !m_links.contains(link))
        m_links.append(link);
}

void DataSource::removeLink(FieldLink* link) {
    m_links.removeAll(link);
}

// rebind(false) reloads only links whose table or field index changed, for example when the table
// opens or closes, not on every state change.
void DataSource::tableStateChanged() {
    const QList<FieldLink*> links = m_links;
    for (FieldLink* link : links)
        if (m_links.contains(link))
            link->rebind(false);
    emit stateChanged();
}

// Every link receives the index; each link decides for itself whether it concerns its field (-1
// concerns all).
void DataSource::tableDataChanged(int field) {
    const QList<FieldLink*> links = m_links;
    for (FieldLink* link : links)
        if (m_links.contains(link))
            link->recordChanged(field);
    emit dataChanged(field);
}

// FieldLink

FieldLink::~FieldLink() {
    // m_source is a QPointer, so a data source already destroyed reads as null here and is not
    // touched.
    if (m_source)
        m_source->removeLink(this);
}

void FieldLink::setDataSource(DataSource* source) {
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    // Forced, so the control reloads even when the new source ends on the same table and field.
    rebind(true);
}

void FieldLink::setFieldName(const QString& name) {
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    rebind(true);
}

table::Table* FieldLink::table() const {
    return m_source ? m_source->table() : nullptr;
}

bool FieldLink::active() const {
    return fieldIndex() >= 0;
}

int FieldLink::fieldIndex() const {
    const table::Table* t = table();
    // No table, a closed table or an empty field name all give -1 before the table is asked.
    if (!t || !t->active() || m_fieldName.isEmpty())
        return -1;
    return t->fieldIndex(m_fieldName);
}

const table::FieldDef& FieldLink::fieldDef() const {
    // No check here; calling it while not active passes -1 to the table, so callers test active()
    // first.
    return table()->fieldDef(fieldIndex());
}

bool FieldLink::editing() const {
    const table::Table* t = table();
    return t && t->editing();
}

QVariant FieldLink::value() const {
    const int i = fieldIndex();
    return i < 0 ? QVariant() : table()->record().value(i);
}

QString FieldLink::text() const {
    const int i = fieldIndex();
    return i < 0 ? QString() : table()->record().asString(i);
}

bool FieldLink::edit() {
    if (!active())
        return false;
    if (editing())
        return true;
    // On an empty table the edit becomes an insert, which reloads every control; this one keeps
    // what the user just typed.
    m_ownEdit = true;
    bool started = false;
    // If the table throws, the assignment never runs and started stays false.
    ui::guarded([&] { started = m_source->edit(); });
    m_ownEdit = false;
    return started;
}

void FieldLink::userChanged() {
    if (m_loading)
        return;
    if (edit())
        setModified();
    else
        reset();
}

void FieldLink::updateRecord() {
    if (!m_modified)
        return;
    // Cleared before writing, so a second request arriving during the write does not write the
    // same value again.
    m_modified = false;
    // A value that cannot be written is dropped and the record's value shown again.
    if (!active() || !editing() || !onWrite) {
        load();
        return;
    }
    if (!ui::guarded(onWrite))
        load();
}

void FieldLink::reset() {
    m_modified = false;
    load();
}

void FieldLink::setValue(const QVariant& value) {
    const int i = fieldIndex();
    if (i < 0)
        throw table::Error(
            QCoreApplication::translate("data", "The field %1 is not found.").arg(m_fieldName));
    table()->setValue(i, value);
}

void FieldLink::rebind(bool force) {
    // Only a new binding (another table or field, a table opened or closed) reloads the display;
    // a state change alone must not, or typing that starts an edit would be lost.
    const table::Table* t = table();
    const int index = fieldIndex();
    // Unforced calls stop here when neither the table nor the field index moved.
    if (!force && t == m_boundTable && index == m_boundIndex)
        return;
    m_boundTable = t;
    m_boundIndex = index;
    // onBind runs before load so the control's limits, such as maximum length, are set before the
    // text is shown.
    if (onBind)
        onBind();
    m_modified = false;
    load();
}

void FieldLink::recordChanged(int field) {
    // -1 means the record moved and concerns every link; another field's index is ignored.
    if (field >= 0 && field != fieldIndex())
        return;
    // During an edit this link started, an insert reloads every control; skipping the reload keeps
    // the typed text and its pending mark.
    if (m_ownEdit)
        return;
    m_modified = false;
    load();
}

void FieldLink::load() {
    if (!onLoad)
        return;
    m_loading = true;
    try {
        onLoad();
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

}  // namespace data
