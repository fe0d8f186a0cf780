// The main window's item commands: new, save, cancel, delete, moves, tabs, hints and help, the
// lookup window and the password lock.

#include "Cfinvm.h"

#include "app/itempage.h"
#include "app/widgets.h"
#include "core/Utility.h"
#include "core/commands.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "platform/data/datasource.h"
#include "platform/system/clock.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/helpviewer.h"
#include "safety/password.h"
#include "views/lookup.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using inventory::Field;
using inventory::fieldName;

// Each row wraps a handler that takes no arguments into a command that ignores its context. The
// row helper captures `commands` by reference, so it is only valid during this call.
void TfrmMain::registerItemCommands(core::Commands& commands) {
    auto row = [&](const char* menu, const char* name, const char* caption,
                   const QKeySequence& shortcut, std::function<void()> handler) {
        commands.add({QString::fromLatin1(menu), QString::fromLatin1(name),
                      QString::fromLatin1(caption), shortcut,
                      [handler = std::move(handler)](const core::Context&) { handler(); }});
    };
    row("N7Edit1", "AddItem1", "&New Item", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert),
        [this] { btAddClick(); });
    row("N7Edit1", "DeleteItem1", "&Delete Item", QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [this] { btDeleteClick(); });
    row("View2", "ItemChart1", "&Item Lookup", QKeySequence(Qt::Key_F9),
        [this] { btLookupClick(); });
    const char* const tabs[][2] = {{"InformationTab1", "Information Tab"},
                                   {"DetailsTab1", "Details Tab"},
                                   {"NotesTab1", "Notes Tab"},
                                   {"PictureTab1", "Picture Tab"},
                                   {"DepreciationTab1", "Depreciation Tab"},
                                   {"AppraisalTab1", "Appraisal Tab"},
                                   {"DocumentsTab1", "Documents Tab"}};
    // Entry i selects tab i, so this array's order must follow the tab bar. It matches the
    // notebook's page order: Basic at 0 and Documents at 6.
    for (int i = 0; i < int(std::size(tabs)); ++i)
        row("Tabs1", tabs[i][0], tabs[i][1], {}, [this, i] { selectTab(i); });
    row("View2", "NextTab1", "Next Tab", QKeySequence(Qt::CTRL | Qt::Key_N),
        [this] { NextTab1Click(); });
    row("View2", "PreviousTab1", "Previous Tab", QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { PreviousTab1Click(); });
    row("View2", "NextItem1", "&Next Item", QKeySequence(Qt::Key_PageDown),
        [this] { btNextClick(); });
    row("View2", "PreviousItems1", "&Previous Item", QKeySequence(Qt::Key_PageUp),
        [this] { PreviousItems1Click(); });
    // The check mark is the setting; New Item reads it.
    core::Command clear{QStringLiteral("Options1"),
                        QStringLiteral("Clearwhenadding1"),
                        QStringLiteral("Clear fields when adding new items"),
                        {},
                        [](const core::Context&) {}};
    // Starts checked, so New Item clears the fields by default. The handler does nothing because
    // btAddClick reads Clearwhenadding1's check state when it runs.
    clear.checkable = clear.checked = true;
    commands.add(clear);
    core::Command hints{QStringLiteral("Options1"),
                        QStringLiteral("Showflybyhints1"),
                        QStringLiteral("Show fly-by hints?"),
                        {},
                        [this](const core::Context&) { Showflybyhints1Click(); }};
    // Starts checked. Showflybyhints1Click copies the state into m_showHints, and eventFilter
    // reads that flag for every tooltip event.
    hints.checkable = hints.checked = true;
    commands.add(hints);
    row("Help1", "Help2", "Help", QKeySequence(Qt::Key_F1), [this] { Help2Click(); });
}

// Defaults for a fresh record: paid and personal on, not insured, quantity and lifetime zero. The
// clock is read once so that the added and changed stamps are the same instant and date and time
// cannot straddle midnight.
void TfrmMain::tblItemsNewRecord(table::Table& t) {
    const QDateTime now = sys::now();
    t.setValue(fieldName(Field::Paid), true);
    t.setValue(fieldName(Field::Insured), false);
    t.setValue(fieldName(Field::Personal), true);
    t.setValue(fieldName(Field::Quantity), 0);
    t.setValue(fieldName(Field::Lifetime), 0);
    t.setValue(fieldName(Field::DateAdded), now.date());
    t.setValue(fieldName(Field::TimeAdded), now.time());
    t.setValue(fieldName(Field::DateChanged), now.date());
    t.setValue(fieldName(Field::TimeChanged), now.time());
}

