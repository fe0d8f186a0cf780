/*
 * A fixed-size dialog that edits one choice list. setEntries fills the list sorted by ChoiceOrder,
 * and entries() reads it back in shown order. Add and Modify show the hidden entry panel, disable
 * the browsing buttons and grow the window to fit; Save or Cancel hides the panel again.
 * m_editIndex carries the choice between them: -1 for a new entry, otherwise the row being
 * replaced. Key releases from the window and its children pass through FormKeyUp, so that Delete
 * and Insert act as the buttons while browsing.
 */
#include "Invdef.h"

#include "choiceorder.h"
#include "core/Utility.h"
#include "core/translation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

// Layout in pixels: the fixed client width and the places of the title, the list, the button
// column and the entry panel.
constexpr int kClientWidth = 289;
constexpr QRect kTitle{8, 8, 273, 24};
constexpr QRect kList{8, 36, 185, 201};
constexpr int kButtonLeft = 201;
constexpr QSize kButton{80, 25};
constexpr QRect kPanel{8, 242, 273, 66};

// Makes a named button of the common size at the given point, parented to the given widget.
QPushButton* button(const char* name, const char* caption, QWidget* parent, QPoint at) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(QRect(at, kButton));
    return b;
}

}  // namespace

TFrmDefault::TFrmDefault(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmDefault"));

    LblTitle = new QLabel(this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setGeometry(kTitle);
    QFont titleFont(QStringLiteral("Times New Roman"), 12, QFont::Bold);
    titleFont.setStyleHint(QFont::Serif);
    LblTitle->setFont(titleFont);
    QPalette titlePalette = LblTitle->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    LblTitle->setPalette(titlePalette);

    LbDefault = new QListWidget(this);
    LbDefault->setObjectName(QStringLiteral("LbDefault"));
    LbDefault->setGeometry(kList);
    LbDefault->setSelectionMode(QAbstractItemView::SingleSelection);

    const int listBottom = kList.y() + kList.height();
    // Add, Modify and Delete stack 31 pixels apart from the list's top. Close ends level with the
    // list's bottom: 36 + 201 - 25 = 212.
    BtnAdd = button("BtnAdd", "&Add", this, {kButtonLeft, kList.y()});
    BtnEdit = button("BtnEdit", "&Modify", this, {kButtonLeft, kList.y() + 31});
    BtnDelete = button("BtnDelete", "&Delete", this, {kButtonLeft, kList.y() + 62});
    BtnClose = button("BtnClose", "Close", this, {kButtonLeft, listBottom - kButton.height()});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(kPanel);
    EdAdd = new QLineEdit(Panel1);
    EdAdd->setObjectName(QStringLiteral("EdAdd"));
    EdAdd->setGeometry(8, 8, kPanel.width() - 16, 22);
    EdAdd->setMaxLength(kEntryLength);
    // Save and Cancel sit at the panel's right, 35 down: Save at 273 - 160 - 16 = 97 and Cancel at
    // 273 - 80 - 8 = 185.
    BtnSave = button("BtnSave", "Save", Panel1, {kPanel.width() - 2 * kButton.width() - 16, 35});
    BtnSave->setDefault(true);
    BtnCancel = button("BtnCancel", "Cancel", Panel1, {kPanel.width() - kButton.width() - 8, 35});
    Panel1->hide();

    // Each click runs its handler inside ui::guarded.
    const std::pair<QPushButton*, void (TFrmDefault::*)()> handlers[] = {
        {BtnAdd, &TFrmDefault::BtnAddClick},       {BtnEdit, &TFrmDefault::BtnEditClick},
        {BtnDelete, &TFrmDefault::BtnDeleteClick}, {BtnClose, &TFrmDefault::BtnCloseClick},
        {BtnSave, &TFrmDefault::BtnSaveClick},     {BtnCancel, &TFrmDefault::BtnCancelClick}};
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ui::guarded([&] { (this->*handler)(); }); });

    // The window sees every key before its controls do.
    installEventFilter(this);
    // Every widget made above gets the filter, so key releases in the list or in the entry box
    // reach FormKeyUp.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // The starting height includes the panel: 242 + 66 + 5 = 313.
    setFixedSize(kClientWidth, kPanel.y() + kPanel.height() + 5);
    FormCreate();
}

void TFrmDefault::FormCreate() {
    setWindowTitle(QStringLiteral("Belongo"));
}

void TFrmDefault::FormShow() {
    // Each shown window is cut down to the list's bottom plus 4 (36 + 201 + 4 = 241), leaving out
    // the hidden panel. It is then centred on its own screen, or on the primary screen when it has
    // none.
    fitHeightBelow(LbDefault, 4);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmDefault::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, sent by the window system, neither resize nor re-centre.
    if (!event->spontaneous())
        FormShow();
}

void TFrmDefault::setEntries(const QStringList& entries) {
    QStringList sorted = entries;
    // stable_sort keeps entries that ChoiceOrder counts as equal in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), lists::ChoiceOrder());
    LbDefault->clear();
    LbDefault->addItems(sorted);
}

QStringList TFrmDefault::entries() const {
    QStringList out;
    out.reserve(LbDefault->count());
    for (int i = 0; i < LbDefault->count(); ++i) out.append(LbDefault->item(i)->text());
    return out;
}

