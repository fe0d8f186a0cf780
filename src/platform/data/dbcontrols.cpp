/*
 * Data-aware widgets built on FieldLink. Each constructor fills the link's onBind, onLoad and
 * onWrite callbacks and routes the widget's user-edit signal to userChanged, and Return or a focus
 * loss not caused by a popup to updateRecord. NumberValidator checks typed numbers as they grow;
 * DBEdit installs one on numeric fields, and DBSpinEdit builds one for each check. When writing,
 * the text is read again with NumberValidator::parse: an empty text writes null, and a text that
 * does not read as a number drops the typed value and reloads the record's value.
 */
#include "dbcontrols.h"

#include "platform/system/formatsettings.h"
#include "platform/ui/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cfloat>
#include <climits>
#include <cmath>

namespace data {

namespace {

// Only these field types get a number validator and numeric writes; every other type is written as
// plain text.
bool isNumeric(table::FieldType type) {
    return type == table::FieldType::Integer || type == table::FieldType::Float ||
           type == table::FieldType::Currency;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isReturn(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

// NumberValidator

NumberValidator::NumberValidator(QObject* parent)
    : QValidator(parent), m_minimum(-DBL_MAX), m_maximum(DBL_MAX) {}

void NumberValidator::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

// Decimal text is read by sys::parseFloat. Whole numbers go through toLongLong on the trimmed
// text, so "12.5" or a value beyond 64 bits fails. Infinite or NaN results are refused.
bool NumberValidator::parse(const QString& text, bool decimals, double* value) {
    double v = 0;
    if (decimals) {
        if (!sys::parseFloat(text, &v))
            return false;
    } else {
        bool ok = false;
        v = double(text.trimmed().toLongLong(&ok));
        if (!ok)
            return false;
    }
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Scans an optional sign, digits, then (with decimals) one separator and more digits, then an
// exponent only after at least one digit. Any character left over makes the text Invalid; for
// example "1.2.3" stops at the second point.
QValidator::State NumberValidator::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Acceptable;  // no value
    const QChar separator = sys::formatSettings().decimalSeparator;
    const qsizetype n = input.size();
    qsizetype i = 0;
    // The empty case returned above, so the first character exists.
    if (input[i] == u'+' || input[i] == u'-') {
        if (input[i] == u'-' && m_minimum >= 0)
            return Invalid;
        ++i;
    }
    int digits = 0;
    for (; i < n && isAsciiDigit(input[i]); ++i) ++digits;
    // Either the formats' decimal separator or a point is taken here.
    if (m_decimals && i < n && (input[i] == separator || input[i] == u'.')) {
        for (++i; i < n && isAsciiDigit(input[i]); ++i) ++digits;
    }
    if (m_decimals && digits > 0 && i < n && (input[i] == u'e' || input[i] == u'E')) {
        ++i;
        if (i < n && (input[i] == u'+' || input[i] == u'-'))
            ++i;
        while (i < n && isAsciiDigit(input[i])) ++i;
    }
    if (i != n)
        return Invalid;

    double v = 0;
    // Parsing fails for partial forms such as "-", "." or "1e", which are Intermediate. A whole
    // number with digits fails only by overflowing, e.g. twenty digits, so it is Invalid.
    if (!parse(input, m_decimals, &v)) {
        // Digits that do not read as a whole number overflow it, and more digits cannot help.
        return !m_decimals && digits > 0 ? Invalid : Intermediate;
    }
    // Further typing only moves a value away from zero.
    if ((v > m_maximum && v > 0) || (v < m_minimum && v < 0))
        return Invalid;
    if (v > m_maximum || v < m_minimum)
        return Intermediate;
    return Acceptable;
}

// DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_validator(new NumberValidator(this)) {
    m_link.onBind = [this] { bind(); };
    m_link.onLoad = [this] { setText(m_link.text()); };
    m_link.onWrite = [this] { write(); };
    // textEdited fires only for the user's typing, not for setText in the load callback, so a
    // displayed value is never marked pending.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

void DBEdit::bind() {
    const bool active = m_link.active();
    // An inactive link is treated as an unsized String field: no validator and the 32767 length
    // limit.
    const table::FieldType type = active ? m_link.fieldDef().type : table::FieldType::String;
    const int size = active ? m_link.fieldDef().size : 0;
    setMaxLength(type == table::FieldType::String && size > 0 ? size : 32767);
    if (isNumeric(type)) {
        m_validator->setDecimals(type != table::FieldType::Integer);
        // Integer fields are held to the int range because write stores them as int.
        if (type == table::FieldType::Integer)
            m_validator->setRange(INT_MIN, INT_MAX);
        else
            m_validator->setRange(-DBL_MAX, DBL_MAX);
        setValidator(m_validator);
    } else {
        setValidator(nullptr);
    }
}

void DBEdit::write() {
    const table::FieldType type = m_link.fieldDef().type;
    if (!isNumeric(type)) {
        m_link.setValue(text());
        return;
    }
    if (text().trimmed().isEmpty()) {
        m_link.setValue(QVariant());
        return;
    }
    double v = 0;
    if (!NumberValidator::parse(text(), type != table::FieldType::Integer, &v)) {
        // reset also clears the pending mark, so the unfinished text is not offered again.
        m_link.reset();  // an unfinished number ("-", "1e") is dropped
        return;
    }
    m_link.setValue(type == table::FieldType::Integer ? QVariant(int(v)) : QVariant(v));
}

void DBEdit::userEdited() {
    m_link.userChanged();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    // The value is handed over before the base class handles Return.
    if (isReturn(event))
        m_link.updateRecord();
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus moving to a popup, such as a context menu, leaves the typed value pending.
    if (event->reason() != Qt::PopupFocusReason)
        m_link.updateRecord();
}

// DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // NoInsert keeps typed text out of the choice list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // Double clicks on the editable part reach the line edit, not the box, so they are caught
    // through this filter.
    lineEdit()->installEventFilter(this);
    m_link.onBind = [this] { bind(); };
    m_link.onLoad = [this] { load(); };
    m_link.onWrite = [this] { m_link.setValue(currentText()); };
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userEdited);
    connect(this, &QComboBox::textActivated, this, &DBComboBox::userChose);
}

void DBComboBox::bind() {
    const bool sized = m_link.active() && m_link.fieldDef().type == table::FieldType::String &&
                       m_link.fieldDef().size > 0;
    lineEdit()->setMaxLength(sized ? m_link.fieldDef().size : 32767);
}

void DBComboBox::load() {
    const QString text = m_link.text();
    // findText gives -1 for a text not among the choices, which clears the selection; setEditText
    // then shows the text anyway.
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEditText(text);
}

void DBComboBox::setItems(const QStringList& items) {
    // clear() also empties the edit text, so the current text is saved and put back after the new
    // choices.
    const QString text = currentText();
    clear();
    addItems(items);
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEditText(text);
}

QStringList DBComboBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << itemText(i);
    return out;
}

void DBComboBox::userEdited() {
    m_link.userChanged();
}

void DBComboBox::userChose(const QString& text) {
    if (m_link.loading())
        return;
    // textActivated also fires on choosing the text already shown; with nothing pending that is
    // not a change.
    if (!m_link.modified() && text == m_link.text())
        return;
    m_link.userChanged();
}

void DBComboBox::keyPressEvent(QKeyEvent* event) {
    // The base class handles the key first, so the value handed over is the text the box shows
    // afterwards.
    QComboBox::keyPressEvent(event);
    if (isReturn(event))
        m_link.updateRecord();
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    // The box may first settle the text on a choice; write what it then shows.
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_link.updateRecord();
}

void DBComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QComboBox::mouseDoubleClickEvent(event);
    announceDoubleClick();
}

