/*
 * Tests the list editor dialog TFrmDefault on its own and through lists::EditChoiceList, which
 * opens it for a drop-down's choice list and writes the result back to the list file. Before each
 * test, init points the executable folder at a temporary directory, so every list file a test
 * reads or writes lands there, and cleanup undoes that and any installed translation. Dialog tests
 * drive widgets with simulated clicks and keys, and ui::ScriptedDialogs scripts the message boxes
 * they expect. EditChoiceList blocks while the editor is modal, so those tests build a WhileOpen
 * first, which acts on the open editor from a zero-delay timer.
 */
#include "lists/Invdef.h"
#include "lists/choicelists.h"
#include "platform/system/folders.h"
#include "platform/ui/scripteddialogs.h"
#include "support/listfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// Registers ui::Button as a metatype so deleteAsks_data can use it as a data column.
Q_DECLARE_METATYPE(ui::Button)

namespace {

// Expected message texts, compared in full; noSelection checks the exact transcript line "Error
// [Ok]: " plus the text.
const QString kDuplicate = QStringLiteral("Duplicate item.  Item not added.");
const QString kNothingTyped = QStringLiteral("No item to add. Type in new item first.");
const QString kNoneToModify = QStringLiteral("No item selected. Select an item to modify.");
const QString kNoneToDelete = QStringLiteral("No item is selected. Select an item to delete.");

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types the text key by key; QTest::keyClicks takes Latin-1 only.
void type(QLineEdit* edit, const QString& text) {
    // Clearing first makes the typed text replace what Modify copied into the field, not append to
    // it.
    edit->clear();
    // The key code is the upper-cased character, which matches Qt::Key for Latin letters ('a'
    // gives Qt::Key_A with text "a"). For Cyrillic letters or blanks the code is just the code
    // point, and the event text carries the character the field inserts.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

bool panelOpen(const TFrmDefault& editor) {
    // isHidden reports only an explicit hide, so the panel's state reads the same after the editor
    // window itself has closed, as in enterAndEscape's last row.
    return !editor.Panel1->isHidden();
}

QStringList choicesOf(const QComboBox& dropdown) {
    QStringList choices;
    // Items in drop-down order, so comparisons also check the order EditChoiceList loaded them in.
    for (int i = 0; i < dropdown.count(); ++i) choices.append(dropdown.itemText(i));
    return choices;
}

// Acts on the list editor while EditChoiceList holds it open. An editor the action leaves open
// is closed, so that a failed check cannot hang the test; the timer dies with this object, so
// an editor that never opens leaves nothing pending.
class WhileOpen {
public:
    // The zero-interval timer fires on the next event-loop pass, which is the modal loop
    // EditChoiceList starts. The object must therefore be built before that call, and it must live
    // until the call returns.
    explicit WhileOpen(std::function<void(TFrmDefault&)> act) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [act = std::move(act)] {
            // The editor is found as the active modal widget; any other modal window, or none,
            // counts as a failure.
            auto* editor = qobject_cast<TFrmDefault*>(QApplication::activeModalWidget());
            // Before failing, every visible editor is rejected, so the modal loop ends and the
            // test returns instead of waiting forever.
            if (!editor) {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* open = qobject_cast<TFrmDefault*>(window); open && open->isVisible())
                        open->reject();
                QFAIL("the list editor is not the modal window");
            }
            // A failing QCOMPARE inside act returns from the lambda early; the guard still rejects
            // an editor act left open.
            const auto closeAnyway = qScopeGuard([editor] {
                if (editor->isVisible())
                    editor->reject();
            });
            act(*editor);
        });
        m_timer.start(0);
    }

private:
    // Owned by the object, so destroying WhileOpen stops a timer that never fired.
    QTimer m_timer;
};

}  // namespace

