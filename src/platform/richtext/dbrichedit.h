#pragma once

#include "platform/data/datasource.h"
#include "platform/richtext/richeditor.h"

namespace data {

// A rich-text editor bound to a memo field, which holds the notes as RTF; an empty note is null.
class DBRichEdit : public richtext::RichEditor {
    Q_OBJECT

public:
    explicit DBRichEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void updateRecord() { m_link.updateRecord(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void userEdited();
    FieldLink m_link;
};

}  // namespace data