bool DBComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        announceDoubleClick();
    return QComboBox::eventFilter(watched, event);
}

void DBComboBox::announceDoubleClick() {
    // Once the click has been delivered: a receiver that opens a modal window would otherwise run
    // its event loop in the middle of the delivery, and a filter installed on the line edit
    // meanwhile makes the same click reach this filter, and the receiver, a second time.
    QMetaObject::invokeMethod(
        this, [this] { emit doubleClicked(); }, Qt::QueuedConnection);
}

// DBSpinEdit

DBSpinEdit::DBSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // The box has no value of the spin box's own; the text is the value. Without keyboard
    // tracking the base class leaves the text alone.
    setKeyboardTracking(false);
    // No onBind: the range comes only from setRange, not from the field.
    m_link.onLoad = [this] { lineEdit()->setText(m_link.text()); };
    m_link.onWrite = [this] { write(); };
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBSpinEdit::userEdited);
    // editingFinished comes on Return and on focus loss; either hands the typed value over.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { m_link.updateRecord(); });
}

void DBSpinEdit::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, e.g. setRange(5, 2) gives 5 to 5.
    m_maximum = std::max(minimum, maximum);
}

bool DBSpinEdit::integral() const {
    // A link that is not active counts as decimal.
    return m_link.active() && m_link.fieldDef().type == table::FieldType::Integer;
}

