/*
 * Builds a temporary folder holding an empty items table, points the program's exe folder and
 * settings root at it, installs scripted dialogs, and opens the report window on that table. The
 * window's previewer is replaced by one that records the title and page count and writes the pages
 * to a PDF. Tests add rows and choice lists, set the window's controls by object name, then call
 * preview to get each page's text read back from that PDF. The destructor puts the replaced global
 * settings back.
 */
#pragma once

// A folder with an items table and choice lists, the selection window on it, and its reports
// written to PDF instead of being previewed.

#include "core/createNew.h"
#include "inventory/fields.h"
#include "support/objects.h"
#include "support/pdf.h"

#include "platform/report/pages.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"
#include "reports/Invrep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <utility>

namespace fixture {

// Returns the first word whose text matches exactly; if none does it warns and returns an empty
// Word, so the test goes on and fails on its value.
inline Word firstWord(const QList<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text)
            return w;
    qWarning("no word %s", qPrintable(text));
    return {};
}

// Formats as the tests expect them, whatever the machine's locale.
inline void useUsFormats() {
    // Sets both Qt's default locale and the program's own format settings, since reports can read
    // either.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    sys::formatSettings().shortDateFormat = QStringLiteral("M/d/yyyy");
    sys::formatSettings().longTimeFormat = QStringLiteral("h:mm:ss AP");
    sys::formatSettings().decimalSeparator = QLatin1Char('.');
}

class Inventory {
public:
    Inventory() {
        // The replaced dialogs are kept so the destructor can restore them.
        m_previousDialogs = ui::setDialogs(&dialogs);
        sys::setExeFolder(m_dir.path());
        sys::setSettingsRoot(m_dir.filePath(QStringLiteral("settings")));
        table::files::create(m_dir.path(), QStringLiteral("items"),
                             inventory::ItemsTableDef(false));
        m_items.setDatabaseName(m_dir.path());
        m_items.setTableName(QString::fromLatin1(core::kItemsTable));
        m_items.open();
        window.setItemsTable(&m_items);
        // Captures this; title and page count are recorded on every preview, but a PDF is written
        // only when there is at least one page.
        window.setPreviewer([this](report::Pages& pages, const QString& title) {
            previewTitle = title;
            pageCount = pages.pageCount();
            if (pageCount > 0)
                pages.writePdf(pdf);
        });
    }
    ~Inventory() {
        ui::setDialogs(m_previousDialogs);
        sys::setExeFolder({});
        sys::setSettingsRoot({});
    }

    void add(std::initializer_list<std::pair<const char*, QVariant>> values) {
        m_items.insert();
        // Each call adds one row; fields are set by name, and post stores the row.
        for (const auto& [name, value] : values) m_items.setValue(QString::fromLatin1(name), value);
        m_items.post();
    }
    void writeList(const char* fileName, const QStringList& lines) {
        QFile file(m_dir.filePath(QString::fromLatin1(fileName)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Lines are joined with CR LF, encoded as UTF-8, with no line end after the last.
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }

    template <typename T>
    T* child(const char* name) {
        return fixture::child<T>(window, name);
    }
    void chooseReport(int index) {
        QListWidget* list = child<QListWidget>("ListBox1");
        list->setCurrentRow(index);
        // setCurrentRow doesn't emit itemClicked, so the click signal is sent by hand to run the
        // window's handler.
        emit list->itemClicked(list->item(index));
    }
    void setSort(const QString& field) {
        QComboBox* box = child<QComboBox>("ComboSort");
        // If the field isn't listed, findText gives -1 and the box ends with no current item.
        box->setCurrentIndex(box->findText(field));
    }
    // Selects exactly the entries of a pick list that are named.
    void pick(const char* list, const QStringList& chosen) {
        QListWidget* l = child<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(chosen.contains(l->item(i)->text()));
    }

    // Runs "Preview" on the chosen report and returns the pages' text.
    QStringList preview(int index) {
        if (!window.isVisible())
            window.show();
        chooseReport(index);
        return previewShown();
    }
    QStringList previewShown() {
        // The old PDF is removed and pageCount reset so a result from an earlier run can't pass;
        // if the previewer never runs, the count stays -1 and an empty list is returned.
        QFile::remove(pdf);
        pageCount = -1;
        window.BtnPrintClick();
        return pageCount > 0 ? pdfPages(pdf) : QStringList();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    table::Table& items() { return m_items; }

private:
    QTemporaryDir m_dir;
    table::Table m_items;
    ui::Dialogs* m_previousDialogs = nullptr;

public:
    ui::ScriptedDialogs dialogs;
    TFrmReport window;
    // The initializer uses m_dir, which is declared earlier and so already built.
    QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    QString previewTitle;
    int pageCount = -1;
};

}  // namespace fixture
