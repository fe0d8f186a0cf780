#pragma once

#include "platform/ui/dialogs.h"
#include "reports/criteria.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

namespace report {
class Pages;
}
namespace table {
class Record;
class Table;
}  // namespace table
namespace ui {
class RadioGroup;
}

namespace reports {
class ReportLayout;
// A fresh layout of the catalogue entry at `index` (0 to 9).
std::unique_ptr<ReportLayout> CreateReportLayout(int index);
}  // namespace reports

// The report selection window. It lives for the whole run; showing it resets the sort lists, the
// catalogue choice and the pick lists, and keeps the other choices of the run.
class TFrmReport : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReport(QWidget* parent = nullptr);
    ~TFrmReport() override;

    // The main window's inventory cursor: its fields fill the sort lists, its folder is where
    // the reports read the items.
    void setItemsTable(table::Table* items) { m_items = items; }

    // Shows the prepared pages; the program's own opens the print preview modally. Tests put
    // another in its place.
    using Previewer = std::function<void(report::Pages& pages, const QString& title)>;
    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }

    // The window's choices as the filter and the description read them.
    reports::ReportCriteria criteria() const;
    bool qryItemsFilterRecord(const table::Record& row) const;
    void DescribeReportCriteria(QStringList& lines) const;

    void FormShow();
    void ListBox1Click();
    void cbThenClick();
    void cbFilterClick();
    void Selectall1Click();
    void Clearall1Click();
    void btFontClick();
    void BtnPrintClick();
    void AdjustScreenHeight();
    void ReadReportFontSettings();
    void SaveReportFontSettings();
    static void PlSetAll(QListWidget* list, bool on);
    static void PlSelectAll(QListWidget* list) { PlSetAll(list, true); }

    const ui::FontChoice& reportFont() const { return m_font; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the handler through the one guard whenever the sender signals.
    template <class Sender, class Signal>
    void on(Sender* sender, Signal signal, void (TFrmReport::*handler)());

    QListWidget* pickList(int criterion) const { return m_lists[criterion]; }
    bool isPickList(const QWidget* widget) const;

    table::Table* m_items = nullptr;
    Previewer m_previewer;
    ui::FontChoice m_font;

    QGroupBox* grWhich;
    QListWidget* ListBox1;
    QGroupBox* grSort;
    QComboBox* ComboSort;
    QComboBox* cbThen;
    QComboBox* cbSort2;
    QCheckBox* cbDescending;
    QCheckBox* cbFilter;
    QPushButton* btFont;
    QGroupBox* grInclude;
    QTabWidget* PageControl1;
    ui::RadioGroup* rgInsured;
    ui::RadioGroup* rgPersonal;
    ui::RadioGroup* rgMarked;
    std::array<QCheckBox*, reports::kCriterionCount> m_checks{};
    std::array<QListWidget*, reports::kCriterionCount> m_lists{};
    QMenu* PopupMenu1;
    QPushButton* BtnPrint;
    QPushButton* BtnClose;
};

// Reports2Click of the main window: places the selection window with its top at the main
// window's top, centred across the screen, and shows it modally.
int ShowReportSelection(TFrmReport& window, QWidget& mainWindow, table::Table& tblItems);
