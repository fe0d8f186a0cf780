/*
 * Checks which texts core::translateForm changes and which it leaves alone. Form builds one window
 * holding a control of every kind and maps a name to a lambda that reads that control's current
 * text, so each kinds row looks up its reader by its data tag. The bracketing lookup wraps every
 * text it receives, which makes an untranslated text, a single translation and a double
 * translation easy to tell apart. Other tests check that nothing changes while translation is off,
 * that a separate window is left for its own call, and that a real table gives stable results.
 * cleanup switches translation off and removes the lookup after every test.
 */
#include "core/translation.h"
#include "platform/table/table.h"
#include "platform/ui/radiogroup.h"
#include "support/langfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>

// Stand-ins for the report and data-aware classes, known to the translation by class name.
namespace report {
// The text lives only in the Q_PROPERTY member, with no setter or display, so the form reads it
// back through property("text") after translation.
class QRLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
public:
    explicit QRLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {}
    QString m_text;
};
class QRSysData : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
public:
    explicit QRSysData(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {}
    QString m_text;
};
}  // namespace report

namespace data {
// Adds nothing to QCheckBox except a namespaced class name; its row expects the same single
// bracketing as the plain check box.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};
}  // namespace data

namespace {

// A QLabel under another class name; the "shaded label" row expects it to be translated like any
// plain label.
class ShadedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A window holding one control of every kind, and the texts it shows, by name.
class Form {
public:
    // Every control is parented to window, so destroying window frees them all. The lambdas
    // capture raw pointers by value and are only valid while window lives.
    Form() : window(std::make_unique<QWidget>()) {
        QWidget* w = window.get();
        w->setWindowTitle(QStringLiteral("Belongo"));
        auto* layout = new QVBoxLayout(w);

        auto* bar = new QMenuBar(w);
        QMenu* file = bar->addMenu(QStringLiteral("File"));
        QAction* exit = file->addAction(QStringLiteral("E&xit"));
        exit->setToolTip(QStringLiteral("Ends the program"));
        QMenu* tabs = file->addMenu(QStringLiteral("Tabs"));
        QAction* nextTab = tabs->addAction(QStringLiteral("Next Tab"));
        layout->setMenuBar(bar);

        auto* toolbar = new QToolBar(w);
        QAction* save = toolbar->addAction(QStringLiteral("Save"));
        // The tool button the toolbar made for save. Both the action row and the button row expect
        // "<Save>", so the button's text must come from the translated action and not be wrapped
        // again.
        auto* saveButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(save));
        layout->addWidget(toolbar);

        auto* add = new QPushButton(QStringLiteral("&New Item"), w);
        add->setToolTip(QStringLiteral("Adds an item"));
        auto* tool = new QToolButton(w);
        tool->setText(QStringLiteral("Tool"));
        // A navigator button: made before its action, which carries the hint.
        auto* navFirst = new QToolButton(w);
        auto* first = new QAction(QStringLiteral("First"), w);
        first->setToolTip(QStringLiteral("Move to first record"));
        // setDefaultAction makes the button take its text and tool tip from the action and refresh
        // them whenever the action changes.
        navFirst->setDefaultAction(first);
        auto* label = new QLabel(QStringLiteral("Item Na&me:"), w);
        auto* shaded = new ShadedLabel(QStringLiteral("Belongo"), w);
        // Its row expects "", not "<>", so an empty text must never be passed to the lookup.
        auto* empty = new QLabel(w);
        auto* pages = new QTabWidget(w);
        pages->addTab(new QWidget, QStringLiteral("Basic Information"));
        pages->addTab(new QWidget, QStringLiteral("Details"));
        auto* list = new QListWidget(w);
        list->addItems({QStringLiteral("Kitchen"), QStringLiteral("Attic")});
        auto* method = new ui::RadioGroup(QStringLiteral("Type"), w);
        method->setItems({QStringLiteral("Straight Line"), QStringLiteral("Sum-of-Years")});
        auto* box = new QGroupBox(QStringLiteral("Dates"), w);
        auto* check = new QCheckBox(QStringLiteral("Plain check"), w);
        auto* dbCheck = new data::DBCheckBox(QStringLiteral("&Insured?"), w);
        auto* radio = new QRadioButton(QStringLiteral("Plain radio"), w);
        auto* edit = new QLineEdit(QStringLiteral("Lamp"), w);
        edit->setToolTip(QStringLiteral("Item name must be unique"));
        auto* combo = new QComboBox(w);
        combo->addItems({QStringLiteral("Garage"), QStringLiteral("Cellar")});
        // A drop-down of the program's own words, chosen by index.
        auto* words = new QComboBox(w);
        // Index 0 is empty and stays "" after translation, while the current entry at index 1
        // becomes "<Then>".
        words->addItems({QString(), QStringLiteral("Then")});
        words->setCurrentIndex(1);
        // Marks this drop-down as holding the program's own words; combo above is not marked, and
        // its items stay as they are.
        core::setTranslatedItems(words);
        auto* memo = new QTextEdit(QStringLiteral("Notes"), w);
        // The "grid cell" row expects "Year" unchanged, so cells of a table widget are not
        // translated.
        auto* grid = new QTableWidget(1, 1, w);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Year")));
        auto* qrLabel = new report::QRLabel(QStringLiteral("Item Detail Report"), w);
        auto* qrSys = new report::QRSysData(QStringLiteral("Page"), w);
        for (QWidget* c : std::initializer_list<QWidget*>{
                 add,   tool,    navFirst, label, shaded, empty, pages, list, method,  box,
                 check, dbCheck, radio,    edit,  combo,  words, memo,  grid, qrLabel, qrSys})
            layout->addWidget(c);

