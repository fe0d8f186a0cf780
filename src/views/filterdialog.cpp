/*
 * Edits a private copy of the filter list's conditions through three linked views: the entry list
 * (the table's fields, then the documents tests), the condition editor and the tree of conditions
 * in force. m_current indexes the condition the editor shows, or is -1 while the chosen entry has
 * none. Each edit rebuilds a FilterCondition from the editor and replaces, removes or appends it
 * in m_conditions, after which the tree, the bold marks and the enabled controls are refreshed.
 * m_loading is raised while the code itself changes widgets, so that the signal handlers do not
 * take those changes for user edits. OK validates every condition and applies a fresh FilterList
 * before copying it into the caller's list.
 */
#include "filterdialog.h"

#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/system/formatsettings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/radiogroup.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace views {

namespace {

// In the order of MatchType.
const char* const kMatchNames[] = {"Start of text", "Any part", "Exact",
                                   "End of text",   "Range",    "None"};

// Texts built at run time go through core::translate here; captions set with QStringLiteral are
// left as they are.
QString tx(const char* text) {
    return core::translate(QString::fromUtf8(text));
}

QString matchName(MatchType type) {
    // Indexes kMatchNames by the enum's value, so the names must stay in MatchType's order.
    return tx(kMatchNames[int(type)]);
}

// Whitespace alone counts as blank, so a value of spaces tests nothing.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Whether the condition tests anything; one that does not leaves the list.
bool testsSomething(const FilterCondition& c) {
    // Only field conditions can pass: a text match needs a non-blank value, and a range needs
    // either bound, so "5" with an empty maximum is an open-ended range. Documents tests and the
    // match None give false; editorChanged decides documents tests by cbUse instead.
    if (isTextMatch(c.matchType))
        return !isBlank(c.value);
    if (c.matchType == MatchType::Range)
        return !isBlank(c.minimum) || !isBlank(c.maximum);
    return false;
}

// The Value column. Bounds are trimmed, so a minimum of " 5 " with an empty maximum reads "from
// 5"; documents tests leave the column empty.
QString valueText(const FilterCondition& c) {
    if (c.subject != Subject::Field)
        return {};
    if (isTextMatch(c.matchType))
        return c.value;
    if (c.matchType == MatchType::None)
        return tx("(no test)");
    const QString lo = c.minimum.trimmed(), hi = c.maximum.trimmed();
    if (!lo.isEmpty() && !hi.isEmpty())
        return tx("%1 to %2").arg(lo, hi);
    if (!lo.isEmpty())
        return tx("from %1").arg(lo);
    if (!hi.isEmpty())
        return tx("up to %1").arg(hi);
    return tx("any value");
}

// Both flags give "case-sensitive, negated"; neither gives an empty cell.
QString optionsText(const FilterCondition& c) {
    QStringList options;
    if (c.caseSensitive)
        options << tx("case-sensitive");
    if (c.negate)
        options << tx("negated");
    return options.join(QLatin1String(", "));
}

// The sample date and time are formatted with the user's own settings, so the message shows the
// form a bound must take. Text gives an empty message, and validate lets a condition with an empty
// message pass.
QString boundError(RangeKind kind, const QString& label, const QString& bound) {
    switch (kind) {
        case RangeKind::Number:
            return tx("The range of %1 needs numbers; \"%2\" is not a number.").arg(label, bound);
        case RangeKind::Date:
            return tx("The range of %1 needs dates such as %3; \"%2\" is not a date.")
                .arg(label, bound, sys::formatShortDate(QDate(2024, 12, 31)));
        case RangeKind::Time:
            return tx("The range of %1 needs times such as %3; \"%2\" is not a time.")
                .arg(label, bound, sys::formatLongTime(QTime(14, 30)));
        case RangeKind::Text:
            break;
    }
    return {};
}

}  // namespace