// Runs for inserts and edits alike, so the changed stamp always shows the last post.
void TfrmMain::tblItemsBeforePost(table::Table& t) {
    const QDateTime now = sys::now();
    t.setValue(fieldName(Field::DateChanged), now.date());
    t.setValue(fieldName(Field::TimeChanged), now.time());
}

// Whatever the error, it tells the user and returns to the name field on the first tab. Returning
// Abort leaves the record in edit so the typed values can be corrected.
table::PostErrorAction TfrmMain::tblItemsPostError(table::Table&, const table::Error&) {
    core::ErrorBox(core::translate(QStringLiteral("Duplicate item name.  Change the item name.")));
    selectTab(0);
    Notebook1->focusName();
    return table::PostErrorAction::Abort;
}

void TfrmMain::btAddClick() {
    // selectTab focuses the tab bar first, so a field still being edited hands its value to the
    // current record before the name is read below.
    selectTab(0);
    Notebook1->focusName();
    const bool copy = !Clearwhenadding1->isChecked();
    bool found = false;
    // The current item's name must be looked up before insert(); afterwards the current record is
    // the new, blank one. tblCopy is refreshed so that it sees records posted since it was last
    // read.
    if (copy) {
        tblCopy->refresh();
        found = tblCopy->findKey({tblItems->asString(fieldName(Field::ItemName))});
    }
    tblItems->insert();
    if (copy && found) {
        // Copies by field index, so tblCopy and tblItems must have the same field order. For
        // example, with "Camera" current, the new record takes its category, cost and lists.
        for (int i = 0; i < tblItems->fieldCount(); ++i)
            tblItems->setValue(i, tblCopy->record().value(i));
        // Name, model and serial number identify one item and are blanked. The added stamps are
        // reset, and the copied changed stamps are replaced by the before-post handler on save.
        tblItems->setValue(fieldName(Field::ItemName), QVariant());
        tblItems->setValue(fieldName(Field::Model), QVariant());
        tblItems->setValue(fieldName(Field::SerialNo), QVariant());
        const QDateTime now = sys::now();
        tblItems->setValue(fieldName(Field::DateAdded), now.date());
        tblItems->setValue(fieldName(Field::TimeAdded), now.time());
    }
}

void TfrmMain::btSaveClick() {
    // A blank name is refused before any post is tried.
    if (core::IsBlank(Notebook1->nameText())) {
        core::ErrorBox(core::translate(QStringLiteral("The item name must not be blank")));
        return;
    }
    try {
        tblItems->post();
    } catch (const table::Abort&) {
        // The post-error handler has told the user; the typed values stay.
    }
    // Runs even when the post was aborted: typed list entries are remembered and the page titles
    // follow the name.
    Notebook1->rememberTypedChoices();
    Notebook1->SetInfo();
}

void TfrmMain::btCancelClick() {
    // Discards the pending insert or edit only on Yes.
    if (ui::dialogs().messageBox(ui::MessageKind::Information,
                                 core::translate(QStringLiteral("Cancel Changes?")),
                                 ui::Buttons::YesNo) == ui::Button::Yes)
        tblItems->cancel();
}