        // Keys must be spelled exactly like the data tags in kinds_data. A tag with no matching
        // key reads "<no such control>", and the comparison fails.
        texts = {
            {"window title", [=] { return w->windowTitle(); }},
            {"menu title", [=] { return file->title(); }},
            {"menu entry", [=] { return exit->text(); }},
            {"menu entry's tool tip", [=] { return exit->toolTip(); }},
            {"submenu title", [=] { return tabs->title(); }},
            {"submenu entry", [=] { return nextTab->text(); }},
            {"toolbar action", [=] { return save->text(); }},
            {"toolbar button", [=] { return saveButton->text(); }},
            {"push button", [=] { return add->text(); }},
            {"push button's hint", [=] { return add->toolTip(); }},
            {"tool button", [=] { return tool->text(); }},
            {"tool button without hint", [=] { return tool->toolTip(); }},
            {"tool button of an action", [=] { return navFirst->text(); }},
            {"its hint", [=] { return navFirst->toolTip(); }},
            {"its hint after the action changes",
             [=] {
                 // Toggling enabled emits the action's changed signal, so the button re-reads its
                 // tool tip from the action. The row still expects "<Move to first record>",
                 // bracketed once.
                 first->setEnabled(!first->isEnabled());
                 return navFirst->toolTip();
             }},
            {"label", [=] { return label->text(); }},
            {"shaded label", [=] { return shaded->text(); }},
            {"empty label", [=] { return empty->text(); }},
            {"first tab", [=] { return pages->tabText(0); }},
            {"second tab", [=] { return pages->tabText(1); }},
            {"first list item", [=] { return list->item(0)->text(); }},
            {"second list item", [=] { return list->item(1)->text(); }},
            {"first radio group item", [=] { return method->items().value(0); }},
            {"second radio group item", [=] { return method->items().value(1); }},
            {"radio group's button", [=] { return method->button(0)->text(); }},
            {"radio group title", [=] { return method->title(); }},
            {"group box title", [=] { return box->title(); }},
            {"plain check box", [=] { return check->text(); }},
            {"data-aware check box", [=] { return dbCheck->text(); }},
            {"plain radio button", [=] { return radio->text(); }},
            {"line edit", [=] { return edit->text(); }},
            {"line edit's hint", [=] { return edit->toolTip(); }},
            {"drop-down item", [=] { return combo->itemText(0); }},
            {"drop-down text", [=] { return combo->currentText(); }},
            {"empty entry of a drop-down of words", [=] { return words->itemText(0); }},
            {"drop-down of words", [=] { return words->currentText(); }},
            {"memo", [=] { return memo->toPlainText(); }},
            {"grid cell", [=] { return grid->item(0, 0)->text(); }},
            {"report label", [=] { return qrLabel->property("text").toString(); }},
            {"report system field", [=] { return qrSys->property("text").toString(); }},
        };
    }

    // Runs the reader when called, so the result reflects the control's state after translation
    // rather than at construction.
    QString text(const char* what) const {
        const auto it = texts.find(what);
        return it == texts.end() ? QStringLiteral("<no such control>") : it->second();
    }

    std::unique_ptr<QWidget> window;
    std::map<std::string, std::function<QString()>> texts;
};

