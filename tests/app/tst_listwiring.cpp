// How the main window wires its eight choice lists, its keys and its new-item copy: each list
// file to its drop-down, its "Edit" entry and its double-click; what a save remembers; what an
// editor visit keeps; which keys reach their commands from inside a field.

#include "support/app.h"
#include "support/items.h"

#include "platform/data/dbimage.h"
#include "platform/imaging/graphic.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::stored;
#include <stdexcept>

using ui::Button;
using ui::MessageKind;

namespace {

const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

// The eight lists as the user meets them, in the order the window loads them.
struct ListWiring {
    const char* file;
    const char* dropDown;
    const char* field;
    const char* editEntry;
    const char* editorTitle;
    bool remembered;  // a value typed and saved joins the list
    bool hint;        // the drop-down tells how to edit its choices
};

const ListWiring kLists[] = {
    {"CCATEG.TXT", "cbCategory", "Category", "Categories1", "Default Categories", true, true},
    {"CPURCH.TXT", "cbPurchase", "PurchaseMethod", "DefaultMethodsofPurchase1",
     "Default Methods of Purchase", true, true},
    {"CLOCAT.TXT", "cbLocation", "Location", "DefaultLocations1", "Default Locations", true, true},
    {"CPAT.TXT", "cbPurchasedAt", "WherePurchased", "PurchaseLocation1",
     "Default Purchase Locations", true, true},
    {"COWNER.TXT", "cbOwner", "Owner", "Owners1", "Default Owners", true, true},
    {"CHEIR.TXT", "cbHeir", "Heir", "Heirs1", "Default Heirs", true, true},
    {"CCOND.TXT", "cbCondition", "Condition", "Condition1", "Default Condition", false, true},
    {"CAPPR.TXT", "cbAppraiser", "AppraisedBy", "Appraisers1", "Default Appraisers", false, false},
};

const ListWiring* wiringOf(const QString& file) {
    for (const ListWiring& l : kLists)
        if (file == QLatin1String(l.file))
            return &l;
    throw std::logic_error("no such list file");
}

table::Table* itemsOf(const TfrmMain& w) {
    return &fixture::items(w);
}

QString listPath(const QString& folder, const char* file) {
    return folder + QLatin1Char('/') + QLatin1String(file);
}

void writeLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write a list file");
    for (const QString& line : lines) f.write(line.toUtf8() + "\r\n");
}

// The file's lines; "<missing>" when there is no file.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList choicesOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Brings the page holding the control to the front, as a click on its tab does.
void showPageOf(TfrmMain& w, QWidget* control) {
    auto* notebook = child<QStackedWidget>(w, "Notebook1");
    QWidget* page = control;
    while (page && page->parentWidget() != notebook) page = page->parentWidget();
    child<QTabBar>(w, "TabSet1")->setCurrentIndex(notebook->indexOf(page));
}

void typeInto(TfrmMain& w, QComboBox* box, const QString& text) {
    showPageOf(w, box);
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), text);
}

