/*
 * Qt Test cases for the report selection window, each built on a fresh Inventory fixture and
 * inspected through child widgets looked up by object name. The cases check the controls as
 * created, captions passed through a translation table, and what showing the window again resets
 * or keeps. They also check that the Select all and Clear all actions act on the focused list,
 * that the height follows the filter checkbox, that the report font round-trips through settings
 * and the font dialog, that a refused sort order is reported, and where the window is placed.
 */
#include "reportfixture.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/ui/radiogroup.h"
#include "support/langfixture.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

using fixture::Inventory;

namespace {

// Gathers every row's text in list order, so a whole list can be compared with one QStringList.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

// Counts the selected rows: isSelected() is a bool, so each row adds 0 or 1.
int selectedCount(const QListWidget* list) {
    int n = 0;
    for (int i = 0; i < list->count(); ++i) n += list->item(i)->isSelected();
    return n;
}

}  // namespace

class TestFrmReport : public QObject {
    Q_OBJECT

private slots:
    // Checks the state before the window is first shown. There are ten reports, and cbThen has two
    // entries with "Then" second. Each of the three radio groups has three choices and starts on
    // the first. grInclude and cbSort2 stay hidden until their controls turn them on.
    void controlsAsCreated() {
        Inventory inv;
        TFrmReport& w = inv.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Belongo"));
        // Row 4 of the report list is the notes report; the same index is passed to chooseReport
        // and preview elsewhere.
        QCOMPARE(texts(inv.child<QListWidget>("ListBox1")).size(), 10);
        QCOMPARE(texts(inv.child<QListWidget>("ListBox1")).at(4),
                 QStringLiteral("Notes Report (items with notes only)"));
        QComboBox* then = inv.child<QComboBox>("cbThen");
        QCOMPARE(then->count(), 2);
        QCOMPARE(then->itemText(1), QStringLiteral("Then"));
        QCOMPARE(inv.child<QPushButton>("BtnPrint")->text(), QStringLiteral("Preview"));
        QVERIFY(inv.child<QPushButton>("BtnPrint")->isDefault());
        QTabWidget* pages = inv.child<QTabWidget>("PageControl1");
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(0), QStringLiteral("Insured/Personal/Marked"));
        QCOMPARE(pages->tabText(3), QStringLiteral("Owner/Heir"));
        for (const char* group : {"rgInsured", "rgPersonal", "rgMarked"}) {
            QCOMPARE(inv.child<ui::RadioGroup>(group)->itemIndex(), 0);
            QCOMPARE(inv.child<ui::RadioGroup>(group)->count(), 3);
        }
        QVERIFY(inv.child<QGroupBox>("grInclude")->isHidden());
        QVERIFY(inv.child<QComboBox>("cbSort2")->isHidden());
    }

    // Through a German table: the window's own words change, the field names it sorts by do
    // not, and "Then" still shows the second sort field in its translated form.
    void captionsGoThroughTheTranslationTable() {
        // The table also maps "ItemName", so the later checks prove that field names in the sort
        // lists are not looked up even when a translation exists.
        Inventory inv;
        QTemporaryDir dir;
        fixture::makeTable(dir.path(),
                           {{"&Which Report ", "&Welcher Bericht"},
                            {"Sort Report By:", "Bericht sortieren nach:"},
                            {"Then", "Dann"},
                            {"Descending order?", "Absteigende Reihenfolge?"},
                            {"&Select items?", "Gegenstände &auswählen?"},
                            {"Include selected items with the following characteristics :",
                             "Ausgewählte Gegenstände mit folgenden Merkmalen einschließen:"},
                            {"Insured?", "Versichert?"},
                            {"Insured items only", "Nur versicherte Gegenstände"},
                            {"Categories?", "Kategorien?"},
                            {"Heir?", "Erbe?"},
                            {"ItemName", "Gegenstand"}});
        table::Table lang;
        lang.setDatabaseName(dir.path());
        lang.setTableName(QStringLiteral("lang.dat"));
        lang.open();
        // The table stays attached and lang stays open across show(), so anything filled in while
        // showing could also have been translated. Both are turned off afterwards so that later
        // tests run in English.
        core::attachTranslationTable(&lang);
        core::setLangOpen(true);
        core::translateForm(&inv.window);
        inv.window.show();
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);

        const QStringList shown{
            inv.child<QGroupBox>("grWhich")->title(),
            inv.child<QGroupBox>("grSort")->title(),
            inv.child<QComboBox>("cbThen")->itemText(1),
            inv.child<QCheckBox>("cbDescending")->text(),
            inv.child<QCheckBox>("cbFilter")->text(),
            inv.child<QGroupBox>("grInclude")->title(),
            inv.child<ui::RadioGroup>("rgInsured")->title(),
            inv.child<ui::RadioGroup>("rgInsured")->items().value(1),
            inv.child<QCheckBox>("cbCategories")->text(),
            inv.child<QCheckBox>("cbHeir")->text(),
        };
        QCOMPARE(shown, (QStringList{"&Welcher Bericht", "Bericht sortieren nach:", "Dann",
                                     "Absteigende Reihenfolge?", "Gegenstände &auswählen?",
                                     "Ausgewählte Gegenstände mit folgenden Merkmalen "
                                     "einschließen:",
                                     "Versichert?", "Nur versicherte Gegenstände", "Kategorien?",
                                     "Erbe?"}));
        // The first cbThen entry is empty, both before and after translation.
        QCOMPARE(inv.child<QComboBox>("cbThen")->itemText(0), QString());
        // Untranslated: the field names, filled in when the window shows.
        QCOMPARE(inv.child<QComboBox>("ComboSort")->currentText(), QStringLiteral("ItemName"));
        QCOMPARE(inv.child<QComboBox>("cbSort2")->itemText(0), QStringLiteral("ItemName"));

        QComboBox* then = inv.child<QComboBox>("cbThen");
        // The entry is chosen by its German text, so the visibility rule must go by the entry, not
        // by the English word "Then".
        then->setCurrentIndex(then->findText(QStringLiteral("Dann")));
        QVERIFY(inv.child<QComboBox>("cbSort2")->isVisible());
        QVERIFY(inv.window.criteria().sort2Visible);
    }

    // The first show fills the sort lists and the category list. The second show, after close(),
    // must reset both sort lists and the report row, reread the category file, and keep every
    // checkbox, cbThen and radio choice.
    void showingResetsSortListsAndKeepsChoices() {
        Inventory inv;
        inv.writeList("CCATEG.TXT", {"Books", "Tools"});
        TFrmReport& w = inv.window;
        w.show();
        QComboBox* sort = inv.child<QComboBox>("ComboSort");
        // The primary sort list offers 32 field names and starts on ItemName.
        QCOMPARE(sort->count(), 32);
        QCOMPARE(sort->currentText(), QStringLiteral("ItemName"));
        // Reports 1, 7 and 8 each move the primary sort to their grouping field; report 9 does not
        // change it.
        for (const auto& [report, field] :
             {std::pair{1, "Location"}, std::pair{7, "Category"}, std::pair{8, "Condition"}}) {
            inv.chooseReport(report);
            QCOMPARE(sort->currentText(), QString::fromLatin1(field));
        }
        inv.chooseReport(9);  // leaves the sort alone
        QCOMPARE(sort->currentText(), QStringLiteral("Condition"));

        inv.child<QComboBox>("cbThen")->setCurrentIndex(1);
        QVERIFY(inv.child<QComboBox>("cbSort2")->isVisibleTo(&w));
        inv.child<QComboBox>("cbSort2")->setCurrentIndex(3);
        inv.child<QCheckBox>("cbDescending")->setChecked(true);
        inv.child<QCheckBox>("cbFilter")->setChecked(true);
        inv.child<QCheckBox>("cbCategories")->setChecked(true);
        inv.child<ui::RadioGroup>("rgMarked")->setItemIndex(2);
        // The empty pick deselects every category. The file then gains a third entry, and the next
        // show must list all three, all selected, so the earlier pick is not restored.
        inv.pick("PLCategories", {});
        inv.writeList("CCATEG.TXT", {"Books", "Tools", "Toys"});
        w.close();

        w.show();
        QCOMPARE(sort->currentText(), QStringLiteral("ItemName"));
        QCOMPARE(inv.child<QComboBox>("cbSort2")->currentText(), QStringLiteral("ItemName"));
        QCOMPARE(inv.child<QListWidget>("ListBox1")->currentRow(), 0);
        QListWidget* categories = inv.child<QListWidget>("PLCategories");
        QCOMPARE(texts(categories), (QStringList{"Books", "Tools", "Toys"}));
        QCOMPARE(selectedCount(categories), 3);
        QCOMPARE(inv.child<QComboBox>("cbThen")->currentIndex(), 1);
        QVERIFY(inv.child<QCheckBox>("cbDescending")->isChecked());
        QVERIFY(inv.child<QCheckBox>("cbFilter")->isChecked());
        QVERIFY(inv.child<QGroupBox>("grInclude")->isVisibleTo(&w));
        QVERIFY(!categories->isHidden());
        QCOMPARE(inv.child<ui::RadioGroup>("rgMarked")->itemIndex(), 2);

        // Without "Then" the second list is hidden and back on its first field.
        inv.child<QComboBox>("cbThen")->setCurrentIndex(0);
        // Clearing "Then" hides the second list and puts it back on index 0, undoing the earlier
        // choice of index 3.
        QVERIFY(inv.child<QComboBox>("cbSort2")->isHidden());
        QCOMPARE(inv.child<QComboBox>("cbSort2")->currentIndex(), 0);
    }

    // A list file that was read once and then removed does not empty its list on the next show;
    // the entries from the earlier read remain.
    void missingListFileKeepsEntries() {
        Inventory inv;
        inv.writeList("CLOCAT.TXT", {"Attic"});
        inv.window.show();
        inv.window.close();
        QFile::remove(inv.path(QStringLiteral("CLOCAT.TXT")));
        inv.window.show();
        QCOMPARE(texts(inv.child<QListWidget>("PLLocations")), QStringList{"Attic"});
    }

    // The menu actions act on whichever list holds focus, and the window gives focus to a list
    // when the mouse moves over it.
    void selectAndClearActOnTheListUnderTheMouse() {
        Inventory inv;
        inv.writeList("CCATEG.TXT", {"Books", "Tools"});
        inv.writeList("CLOCAT.TXT", {"Attic", "Hall"});
        TFrmReport& w = inv.window;
        w.show();
        inv.child<QCheckBox>("cbFilter")->setChecked(true);
        inv.child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        inv.child<QCheckBox>("cbCategories")->setChecked(true);
        inv.child<QCheckBox>("cbLocations")->setChecked(true);
        QListWidget* categories = inv.child<QListWidget>("PLCategories");
        QListWidget* locations = inv.child<QListWidget>("PLLocations");
        // Without waiting for exposure, the synthetic mouse moves might not reach the viewport,
        // and the focus change would never come.
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QTest::mouseMove(locations->viewport(), QPoint(10, 10));
        // QTRY_COMPARE polls, because focus follows the mouse through the event loop rather than
        // at once.
        QTRY_COMPARE(w.focusWidget(), locations);
        inv.child<QAction>("Clearall1")->trigger();
        QCOMPARE(selectedCount(locations), 0);
        // The category list keeps both rows selected because checked lists start with every entry
        // selected, as the previous test also shows.
        QCOMPARE(selectedCount(categories), 2);

        QTest::mouseMove(categories->viewport(), QPoint(12, 12));
        QTRY_COMPARE(w.focusWidget(), categories);
        inv.child<QAction>("Clearall1")->trigger();
        QCOMPARE(selectedCount(categories), 0);
        inv.child<QAction>("Selectall1")->trigger();
        QCOMPARE(selectedCount(categories), 2);
        QCOMPARE(selectedCount(locations), 0);

        // On another control the menu does nothing.
        inv.child<QComboBox>("ComboSort")->setFocus();
        inv.child<QAction>("Selectall1")->trigger();
        QCOMPARE(selectedCount(locations), 0);
    }

    // QRect::bottom() is inclusive, so bottom() + 1 is the first row below a widget. The Preview
    // button sits 6 pixels below the lowest visible control: the filter checkbox, or grInclude
    // once it is shown. The window ends 5 pixels below the button, and Close shares the button's
    // y.
    void heightFollowsSelectItems() {
        Inventory inv;
        TFrmReport& w = inv.window;
        w.show();
        QPushButton* preview = inv.child<QPushButton>("BtnPrint");
        QCheckBox* filter = inv.child<QCheckBox>("cbFilter");
        QGroupBox* include = inv.child<QGroupBox>("grInclude");
        QCOMPARE(preview->y(), filter->geometry().bottom() + 1 + 6);
        QCOMPARE(w.height(), preview->geometry().bottom() + 1 + 5);
        filter->setChecked(true);
        QCOMPARE(preview->y(), include->geometry().bottom() + 1 + 6);
        QCOMPARE(w.height(), preview->geometry().bottom() + 1 + 5);
        QCOMPARE(inv.child<QPushButton>("BtnClose")->y(), preview->y());
    }

    void reportFontThroughDialogAndSettings() {
        Inventory inv;
        settings::RegIniFile store(core::RegKeyPath());
        store.writeString("reportfont", "labelfont", "Times New Roman");
        store.writeInteger("reportfont", "labelsize", 12);
        // Colours are stored with red in the low byte and blue in the high byte. The blue chosen
        // below is therefore written back as 0xff0000.
        store.writeInteger("reportfont", "labelcolor", 0x0000ff);  // red in the low byte
        // Style bits as these checks bear out: 2 is bold and 16 is strike-out when read; italic
        // with underline is written as 4 | 8.
        store.writeInteger("reportfont", "labelstyle", 2 | 16);
        inv.window.show();
        const ui::FontChoice read = inv.window.reportFont();
        QCOMPARE(read.font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(read.font.pointSize(), 12);
        QVERIFY(read.font.bold() && read.font.strikeOut() && !read.font.italic());
        QCOMPARE(read.color, QColor(Qt::red));

        QFont chosen(QStringLiteral("Arial"), 14);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        inv.dialogs.expectFont(ui::FontChoice{chosen, QColor(0, 0, 255)});
        // The fixture's dialog answers with the expected font, and the window takes it up; the
        // second click gets no font, and the stored values must still be the Arial ones.
        inv.window.btFontClick();
        inv.dialogs.expectFont(std::nullopt);  // Cancel keeps the font
        inv.window.btFontClick();
        // The assertions come after close(), which is when the chosen font is found in the store.
        inv.window.close();
        QCOMPARE(store.readString("reportfont", "labelfont", ""), QStringLiteral("Arial"));
        QCOMPARE(store.readInteger("reportfont", "labelsize", 0), 14);
        QCOMPARE(store.readInteger("reportfont", "labelcolor", 0), 0xff0000);
        QCOMPARE(store.readInteger("reportfont", "labelstyle", 0), 4 | 8);
    }

    // When no font keys are stored, the font is Arial 9 in black, not bold.
    void defaultReportFont() {
        Inventory inv;
        inv.window.show();
        QCOMPARE(inv.window.reportFont().font.family(), QStringLiteral("Arial"));
        QCOMPARE(inv.window.reportFont().font.pointSize(), 9);
        QCOMPARE(inv.window.reportFont().color, QColor(Qt::black));
        QVERIFY(!inv.window.reportFont().font.bold());
    }

    // A size of 0 falls back to 9 points, and a stored negative colour value still gives a valid
    // QColor.
    void damagedFontSettingsFallBack() {
        Inventory inv;
        settings::RegIniFile store(core::RegKeyPath());
        store.writeInteger("reportfont", "labelsize", 0);
        store.writeString("reportfont", "labelcolor", "-2147483640");  // a system colour
        inv.window.show();
        QCOMPARE(inv.window.reportFont().font.pointSize(), 9);
        QVERIFY(inv.window.reportFont().color.isValid());
    }

    // Ordering by a memo field is refused with an error message. pageCount stays -1, unlike the 0
    // of an empty report. The busy cursor is restored, and the expected message is used up. A
    // valid sort afterwards still produces the item detail preview.
    void refusedOrderIsReportedAndWindowStaysUsable() {
        Inventory inv;
        inv.add({{"ItemName", "Chair"}});
        inv.window.show();
        inv.setSort(QStringLiteral("Notes"));
        inv.dialogs.expectMessage(
            ui::MessageKind::Error,
            QStringLiteral("The query cannot order by the memo or graphic field Notes."));
        inv.child<QPushButton>("BtnPrint")->click();
        QCOMPARE(inv.pageCount, -1);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(inv.dialogs.pending().isEmpty());
        inv.setSort(QStringLiteral("Model"));
        QVERIFY(!inv.previewShown().isEmpty());
        QCOMPARE(inv.previewTitle, QStringLiteral("Item Detail Report"));
    }

    // The zero-delay timer fires once ShowReportSelection's modal loop runs, rejecting the window
    // so the call returns. The window is then centred across the screen width and aligned with the
    // main window's top; on a 1920-pixel screen, a 400-pixel-wide window lands at x = 760.
    void placedAtTheMainWindowsTopAndCentred() {
        Inventory inv;
        QWidget main;
        main.setGeometry(40, 70, 300, 200);
        main.show();
        QTimer::singleShot(0, &inv.window, [&] { inv.window.reject(); });
        ShowReportSelection(inv.window, main, inv.items());
        const int screenWidth = main.screen()->geometry().width();
        QCOMPARE(inv.window.x(), (screenWidth - inv.window.width()) / 2);
        QCOMPARE(inv.window.y(), main.y());
    }
};

QTEST_MAIN(TestFrmReport)
#include "tst_frmreport.moc"