void TFrmDefault::fitHeightBelow(const QWidget* widget, int gap) {
    setFixedSize(kClientWidth, widget->y() + widget->height() + gap);
}

void TFrmDefault::SetButtonEnable(bool enabled) {
    Panel1->setVisible(!enabled);
    BtnAdd->setEnabled(enabled);
    BtnEdit->setEnabled(enabled);
    BtnClose->setEnabled(enabled);
    BtnDelete->setEnabled(enabled);
    // The height follows the panel's bottom (313) while an entry is typed, and the list's bottom
    // plus 5 (242) otherwise.
    fitHeightBelow(Panel1->isHidden() ? static_cast<QWidget*>(LbDefault) : Panel1, 5);
}

int TFrmDefault::selectedRow() const {
    const QList<QListWidgetItem*> selected = LbDefault->selectedItems();
    // Returns -1 when nothing is selected. With single selection, the first selected item is the
    // only one.
    return selected.isEmpty() ? -1 : LbDefault->row(selected.first());
}

// Entries match by SameChoice, not by exact text.
bool TFrmDefault::listed(const QString& text) const {
    for (int i = 0; i < LbDefault->count(); ++i)
        if (lists::SameChoice(LbDefault->item(i)->text(), text))
            return true;
    return false;
}

void TFrmDefault::removeRow(int row) {
    delete LbDefault->takeItem(row);
    // The list box would select the neighbour; a second Delete must not take it unasked.
    LbDefault->setCurrentItem(nullptr);
    LbDefault->clearSelection();
}

void TFrmDefault::insertSorted(const QString& text) {
    const lists::ChoiceOrder less;
    int row = 0;
    while (row < LbDefault->count() && !less(text, LbDefault->item(row)->text())) ++row;
    LbDefault->insertItem(row, text);
}

void TFrmDefault::BtnAddClick() {
    m_editIndex = -1;
    SetButtonEnable(false);
    EdAdd->setMaxLength(kEntryLength);
    EdAdd->clear();
    EdAdd->setFocus();
}

void TFrmDefault::BtnEditClick() {
    const int row = selectedRow();
    if (row < 0) {
        core::ErrorBox(
            core::translate(QStringLiteral("No item selected. Select an item to modify.")));
        return;
    }
    m_editIndex = row;
    SetButtonEnable(false);
    const QString text = LbDefault->item(row)->text();
    // A longer entry from a file is shown whole: the limit is on typing, never cuts a value.
    EdAdd->setMaxLength(std::max<int>(kEntryLength, text.size()));
    EdAdd->setText(text);
    EdAdd->setFocus();
}

void TFrmDefault::BtnDeleteClick() {
    const int row = selectedRow();
    if (row < 0) {
        core::ErrorBox(
            core::translate(QStringLiteral("No item is selected. Select an item to delete.")));
        return;
    }
    QString question = core::translate(QStringLiteral("Delete %s. Are you sure?"));
    // Only the first "%s" of the translated question takes the entry's text. A translation without
    // it is shown unchanged.
    if (const qsizetype at = question.indexOf(QStringLiteral("%s")); at >= 0)
        question.replace(at, 2, LbDefault->item(row)->text());
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation, question, ui::Buttons::YesNo) ==
        ui::Button::Yes)
        removeRow(row);
}

void TFrmDefault::BtnSaveClick() {
    const QString text = EdAdd->text();
    // Blank text is refused and the panel stays open, so the user can go on typing.
    if (core::IsBlank(text)) {
        core::ErrorBox(core::translate(QStringLiteral("No item to add. Type in new item first.")));
        return;
    }
    // The old entry goes first, so that a change of letter case alone is not a duplicate.
    if (m_editIndex != -1)
        removeRow(m_editIndex);
    // A duplicate is reported and not inserted. Either way the panel then closes.
    if (listed(text))
        core::ErrorBox(core::translate(QStringLiteral("Duplicate item.  Item not added.")));
    else
        insertSorted(text);
    SetButtonEnable(true);
}

void TFrmDefault::BtnCancelClick() {
    SetButtonEnable(true);
}

void TFrmDefault::BtnCloseClick() {
    close();
}

void TFrmDefault::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // Close while browsing, Cancel while an entry is typed; never a plain reject.
        if (BtnClose->isEnabled())
            BtnClose->click();
        else if (!Panel1->isHidden())
            BtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmDefault::FormKeyUp(QKeyEvent* event) {
    // While an entry is typed these keys belong to the entry box: Delete there deletes a
    // character, not the selected entry.
    if (event->isAutoRepeat() || !Panel1->isHidden())
        return false;
    // Returns true only for the two handled keys, so eventFilter consumes just those.
    switch (event->key()) {
        case Qt::Key_Delete:
            ui::guarded([this] { BtnDeleteClick(); });
            return true;
        case Qt::Key_Insert:
            ui::guarded([this] { BtnAddClick(); });
            return true;
        default:
            return false;
    }
}

bool TFrmDefault::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases are taken here, so presses still reach the focused control as usual.
    if (event->type() == QEvent::KeyRelease && FormKeyUp(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
