#include "dbrichedit.h"

#include <QFocusEvent>

namespace data {

DBRichEdit::DBRichEdit(QWidget* parent) : richtext::RichEditor(parent) {
    m_link.onLoad = [this] { setRtf(m_link.value().toByteArray()); };
    m_link.onWrite = [this] {
        const QByteArray rtf = this->rtf();
        m_link.setValue(rtf.isEmpty() ? QVariant() : QVariant(rtf));
    };
    connect(this, &richtext::RichEditor::edited, this, &DBRichEdit::userEdited);
}

void DBRichEdit::userEdited() {
    m_link.userChanged();
}

void DBRichEdit::focusOutEvent(QFocusEvent* event) {
    richtext::RichEditor::focusOutEvent(event);
    // The right-click menu takes the focus for a moment; the note is handed over when the
    // editor is really left.
    if (event->reason() != Qt::PopupFocusReason)
        m_link.updateRecord();
}

}  // namespace data