// m_conditions is a copy, so nothing reaches m_list until accept succeeds.
FilterDialog::FilterDialog(FilterList& list, table::Table& table, QWidget* parent)
    : QDialog(parent),
      m_list(list),
      m_table(table),
      m_fields(filterableFields(table)),
      m_conditions(list.conditions()) {
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(tx("Advanced Filter"));
    buildLayout();
    fillFields();
    // Starts on ItemName when it is offered, otherwise on the first field; with no fields,
    // setCurrentField gets an empty name and no row is chosen.
    const int start = fieldRow(inventory::fieldName(inventory::Field::ItemName));
    setCurrentField(m_fields.isEmpty() ? QString() : m_fields[start >= 0 ? start : 0].name);
    // Choosing the start row fires currentRowChanged, which already loads the editor; these calls
    // also cover the case where no row could be chosen, and they mark the fields that already hold
    // conditions.
    fillConditions();
    markFields();
}

void FilterDialog::buildLayout() {
    lbFields = new QListWidget;
    lbFields->setObjectName(QStringLiteral("lbFields"));
    auto* lblFields = new QLabel(QStringLiteral("&Fields:"));
    lblFields->setBuddy(lbFields);

    // The items follow kMatchNames, so an item index equals int(MatchType), which editorChanged
    // and loadEditor convert directly.
    rgMatch = new ui::RadioGroup(tx("Match"));
    rgMatch->setObjectName(QStringLiteral("rgMatch"));
    QStringList items;
    for (const char* name : kMatchNames) items << QString::fromUtf8(name);
    rgMatch->setItems(items);
    rgMatch->setColumns(2);

    edValue = new QLineEdit;
    edValue->setObjectName(QStringLiteral("edValue"));
    auto* lblValue = new QLabel(QStringLiteral("&Value:"));
    lblValue->setBuddy(edValue);
    lblValueHint =
        new QLabel(QStringLiteral("Join words with \"or\" and \"and\"; \"null\" finds empty "
                                  "fields; % stands for any characters; "
                                  "text in quotes is taken as it is."));
    lblValueHint->setObjectName(QStringLiteral("lblValueHint"));
    lblValueHint->setWordWrap(true);

    edMinimum = new QLineEdit;
    edMinimum->setObjectName(QStringLiteral("edMinimum"));
    auto* lblMinimum = new QLabel(QStringLiteral("F&rom:"));
    lblMinimum->setBuddy(edMinimum);
    edMaximum = new QLineEdit;
    edMaximum->setObjectName(QStringLiteral("edMaximum"));
    auto* lblMaximum = new QLabel(QStringLiteral("&To:"));
    lblMaximum->setBuddy(edMaximum);

    cbCaseSensitive = new QCheckBox(tx("Case sensiti&ve"));
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbNegate = new QCheckBox(tx("&Negate: keep the items that do not match"));
    cbNegate->setObjectName(QStringLiteral("cbNegate"));
    cbUse = new QCheckBox(tx("&Use this condition"));
    cbUse->setObjectName(QStringLiteral("cbUse"));

    tvConditions = new QTreeWidget;
    tvConditions->setObjectName(QStringLiteral("tvConditions"));
    tvConditions->setRootIsDecorated(false);
    tvConditions->setUniformRowHeights(true);
    tvConditions->setHeaderLabels({tx("Field"), tx("Match"), tx("Value"), tx("Options")});
    // The value takes the room; the other columns fit their texts.
    tvConditions->header()->setStretchLastSection(false);
    tvConditions->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvConditions->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* lblConditions = new QLabel(QStringLiteral("&Conditions in force:"));
    lblConditions->setBuddy(tvConditions);

    btRemove = new QPushButton(QStringLiteral("&Remove"));
    btRemove->setObjectName(QStringLiteral("btRemove"));
    btClearAll = new QPushButton(QStringLiteral("C&lear All"));
    btClearAll->setObjectName(QStringLiteral("btClearAll"));

    lblError = new QLabel;
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    // Hidden until showError gets text; showError hides it again when given an empty one.
    lblError->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblError->hide();

    btOk = new QPushButton(QStringLiteral("OK"));
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* editor = new QGridLayout;
    editor->addWidget(rgMatch, 0, 0, 1, 4);
    editor->addWidget(lblValue, 1, 0);
    editor->addWidget(edValue, 1, 1, 1, 3);
    editor->addWidget(lblValueHint, 2, 1, 1, 3);
    editor->addWidget(lblMinimum, 3, 0);
    editor->addWidget(edMinimum, 3, 1);
    editor->addWidget(lblMaximum, 3, 2);
    editor->addWidget(edMaximum, 3, 3);
    editor->addWidget(cbCaseSensitive, 4, 0, 1, 4);
    editor->addWidget(cbUse, 5, 0, 1, 4);
    editor->addWidget(cbNegate, 6, 0, 1, 4);
    editor->setRowStretch(7, 1);

    auto* fields = new QVBoxLayout;
    fields->addWidget(lblFields);
    fields->addWidget(lbFields);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(editor, 2);

    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch();
    listButtons->addWidget(btRemove);
    listButtons->addWidget(btClearAll);

    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(btOk);
    closeButtons->addWidget(btCancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 3);
    all->addWidget(lblConditions);
    all->addWidget(tvConditions, 2);
    all->addLayout(listButtons);
    all->addWidget(lblError);
    all->addLayout(closeButtons);
    resize(680, 540);

    // Choosing an entry shows its first condition, or an empty editor when it has none. Skipped
    // under m_loading so that row changes made by fillFields or setCurrentCondition do not reset
    // m_current.
    connect(lbFields, &QListWidget::currentRowChanged, this, [this] {
        if (m_loading)
            return;
        m_current = firstConditionAt(lbFields->currentRow());
        loadEditor();
        fillConditions();
    });
    // fillConditions sets the current item under m_loading, so only the user's choices reach
    // setCurrentCondition. A cleared tree gives a null item, whose row of -1 is ignored.
    connect(tvConditions, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_loading)
            return;
        const int row = tvConditions->indexOfTopLevelItem(tvConditions->currentItem());
        if (row >= 0)
            setCurrentCondition(row);
    });
    // Every editor widget feeds editorChanged, which rebuilds the whole condition from all of them
    // rather than from the one widget that changed.
    connect(rgMatch, &ui::RadioGroup::clicked, this, [this] { editorChanged(); });
    connect(edValue, &QLineEdit::textChanged, this, [this] { editorChanged(); });
    connect(edMinimum, &QLineEdit::textChanged, this, [this] { editorChanged(); });
    connect(edMaximum, &QLineEdit::textChanged, this, [this] { editorChanged(); });
    connect(cbCaseSensitive, &QCheckBox::toggled, this, [this] { editorChanged(); });
    connect(cbNegate, &QCheckBox::toggled, this, [this] { editorChanged(); });
    connect(cbUse, &QCheckBox::toggled, this, [this] { editorChanged(); });
    connect(btRemove, &QPushButton::clicked, this, [this] { removeCondition(); });
    connect(btClearAll, &QPushButton::clicked, this, [this] { clearConditions(); });
    // Connected to the override, so OK always passes through validation.
    connect(btOk, &QPushButton::clicked, this, &FilterDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &FilterDialog::reject);
}