// Translates every text there is, so that a text translated twice shows it.
std::optional<QString> bracketAll(const QString& english) {
    // Never returns an empty optional. "File" becomes "<File>", and a text translated twice would
    // show as "<<File>>".
    return QStringLiteral("<%1>").arg(english);
}

}  // namespace

class TestTranslateForm : public QObject {
    Q_OBJECT

private slots:
    // Resets the shared translation state so the next test starts with translation off and no
    // lookup installed.
    void cleanup() {
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
    }

    // Rows are grouped by outcome: texts the lookup must wrap once, then texts that must come back
    // exactly as they were built.
    void kinds_data() {
        QTest::addColumn<QString>("shown");
        // Translated, each exactly once.
        QTest::newRow("menu title") << "<File>";
        QTest::newRow("menu entry") << "<E&xit>";
        QTest::newRow("submenu title") << "<Tabs>";
        QTest::newRow("submenu entry") << "<Next Tab>";
        QTest::newRow("toolbar action") << "<Save>";
        QTest::newRow("toolbar button") << "<Save>";
        QTest::newRow("push button") << "<&New Item>";
        QTest::newRow("push button's hint") << "<Adds an item>";
        QTest::newRow("tool button") << "<Tool>";
        QTest::newRow("tool button of an action") << "<First>";
        QTest::newRow("its hint") << "<Move to first record>";
        QTest::newRow("its hint after the action changes") << "<Move to first record>";
        QTest::newRow("label") << "<Item Na&me:>";
        QTest::newRow("shaded label") << "<Belongo>";
        QTest::newRow("first tab") << "<Basic Information>";
        QTest::newRow("second tab") << "<Details>";
        QTest::newRow("first list item") << "<Kitchen>";
        QTest::newRow("second list item") << "<Attic>";
        QTest::newRow("first radio group item") << "<Straight Line>";
        QTest::newRow("second radio group item") << "<Sum-of-Years>";
        QTest::newRow("radio group's button") << "<Straight Line>";
        QTest::newRow("data-aware check box") << "<&Insured?>";
        QTest::newRow("radio group title") << "<Type>";
        QTest::newRow("group box title") << "<Dates>";
        QTest::newRow("plain check box") << "<Plain check>";
        QTest::newRow("plain radio button") << "<Plain radio>";
        QTest::newRow("drop-down of words") << "<Then>";
        QTest::newRow("line edit's hint") << "<Item name must be unique>";
        QTest::newRow("report label") << "<Item Detail Report>";
        QTest::newRow("report system field") << "<Page>";
        // Left as they are.
        QTest::newRow("window title") << "Belongo";
        QTest::newRow("menu entry's tool tip") << "Ends the program";
        QTest::newRow("tool button without hint") << "";
        QTest::newRow("empty label") << "";
        QTest::newRow("line edit") << "Lamp";
        QTest::newRow("drop-down item") << "Garage";  // values, not words of the program
        QTest::newRow("drop-down text") << "Garage";
        QTest::newRow("empty entry of a drop-down of words") << "";
        QTest::newRow("memo") << "Notes";
        QTest::newRow("grid cell") << "Year";
    }
    // A fresh Form for every row, so no earlier translation can leak in. The lookup and the switch
    // are both set before translateForm runs.
    void kinds() {
        QFETCH(QString, shown);
        Form form;
        core::setTranslationLookup(bracketAll);
        core::setLangOpen(true);
        core::translateForm(form.window.get());
        QCOMPARE(form.text(QTest::currentDataTag()), shown);
    }

    // Installs the lookup but never switches translation on. Any reader returning a text that
    // starts with '<' fails, and the failure message names that control.
    void offChangesNothing() {
        Form form;
        core::setTranslationLookup(bracketAll);
        core::translateForm(form.window.get());
        for (const auto& [what, text] : form.texts)
            QVERIFY2(!text().startsWith(u'<'), what.c_str());
    }

