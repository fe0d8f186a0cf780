#include "lookup.h"

#include "core/translation.h"
#include "inventory/fields.h"
#include "lookupmodel.h"
#include "platform/data/datasource.h"
#include "platform/data/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

namespace views {

namespace {

QString sortEntryText(const table::IndexDef& index) {
    if (index.fields.isEmpty())
        return {};
    return index.descending ? index.fields.first() + QStringLiteral(" - Desc")
                            : index.fields.first();
}

// Flags as check boxes in the middle of the cell that toggle with one click or the space bar;
// the cost in a line edit that takes numbers only.
class LookupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!LookupModel::isFlag(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem box = opt;
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
        r.moveCenter(option.rect.center());
        box.rect = r;
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= box.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!LookupModel::isFlag(index.column()))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton ||
                    !option.rect.contains(mouse->position().toPoint()))
                    return false;
                break;
            }
            case QEvent::MouseButtonDblClick:
                return true;  // the first click of it toggled already
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key != Qt::Key_Space && key != Qt::Key_Select)
                    return false;
                break;
            }
            default:
                return false;
        }
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != LookupModel::OriginalCost)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        auto* validator = new data::NumberValidator(editor);
        validator->setRange(-DBL_MAX, DBL_MAX);
        editor->setValidator(validator);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && index.column() == LookupModel::OriginalCost) {
            // The rows are read again after any change of the table; what is being typed stays.
            if (!line->isModified())
                line->setText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && index.column() == LookupModel::OriginalCost) {
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

}  // namespace

QVector<SortOrderEntry> sortOrderEntries(const QVector<table::IndexDef>& indexes) {
    QVector<SortOrderEntry> entries;
    for (const table::IndexDef& index : indexes) {
        const QString text = sortEntryText(index);
        if (text.isEmpty())
            continue;
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [&](const SortOrderEntry& e) { return e.text == text; });
        if (!listed)
            entries.append({text, index.name});
    }
    return entries;
}

int columnWidth(const QFontMetrics& metrics, int characters) {
    return characters * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
}

int columnWidth(const QTableView& grid, int column) {
    const int byCharacters =
        columnWidth(grid.fontMetrics(), LookupModel::widthInCharacters(column));
    // A narrow column is still as wide as its title.
    const QHeaderView* titles = grid.horizontalHeader();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
    return std::max(byCharacters, titles->fontMetrics().horizontalAdvance(title) + 2 * margin);
}

// LookupGrid

LookupGrid::LookupGrid(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(true);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(false);
    indicator->setHighlightSections(false);
    fitToFont();
    // The selected cell stays highlighted while the focus is elsewhere.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    setItemDelegate(new LookupDelegate(this));
}

void LookupGrid::fitToFont() {
    QHeaderView* indicator = verticalHeader();
    indicator->setDefaultSectionSize(fontMetrics().height() + 6);
    indicator->setFixedWidth(fontMetrics().horizontalAdvance(QChar(0x25B6)) + 10);
}

void LookupGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToFont();
}

void LookupGrid::commitEditor() {
    if (!editing())
        return;
    const QModelIndex index = currentIndex();
    QPointer<QWidget> editor = indexWidget(index);
    if (!editor)
        return;
    commitData(editor);
    // The post may have closed it already, when the item moved to another row.
    if (editor && editing() && indexWidget(index) == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void LookupGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        emit deleteRequested();
        return;
    }
    if (key == Qt::Key_Insert) {
        event->accept();  // the grid does not add items
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !editing()) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
            event->accept();
            edit(current);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace views

// TfrmLookup

TfrmLookup::TfrmLookup(table::Table* tblItems, QWidget* parent)
    : QDialog(parent), m_table(tblItems) {
    setObjectName(QStringLiteral("frmLookup"));
    setWindowTitle(QStringLiteral("Lookup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(610, 385);
    // The grid's widths are counted in characters of an 8-point sans face. "MS Sans Serif" is no
    // face here, and asking for it first would let the font matcher choose a wider one; the
    // metric-compatible Liberation Sans keeps every column inside the window.
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(11);
    setFont(face);

    m_model = new views::LookupModel(tblItems, this);
    if (tblItems && tblItems->active()) {
        m_indexes =
            table::files::definition(tblItems->databaseName(), tblItems->tableName()).indexes;
        m_sortEntries = views::sortOrderEntries(m_indexes);
    }

    grid = new views::LookupGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(m_model);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Label1 = new QLabel(QStringLiteral("&Sort Order:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 70, 17);
    wwKeyCombo1 = new QComboBox(Panel1);
    wwKeyCombo1->setObjectName(QStringLiteral("wwKeyCombo1"));
    wwKeyCombo1->setGeometry(80, 9, 145, 23);
    for (const views::SortOrderEntry& e : m_sortEntries) wwKeyCombo1->addItem(e.text);
    Label1->setBuddy(wwKeyCombo1);
    btMark = new QPushButton(QStringLiteral("&Mark/Unmark"), Panel1);
    btMark->setObjectName(QStringLiteral("btMark"));
    btMark->resize(90, 25);
    btOK = new QPushButton(QStringLiteral("&OK"), Panel1);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->resize(75, 25);
    // Return belongs to the grid; only Escape presses "&OK".
    btMark->setAutoDefault(false);
    btOK->setAutoDefault(false);
    Panel1->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid, 1);
    layout->addWidget(Panel1);

    connect(btOK, &QPushButton::clicked, this, &TfrmLookup::btOKClick);
    connect(btMark, &QPushButton::clicked, this, &TfrmLookup::btMarkClick);
    connect(wwKeyCombo1, &QComboBox::activated, this, &TfrmLookup::wwKeyCombo1Change);
    connect(grid, &views::LookupGrid::deleteRequested, this, &TfrmLookup::gridDeleteRecord);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current); });
    connect(m_model, &views::LookupModel::currentRowChanged, this, &TfrmLookup::showCursorRow);
    grid->viewport()->installEventFilter(this);

    // The program's style sheet keeps a window's font from reaching its controls, so each
    // control is given the face itself, before the columns are measured in it.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(face);
    for (int c = 0; c < views::LookupModel::ColumnCount; ++c)
        grid->setColumnWidth(c, views::columnWidth(*grid, c));
    // Added later, by showDocumentCounts, in the same face; the window grows by their width, so
    // that every column stays inside it.
    connect(m_model, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                int added = 0;
                for (int c = first; c <= last; ++c) {
                    grid->setColumnWidth(c, views::columnWidth(*grid, c));
                    added += grid->columnWidth(c);
                }
                resize(width() + added, height());
            });

    selectCurrentSortEntry();
    showCursorRow(m_model->currentRow());
    grid->setFocus();
}