// Rows 0 to m_fields.size() - 1 hold the fields, with their real names as Qt::UserRole data; the
// documents tests follow in kDocumentSubjects order, which currentSubject and entryRow rely on.
void FilterDialog::fillFields() {
    m_loading = true;
    lbFields->clear();
    for (const table::FieldDef& f : m_fields) {
        auto* item = new QListWidgetItem(displayLabel(f.name), lbFields);
        item->setData(Qt::UserRole, f.name);
    }
    for (Subject s : kDocumentSubjects) new QListWidgetItem(subjectLabel(s), lbFields);
    m_loading = false;
}

// Keyed by lower case, so labels are found whatever the letter case, as fieldRow's comparison is.
// Conditions that already copied a displayLabel keep the old one.
void FilterDialog::setDisplayLabel(const QString& fieldName, const QString& label) {
    m_labels.insert(fieldName.toLower(), label);
    const int row = fieldRow(fieldName);
    if (row >= 0)
        lbFields->item(row)->setText(displayLabel(fieldName));
}

// Without a label, a known field comes back in the spelling of its definition, so "itemname" gives
// the field's own name; an unknown name is returned as given.
QString FilterDialog::displayLabel(const QString& fieldName) const {
    const QString label = m_labels.value(fieldName.toLower());
    if (!label.isEmpty())
        return label;
    const int row = fieldRow(fieldName);
    return row >= 0 ? m_fields[row].name : fieldName;
}