void TfrmMain::btDeleteClick() {
    if (ui::dialogs().messageBox(
            ui::MessageKind::Information,
            core::translate(QStringLiteral("Delete Item?  Items cannot be undeleted!")),
            ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    deleteCurrentItem();
}

// Shared by the Delete button and the lookup window's delete action, so both remove the item's
// documents.
void TfrmMain::deleteCurrentItem() {
    // The item's documents go with it: their records' deletion is committed only once the
    // item's is.
    if (documents::Store* store = documentStore())
        store->removeItem(tblItems->recordId(), [this] { tblItems->deleteRecord(); });
    else
        tblItems->deleteRecord();
}

void TfrmMain::btNextClick() {
    tblItems->next();
}

void TfrmMain::PreviousItems1Click() {
    tblItems->prior();
}

void TfrmMain::dsItemsStateChange() {
    // While a record is being edited, navigation, add, delete, lookup and the editing menu entries
    // are off and only Save and Cancel work. The status label shows "Inserting" or "Editing". When
    // editing ends, ToggleFilter sets the label again.
    const bool editing = tblItems->editing();
    for (QWidget* w : std::initializer_list<QWidget*>{btAdd, btDelete, btLookup, nav})
        w->setEnabled(!editing);
    for (QAction* a : m_editingEntries) a->setEnabled(!editing);
    btSave->setEnabled(editing);
    btCancel->setEnabled(editing);
    if (editing) {
        lblFilter->setText(core::translate(tblItems->state() == table::State::Insert
                                               ? QStringLiteral("Inserting")
                                               : QStringLiteral("Editing")));
    } else {
        ToggleFilter();
    }
}

// Tabs

void TfrmMain::selectTab(int index) {
    // QTabBar emits currentChanged only when the index changes. For the tab already shown, the
    // notebook is therefore synced here by calling TabSet1Click directly.
    TabSet1Change();
    if (TabSet1->currentIndex() == index)
        TabSet1Click();
    else
        TabSet1->setCurrentIndex(index);
}

void TfrmMain::TabSet1Change() {
    // Taking the focus makes the field being edited hand its value to the record.
    TabSet1->setFocus();
}

void TfrmMain::TabSet1Click() {
    // The notebook's page index equals the tab index, and the depreciation schedule is recomputed
    // on each switch.
    Notebook1->setCurrentIndex(TabSet1->currentIndex());
    Notebook1->DoDepreciation();
}

void TfrmMain::NextTab1Click() {
    // Wraps around: with 7 tabs, Next from tab 6 gives (6+1)%7 = 0.
    selectTab((TabSet1->currentIndex() + 1) % TabSet1->count());
}

void TfrmMain::PreviousTab1Click() {
    // Adding count first keeps the operand non-negative: from tab 0, (0+7-1)%7 = 6.
    selectTab((TabSet1->currentIndex() + TabSet1->count() - 1) % TabSet1->count());
}

// Hints, help, the web label

void TfrmMain::Showflybyhints1Click() {
    m_showHints = Showflybyhints1->isChecked();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // With hints off, the window's controls keep quiet; the navigator keeps its own hints.
    if (event->type() == QEvent::ToolTip && !m_showHints) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only widgets whose top-level window is this one are silenced, so separate dialogs such
        // as the lookup window keep their tooltips. Watched objects that are not widgets give null
        // and pass through.
        if (w && w->window() == this && !nav->isAncestorOf(w))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::Help2Click() {
    ui::helpViewer().showHelp(m_helpFile, QStringLiteral("Welcome"));
}

void TfrmMain::EsTile1MouseMove() {
    // The comparison avoids resetting the palette, and repainting, on every mouse move once the
    // label is already gray.
    if (lblWeb->palette().color(QPalette::WindowText) != QColor(Qt::gray)) {
        QPalette p = lblWeb->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        lblWeb->setPalette(p);
    }
}

// Lookup window

void TfrmMain::btLookupClick() {
    // With no open table there is nothing to look up.
    if (!tblItems->active())
        return;
    {
        // The inner block destroys the dialog before the pending edit is posted. The dialog works
        // on the same table, and its deletions go through deleteCurrentItem. Document counts are
        // shown only when a document store exists.
        TfrmLookup frmLookup(tblItems, this);
        frmLookup.setDeleteRecord([this] { deleteCurrentItem(); });
        if (documents::Store* store = documentStore())
            frmLookup.showDocumentCounts(store->countsByItem());
        core::translateForm(&frmLookup);
        frmLookup.exec();
    }
    // An edit begun in the grid is kept.
    if (tblItems->editing())
        tblItems->post();
}

// Password lock

void TfrmMain::btPassOKClick() {
    if (!m_lock)
        return;
    // The password box is cleared in every outcome.
    switch (m_lock->check(edPassword->text())) {
        case safety::PasswordLock::Action::Unlock:
            safety::ClearPasswordBox(edPassword);
            pnlPassword->hide();
            // Unlocking restores each widget's enabled state saved when the lock was applied. The
            // map is then emptied so the next lock starts afresh.
            for (auto it = m_enabledBeforeLock.cbegin(); it != m_enabledBeforeLock.cend(); ++it)
                it.key()->setEnabled(it.value());
            m_enabledBeforeLock.clear();
            Notebook1->focusName();
            break;
        case safety::PasswordLock::Action::TryAgain:
            safety::ClearPasswordBox(edPassword);
            edPassword->setFocus();
            break;
        case safety::PasswordLock::Action::EndProgram:
            safety::ClearPasswordBox(edPassword);
            close();
            break;
    }
}

void TfrmMain::btPassCancelClick() {
    close();
}
