// The main window's filters and marks: the quick filters of the "Filter" menu, the advanced
// filter dialog, and marking or clearing every item.

#include "Cfinvm.h"

#include "core/commands.h"
#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/dialogs.h"
#include "views/filterdialog.h"
#include "views/filters.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// A quick filter: its sub-menu, the flag it tests and its three entries.
struct QuickFilter {
    // The object name of the sub-menu that holds the three entries.
    const char* menu;
    inventory::Field field;
    const char* entries[3][2];  // "All", the flag set, the flag clear: object name and caption
};
// Each group's entry 0 means no filter. Entry 1 tests for the flag being set, and entry 2 for it
// being clear. ApplyTheFilter and showFilterChoices rely on this order.
const QuickFilter kQuickFilters[] = {
    {"Markedrecords1",
     inventory::Field::Marked,
     {{"All1", "All"}, {"Marked1", "Marked"}, {"UnMarked1", "UnMarked"}}},
    {"Personalitems1",
     inventory::Field::Personal,
     {{"All2", "All"}, {"Personal1", "Personal"}, {"Nonpersonal1", "Non-personal"}}},
    {"Insureditems1",
     inventory::Field::Insured,
     {{"All3", "All"}, {"Insure1", "Insured only"}, {"Noninsure1", "Non-insured only"}}},
};

// True only when the user answers Yes to the translated question.
bool confirmed(const char* question) {
    return ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                    core::translate(QString::fromLatin1(question)),
                                    ui::Buttons::YesNo) == ui::Button::Yes;
}

void tell(const char* text) {
    ui::dialogs().messageBox(ui::MessageKind::Information,
                             core::translate(QString::fromLatin1(text)), ui::Buttons::Ok);
}

}  // namespace

// Adds three checkable entries for each quick filter, with only "All" checked at first, plus four
// plain commands in the Filter and File menus. Each handler captures this window.
void TfrmMain::registerFilterCommands(core::Commands& commands) {
    for (const QuickFilter& q : kQuickFilters) {
        for (int i = 0; i < 3; ++i) {
            const QString name = QString::fromLatin1(q.entries[i][0]);
            core::Command entry{QString::fromLatin1(q.menu),
                                name,
                                QString::fromLatin1(q.entries[i][1]),
                                {},
                                [this, name](const core::Context&) {
                                    // Looks up the action by the object name given here when the
                                    // entry is clicked, and passes it to the shared click handler.
                                    QuickFilterClick(findChild<QAction*>(name));
                                }};
            entry.checkable = true;
            entry.checked = i == 0;
            commands.add(entry);
        }
    }
    // Adds a plain, uncheckable command that calls a member function of this window.
    auto row = [&](const char* menu, const char* name, const char* caption,
                   void (TfrmMain::*handler)()) {
        commands.add({QString::fromLatin1(menu),
                      QString::fromLatin1(name),
                      QString::fromLatin1(caption),
                      {},
                      [this, handler](const core::Context&) { (this->*handler)(); }});
    };
    row("Filter1", "Advanced1", "Advanced", &TfrmMain::Advanced1Click);
    row("Filter1", "Clearallfilters1", "Clear all filters", &TfrmMain::Clearallfilters1Click);
    row("File1", "Markallitemrecords1", "Mark all item records",
        &TfrmMain::Markallitemrecords1Click);
    row("File1", "Clearallmarks1", "Clear all marks", &TfrmMain::Clearallmarks1Click);
}

void TfrmMain::QuickFilterClick(QAction* entry) {
    // The group's own check mark follows once the filter is in force.
    entry->setChecked(true);
    ApplyTheFilter();
}

QAction* TfrmMain::quickEntry(int group, int entry) const {
    // Finds the action by the object name in kQuickFilters. `entry` is 0 for All, 1 for the flag
    // set, 2 for the flag clear.
    return findChild<QAction*>(QString::fromLatin1(kQuickFilters[group].entries[entry][0]));
}