QStringList FilterDialog::fieldNames() const {
    QStringList names;
    for (const table::FieldDef& f : m_fields) names << f.name;
    return names;
}

int FilterDialog::fieldRow(const QString& fieldName) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Also empty when no row is chosen.
QString FilterDialog::currentField() const {
    const int row = lbFields->currentRow();
    return row >= 0 && row < m_fields.size() ? m_fields[row].name : QString();
}

void FilterDialog::setCurrentField(const QString& fieldName) {
    setCurrentRow(fieldRow(fieldName));
}

// The row less the field count: with 5 fields, row 6 gives kDocumentSubjects[1], while field rows
// give a negative offset and so Subject::Field.
Subject FilterDialog::currentSubject() const {
    const qsizetype at = lbFields->currentRow() - m_fields.size();
    return at >= 0 && at < qsizetype(std::size(kDocumentSubjects)) ? kDocumentSubjects[at]
                                                                   : Subject::Field;
}

void FilterDialog::setCurrentSubject(Subject subject) {
    if (subject != Subject::Field)
        setCurrentRow(entryRow(documentCondition(subject)));
}

// A new row goes through lbFields->setCurrentRow so that the currentRowChanged handler does the
// loading; that signal does not fire for the row already chosen, hence the branch above.
void FilterDialog::setCurrentRow(int row) {
    if (row < 0)
        return;
    if (row == lbFields->currentRow()) {
        // Choosing the entry again shows its first condition, as choosing it anew would.
        m_current = firstConditionAt(row);
        loadEditor();
        fillConditions();
        return;
    }
    lbFields->setCurrentRow(row);
}

int FilterDialog::entryRow(const FilterCondition& condition) const {
    if (condition.subject == Subject::Field)
        return fieldRow(condition.fieldName);
    const auto* at =
        std::find(std::begin(kDocumentSubjects), std::end(kDocumentSubjects), condition.subject);
    // A documents test sits after all fields, at its position in kDocumentSubjects.
    return int(m_fields.size() + (at - std::begin(kDocumentSubjects)));
}

// The lowest index whose entry is the row, or -1; markFields uses it to tell whether the entry
// holds any condition.
int FilterDialog::firstConditionAt(int row) const {
    if (row < 0)
        return -1;
    for (int i = 0; i < m_conditions.size(); ++i)
        if (entryRow(m_conditions[i]) == row)
            return i;
    return -1;
}

Subject FilterDialog::editedSubject() const {
    return m_current >= 0 ? m_conditions[m_current].subject : currentSubject();
}

// A field not offered is treated as String.
table::FieldType FilterDialog::fieldType(const QString& fieldName) const {
    const int row = fieldRow(fieldName);
    return row >= 0 ? m_fields[row].type : table::FieldType::String;
}

// Out-of-range indices are ignored. The row changes under m_loading so the row handler does not
// replace m_current with the entry's first condition, which matters when a later condition of the
// same field is chosen.
void FilterDialog::setCurrentCondition(int index) {
    if (index < 0 || index >= m_conditions.size())
        return;
    m_current = index;
    const int row = entryRow(m_conditions[index]);
    m_loading = true;
    if (row >= 0)
        lbFields->setCurrentRow(row);
    m_loading = false;
    loadEditor();
    fillConditions();
}

