#pragma once

// The main window: the item page with its six notebook pages, the menus, the navigator and the
// command buttons, the start-up sequence and the close sequence.

#include "platform/table/table.h"
#include "views/depreciation.h"
#include "views/filters.h"

#include <QMainWindow>
#include <QRandomGenerator>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QTextEdit;
class QTimer;
class TFrmReport;

namespace ui {
class RadioGroup;
}
namespace safety {
class PasswordLock;
}
namespace data {
class DataSource;
class DBEdit;
class DBComboBox;
class DBDateEdit;
class DBSpinEdit;
class DBCheckBox;
class DBText;
class DBImage;
class DBRichEdit;
}
namespace app {
class ClickLabel;
class GradientShadow;
class Navigator;
class TileBackground;
}

// The maker's web address, shown on the main window and in the close notice.
extern const char* const kWebAddress;

// What the version-check reminder does with the stored day number on a start.
struct VersionReminder {
    bool show = false;   // show the six-weeks notice
    bool write = false;  // write today's day number to the store
};
// The rule of the start-up reminder: stored is "Options"/"Days" (-1 when absent), today the day
// number of today (whole days since 30 December 1899).
VersionReminder versionReminderFor(int stored, int today);
// Whole days since 30 December 1899.
int dayNumber(const QDate& date);

class TfrmMain : public QMainWindow {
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

    // Data components.
    table::Table* tblItems;
    table::Table* tblCopy;
    table::Table* tblLang;
    data::DataSource* dsItems;
    QTimer* Timer1;
    QTimer* adTimer;

    // Layout.
    app::TileBackground* EsTile1;
    app::ClickLabel* adImageMain;
    QFrame* pnlCJAd;
    app::ClickLabel* lblAd1;
    app::ClickLabel* lblAd2;
    QStackedWidget* Notebook1;
    QTabBar* TabSet1;
    app::Navigator* nav;
    QPushButton* btLookup;
    QPushButton* btAdd;
    QPushButton* btSave;
    QPushButton* btDelete;
    QPushButton* btCancel;
    app::ClickLabel* lblFilter;
    app::ClickLabel* lblWeb;
    QFrame* pnlPassword;
    QLineEdit* edPassword;
    QLabel* lblHint;
    QPushButton* btPassOK;
    QPushButton* btPassCancel;
    QTextEdit* memoAd;

    // Page 1, basic information.
    data::DBEdit* edName;
    data::DBEdit* edSerial;
    data::DBComboBox* cbLocation;
    data::DBComboBox* cbPurchase;
    data::DBDateEdit* edDate;
    data::DBComboBox* cbPurchasedAt;
    data::DBEdit* edCost;
    data::DBEdit* edModel;
    data::DBComboBox* cbCategory;
    data::DBComboBox* cbOwner;
    data::DBComboBox* cbCondition;
    data::DBComboBox* cbHeir;
    data::DBEdit* edQuantity;
    data::DBCheckBox* cbInsured;
    data::DBCheckBox* cbMarked;
    data::DBCheckBox* cbPersonal;
    // Page 2, details.
    QLabel* LblDetail;
    data::DBSpinEdit* edWarranty;
    data::DBEdit* edReplace;
    data::DBEdit* edWeight;
    data::DBText* lblDateAdded;
    data::DBText* lblTimeAdded;
    data::DBText* lblDateChanged;
    data::DBText* lblTimeChanged;
    QTextEdit* Memo1;
    // Page 3, notes.
    QLabel* lblNotes;
    data::DBRichEdit* edNotes;
    // Page 4, picture.
    QLabel* lblPicture;
    data::DBImage* db1;
    QPushButton* btLoad;
    QPushButton* btClearGraphic;
    // Page 5, depreciation.
    QLabel* LblName;
    ui::RadioGroup* RadioGroup1;
    data::DBEdit* edDepCost;
    data::DBEdit* edSalvage;
    data::DBSpinEdit* edLifetime;
    QTableWidget* SgDec;
    QLabel* LBLNO;
    QPushButton* BtnLineGraph;
    // The three schedules the depreciation chart plots.
    views::ScheduleGrid sgDouble;
    views::ScheduleGrid sgLine;
    views::ScheduleGrid sgSum;
    // Page 6, appraisal.
    QLabel* lblAppraise;
    data::DBComboBox* cbAppraiser;
    data::DBEdit* edAppraisalvalue;
    data::DBDateEdit* dtAppraisal;
    data::DBRichEdit* edAppraisalNotes;

