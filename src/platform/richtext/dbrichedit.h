#pragma once

#include "platform/data/datasource.h"
#include "platform/richtext/richeditor.h"

namespace data {

// A rich-text editor bound to a memo field, which holds the notes as RTF; an empty note is null.
class DBRichEdit : public richtext::RichEditor, public BoundControl {
    Q_OBJECT

public:
    explicit DBRichEdit(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void userEdited();
};

}  // namespace data