// With no current condition, a default FilterCondition fills the editor. The match radio has no
// selection (-1) for a documents test.
void FilterDialog::loadEditor() {
    const FilterCondition c = m_current >= 0 ? m_conditions[m_current] : FilterCondition();
    m_loading = true;
    rgMatch->setItemIndex(editedSubject() == Subject::Field ? int(c.matchType) : -1);
    edValue->setText(c.value);
    edMinimum->setText(c.minimum);
    edMaximum->setText(c.maximum);
    cbCaseSensitive->setChecked(c.caseSensitive);
    cbNegate->setChecked(c.negate);
    // Checked exactly when a condition is shown, that is when it is in the list.
    cbUse->setChecked(m_current >= 0);
    m_loading = false;
    updateControls();
}

// A documents test starts from its current condition or the subject's default and counts while Use
// is checked; a field condition counts while testsSomething holds. The three branches then
// replace, drop or append. A dropped condition that is typed into again is appended, so clearing a
// value and retyping moves it to the end of the list.
void FilterDialog::editorChanged() {
    if (m_loading)
        return;
    const Subject subject = editedSubject();
    FilterCondition c;
    bool inForce = false;
    if (subject != Subject::Field) {
        c = m_current >= 0 ? m_conditions[m_current] : documentCondition(subject);
        c.negate = cbNegate->isChecked();
        inForce = cbUse->isChecked();
    } else {
        if (m_current >= 0) {
            c = m_conditions[m_current];
        } else {
            // Without a chosen field, no fields exist to attach the edit to.
            const QString field = currentField();
            if (field.isEmpty())
                return;
            c.fieldName = field;
            c.displayLabel = displayLabel(field);
        }
        // No selection (-1) reads as 0, the first match type.
        c.matchType = MatchType(std::max(0, rgMatch->itemIndex()));
        c.value = edValue->text();
        c.minimum = edMinimum->text();
        c.maximum = edMaximum->text();
        c.caseSensitive = cbCaseSensitive->isChecked();
        c.negate = cbNegate->isChecked();
        inForce = testsSomething(c);
    }
    if (m_current >= 0 && inForce) {
        m_conditions[m_current] = c;
    } else if (m_current >= 0) {
        m_conditions.removeAt(m_current);
        m_current = -1;
    } else if (inForce) {
        m_conditions.append(c);
        m_current = int(m_conditions.size()) - 1;
    }
    // Any edit clears an earlier refusal of OK.
    showError(QString());
    fillConditions();
    markFields();
    updateControls();
}

// The match is read from the radio group, not from the condition, so enabling follows the editor.
// Case sensitivity applies to text matches and to ranges on fields whose range kind is Text;
// Negate needs a match other than None.
void FilterDialog::updateControls() {
    const bool documentsTest = editedSubject() != Subject::Field;
    const auto type =
        documentsTest ? MatchType::None : MatchType(std::max(0, rgMatch->itemIndex()));
    const QString field = m_current >= 0 ? m_conditions[m_current].fieldName : currentField();
    const bool range = type == MatchType::Range;
    rgMatch->setEnabled(!documentsTest);
    cbUse->setVisible(documentsTest);
    edValue->setEnabled(isTextMatch(type));
    lblValueHint->setEnabled(isTextMatch(type));
    edMinimum->setEnabled(range);
    edMaximum->setEnabled(range);
    cbCaseSensitive->setEnabled(isTextMatch(type) ||
                                (range && rangeKind(fieldType(field)) == RangeKind::Text));
    cbNegate->setEnabled(documentsTest || type != MatchType::None);
    btRemove->setEnabled(m_current >= 0);
    btClearAll->setEnabled(!m_conditions.isEmpty());
}