void TfrmMain::ApplyTheFilter() {
    views::FilterList conditions;
    QList<QAction*> chosen;
    for (int g = 0; g < int(std::size(kQuickFilters)); ++g) {
        QAction* const all = quickEntry(g, 0);
        // Without an action group, the All entry stands for the group. A group with nothing
        // checked also falls back to All on the next line.
        QAction* const checked = all->actionGroup() ? all->actionGroup()->checkedAction() : all;
        chosen << (checked ? checked : all);
        // The All choice adds no condition, so a group left on All does not restrict the table.
        if (chosen.constLast() == all)
            continue;
        // The condition tests for the flag set when entry 1 is chosen, and for the flag clear when
        // entry 2 is chosen.
        conditions.append(views::flagCondition(inventory::fieldName(kQuickFilters[g].field),
                                               chosen.constLast() == quickEntry(g, 1)));
    }
    try {
        // Applying posts a pending edit first; when that is refused the table keeps its filter,
        // and so do the menus and the label.
        if (tblItems->active())
            conditions.apply(*tblItems);
    } catch (...) {
        // The menus go back to the choices still in force before the failure is passed on.
        showFilterChoices();
        throw;
    }
    *wwFilterDialog1 = conditions;
    m_filterChoices = chosen;
    showFilterChoices();
    ToggleFilter();
}

// Restores each group's check mark from the remembered choices and checks a sub-menu's own entry
// while that group filters. Before any quick filter is applied, the list is empty and every group
// shows All.
void TfrmMain::showFilterChoices() {
    for (int g = 0; g < int(std::size(kQuickFilters)); ++g) {
        QAction* const all = quickEntry(g, 0);
        QAction* const inForce = g < m_filterChoices.size() ? m_filterChoices[g] : all;
        inForce->setChecked(true);
        findChild<QMenu*>(QString::fromLatin1(kQuickFilters[g].menu))
            ->menuAction()
            ->setChecked(inForce != all);
    }
}

bool TfrmMain::IsFilterOn() const {
    // Any stored condition counts as on, whether it came from the quick filters or the advanced
    // dialog.
    return wwFilterDialog1->count() > 0;
}

// Marks an active filter with an upper-case menu title and a red "On" label, and an inactive one
// with navy.
void TfrmMain::ToggleFilter() {
    const bool on = IsFilterOn();
    Filter1->setTitle(core::translate(on ? QStringLiteral("FILTER") : QStringLiteral("Filter")));
    lblFilter->setText(
        core::translate(on ? QStringLiteral("Filter: On") : QStringLiteral("Filter: Off")));
    lblFilter->setStyleSheet(on ? QStringLiteral("color: red; background: transparent;")
                                : QStringLiteral("color: navy; background: transparent;"));
}

void TfrmMain::Advanced1Click() {
    // The dialog works on the stored filter and the open table. Afterwards the title and label are
    // refreshed, even when the table was not active.
    if (tblItems->active()) {
        views::FilterDialog dialog(*wwFilterDialog1, *tblItems, this);
        dialog.setDocuments(documentStore());
        core::translateForm(&dialog);
        dialog.exec();
    }
    ToggleFilter();
}

void TfrmMain::Clearallfilters1Click() {
    // Nothing changes before the pending edit is posted.
    if (tblItems->active())
        views::FilterList().apply(*tblItems);
    // This is reached only when the table took the empty filter without throwing. Otherwise the
    // stored filter and the menus keep the old state.
    wwFilterDialog1->clear();
    m_filterChoices.clear();
    showFilterChoices();
    ToggleFilter();
}

// Returns false without marking while the current item is being edited. Otherwise it returns the
// result of marking every item.
bool TfrmMain::MarkUnmarkAll(bool mark) {
    if (tblItems->editing()) {
        ui::dialogs().messageBox(
            ui::MessageKind::Error,
            core::translate(QStringLiteral(
                "First save or cancel changes made to this item before marking/clearing.")),
            ui::Buttons::Ok);
        return false;
    }
    // The wait cursor shows for as long as `wait` lives, which is the whole marking run.
    ui::WaitCursor wait;
    return views::markAll(*tblItems, mark);
}

void TfrmMain::Markallitemrecords1Click() {
    // The confirmation comes first, and the success message appears only when marking reports
    // success.
    if (confirmed("Really mark all items?") && MarkUnmarkAll(true))
        tell("Marks on items were set");
}

void TfrmMain::Clearallmarks1Click() {
    if (confirmed("Really clear all marks on items?") && MarkUnmarkAll(false))
        tell("Marks on all items were cleared");
}
