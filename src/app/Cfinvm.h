#pragma once

// The main window: the banner, the item page, the navigator and the command buttons, the menus
// laid out from the command rows, the start-up sequence and the close sequence. Its widgets are
// its own; tests reach them by object name.

#include "documents/ui/documentspage.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"

#include <QMainWindow>
#include <QRandomGenerator>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTextEdit;
class QTimer;
class TFrmReport;

namespace core {
class Commands;
struct Context;
}  // namespace core
namespace data {
class DataSource;
}
namespace lists {
class Appearance;
}
namespace safety {
class PasswordLock;
}
namespace views {
class FilterList;
}
namespace ui {
class ClickLabel;
}
namespace app {
class ItemPage;
class Navigator;
class TileBackground;
}  // namespace app

// What the version-check reminder does with the stored day number on a start.
struct VersionReminder {
    bool show = false;   // show the six-weeks notice
    bool write = false;  // write today's day number to the store
};
// The rule of the start-up reminder: stored is "Options"/"Days" (-1 when absent), today the day
// number of today (core::DayNumber).
VersionReminder versionReminderFor(int stored, int today);

class TfrmMain : public QMainWindow, private documents::PageHost {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The report selection window, created by the program block right after this window.
    void setReportWindow(TFrmReport* window) { m_report = window; }
    // The splash window, which Timer1 frees.
    void setSplash(QWidget* splash) { m_splash = splash; }
    QWidget* splash() const { return m_splash; }
    // How the program ends at once when start-up cannot open the data (the default quits the
    // application with the code).
    void setExitHook(std::function<void(int)> hook) { m_exitHook = std::move(hook); }
    bool terminated() const { return m_terminated; }

    // The filter's condition list, shared by the quick filters and the advanced dialog.
    const views::FilterList& filterList() const { return *wwFilterDialog1; }
    bool IsFilterOn() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

signals:
    // The window has closed for good; the program ends.
    void closed();

private:
    // Start-up and close (Cfinvm.cpp).
    void FormCreate();
    void FormShow();
    bool openItems();
    void openDocuments();
    // The items' documents, opened when the data folder has their index; nullptr when it has none.
    documents::Store* documentStore();
    // What the Documents page asks of the window.
    std::optional<qint64> currentItem() override;
    documents::Store* store(bool create) override;
    bool setItemPicture(const QImage& image) override;
    void versionCheckReminder();
    void Timer1Timer();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void Exit1Click();
    void endProgram(int code);
    void buildMenus();
    core::Context context();

    // The window's own controls and their wiring (mainlayout.cpp).
    void buildLayout();
    // Runs the handler through the one guard whenever the sender signals.
    template <class Sender, class Signal>
    void on(Sender* sender, Signal signal, std::function<void()> handler) {
        connect(sender, signal, this, [handler = std::move(handler)] { ui::guarded(handler); });
    }

    // Item editing, tabs, the lookup window, the password lock (itemcommands.cpp).
    void registerItemCommands(core::Commands& commands);
    void btAddClick();
    void btSaveClick();
    void btCancelClick();
    void btDeleteClick();
    // Deletes the current item, with its documents when there is a store.
    void deleteCurrentItem();
    void btNextClick();
    void PreviousItems1Click();
    void dsItemsStateChange();
    void tblItemsNewRecord(table::Table& t);
    void tblItemsBeforePost(table::Table& t);
    table::PostErrorAction tblItemsPostError(table::Table& t, const table::Error& e);
    void selectTab(int index);
    void TabSet1Change();
    void TabSet1Click();
    void NextTab1Click();
    void PreviousTab1Click();
    void Showflybyhints1Click();
    void Help2Click();
    void EsTile1MouseMove();
    void btLookupClick();
    void btPassOKClick();
    void btPassCancelClick();

    // Filters and marks (filtercommands.cpp).
    void registerFilterCommands(core::Commands& commands);
    void QuickFilterClick(QAction* entry);
    void ApplyTheFilter();
    // The quick-filter entry `entry` (0 "All", 1 flag set, 2 flag clear) of group `group`.
    QAction* quickEntry(int group, int entry) const;
    // Shows the filter groups' entries in force: each group's choice and the submenu's mark.
    void showFilterChoices();
    void ToggleFilter();
    bool MarkUnmarkAll(bool mark);
    void Advanced1Click();
    void Clearallfilters1Click();
    void Markallitemrecords1Click();
    void Clearallmarks1Click();

    // Data components.
    table::Table* tblItems;
    table::Table* tblCopy;
    table::Table* tblLang;
    data::DataSource* dsItems;
    QTimer* Timer1;
    QTimer* adTimer;

    // Layout.
    app::TileBackground* EsTile1;
    ui::ClickLabel* adImageMain;
    QFrame* pnlCJAd;
    app::ItemPage* Notebook1;
    QTabBar* TabSet1;
    app::Navigator* nav;
    QPushButton* btLookup;
    QPushButton* btAdd;
    QPushButton* btSave;
    QPushButton* btDelete;
    QPushButton* btCancel;
    ui::ClickLabel* lblFilter;
    ui::ClickLabel* lblWeb;
    QFrame* pnlPassword;
    QLineEdit* edPassword;
    QLabel* lblHint;
    QTextEdit* memoAd;

    // The menu entries the window's own code reads or switches.
    QMenu* Filter1 = nullptr;
    QAction* Clearwhenadding1 = nullptr;
    QAction* Showflybyhints1 = nullptr;
    QList<QAction*> m_editingEntries;  // off while an item is edited
    std::unique_ptr<views::FilterList> wwFilterDialog1;
    QList<QAction*> m_filterChoices;  // the entry in force in each filter group, as applied

    TFrmReport* m_report = nullptr;
    QString m_helpFile;
    QRandomGenerator m_random;  // the sponsor panel draws from it
    QWidget* m_splash = nullptr;
    std::function<void(int)> m_exitHook;
    bool m_shown = false;
    bool m_terminated = false;
    bool m_showHints = true;
    std::unique_ptr<safety::PasswordLock> m_lock;
    std::unique_ptr<lists::Appearance> m_fonts;  // the label and data fonts
    std::unique_ptr<documents::Store> m_documents;
    QHash<QAction*, bool> m_enabledBeforeLock;
};