// Rebuilt whole on each change, so tree row i is m_conditions[i]; m_loading stops setCurrentItem
// from coming back through setCurrentCondition.
void FilterDialog::fillConditions() {
    m_loading = true;
    tvConditions->clear();
    for (const FilterCondition& c : m_conditions) {
        auto* item = new QTreeWidgetItem(tvConditions);
        item->setText(0, c.label());
        item->setText(1, c.subject == Subject::Field ? matchName(c.matchType) : QString());
        item->setText(2, valueText(c));
        item->setText(3, optionsText(c));
    }
    if (m_current >= 0)
        tvConditions->setCurrentItem(tvConditions->topLevelItem(m_current));
    else
        tvConditions->setCurrentItem(nullptr);
    m_loading = false;
    updateControls();
}

// Bold marks the entries holding at least one condition; each row scans the conditions, so the
// cost grows with rows times conditions.
void FilterDialog::markFields() {
    for (int i = 0; i < lbFields->count(); ++i) {
        QListWidgetItem* item = lbFields->item(i);
        QFont font = item->font();
        font.setBold(firstConditionAt(i) >= 0);
        item->setFont(font);
    }
}

// The editor moves on to the next condition left on the same entry, or to an empty one.
void FilterDialog::removeCondition() {
    if (m_current < 0)
        return;
    m_conditions.removeAt(m_current);
    m_current = firstConditionAt(lbFields->currentRow());
    showError(QString());
    loadEditor();
    fillConditions();
    markFields();
}

void FilterDialog::clearConditions() {
    m_conditions.clear();
    m_current = -1;
    showError(QString());
    loadEditor();
    fillConditions();
    markFields();
}

QString FilterDialog::errorText() const {
    return lblError->text();
}

void FilterDialog::showError(const QString& text) {
    lblError->setText(text);
    lblError->setVisible(!text.isEmpty());
}

// Stops at the first failing condition in list order. A field that is no longer offered gets a
// message but no widget to focus; a range checks its minimum before its maximum.
// setCurrentCondition loads the failing condition, so the focused box holds the text at fault.
bool FilterDialog::validate() {
    for (int i = 0; i < m_conditions.size(); ++i) {
        const FilterCondition& c = m_conditions[i];
        if (c.subject != Subject::Field)
            continue;  // a documents test holds nothing to read
        QString error;
        QLineEdit* at = nullptr;
        if (fieldRow(c.fieldName) < 0) {
            error = tx("The field %1 cannot be filtered.").arg(c.fieldName);
        } else if (isTextMatch(c.matchType)) {
            const SmartParse parsed = parseSmartValue(c.value);
            if (!parsed.ok()) {
                error = tx("The value for %1 cannot be used: %2")
                            .arg(c.label(), core::translate(parsed.error));
                at = edValue;
            }
        } else if (c.matchType == MatchType::Range) {
            const RangeKind kind = rangeKind(fieldType(c.fieldName));
            if (!isReadableBound(c.minimum, kind)) {
                error = boundError(kind, c.label(), c.minimum.trimmed());
                at = edMinimum;
            } else if (!isReadableBound(c.maximum, kind)) {
                error = boundError(kind, c.label(), c.maximum.trimmed());
                at = edMaximum;
            }
        }
        if (error.isEmpty())
            continue;
        setCurrentCondition(i);
        showError(error);
        if (at)
            at->setFocus();
        return false;
    }
    return true;
}

void FilterDialog::accept() {
    // Cleared first so that a passing OK leaves no old message.
    showError(QString());
    if (!validate())
        return;
    FilterList edited;
    for (const FilterCondition& c : m_conditions) edited.append(c);
    // A refusal has been told (by the table's own handler, or by the guard); the dialog stays.
    if (!ui::guarded([&] { edited.apply(m_table, m_documents); }))
        return;
    // The caller's list is replaced only after the table accepted the filter, so a refusal leaves
    // both unchanged.
    m_list = edited;
    QDialog::accept();
}

}  // namespace views