bool DBSpinEdit::number(double* value) const {
    return NumberValidator::parse(lineEdit()->text(), !integral(), value);
}

QString DBSpinEdit::format(double value) const {
    // Whole numbers are rounded to nearest: 2.6 shows as "3".
    return integral() ? QString::number(qlonglong(std::llround(value))) : sys::formatFloat(value);
}

QValidator::State DBSpinEdit::validate(QString& input, int& pos) const {
    // Built for each check so it follows the current range and field type.
    NumberValidator v;
    v.setDecimals(!integral());
    v.setRange(m_minimum, m_maximum);
    return v.validate(input, pos);
}

QAbstractSpinBox::StepEnabled DBSpinEdit::stepEnabled() const {
    if (isReadOnly() || !m_link.active())
        return StepNone;
    double v = 0;
    // Text that does not read as a number (empty, "-") enables both arrows; stepBy counts it from
    // zero.
    if (!number(&v))
        return StepUpEnabled | StepDownEnabled;
    StepEnabled out = StepNone;
    if (v < m_maximum)
        out |= StepUpEnabled;
    if (v > m_minimum)
        out |= StepDownEnabled;
    return out;
}

void DBSpinEdit::stepBy(int steps) {
    if (isReadOnly() || steps == 0)
        return;
    // Stepping changes the value, so the table must enter edit first; a refusal shows the record's
    // value again.
    if (!m_link.edit()) {
        m_link.reset();
        return;
    }
    double v = 0;
    if (!number(&v))
        v = 0;  // an empty box counts from zero
    // With range 0 to 10 and step 3, "9" stepped once gives 12, clamped to 10.
    v = std::clamp(v + steps * m_step, m_minimum, m_maximum);
    lineEdit()->setText(format(v));
    // The stepped value stays pending until editingFinished or the table asks for it.
    m_link.setModified();
}

void DBSpinEdit::write() {
    if (lineEdit()->text().trimmed().isEmpty()) {
        m_link.setValue(QVariant());
        return;
    }
    double v = 0;
    if (!number(&v)) {
        m_link.reset();
        return;
    }
    // A value outside the range is brought to the nearest bound before writing, e.g. 150 with
    // maximum 99 becomes 99.
    v = std::clamp(v, m_minimum, m_maximum);
    m_link.setValue(integral() ? QVariant(int(std::llround(v))) : QVariant(v));
}

void DBSpinEdit::userEdited() {
    m_link.userChanged();
}

// DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent) {
    init();
}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    init();
}

void DBCheckBox::init() {
    m_link.onLoad = [this] {
        const QVariant v = m_link.value();
        // A null field shows as unchecked.
        setChecked(!v.isNull() && v.toBool());
    };
}

void DBCheckBox::nextCheckState() {
    // A click is a whole value: it goes to the record at once.
    if (!m_link.edit())
        return;
    QCheckBox::nextCheckState();
    // A failed write shows the record's value again, undoing the toggle.
    if (!ui::guarded([this] { m_link.setValue(isChecked()); }))
        m_link.reset();
}

// DBText

DBText::DBText(QWidget* parent) : QLabel(parent) {
    // Plain text, so a field's text is never read as rich text.
    setTextFormat(Qt::PlainText);
    m_link.onLoad = [this] { setText(m_link.text()); };
}

}  // namespace data