    // Start-up translates the main window and then the report window it owns; a translation
    // that is itself a key would change twice if the first pass reached into the second window.
    void childWindowsAreTranslatedOnTheirOwn_data() {
        // Runs the same checks with the child window made as a QDialog and as a widget flagged
        // Qt::Window.
        QTest::addColumn<bool>("dialog");
        QTest::newRow("dialog") << true;
        QTest::newRow("plain top-level window") << false;
    }
    void childWindowsAreTranslatedOnTheirOwn() {
        QFETCH(bool, dialog);
        QWidget window;
        auto* own = new QLabel(QStringLiteral("Name"), &window);
        auto* panel = new QWidget(&window);
        auto* inPanel = new QLabel(QStringLiteral("Cost"), panel);
        // With Qt::Window, a widget becomes a top-level window even though it has a parent; a
        // QDialog is a window by default.
        QWidget* child = dialog ? new QDialog(&window) : new QWidget(&window, Qt::Window);
        auto* childLabel = new QLabel(QStringLiteral("Sort"), child);
        auto* childAction = new QAction(QStringLiteral("&OK"), child);
        auto* grandChild = new QDialog(child);
        auto* grandChildButton = new QPushButton(QStringLiteral("Close"), grandChild);
        // A menu pops up as a window, but belongs to the one that opens it.
        auto* menu = new QMenu(QStringLiteral("File"), &window);
        // Collects the six texts in a fixed order, so a single comparison shows after each pass
        // which controls have been reached.
        const auto shown = [&] {
            return QStringList{own->text(),         inPanel->text(),          childLabel->text(),
                               childAction->text(), grandChildButton->text(), menu->title()};
        };
        core::setTranslationLookup(bracketAll);
        core::setLangOpen(true);

        // The first pass reaches own, inPanel (inside a plain child panel) and the menu, but stops
        // at child. child's label, child's action and grandChild's button stay English.
        core::translateForm(&window);
        QCOMPARE(shown(), (QStringList{"<Name>", "<Cost>", "Sort", "&OK", "Close", "<File>"}));
        // Translating child reaches its label and its action but stops again at the nested dialog.
        // The window's texts keep exactly one pair of brackets.
        core::translateForm(child);
        QCOMPARE(shown(), (QStringList{"<Name>", "<Cost>", "<Sort>", "<&OK>", "Close", "<File>"}));
        // Only the innermost dialog's button is still English before this call; afterwards every
        // text is bracketed exactly once.
        core::translateForm(grandChild);
        QCOMPARE(shown(),
                 (QStringList{"<Name>", "<Cost>", "<Sort>", "<&OK>", "<Close>", "<File>"}));
    }

    // Uses a real table instead of the bracketing lookup, so only entries the table holds can
    // change.
    void throughTheTable() {
        QTemporaryDir dir;
        fixture::makeTable(dir.path(), {
                                           {QStringLiteral("File"), QStringLiteral("Datei")},
                                           {QStringLiteral("E&xit"), QStringLiteral("&Beenden")},
                                           {QStringLiteral("Help"), QStringLiteral("Hilfe")},
                                           {QStringLiteral("Notes - %s"), QString()},
                                           {QStringLiteral("Cancel"), QStringLiteral("Abbrechen")},
                                       });
        table::Table lang;
        lang.setDatabaseName(dir.path());
        lang.setTableName(QStringLiteral("lang.dat"));
        lang.open();
        // The table is attached before translation is switched on, and it is opened before either.
        core::attachTranslationTable(&lang);
        core::setLangOpen(true);

        QWidget window;
        auto* bar = new QMenuBar(&window);
        QMenu* file = bar->addMenu(QStringLiteral("File"));
        QAction* exit = file->addAction(QStringLiteral("E&xit"));
        QAction* help = file->addAction(QStringLiteral("&Help"));
        auto* notes = new QLabel(QStringLiteral("Notes - %s"), &window);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        auto* cancelBlank = new QPushButton(QStringLiteral("Cancel "), &window);
        const auto shown = [&] {
            return QStringList{file->title(), exit->text(),   help->text(),
                               notes->text(), cancel->text(), cancelBlank->text()};
        };

        // Traced: "File" and "E&xit" match keys and become "Datei" and "&Beenden". "&Help" stays,
        // because the key is "Help". "Notes - %s" stays, because its stored translation is empty.
        // "Cancel " stays, because the trailing blank stops it matching "Cancel".
        core::translateForm(&window);
        const QStringList once = shown();
        QCOMPARE(once,
                 (QStringList{"Datei", "&Beenden", "&Help", "Notes - %s", "Abbrechen", "Cancel "}));
        // A second pass must change nothing: none of the translated texts is itself a key in this
        // table, so they all come back as they were.
        core::translateForm(&window);
        QCOMPARE(shown(), once);
    }
};

// Creates the QApplication that QWidget-based tests need and runs every private slot in
// declaration order.
QTEST_MAIN(TestTranslateForm)
#include "tst_translateform.moc"