// Runs the steps in the list editor opened by the command, then closes it with "Close". Returns
// the editor's title and entries as it showed them, or nothing when no editor opened.
struct EditorSeen {
    bool opened = false;
    QString title;
    QStringList entries;
};
EditorSeen visitEditor(const std::function<void()>& command) {
    EditorSeen seen;
    // Look for the editor until it is there: the command may run the event loop before it
    // opens, or leave it to open afterwards.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* editor = QApplication::activeModalWidget();
        if (!editor)
            return;
        poll.stop();
        if (editor->objectName() == QLatin1String("FrmDefault")) {
            seen.opened = true;
            seen.title = child<QLabel>(*editor, "LblTitle")->text();
            auto* list = child<QListWidget>(*editor, "LbDefault");
            for (int i = 0; i < list->count(); ++i) seen.entries << list->item(i)->text();
            child<QPushButton>(*editor, "BtnClose")->click();
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    command();
    // A double click opens the editor once it has been handled.
    if (!QTest::qWaitFor([&] { return !poll.isActive(); }, 5000))
        poll.stop();  // no window came
    return seen;
}

void doubleClick(TfrmMain& w, QComboBox* box) {
    showPageOf(w, box);
    QTest::mouseDClick(box->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
}

void addItem(const QString& folder, const QString& name, const QVariantMap& values = {}) {
    QVariantMap all = values;
    all.insert(QStringLiteral("ItemName"), name);
    fixture::addItem(folder, all);
}

void addListRows() {
    QTest::addColumn<QString>("file");
    for (const ListWiring& l : kLists) QTest::newRow(l.file) << QString::fromLatin1(l.file);
}

}  // namespace

class TestListWiring : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;
    QString folder() const { return m_env->path(); }

    // Every list file holds two lines naming it, out of alphabetical order.
    void writeAllLists() {
        for (const ListWiring& l : kLists)
            writeLines(listPath(folder(), l.file),
                       {QStringLiteral("%1 b").arg(l.file), QStringLiteral("%1 a").arg(l.file)});
    }
    static QStringList unsorted(const ListWiring& l) {
        return {QStringLiteral("%1 b").arg(l.file), QStringLiteral("%1 a").arg(l.file)};
    }
    static QStringList sorted(const ListWiring& l) {
        return {QStringLiteral("%1 a").arg(l.file), QStringLiteral("%1 b").arg(l.file)};
    }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() { m_env.reset(); }

    void startUpLoadsEachListIntoItsDropDown_data() { addListRows(); }
    void startUpLoadsEachListIntoItsDropDown() {
        QFETCH(QString, file);
        const ListWiring& l = *wiringOf(file);
        writeAllLists();
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        auto* box = child<QComboBox>(w, l.dropDown);
        QCOMPARE(choicesOf(box), unsorted(l));
        QVERIFY(box->isEditable());
        QCOMPARE(box->maxVisibleItems(), 8);
        QCOMPARE(box->toolTip(),
                 l.hint ? QStringLiteral("Double click to edit drop-down choices.  "
                                         "Alt+DownArrow to access choices from keyboard")
                        : QString());
    }

    // The "Edit" entry and the drop-down's double click open the editor on the list's own file,
    // write it back sorted, and reload that drop-down alone.
    void editorOpensItsFileAndRefreshesItsDropDown_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("byDoubleClick");
        for (const ListWiring& l : kLists) {
            QTest::addRow("%s from the Edit menu", l.file) << QString::fromLatin1(l.file) << false;
            QTest::addRow("%s by double click", l.file) << QString::fromLatin1(l.file) << true;
        }
    }
    void editorOpensItsFileAndRefreshesItsDropDown() {
        QFETCH(QString, file);
        QFETCH(bool, byDoubleClick);
        const ListWiring& l = *wiringOf(file);
        writeAllLists();
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        auto* box = child<QComboBox>(w, l.dropDown);
        const EditorSeen seen = visitEditor([&] {
            if (byDoubleClick)
                doubleClick(w, box);
            else
                child<QAction>(w, l.editEntry)->trigger();
        });
        QVERIFY(seen.opened);
        QCOMPARE(seen.title, QString::fromLatin1(l.editorTitle));
        QCOMPARE(seen.entries, sorted(l));
        for (const ListWiring& other : kLists) {
            const bool visited = &other == &l;
            QCOMPARE(fileLines(listPath(folder(), other.file)),
                     visited ? sorted(other) : unsorted(other));
            QCOMPARE(choicesOf(child<QComboBox>(w, other.dropDown)),
                     visited ? sorted(other) : unsorted(other));
        }
    }

    // After the attempt to post, whether it was refused or not, the six learning drop-downs add
    // their typed values to their lists; condition and appraiser never do.
    void typedValuesAreRememberedWhetherThePostSucceedsOrNot_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("posted") << false;
        QTest::newRow("refused as a duplicate") << true;
    }
    void typedValuesAreRememberedWhetherThePostSucceedsOrNot() {
        QFETCH(bool, refused);
        addItem(folder(), QStringLiteral("Chair"), {{"Model", "A"}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<QLineEdit>(w, "edName"), refused ? "chair" : "Stool");
        QTest::keyClicks(child<QLineEdit>(w, "edModel"), "a");
        for (const ListWiring& l : kLists)
            typeInto(w, child<QComboBox>(w, l.dropDown), QStringLiteral("New %1").arg(l.field));
        if (refused)
            dialogs.expectMessage(MessageKind::Error,
                                  QStringLiteral("Duplicate item name.  Change the item name."));
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(itemsOf(w)->state(), refused ? table::State::Insert : table::State::Browse);
        for (const ListWiring& l : kLists) {
            const QString typed = QStringLiteral("New %1").arg(l.field);
            QCOMPARE(fileLines(listPath(folder(), l.file)),
                     l.remembered ? QStringList{typed} : QStringList{"<missing>"});
            auto* box = child<QComboBox>(w, l.dropDown);
            QCOMPARE(choicesOf(box), l.remembered ? QStringList{typed} : QStringList{});
            QCOMPARE(box->currentText(), typed);  // the item keeps every typed value
            QCOMPARE(itemsOf(w)->asString(QString::fromLatin1(l.field)), typed);
        }
    }

    // The editor reloads the drop-down's choices; the value typed into it for the item being
    // edited stays, and is what the save stores.
    void editorVisitKeepsTheUnsavedValue_data() {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("visited");  // the list file whose editor is visited
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("editing, own list") << false << "CLOCAT.TXT" << false;
        QTest::newRow("editing, own list by double click") << false << "CLOCAT.TXT" << true;
        QTest::newRow("inserting, own list") << true << "CLOCAT.TXT" << false;
        QTest::newRow("editing, another list") << false << "CCATEG.TXT" << false;
        QTest::newRow("inserting, condition") << true << "CCOND.TXT" << true;
    }
    void editorVisitKeepsTheUnsavedValue() {
        QFETCH(bool, inserting);
        QFETCH(QString, visited);
        QFETCH(bool, byDoubleClick);
        const ListWiring& l = *wiringOf(visited);
        addItem(folder(), QStringLiteral("Chair"), {{"Location", "Hall"}, {"Condition", "Good"}});
        writeLines(listPath(folder(), "CLOCAT.TXT"), {"Hall", "Attic"});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        if (inserting) {
            child<QPushButton>(w, "btAdd")->click();
            QTest::keyClicks(child<QLineEdit>(w, "edName"), "Stool");
        }
        auto* location = child<QComboBox>(w, "cbLocation");
        auto* condition = child<QComboBox>(w, "cbCondition");
        location->setFocus();
        location->lineEdit()->selectAll();
        QTest::keyClicks(location->lineEdit(), "Garage");
        condition->setFocus();
        condition->lineEdit()->selectAll();
        QTest::keyClicks(condition->lineEdit(), "Worn");
        const table::State state = inserting ? table::State::Insert : table::State::Edit;
        QCOMPARE(itemsOf(w)->state(), state);

        const EditorSeen seen = visitEditor([&] {
            if (byDoubleClick)
                doubleClick(w, child<QComboBox>(w, l.dropDown));
            else
                child<QAction>(w, l.editEntry)->trigger();
        });
        QVERIFY(seen.opened);
        QCOMPARE(itemsOf(w)->state(), state);
        QCOMPARE(location->currentText(), QStringLiteral("Garage"));
        QCOMPARE(condition->currentText(), QStringLiteral("Worn"));
        if (visited == "CLOCAT.TXT")
            QCOMPARE(choicesOf(location), (QStringList{"Attic", "Hall"}));  // reloaded, sorted

        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(itemsOf(w)->state(), table::State::Browse);
        const QString name = inserting ? QStringLiteral("Stool") : QStringLiteral("Chair");
        QCOMPARE(stored(folder(), name, "Location"), QVariant("Garage"));
        QCOMPARE(stored(folder(), name, "Condition"), QVariant("Worn"));
        QVERIFY(choicesOf(location).contains(QStringLiteral("Garage")));
    }

    // The window's keys reach their commands while the focus is in a text field or in the notes
    // editor: Escape cancels an edit, PgDn and PgUp move between items, Ctrl+N and Ctrl+P between
    // tabs.
    void keysReachTheirCommandsFromInsideFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        for (const char* field : {"edSerial", "edNotes"})
            for (const char* key : {"Escape", "PgDn", "PgUp", "Ctrl+N", "Ctrl+P"})
                QTest::addRow("%s in %s", key, field) << field << key;
    }
    void keysReachTheirCommandsFromInsideFields() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        for (const char* name : {"Chair", "Desk", "Lamp"}) addItem(folder(), name);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        table::Table* items = itemsOf(w);
        child<QAction>(w, "NextItem1")->trigger();
        QCOMPARE(items->asString("ItemName"), QStringLiteral("Desk"));
        auto* control = child<QWidget>(w, field.toLatin1().constData());
        showPageOf(w, control);
        auto* tabs = child<QTabBar>(w, "TabSet1");
        const int tab = tabs->currentIndex();
        control->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == control || control->isAncestorOf(focus));

        if (key == "Escape") {
            QTest::keyClicks(focus, "x");
            QCOMPARE(items->state(), table::State::Edit);
            dialogs.expectMessage(MessageKind::Information, QStringLiteral("Cancel Changes?"),
                                  Button::Yes);
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY(dialogs.pending().isEmpty());
            QCOMPARE(items->state(), table::State::Browse);
            QVERIFY(items->isNull(field == "edSerial" ? "SerialNo" : "Notes"));
        } else if (key == "PgDn" || key == "PgUp") {
            QTest::keyClick(focus, key == "PgDn" ? Qt::Key_PageDown : Qt::Key_PageUp);
            QCOMPARE(items->asString("ItemName"),
                     key == "PgDn" ? QStringLiteral("Lamp") : QStringLiteral("Chair"));
            QCOMPARE(items->state(), table::State::Browse);
        } else {
            QTest::keyClick(focus, key == "Ctrl+N" ? Qt::Key_N : Qt::Key_P, Qt::ControlModifier);
            const int moved = (tab + (key == "Ctrl+N" ? 1 : 6)) % 7;
            QCOMPARE(tabs->currentIndex(), moved);
            QCOMPARE(child<QStackedWidget>(w, "Notebook1")->currentIndex(), moved);
            QCOMPARE(items->asString("ItemName"), QStringLiteral("Desk"));
        }
    }

    // With "Clear fields when adding new items" off, a new item copies every field of the
    // current one, its notes, appraisal notes and picture included.
    void newItemCopiesThePictureAndTheNotes() {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.setPixel(1, 1, qRgb(200, 10, 10));
        const QByteArray graphic = imaging::encodeStoredImage(picture);
        const QByteArray notes = "{\\rtf1\\ansi Bought in Paris\\par}";
        const QByteArray appraisal = "{\\rtf1\\ansi Seen by Ann\\par}";
        addItem(folder(), QStringLiteral("Lamp"),
                {{"Model", "A"},
                 {"Location", "Hall"},
                 {"Notes", notes},
                 {"AppraisalNotes", appraisal},
                 {"Graphic", graphic}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "Clearwhenadding1")->trigger();
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<QLineEdit>(w, "edName"), "Lamp 2");
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(itemsOf(w)->state(), table::State::Browse);
        QCOMPARE(stored(folder(), "Lamp 2", "Location"), QVariant("Hall"));
        QCOMPARE(stored(folder(), "Lamp 2", "Notes").toByteArray(), notes);
        QCOMPARE(stored(folder(), "Lamp 2", "AppraisalNotes").toByteArray(), appraisal);
        QCOMPARE(stored(folder(), "Lamp 2", "Graphic").toByteArray(), graphic);
        QVERIFY(stored(folder(), "Lamp 2", "Model").toString().isEmpty());
        // The copy's page shows them too.
        QCOMPARE(child<QTextEdit>(w, "edNotes")->toPlainText(), QStringLiteral("Bought in Paris"));
        QCOMPARE(child<data::DBImage>(w, "db1")->image().pixel(1, 1), qRgb(200, 10, 10));
    }
};

QTEST_MAIN(TestListWiring)
#include "tst_listwiring.moc"
