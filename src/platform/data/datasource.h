#pragma once

// The link between a table cursor and the controls that show and edit its current record.
//
// A control holds a FieldLink. The link shows the field's value through the control's load
// callback whenever the record moves (dataChanged(-1)) or that field changes, and remembers when
// the user has typed a value the record does not hold yet. That value reaches the record through
// the control's write callback when the control hands it over (focus leaves, Return) or when the
// table asks for it (updateRecord, before a post and before a move). Loading clears the pending
// mark and never writes, so a displayed value is never written back.

#include "platform/table/table.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace data {

class FieldLink;

class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(table::Table* table, QObject* parent = nullptr);

    void setTable(table::Table* table);
    table::Table* table() const { return m_table; }

    // Whether the user's typing into a bound control puts the table into the edit state by
    // itself. Without it the controls refuse changes while the table is browsing.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    table::State state() const;

    // Puts the table into the edit state for a change the user began in a bound control; true
    // when the table is editing or inserting afterwards. Errors of the table reach the caller.
    bool edit();

    // Every bound control still holding a typed value writes it to its field.
    void updateRecord();

    // Controls register their links; a link unregisters itself when it goes.
    void addLink(FieldLink* link);
    void removeLink(FieldLink* link);

signals:
    void stateChanged();
    // A move to another record (field -1) or a change of one field (its index). Bound controls
    // have shown the change when this is sent.
    void dataChanged(int field);

private:
    void tableStateChanged();
    void tableDataChanged(int field);

    QPointer<table::Table> m_table;
    QList<FieldLink*> m_links;
    bool m_autoEdit = true;
};

// A control's binding to one field of a data source's table.
class FieldLink {
public:
    FieldLink() = default;
    ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    QString fieldName() const { return m_fieldName; }

    // The table when the link has a data source with one.
    table::Table* table() const;
    // Bound to an open table that has the field.
    bool active() const;
    int fieldIndex() const;  // -1 when not active
    // The field's definition; only while active.
    const table::FieldDef& fieldDef() const;
    bool editing() const;

    // The record's value of the field; null when not active.
    QVariant value() const;
    QString text() const;  // the field's plain text, "" for null or when not active

    // The user began to change the control's value: puts the table into the edit state when the
    // data source allows it. False means the change is refused and the control must show the
    // record's value again. A failure of the table is reported to the user.
    bool edit();
    // The user changed the control's value: puts the table into edit and marks the value as
    // pending, or shows the record's value again when the change is refused. Changes made while
    // loading are the program's own and are ignored.
    void userChanged();
    // The control holds a value typed by the user that the record does not have yet.
    void setModified() { m_modified = true; }
    bool modified() const { return m_modified; }
    // Hands a pending value to the record through the write callback. A failure is reported to
    // the user and the control shows the record's value again.
    void updateRecord();
    // Drops a pending value and shows the record's value.
    void reset();
    // Writes a value to the field at once (the table must be editing). Throws table::Error.
    void setValue(const QVariant& value);

    // True while the load callback runs, for controls whose change signals also fire when the
    // program sets their value.
    bool loading() const { return m_loading; }

    // Shows the record's value (or nothing when the link is not active).
    std::function<void()> onLoad;
    // Writes the control's value to the field (called only while the table is editing).
    std::function<void()> onWrite;
    // The binding may have changed (source, field, table opened or closed): the control adjusts
    // its limits (length, validator) to the field. Called before the display is reloaded.
    std::function<void()> onBind;

private:
    friend class DataSource;
    void rebind(bool force);
    void recordChanged(int field);
    void load();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    const table::Table* m_boundTable = nullptr;
    int m_boundIndex = -1;
    bool m_modified = false;
    bool m_loading = false;
    bool m_ownEdit = false;  // this link is putting the table into edit; keep the typed value
};

// The binding every data-aware control shares: which data source and field it shows, and the
// hand-over of a typed value. A control derives from its widget first, then from this.
class BoundControl {
public:
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    // Hands a typed value to the record now.
    void updateRecord() { m_link.updateRecord(); }

protected:
    BoundControl() = default;
    ~BoundControl() = default;

    FieldLink m_link;
};

}  // namespace data