    // Menus.
    QMenu* File1;
    QMenu* N7Edit1;
    QMenu* Filter1;
    QMenu* View2;
    QMenu* Options1;
    QMenu* Language1;
    QMenu* Help1;
    QMenu* Markedrecords1;
    QMenu* Personalitems1;
    QMenu* Insureditems1;
    QAction* All1;
    QAction* Marked1;
    QAction* UnMarked1;
    QAction* All2;
    QAction* Personal1;
    QAction* Nonpersonal1;
    QAction* All3;
    QAction* Insure1;
    QAction* Noninsure1;
    QAction* Advanced1;
    QAction* Clearallfilters1;
    QAction* Markallitemrecords1;
    QAction* Clearallmarks1;
    // The filter's condition list, shared by the quick filters and the advanced dialog.
    views::FilterList wwFilterDialog1;
    QAction* Exit1;
    QAction* Help2;
    QAction* Clearwhenadding1;
    QAction* Showflybyhints1;
    QAction* AddItem1;
    QAction* DeleteItem1;
    QAction* NextItem1;
    QAction* PreviousItems1;
    QAction* NextTab1;
    QAction* PreviousTab1;
    QList<QAction*> tabEntries;  // InformationTab1 ... AppraisalTab1

    // The item page's page titles (Part of the item summary).
    void SetInfo();
    // The item summary on the Details page.
    void FillMemo();
    // The depreciation schedules of the current item.
    void DoDepreciation();
    void RadioGroup1Click();

public slots:
    void FormCreate();
    void FormShow();
    void Exit1Click();
    void Help2Click();
    void Timer1Timer();
    void EsTile1MouseMove();

    // Item editing.
    void btAddClick();
    void btSaveClick();
    void btCancelClick();
    void btDeleteClick();
    void btNextClick();
    void PreviousItems1Click();
    void dsItemsStateChange();
    void dsItemsDataChange(int field);
    void TabSet1Change();
    void TabSet1Click();
    void NextTab1Click();
    void PreviousTab1Click();
    void Showflybyhints1Click();
    // Choice lists.
    void DefaultLocations1Click(QObject* sender);
    // The lookup window.
    void btLookupClick();
    // Filters and marks.
    void ApplyTheFilter();
    bool IsFilterOn() const;
    void ToggleFilter();
    bool MarkUnmarkAll(bool mark);
    void Advanced1Click();
    void Clearallfilters1Click();
    void Markallitemrecords1Click();
    void Clearallmarks1Click();
    // Password lock.
    void btPassOKClick();
    void btPassCancelClick();
    void Setpassword1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void FormCloseQuery(bool& canClose);
    void FormClose();

signals:
    // The window has closed for good; the program ends.
    void closed();

private:
    void buildLayout();
    void buildPages();
    void buildMenus();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});
    QLabel* fieldLabel(QWidget* page, const QString& text, int x, int y, int w, QWidget* buddy = nullptr);
    QLabel* pageTitle(QWidget* page, const char* name, const QString& text);
    void endProgram(int code);
    bool openItems();
    void selectTab(int index);
    void tblItemsNewRecord(table::Table& t);
    void tblItemsBeforePost(table::Table& t);
    table::PostErrorAction tblItemsPostError(table::Table& t, const table::Error& e);
    void guarded(const std::function<void()>& command);
    void rememberTypedChoices();
    // Shows the filter groups' entries in force: each group's choice and the submenu's mark.
    void showFilterChoices();
    void versionCheckReminder();

    TFrmReport* m_report = nullptr;
    QString m_helpFile;
    QRandomGenerator m_random;  // the sponsor panel draws from it
    QWidget* m_splash = nullptr;
    std::function<void(int)> m_exitHook;
    bool m_shown = false;
    bool m_terminated = false;
    bool m_showHints = true;
    // The eight choice lists: each drop-down and "Edit" menu entry with its list.
    QList<std::pair<data::DBComboBox*, int>> m_listCombos;  // in loading order, with the list kind
    QHash<QObject*, int> m_listEntries;                     // menu entry -> list kind
    QList<QAction*> m_filterChoices;  // the entry in force in each filter group, as applied
    std::unique_ptr<safety::PasswordLock> m_lock;
    QHash<QAction*, bool> m_enabledBeforeLock;
    QList<app::GradientShadow*> m_shadows;
};
