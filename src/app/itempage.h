#pragma once

// The item page: the six notebook pages of the main window with their bound controls, the list
// drop-downs, the page titles, the item summary and the depreciation schedules. The controls are
// laid out from one table; the drop-downs follow inventory::kKinds.

#include "inventory/kind.h"
#include "views/depreciation.h"

#include <QStackedWidget>

#include <array>

class QLabel;
class QTableWidget;
class QTextEdit;

namespace core {
class Commands;
}
namespace data {
class DataSource;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBImage;
}  // namespace data
namespace documents {
class DocumentsPage;
}
namespace ui {
class RadioGroup;
}

namespace app {

class ItemPage : public QStackedWidget {
    Q_OBJECT

public:
    enum Page { Basic, Details, Notes, Picture, Depreciation, Appraisal, Documents, PageCount };

    ItemPage(data::DataSource* source, QWidget* parent = nullptr);

    // Adds the "Edit" menu's eight list entries.
    void registerCommands(core::Commands& commands);

    // The drop-down that offers the kind's list.
    data::DBComboBox* listCombo(inventory::Kind kind) const { return m_lists[std::size_t(kind)]; }
    // Fills every drop-down from its list file, in the order of inventory::kKinds; a list that
    // cannot be read is reported and the others still load.
    void loadLists();
    // Adds the values typed into the drop-downs to their lists. Condition and appraiser are
    // offered but not learned.
    void rememberTypedChoices();
    // Opens the list editor of the kind and refreshes its drop-down.
    void DefaultLocations1Click(inventory::Kind kind);

    // Puts the focus in the item name.
    void focusName();
    // The item name as it stands in its box, typed or not.
    QString nameText() const;

    // The page titles with the current item's name.
    void SetInfo();
    // The item summary on the Details page.
    void FillMemo();
    // The depreciation schedules of the current item; false when they could not be calculated.
    bool DoDepreciation();
    void RadioGroup1Click();
    // Opens the depreciation chart of the current item, when its schedules can be calculated.
    void BtnLineGraphClick();
    // The three schedules the depreciation chart plots.
    const views::ScheduleGrid& sgDouble() const { return m_double; }
    const views::ScheduleGrid& sgLine() const { return m_line; }
    const views::ScheduleGrid& sgSum() const { return m_sum; }
    // The Documents page.
    documents::DocumentsPage* documentsPage() const { return m_documents; }
    // Makes the image the current item's picture, as pasting it on the Picture page does.
    bool setItemPicture(const QImage& image);

private:
    void build();
    // Every move to another record and every change of a field: the schedules, then the page
    // titles and the summary.
    void dsItemsDataChange();

    data::DataSource* m_source;
    std::array<data::DBComboBox*, inventory::kKinds.size()> m_lists{};
    data::DBEdit* m_name = nullptr;
    data::DBDateEdit* m_purchaseDate = nullptr;
    QLabel* m_detailTitle = nullptr;
    QLabel* m_notesTitle = nullptr;
    QLabel* m_pictureTitle = nullptr;
    QLabel* m_depreciationTitle = nullptr;
    QLabel* m_appraisalTitle = nullptr;
    QTextEdit* m_summary = nullptr;
    ui::RadioGroup* m_method = nullptr;
    QTableWidget* m_schedule = nullptr;
    QLabel* m_noSchedule = nullptr;
    views::ScheduleGrid m_double;
    views::ScheduleGrid m_line;
    views::ScheduleGrid m_sum;
    documents::DocumentsPage* m_documents = nullptr;
    data::DBImage* m_picture = nullptr;
};

}  // namespace app