TfrmLookup::~TfrmLookup() {
    // A window freed while still open keeps its typed cost too; afterwards nothing may reach it.
    grid->commitEditor();
    disconnect(m_model, nullptr, this, nullptr);
    grid->selectionModel()->disconnect(this);
}

void TfrmLookup::FormShow() {
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    Panel1Resize();
    const QModelIndex current = grid->currentIndex();
    if (current.isValid())
        grid->scrollTo(current);
}

void TfrmLookup::Panel1Resize() {
    btOK->move(Panel1->width() - 7 - btOK->width(), 8);
    btMark->move(btOK->x() - 5 - btMark->width(), 8);
}

void TfrmLookup::btOKClick() {
    accept();
}

void TfrmLookup::done(int result) {
    grid->commitEditor();
    QDialog::done(result);
}

void TfrmLookup::btMarkClick() {
    table::Table* t = m_table;
    if (!t || !t->active())
        return;
    if (!t->editing() && m_model->currentRow() < 0)
        return;  // no item to mark
    // The item page does not follow each step; it reloads once when the controls return.
    t->disableControls();
    try {
        ui::guarded([t] {
            const QString& field = inventory::fieldName(inventory::Field::Marked);
            t->edit();
            t->setValue(field, !t->asBoolean(field));
            t->post();
        });
    } catch (...) {
        t->enableControls();
        throw;
    }
    t->enableControls();
}

void TfrmLookup::wwKeyCombo1Change(int entry) {
    if (entry < 0 || entry >= m_sortEntries.size() || !m_table || !m_table->active())
        return;
    const QString name = m_sortEntries[entry].indexName;
    if (name.compare(m_table->indexName(), Qt::CaseInsensitive) != 0)
        ui::guarded([&] { m_table->setIndexName(name); });
    selectCurrentSortEntry();  // a refused switch shows the order still in force
    const QModelIndex current = grid->currentIndex();
    if (current.isValid())
        grid->scrollTo(current);
}

void TfrmLookup::showDocumentCounts(QHash<qint64, int> counts) {
    m_model->setDocumentCounts(std::move(counts));
}

void TfrmLookup::gridDeleteRecord() {
    table::Table* t = m_table;
    if (!t || !t->active())
        return;
    if (!t->editing() && m_model->currentRow() < 0)
        return;  // nothing to delete
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                 core::translate(QStringLiteral("Delete record?")),
                                 ui::Buttons::OkCancel) != ui::Button::Ok)
        return;
    ui::guarded([this, t] {
        if (m_deleteRecord)
            m_deleteRecord();
        else
            t->deleteRecord();
    });
}

void TfrmLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmLookup::keyPressEvent(QKeyEvent* event) {
    // "&OK" is the window's cancel button: Escape presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        btOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmLookup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        Panel1Resize();
    } else if (watched == grid->viewport() && event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        btOKClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLookup::gridCurrentChanged(const QModelIndex& current) {
    if (m_syncing || !current.isValid() || current.row() == m_model->currentRow())
        return;
    ui::guarded([&] { m_model->moveTo(current.row()); });
    // A move the table refused (an edit that cannot be posted) leaves the cursor where it was;
    // the grid goes back to it once the view has finished with the click or key.
    if (m_model->currentRow() != current.row())
        QMetaObject::invokeMethod(
            this, [this] { showCursorRow(m_model->currentRow()); }, Qt::QueuedConnection);
}

void TfrmLookup::showCursorRow(int row) {
    if (grid->editing()) {
        // A cost being handed over has moved its item: the editor closes first, then the grid
        // follows the item.
        QMetaObject::invokeMethod(
            this, [this] { showCursorRow(m_model->currentRow()); }, Qt::QueuedConnection);
        return;
    }
    m_syncing = true;
    QItemSelectionModel* selection = grid->selectionModel();
    if (row < 0) {
        // No current cell, and none chosen for the grid when it takes the focus: that would
        // move the cursor away from a new item being added.
        grid->setCurrentIndex(QModelIndex());
        selection->clear();
    } else {
        const int column = std::max(grid->currentIndex().column(), 0);
        const QModelIndex index = m_model->index(row, column);
        if (grid->currentIndex() != index || !selection->isSelected(index))
            grid->setCurrentIndex(index);
    }
    m_syncing = false;
}

void TfrmLookup::selectCurrentSortEntry() {
    if (!m_table || !m_table->active())
        return;
    for (const table::IndexDef& index : m_indexes) {
        if (index.name.compare(m_table->indexName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString text = views::sortOrderEntries({index}).value(0).text;
        const QSignalBlocker block(wwKeyCombo1);
        wwKeyCombo1->setCurrentIndex(
            wwKeyCombo1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        return;
    }
}
