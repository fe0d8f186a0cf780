/*
 * Finds a record whose field matches a typed value, and offers that search in a dialog. locate()
 * checks the field and builds a match predicate. It then walks the cursor from the first or the
 * next record with the controls disabled, and it returns to the starting record when nothing
 * matches. typedValue and sameValue let an exact search compare numbers, dates, times and flags by
 * value. LocateDialog reads the field, value, match type and case flag from its widgets and passes
 * them to locate() inside ui::guarded.
 */
#include "locate.h"

#include "platform/data/datasource.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace data {

namespace {

// The typed value read as the field's type; null when it does not read as one.
QVariant typedValue(const table::FieldDef& field, const QString& text) {
    // Blank text gives null, so an exact search for it compares text instead of values.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (field.type) {
        case table::FieldType::Integer: {
            bool ok = false;
            // For an Integer field "12.50" does not read, so the search falls back to text and
            // finds only a field shown as "12.50".
            const int v = t.toInt(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        case table::FieldType::Float:
        case table::FieldType::Currency: {
            double v = 0;
            return sys::parseFloat(t, &v) ? QVariant(v) : QVariant();
        }
        case table::FieldType::Boolean:
            // Only the words True and False, in any case, read as a flag; "yes" or "1" give null
            // and are compared as text.
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
            return {};
        case table::FieldType::Date: {
            const QDate d = sys::parseShortDate(t);
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case table::FieldType::Time: {
            const QTime tm = sys::parseLongTime(t);
            return tm.isValid() ? QVariant(tm) : QVariant();
        }
        // Any other type gives null, so its search compares text.
        default:
            return {};
    }
}

bool sameValue(table::FieldType type, const QVariant& stored, const QVariant& wanted) {
    // Without this check a null field would read as 0 through toInt(), and a search for "0" would
    // find every empty field.
    if (stored.isNull())
        return false;
    switch (type) {
        case table::FieldType::Integer:
            return stored.toInt() == wanted.toInt();
        case table::FieldType::Float:
        case table::FieldType::Currency:
            // Values are compared for exact equality: "12.50" and "12.5" both read as 12.5 and
            // match.
            return stored.toDouble() == wanted.toDouble();
        case table::FieldType::Boolean:
            return stored.toBool() == wanted.toBool();
        case table::FieldType::Date:
            return stored.toDate() == wanted.toDate();
        case table::FieldType::Time:
            return stored.toTime() == wanted.toTime();
        default:
            return false;
    }
}

}  // namespace

bool locate(table::Table& table, const QString& field, const QString& value, LocateMatch match,
            bool caseSensitive, bool fromNext) {
    table.checkBrowseMode();
    const int index = table.fieldIndex(field);
    if (index < 0)
        throw table::Error(
            QCoreApplication::translate("data", "The field %1 is not found.").arg(field));
    const table::FieldDef def = table.fieldDef(index);
    // Blobs are refused before the walk, so no record's blob is read while searching.
    if (table::isBlobType(def.type))
        throw table::Error(
            QCoreApplication::translate("data", "The field %1 cannot be searched.").arg(field));
    // An empty table returns at once, without disabling controls or moving the cursor.
    if (table.isEmpty())
        return false;

    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Start and AnyPart always compare text. An exact search compares text as well when the typed
    // value does not read as the field's type.
    const QVariant wanted = match == LocateMatch::Exact ? typedValue(def, value) : QVariant();
    const auto matches = [&](const table::Record& record) {
        if (!wanted.isNull())
            return sameValue(def.type, record.value(index), wanted);
        const QString text = record.asString(index);
        switch (match) {
            case LocateMatch::Exact:
                return text.compare(value, cs) == 0;
            case LocateMatch::Start:
                return text.startsWith(value, cs);
            case LocateMatch::AnyPart:
                return text.contains(value, cs);
        }
        // Reached only for a match value outside the three enum values.
        return false;
    };

    // The walk moves the cursor; the controls see only where it ends.
    const qint64 start = table.recordId();
    // Every path re-enables the controls, and the catch does so before rethrowing, so an exception
    // does not leave them disabled.
    table.disableControls();
    bool found = false;
    try {
        if (fromNext)
            table.next();
        else
            table.first();
        // With three records and the cursor on the second, fromNext tests the third, then next()
        // reaches eof and the cursor returns to the second. The search does not wrap around to the
        // first record. From the last record, next() is at eof at once and no record is tested.
        if (!(fromNext && table.eof())) {
            while (true) {
                if (matches(table.record())) {
                    found = true;
                    break;
                }
                table.next();
                if (table.eof())
                    break;
            }
        }
        if (!found)
            table.gotoRecordId(start);
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
    return found;
}

// All widgets are children of the dialog. First is the default button, so Enter in the value box
// runs findFirst().
LocateDialog::LocateDialog(table::Table* table, QWidget* parent) : QDialog(parent), m_table(table) {
    setObjectName(QStringLiteral("LocateDialog"));
    setWindowTitle(QStringLiteral("Locate Field Value"));

    auto* valueLabel = new QLabel(QStringLiteral("Field &Value:"), this);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edValue"));
    valueLabel->setBuddy(m_value);

    m_caseSensitive = new QCheckBox(QStringLiteral("&Case Sensitive"), this);
    m_caseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));

    auto* matchBox = new QGroupBox(QStringLiteral("Match Type"), this);
    matchBox->setObjectName(QStringLiteral("gbMatchType"));
    m_exact = new QRadioButton(QStringLiteral("&Exact Match"), matchBox);
    m_exact->setObjectName(QStringLiteral("rbExact"));
    m_start = new QRadioButton(QStringLiteral("Partial Match at &Beginning"), matchBox);
    m_start->setObjectName(QStringLiteral("rbStart"));
    m_anyPart = new QRadioButton(QStringLiteral("Partial Match &Anywhere"), matchBox);
    m_anyPart->setObjectName(QStringLiteral("rbAnyPart"));
    m_exact->setChecked(true);
    auto* matchLayout = new QVBoxLayout(matchBox);
    matchLayout->addWidget(m_exact);
    matchLayout->addWidget(m_start);
    matchLayout->addWidget(m_anyPart);

    auto* fieldsLabel = new QLabel(QStringLiteral("&Fields:"), this);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lbFields"));
    fieldsLabel->setBuddy(m_fields);

    m_first = new QPushButton(QStringLiteral("&First"), this);
    m_first->setObjectName(QStringLiteral("btFirst"));
    // Close rejects the dialog; found and not found both leave it open for the next search.
    m_first->setDefault(true);
    m_next = new QPushButton(QStringLiteral("&Next"), this);
    m_next->setObjectName(QStringLiteral("btNext"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClose"));
    connect(m_first, &QPushButton::clicked, this, &LocateDialog::findFirst);
    connect(m_next, &QPushButton::clicked, this, &LocateDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(valueLabel);
    left->addWidget(m_value);
    left->addWidget(m_caseSensitive);
    left->addWidget(matchBox);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fieldsLabel);
    right->addWidget(m_fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_first);
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    auto* grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    fillFields();
}

void LocateDialog::fillFields() {
    // Read before clear(), which drops the current item; the same name is selected again after the
    // refill.
    const QString chosen = field();
    m_fields->clear();
    // With no table, or an inactive one, the list stays empty and find() returns false.
    if (!m_table || !m_table->active())
        return;
    for (int i = 0; i < m_table->fieldCount(); ++i) {
        const table::FieldDef& f = m_table->fieldDef(i);
        if (!table::isBlobType(f.type))
            m_fields->addItem(f.name);
    }
    setField(chosen);
    // When the chosen field no longer exists, the first field is selected instead.
    if (!m_fields->currentItem() && m_fields->count() > 0)
        m_fields->setCurrentRow(0);
}

void LocateDialog::showEvent(QShowEvent* event) {
    // The table may have been reopened since the last time.
    fillFields();
    QDialog::showEvent(event);
    // Focus and selection come after the base showEvent, so typing at once replaces the last
    // value.
    m_value->setFocus();
    m_value->selectAll();
}

QStringList LocateDialog::fields() const {
    QStringList out;
    for (int i = 0; i < m_fields->count(); ++i) out << m_fields->item(i)->text();
    return out;
}

QString LocateDialog::field() const {
    const QListWidgetItem* item = m_fields->currentItem();
    return item ? item->text() : QString();
}

void LocateDialog::setField(const QString& name) {
    // MatchFixedString matches the whole name without regard to case, so "name" selects a field
    // called "Name". A name not in the list leaves the selection as it was.
    const auto found = m_fields->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_fields->setCurrentItem(found.first());
}

QString LocateDialog::value() const {
    return m_value->text();
}
void LocateDialog::setValue(const QString& value) {
    m_value->setText(value);
}

LocateMatch LocateDialog::match() const {
    if (m_start->isChecked())
        return LocateMatch::Start;
    if (m_anyPart->isChecked())
        return LocateMatch::AnyPart;
    // Also the result when no button is checked.
    return LocateMatch::Exact;
}

void LocateDialog::setMatch(LocateMatch match) {
    (match == LocateMatch::Start     ? m_start
     : match == LocateMatch::AnyPart ? m_anyPart
                                     : m_exact)
        ->setChecked(true);
}

bool LocateDialog::caseSensitive() const {
    return m_caseSensitive->isChecked();
}
void LocateDialog::setCaseSensitive(bool on) {
    m_caseSensitive->setChecked(on);
}

bool LocateDialog::findFirst() {
    return find(false);
}
bool LocateDialog::findNext() {
    return find(true);
}

bool LocateDialog::find(bool fromNext) {
    // m_table is a QPointer, so a deleted table reads as null here. With no table or field
    // selected the call returns false and shows no message.
    if (!m_table || !m_table->active() || field().isEmpty())
        return false;
    bool found = false;
    const bool ran = ui::guarded(
        [&] { found = locate(*m_table, field(), value(), match(), caseSensitive(), fromNext); });
    // The information box follows only a search that ran to its end, so a search that threw is not
    // also reported as finding nothing.
    if (ran && !found)
        ui::dialogs().messageBox(ui::MessageKind::Information,
                                 QStringLiteral("No matching record was found."), ui::Buttons::Ok);
    return found;
}

}  // namespace data