class TestInvdef : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves every test; init empties it between them.
    QTemporaryDir m_dir;

    // Resolves through the executable folder that init set, so the path lies inside m_dir.
    QString listPath(inventory::Kind kind) const { return lists::ChoiceListPath(kind); }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Must happen before any list path is computed, or ChoiceListPath would point at the real
        // executable folder.
        sys::setExeFolder(m_dir.path());
        // Only files are removed; a test that creates a folder, such as placeholderFails, removes
        // it itself.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }
    void cleanup() {
        // Undoes installGerman from the tests that call it, so later tests see untranslated texts.
        uninstallTranslation();
        sys::setExeFolder(QString());
    }

    void window() {
        TFrmDefault editor;
        QCOMPARE(editor.windowTitle(), "Belongo");
        // These object names are the ones the other tests reach through findChild or the editor's
        // members.
        for (const char* name : {"LblTitle", "LbDefault", "BtnAdd", "BtnEdit", "BtnDelete",
                                 "BtnClose", "Panel1", "EdAdd", "BtnSave", "BtnCancel"})
            QVERIFY2(editor.findChild<QWidget*>(QString::fromLatin1(name)), name);
        // The default button is the one a dialog triggers on Enter.
        QVERIFY(editor.BtnSave->isDefault());
        // Twenty characters; entryLength shows where this limit holds and where it does not.
        QCOMPARE(editor.EdAdd->maxLength(), 20);
    }

    // The window ends just below the list while browsing and shows the whole entry panel while
    // an entry is typed.
    void heights() {
        TFrmDefault editor;
        editor.show();
        // Bottom edge of a child in editor coordinates.
        const auto below = [&](const QWidget* w) { return w->y() + w->height(); };
        // The first layout leaves 4 pixels below the list, but after the panel closes the margin
        // is 5; the test pins both values.
        QCOMPARE(editor.height(), below(editor.LbDefault) + 4);
        QVERIFY(!panelOpen(editor));
        click(editor.BtnAdd);
        QVERIFY(panelOpen(editor));
        QCOMPARE(editor.height(), below(editor.Panel1) + 5);
        click(editor.BtnCancel);
        QCOMPARE(editor.height(), below(editor.LbDefault) + 5);
    }

    void sortsIgnoringCase() {
        TFrmDefault editor;
        editor.setEntries({"Kitchen", "attic", "Bedroom", "bath"});
        // Case-insensitive order puts "attic" and "bath" before "Bedroom"; plain code-unit order
        // would put every capitalised entry first.
        QCOMPARE(editor.entries(), (QStringList{"attic", "bath", "Bedroom", "Kitchen"}));
    }

    void save_data() {
        QTest::addColumn<QStringList>("entries");
        // A non-negative value is the row Modify is pressed on; the rows below use 0 to 2.
        QTest::addColumn<int>("modifyRow");  // -1: Add
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("stillTyping");
        const QStringList three{"attic", "Bedroom", "Kitchen"};
        QTest::newRow("add, sorted in") << QStringList{"Kitchen", "attic"} << -1 << "Bedroom"
                                        << "" << three << false;
        // Duplicates are found without regard to case, and the entry already in the list keeps its
        // spelling.
        QTest::newRow("add a case duplicate")
            << QStringList{"KITCHEN", "attic"} << -1 << "Kitchen" << kDuplicate
            << QStringList{"attic", "KITCHEN"} << false;
        QTest::newRow("add a Cyrillic case duplicate")
            << QStringList{QStringLiteral("Лампа")} << -1 << QStringLiteral("ЛАМПА") << kDuplicate
            << QStringList{QStringLiteral("Лампа")} << false;
        // Changing only the case of the entry being modified is allowed, so an entry is not
        // compared with itself.
        QTest::newRow("modify the letter case only")
            << QStringList{"attic", "Kitchen"} << 1 << "kitchen"
            << "" << QStringList{"attic", "kitchen"} << false;
        QTest::newRow("modify into another entry")
            << three << 2 << "bedroom" << kDuplicate << QStringList{"attic", "Bedroom"} << false;
        // Replacing "attic" with "Zoo" moves the new text to the end of the sorted list.
        QTest::newRow("modify and sort again")
            << three << 0 << "Zoo"
            << "" << QStringList{"Bedroom", "Kitchen", "Zoo"} << false;
        // Blank-only input counts as nothing typed, and the panel stays open so the entry can be
        // retyped.
        QTest::newRow("add three blanks") << three << -1 << "   " << kNothingTyped << three << true;
        QTest::newRow("add nothing") << three << -1 << "" << kNothingTyped << three << true;
        QTest::newRow("modify into blanks keeps the entry")
            << three << 1 << "  " << kNothingTyped << three << true;
        // Blanks are trimmed only for the emptiness test; " Den " is stored as typed and sorts
        // first, because a blank precedes the letters.
        QTest::newRow("blanks around a text are kept")
            << three << -1 << " Den "
            << "" << QStringList{" Den ", "attic", "Bedroom", "Kitchen"} << false;
    }
    void save() {
        QFETCH(QStringList, entries);
        QFETCH(int, modifyRow);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(bool, stillTyping);
        ui::ScriptedDialogs dialogs;
        // Rows without a message script no dialog at all.
        if (!message.isEmpty())
            dialogs.expectMessage(ui::MessageKind::Error, message);
        TFrmDefault editor;
        editor.setEntries(entries);
        editor.show();
        if (modifyRow < 0) {
            click(editor.BtnAdd);
        } else {
            editor.LbDefault->setCurrentRow(modifyRow);
            click(editor.BtnEdit);
            // Modify copies the selected entry into the field before anything is typed.
            QCOMPARE(editor.EdAdd->text(), editor.LbDefault->item(modifyRow)->text());
        }
        type(editor.EdAdd, typed);
        click(editor.BtnSave);
        QCOMPARE(editor.entries(), after);
        QCOMPARE(panelOpen(editor), stillTyping);
        // Add is disabled while the panel is open and enabled again once it closes.
        QCOMPARE(editor.BtnAdd->isEnabled(), !stillTyping);
    }

    // The entry replaced is the one Modify was pressed on, whatever is selected later.
    void modifyReplacesTheRememberedEntry() {
        TFrmDefault editor;
        editor.setEntries({"attic", "Bedroom", "Kitchen"});
        editor.show();
        editor.LbDefault->setCurrentRow(1);
        click(editor.BtnEdit);
        // Changing the selection after Modify must not change which entry Save replaces.
        editor.LbDefault->setCurrentRow(2);
        type(editor.EdAdd, QStringLiteral("Basement"));
        click(editor.BtnSave);
        QCOMPARE(editor.entries(), (QStringList{"attic", "Basement", "Kitchen"}));
    }

    void entryLength() {
        TFrmDefault editor;
        const QString longEntry(30, u'y');
        editor.setEntries({longEntry});
        editor.show();

        click(editor.BtnAdd);
        // Twenty-five keys are typed, but the field stops at 20 characters.
        type(editor.EdAdd, QString(25, u'x'));
        QCOMPARE(editor.EdAdd->text(), QString(20, u'x'));
        click(editor.BtnSave);
        // The twenty x's sort before the thirty y's.
        QCOMPARE(editor.entries(), (QStringList{QString(20, u'x'), longEntry}));

        // A longer entry from a file is not cut by modifying it.
        editor.LbDefault->setCurrentRow(1);
        click(editor.BtnEdit);
        // All 30 characters are shown, so the 20-character limit does not apply while a longer
        // entry is modified.
        QCOMPARE(editor.EdAdd->text(), longEntry);
        click(editor.BtnSave);
        QCOMPARE(editor.entries(), (QStringList{QString(20, u'x'), longEntry}));

        click(editor.BtnAdd);
        type(editor.EdAdd, QString(25, u'z'));
        // The limit is back for the next Add.
        QCOMPARE(editor.EdAdd->text().size(), 20);
    }

    void noSelection_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("modify") << QStringList{"attic"} << "BtnEdit" << kNoneToModify;
        // The same message appears when the list is empty and nothing can be selected.
        QTest::newRow("modify, empty list") << QStringList{} << "BtnEdit" << kNoneToModify;
        QTest::newRow("delete") << QStringList{"attic"} << "BtnDelete" << kNoneToDelete;
        QTest::newRow("delete, empty list") << QStringList{} << "BtnDelete" << kNoneToDelete;
    }
    void noSelection() {
        QFETCH(QStringList, entries);
        QFETCH(QString, button);
        QFETCH(QString, message);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Error, message);
        TFrmDefault editor;
        editor.setEntries(entries);
        editor.show();
        click(editor.findChild<QPushButton*>(button));
        // A warning beep comes before the error box, which offers only OK.
        QCOMPARE(dialogs.transcript(), (QStringList{"beep Warning", "Error [Ok]: " + message}));
        QVERIFY(!panelOpen(editor));
        // Nothing changes: no panel opens and no entry is removed.
        QCOMPARE(editor.entries(), entries);
    }

    void deleteAsks_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("question");
        QTest::addColumn<ui::Button>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes") << false << "Delete Kitchen. Are you sure?" << ui::Button::Yes
                             << QStringList{"attic", "Bedroom"};
        QTest::newRow("no") << false << "Delete Kitchen. Are you sure?" << ui::Button::No
                            << QStringList{"attic", "Bedroom", "Kitchen"};
        // The format string, not the finished sentence, is looked up in the translation, and the
        // entry name then replaces %s.
        QTest::newRow("translated, then filled")
            << true << QStringLiteral("Kitchen wirklich löschen?") << ui::Button::Yes
            << QStringList{"attic", "Bedroom"};
    }
    void deleteAsks() {
        QFETCH(bool, german);
        QFETCH(QString, question);
        QFETCH(ui::Button, answer);
        QFETCH(QStringList, after);
        if (german)
            installGerman({{"Delete %s. Are you sure?", QStringLiteral("%s wirklich löschen?")}});
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation, question, answer);
        TFrmDefault editor;
        editor.setEntries({"attic", "Bedroom", "Kitchen"});
        editor.show();
        editor.LbDefault->setCurrentRow(2);
        click(editor.BtnDelete);
        // The confirmation offers Yes and No buttons.
        QCOMPARE(dialogs.events().first().buttons, ui::Buttons::YesNo);
        QCOMPARE(editor.entries(), after);
        if (answer == ui::Button::Yes) {
            // Nothing is selected after a deletion: a second Delete asks for a selection instead
            // of taking the neighbour.
            dialogs.expectMessage(ui::MessageKind::Error, kNoneToDelete);
            click(editor.BtnDelete);
            QCOMPARE(editor.entries(), after);
        }
    }

    void keyDeleteDeletes() {
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation, "Delete attic. Are you sure?",
                              ui::Button::Yes);
        TFrmDefault editor;
        editor.setEntries({"attic", "Bedroom"});
        editor.show();
        editor.LbDefault->setCurrentRow(0);
        // Holding the key repeats it; only letting it go deletes, and only once.
        for (int i = 0; i < 3; ++i) {
            // The last argument marks each release as auto-repeated.
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(editor.LbDefault, &repeat);
        }
        // keyClick sends a press and an unrepeated release; only one confirmation is scripted, so
        // exactly one deletion is asked for.
        QTest::keyClick(editor.LbDefault, Qt::Key_Delete);
        QCOMPARE(editor.entries(), QStringList{"Bedroom"});
    }

    void keyInsertAdds() {
        TFrmDefault editor;
        editor.setEntries({"attic"});
        editor.show();
        editor.LbDefault->setCurrentRow(0);
        // Insert starts a new entry even though a row is selected: edit index -1 and an empty
        // field, not a Modify.
        QTest::keyClick(editor.LbDefault, Qt::Key_Insert);
        QVERIFY(panelOpen(editor));
        QCOMPARE(editor.editIndex(), -1);
        QCOMPARE(editor.EdAdd->text(), QString());
    }

    // While an entry is typed, Delete and Insert edit the text; they neither ask to delete the
    // selected entry nor restart the entry.
    void keysWhileTyping() {
        ui::ScriptedDialogs dialogs;
        TFrmDefault editor;
        editor.setEntries({"attic", "Bedroom"});
        editor.show();
        editor.LbDefault->setCurrentRow(1);
        click(editor.BtnEdit);
        // With the cursor at the start, Delete removes the "B" of "Bedroom".
        editor.EdAdd->setCursorPosition(0);
        QTest::keyClick(editor.EdAdd, Qt::Key_Delete);
        QTest::keyClick(editor.EdAdd, Qt::Key_Insert);
        QCOMPARE(editor.EdAdd->text(), "edroom");
        // The edit index is still 1, so the Modify in progress was not restarted as an Add.
        QCOMPARE(editor.editIndex(), 1);
        // No confirmation was raised for the selected list entry.
        QVERIFY(dialogs.events().isEmpty());
    }

    void enterAndEscape_data() {
        QTest::addColumn<bool>("typing");
        // Key values are stored as int and cast back to Qt::Key in enterAndEscape.
        QTest::addColumn<int>("key");
        // open is whether the editor window is still visible after the key; typing is whether Add
        // was pressed and text typed first.
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("stillTyping");
        QTest::addColumn<QStringList>("after");
        const QStringList before{"attic"};
        QTest::newRow("Enter saves the entry")
            << true << int(Qt::Key_Return) << true << false << QStringList{"attic", "Garage"};
        QTest::newRow("keypad Enter saves the entry")
            << true << int(Qt::Key_Enter) << true << false << QStringList{"attic", "Garage"};
        QTest::newRow("Enter while browsing does nothing")
            << false << int(Qt::Key_Return) << true << false << before;
        QTest::newRow("Escape cancels the entry")
            << true << int(Qt::Key_Escape) << true << false << before;
        QTest::newRow("Escape closes the window")
            << false << int(Qt::Key_Escape) << false << false << before;
    }
    void enterAndEscape() {
        QFETCH(bool, typing);
        QFETCH(int, key);
        QFETCH(bool, open);
        QFETCH(bool, stillTyping);
        QFETCH(QStringList, after);
        TFrmDefault editor;
        editor.setEntries({"attic"});
        editor.show();
        // While browsing, the key goes to the list; while typing, it goes to the entry field.
        QWidget* target = editor.LbDefault;
        if (typing) {
            click(editor.BtnAdd);
            type(editor.EdAdd, QStringLiteral("Garage"));
            target = editor.EdAdd;
        }
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(editor.isVisible(), open);
        QCOMPARE(panelOpen(editor), stillTyping);
        QCOMPARE(editor.entries(), after);
    }

    // --- Opening a list for editing -----------------------------------------------------------

    void missingListGetsPlaceholder() {
        // The placeholder and the title are translated; "&Add" has a translation too, yet the
        // editor's button keeps its English caption.
        installGerman({{"<empty>", "<leer>"}, {"Default Heirs", "Erben"}, {"&Add", "&Neu"}});
        QWidget owner;
        QComboBox dropdown(&owner);
        dropdown.setEditable(true);
        // Text already in the drop-down's edit field must survive the visit.
        dropdown.setEditText(QStringLiteral("Anna"));
        WhileOpen check([](TFrmDefault& editor) {
            // A missing list file opens as a list holding only the translated placeholder.
            QCOMPARE(editor.entries(), QStringList{"<leer>"});
            QCOMPARE(editor.LblTitle->text(), "Erben");
            QCOMPARE(editor.windowTitle(), "Belongo");
            QCOMPARE(editor.BtnAdd->text(), "&Add");
            click(editor.BtnClose);
        });
        // Returns only after the editor has closed, so the checks below see the written-back
        // state.
        lists::EditChoiceList(&owner, inventory::Kind::Heir, &dropdown);
        // The placeholder is written to the new file with a CRLF line end.
        QCOMPARE(readBytes(m_dir.filePath(QStringLiteral("CHEIR.TXT"))), QByteArray("<leer>\r\n"));
        QCOMPARE(choicesOf(dropdown), QStringList{"<leer>"});
        QCOMPARE(dropdown.currentText(), "Anna");
    }

    void visitWritesBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("file");
        // The file starts unsorted, so even a visit with no change rewrites it in sorted order.
        const QByteArray sorted("attic\r\nBedroom\r\nKitchen\r\n");
        const QByteArray garage("attic\r\nBedroom\r\nGarage\r\nKitchen\r\n");
        QTest::newRow("Close, no change") << "close" << sorted;
        QTest::newRow("Close") << "add, close" << garage;
        QTest::newRow("Escape") << "add, escape" << garage;
        // The close box is simulated with QWidget::close, which is the else branch below.
        QTest::newRow("window's close box") << "add, close box" << garage;
        // Garage is saved, then Shed is typed but never saved; only Garage reaches the file.
        QTest::newRow("close box while typing") << "add, type, close box" << garage;
    }
    void visitWritesBack() {
        QFETCH(QString, how);
        QFETCH(QByteArray, file);
        const QString path = listPath(inventory::Kind::Location);
        // Deliberately unsorted, with CRLF line ends.
        writeBytes(path, "Kitchen\r\nattic\r\nBedroom\r\n");
        QWidget owner;
        QComboBox dropdown(&owner);
        dropdown.setEditable(true);
        // Loading into the drop-down keeps the file's order; only the editor sorts.
        lists::LoadChoiceList(&dropdown, path);
        QCOMPARE(choicesOf(dropdown), (QStringList{"Kitchen", "attic", "Bedroom"}));
        dropdown.setEditText(QStringLiteral("Lamp shelf"));
        // Counts changes to the current text that the write-back might cause; none are expected.
        QSignalSpy textChanged(&dropdown, &QComboBox::currentTextChanged);

        WhileOpen act([how](TFrmDefault& editor) {
            QCOMPARE(editor.entries(), (QStringList{"attic", "Bedroom", "Kitchen"}));
            if (how.startsWith(u"add")) {
                click(editor.BtnAdd);
                type(editor.EdAdd, QStringLiteral("Garage"));
                // Return saves the typed entry, closing the panel before the window is closed.
                QTest::keyClick(editor.EdAdd, Qt::Key_Return);
            }
            if (how.endsWith(u"type, close box")) {
                click(editor.BtnAdd);
                type(editor.EdAdd, QStringLiteral("Shed"));
            }
            // "add, close" and "close" end with "close"; "close box" ends with "box" and falls
            // through to editor.close().
            if (how.endsWith(u"close"))
                click(editor.BtnClose);
            else if (how.endsWith(u"escape"))
                QTest::keyClick(editor.LbDefault, Qt::Key_Escape);
            else
                editor.close();
            QVERIFY(!editor.isVisible());
        });
        lists::EditChoiceList(&owner, inventory::Kind::Location, &dropdown);

        QCOMPARE(readBytes(path), file);
        QStringList expected;
        // After the visit the drop-down must hold exactly what the rewritten file holds.
        lists::LoadChoiceList(expected, path);
        QCOMPARE(choicesOf(dropdown), expected);
        QCOMPARE(dropdown.currentText(), "Lamp shelf");
        QCOMPARE(textChanged.count(), 0);
        // The editor is destroyed, not just hidden, once EditChoiceList returns.
        QVERIFY(owner.findChildren<TFrmDefault*>().isEmpty());
    }

    // A list an older installation wrote in Windows-1252 comes back from a visit as UTF-8 with
    // its accented letters, not with replacement characters.
    void visitKeepsWindows1252Text() {
        const QString path = listPath(inventory::Kind::Location);
        // The test expects this byte to be read as Windows-1252 and the letter written back as two
        // UTF-8 bytes.
        writeBytes(path, "Gr\xfcn\r\nattic\r\n");
        QWidget owner;
        QComboBox dropdown(&owner);
        WhileOpen act([](TFrmDefault& editor) {
            // The editor already shows the letter decoded and the list sorted case-insensitively.
            QCOMPARE(editor.entries(), (QStringList{"attic", QStringLiteral("Grün")}));
            click(editor.BtnClose);
        });
        lists::EditChoiceList(&owner, inventory::Kind::Location, &dropdown);
        QCOMPARE(readBytes(path), QByteArray("attic\r\nGr\xc3\xbcn\r\n"));
        QCOMPARE(choicesOf(dropdown), (QStringList{"attic", QStringLiteral("Grün")}));
    }

    // Deleting every entry empties the drop-down too; it does not keep offering them.
    void emptiedList() {
        const QString path = listPath(inventory::Kind::Owner);
        writeBytes(path, "Anna\r\n");
        QWidget owner;
        QComboBox dropdown(&owner);
        dropdown.setEditable(true);
        lists::LoadChoiceList(&dropdown, path);
        dropdown.setEditText(QStringLiteral("Anna"));
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation, "Delete Anna. Are you sure?",
                              ui::Button::Yes);
        WhileOpen act([](TFrmDefault& editor) {
            editor.LbDefault->setCurrentRow(0);
            click(editor.BtnDelete);
            click(editor.BtnClose);
        });
        lists::EditChoiceList(&owner, inventory::Kind::Owner, &dropdown);
        // An emptied list is written as a zero-byte file; no placeholder is added.
        QCOMPARE(readBytes(path), QByteArray());
        QCOMPARE(dropdown.count(), 0);
        // The drop-down loses its items but keeps the text typed into it.
        QCOMPARE(dropdown.currentText(), "Anna");
    }

    void zeroByteList() {
        const QString path = listPath(inventory::Kind::Appraiser);
        // An existing empty file is an empty list, unlike a missing file, which gets the
        // placeholder.
        writeBytes(path, {});
        QWidget owner;
        QComboBox dropdown(&owner);
        WhileOpen act([](TFrmDefault& editor) {
            QCOMPARE(editor.entries(), QStringList{});
            click(editor.BtnClose);
        });
        lists::EditChoiceList(&owner, inventory::Kind::Appraiser, &dropdown);
        QCOMPARE(readBytes(path), QByteArray());
        QCOMPARE(dropdown.count(), 0);
    }

    // A placeholder that cannot be created ends the command before the editor shows; the editor
    // is gone all the same.
    void placeholderFails() {
        // A folder carrying the list file's name makes creating the placeholder fail.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("CCOND.TXT")));
        const auto removeFolder =
            qScopeGuard([&] { QDir(m_dir.path()).rmdir(QStringLiteral("CCOND.TXT")); });
        QWidget owner;
        QComboBox dropdown(&owner);
        dropdown.addItem(QStringLiteral("Good"));
        QVERIFY_THROWS_EXCEPTION(
            lists::Error, lists::EditChoiceList(&owner, inventory::Kind::Condition, &dropdown));
        QVERIFY(owner.findChildren<TFrmDefault*>().isEmpty());
        // The drop-down keeps its earlier items when the command fails.
        QCOMPARE(choicesOf(dropdown), QStringList{"Good"});
    }

    // Writing back fails (the file size limit binds root too): the error reaches the caller, the
    // old list is whole and the editor gone.
    void writeBackFails() {
#ifdef Q_OS_LINUX
        const QString path = listPath(inventory::Kind::Category);
        const QByteArray old("Books\r\nTools\r\n");
        writeBytes(path, old);
        QWidget owner;
        QComboBox dropdown(&owner);
        std::optional<FileSizeLimit> limit;
        WhileOpen act([&limit](TFrmDefault& editor) {
            click(editor.BtnAdd);
            type(editor.EdAdd, QStringLiteral("Appliances"));
            click(editor.BtnSave);
            // The 4-byte limit starts only after Save, so the new entry goes into the editor, and
            // it binds only the write-back on Close.
            limit.emplace(4);
            click(editor.BtnClose);
        });
        bool threw = false;
        try {
            // The error thrown by the write-back leaves EditChoiceList after the editor has
            // closed.
            lists::EditChoiceList(&owner, inventory::Kind::Category, &dropdown);
        } catch (const lists::Error&) {
            threw = true;
        }
        QVERIFY(limit);
        limit->lift();
        QVERIFY(limit->active());
        QVERIFY(threw);
        QVERIFY(owner.findChildren<TFrmDefault*>().isEmpty());
        // The failed write leaves the old file byte for byte.
        QCOMPARE(readBytes(path), old);
#else
        QSKIP("needs the Linux file size limit");
#endif
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TestInvdef)
#include "tst_invdef.moc"
