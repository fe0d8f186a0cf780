/*
 * Exercises RichEditor from the outside: reading and writing RTF, when the edited signal fires,
 * the context menu's entries, enablement and check marks, the formatting commands, the font and
 * colour dialogs and the clipboard. Most checks compare describe() of the editor's document with
 * an expected string. Many also store the document with rtf() and reload it into a fresh editor to
 * show that the format survives. The Editor helper pairs an editor with a spy on edited, and
 * init() empties the clipboard before each test, since Paste enablement and pasting both read it.
 */
#include "platform/richtext/richeditor.h"
#include "platform/richtext/rtf.h"
#include "platform/ui/scripteddialogs.h"

#include "describe.h"
#include "samples.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using richtext::RichEditor;
using richtext::testing::describe;
using Command = RichEditor::Command;

// Lets Command serve as a QTest data column that is read back with QFETCH.
Q_DECLARE_METATYPE(RichEditor::Command)

namespace {

// Runs `act` on the next modal window once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    // The timer is started before the action, because a modal dialog runs its own event loop;
    // polling every 10 ms from inside that loop finds the dialog once it is visible, then stops
    // and frees the timer and runs act once.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(10);
}

// The menu's entries without accelerators; separators as "-".
QStringList entries(QMenu* menu) {
    QStringList list;
    // Removing & lets "&Bold" compare as "Bold".
    for (const QAction* action : menu->actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text().remove(u'&'));
    return list;
}

struct Editor {
    // The spy is built from editor in the init list, which works only because editor is declared
    // before spy and so is constructed first.
    Editor() : spy(&editor, &RichEditor::edited) {}
    // Shows `text` and selects all of it.
    void load(const QByteArray& rtf) {
        editor.setRtf(rtf);
        editor.selectAll();
        // Cleared after loading and selecting so that counts start at zero for the step under
        // test.
        spy.clear();
    }
    RichEditor editor;
    QSignalSpy spy;
};

}  // namespace

class TestRichEditor : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function.
    void init() { QApplication::clipboard()->clear(); }

    void showsAndStoresRtf() {
        RichEditor editor;
        QVERIFY(editor.setRtf(richtext::samples::wordPad));
        QCOMPARE(describe(*editor.document()),
                 QString::fromUtf8(richtext::samples::wordPadDescribed));
        const QByteArray stored = editor.rtf();
        QVERIFY(stored.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        RichEditor again;
        QVERIFY(again.setRtf(stored));
        // Saving what was read from stored gives identical bytes, so the written form is stable.
        QCOMPARE(again.rtf(), stored);
        QCOMPARE(describe(*again.document()), describe(*editor.document()));
    }

    // Null, zero-length, text-free and formatting-only input must all leave an empty document
    // whose rtf() is a null array, not an empty one.
    void emptyNoteStoresNull_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("null") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("empty document") << QByteArray("{\\rtf1 }");
        QTest::newRow("formatting but no text")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\b\\f0\\fs40\\par}");
    }
    void emptyNoteStoresNull() {
        QFETCH(QByteArray, rtf);
        RichEditor editor;
        // Loaded first so that each row shows the empty input clearing earlier text.
        editor.setRtf(QByteArrayLiteral("{\\rtf1 old}"));
        QVERIFY(editor.setRtf(rtf));
        QVERIFY(editor.document()->isEmpty());
        QVERIFY(editor.rtf().isNull());
    }

    void oldPlainNotesShowAsText() {
        RichEditor editor;
        // Input without an RTF header reads as plain text; the CRLF becomes one paragraph break,
        // and saving writes RTF.
        QVERIFY(editor.setRtf("Bought in 1999\r\nReceipt in the drawer"));
        QCOMPARE(editor.toPlainText(), QStringLiteral("Bought in 1999\nReceipt in the drawer"));
        QVERIFY(editor.rtf().startsWith("{\\rtf1"));
    }

    void damagedRtfShowsWhatItCan() {
        RichEditor editor;
        // Unclosed groups make setRtf return false, yet the text read up to that point is kept as
        // a plain run and a bold run.
        QVERIFY(!editor.setRtf("{\\rtf1 half a note {\\b bold"));
        QCOMPARE(describe(*editor.document()), QStringLiteral("left: half a note |[b]bold"));
    }

    void settingIsNotAnEdit() {
        Editor e;
        e.editor.show();
        QTest::keyClicks(&e.editor, QStringLiteral("typed"));
        // One emission per typed key: five for "typed".
        QCOMPARE(e.spy.count(), 5);
        QVERIFY(e.editor.document()->isUndoAvailable());

        e.spy.clear();
        // None of these loads or the font change counts as an edit; they also clear the undo
        // history and the modified flag, so Undo is disabled.
        e.editor.setRtf(richtext::samples::libreOffice);
        e.editor.setRtf(QByteArray());
        e.editor.setRtf("plain");
        e.editor.setFont(QFont(QStringLiteral("Liberation Serif"), 15));
        QCOMPARE(e.spy.count(), 0);
        QVERIFY(!e.editor.document()->isUndoAvailable());
        QVERIFY(!e.editor.document()->isModified());
        QVERIFY(!e.editor.action(Command::Undo)->isEnabled());
    }

    void nextNoteStartsUnformatted() {
        Editor e;
        e.editor.show();
        // Clearing must also drop the cursor's bold 20 pt typing format and the centring, so the
        // typed x comes out plain and left-aligned.
        e.load("{\\rtf1\\qc{\\b\\fs40 big}}");
        e.editor.moveCursor(QTextCursor::End);
        e.editor.setRtf(QByteArray());
        QTest::keyClicks(&e.editor, QStringLiteral("x"));
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: x"));
    }

    void typingIsAnEdit() {
        Editor e;
        e.editor.show();
        e.editor.setRtf("{\\rtf1 ab}");
        e.editor.moveCursor(QTextCursor::End);
        QTest::keyClick(&e.editor, Qt::Key_C);
        // Typing c, Backspace, Return and undo each emit once, giving counts 1, 2, 3 and 4; after
        // the first three keys the text is "ab" plus an empty paragraph.
        QCOMPARE(e.spy.count(), 1);
        QTest::keyClick(&e.editor, Qt::Key_Backspace);
        QCOMPARE(e.spy.count(), 2);
        QTest::keyClick(&e.editor, Qt::Key_Return);
        QCOMPARE(e.spy.count(), 3);
        QCOMPARE(e.editor.toPlainText(), QStringLiteral("ab\n"));
        e.editor.undo();
        QCOMPARE(e.spy.count(), 4);
    }

    void menuOffersTheCommands() {
        RichEditor editor;
        std::unique_ptr<QMenu> menu(editor.createContextMenu());
        // The menu's fixed order, with separators between groups.
        QCOMPARE(entries(menu.get()),
                 QStringList({"Bold", "Italic", "Underline", "-", "Font...", "Colour...", "-",
                              "Align Left", "Align Centre", "Align Right", "-", "Bullets", "-",
                              "Cut", "Copy", "Paste", "-", "Undo"}));
        // Command(i) walks the values 0 to CommandCount-1, and each of their actions must be in
        // the menu.
        for (int i = 0; i < RichEditor::CommandCount; ++i)
            QVERIFY(menu->actions().contains(editor.action(Command(i))));
        QCOMPARE(editor.action(Command::Bold)->shortcut(), QKeySequence(QKeySequence::Bold));
        QCOMPARE(editor.action(Command::Undo)->shortcut(), QKeySequence(QKeySequence::Undo));
    }

    void menuEnablesWhatApplies() {
        Editor e;
        e.editor.show();
        // The menu is rebuilt on each call, so enablement is read as it stands at that moment.
        const auto enabled = [&e] {
            std::unique_ptr<QMenu> menu(e.editor.createContextMenu());
            QStringList list;
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled())
                    list << action->text().remove(u'&');
            }
            return list.join(u',');
        };
        const QString formatting = QStringLiteral(
            "Bold,Italic,Underline,Font...,Colour...,Align Left,Align Centre,"
            "Align Right,Bullets");

        // With an empty editor and clipboard only formatting is enabled. Paste follows clipboard
        // text, Undo appears after typing, and Cut and Copy need a selection.
        QCOMPARE(enabled(), formatting);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        QCOMPARE(enabled(), formatting + ",Paste");
        QTest::keyClicks(&e.editor, QStringLiteral("abc"));
        QCOMPARE(enabled(), formatting + ",Paste,Undo");
        e.editor.selectAll();
        QCOMPARE(enabled(), formatting + ",Cut,Copy,Paste,Undo");

        e.editor.setReadOnly(true);
        // Read-only leaves only Copy enabled, because the selection is still there.
        QCOMPARE(enabled(), QStringLiteral("Copy"));
        e.editor.setReadOnly(false);
        // Loading clears the undo history and the selection, so once the clipboard is also cleared
        // only formatting remains.
        e.editor.setRtf("{\\rtf1 x}");
        QApplication::clipboard()->clear();
        QCOMPARE(enabled(), formatting);
    }

    void menuChecksTheFormatAtTheCursor() {
        RichEditor editor;
        // A centred bold-italic b, followed by a bulleted, right-aligned paragraph with an
        // underlined u.
        editor.setRtf("{\\rtf1\\pard\\qc{\\b\\i b}\\par{\\pntext\\'b7\\tab}\\qr{\\ul u}\\par}");
        std::unique_ptr<QMenu> menu(editor.createContextMenu());
        const auto checked = [&] {
            QStringList list;
            for (const QAction* action : menu->actions()) {
                if (action->isChecked())
                    list << action->text().remove(u'&');
            }
            return list.join(u',');
        };
        editor.moveCursor(QTextCursor::Start);
        // Moving Right puts the cursor after b, because the cursor's character format comes from
        // the character before it.
        editor.moveCursor(QTextCursor::Right);
        QCOMPARE(checked(), QStringLiteral("Bold,Italic,Align Centre"));
        editor.moveCursor(QTextCursor::End);
        QCOMPARE(checked(), QStringLiteral("Underline,Align Right,Bullets"));
    }

    void commandsFormatTheSelection_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("undone");  // by the same command again
        QTest::newRow("bold") << Command::Bold << "left: [b]Hello"
                              << "left: Hello";
        QTest::newRow("italic") << Command::Italic << "left: [i]Hello"
                                << "left: Hello";
        QTest::newRow("underline") << Command::Underline << "left: [u]Hello"
                                   << "left: Hello";
        // Alignment is not a toggle: triggering it again keeps it, so the done and undone columns
        // match.
        QTest::newRow("centre") << Command::AlignCentre << "centre: Hello"
                                << "centre: Hello";
        QTest::newRow("right") << Command::AlignRight << "right: Hello"
                               << "right: Hello";
        QTest::newRow("bullets") << Command::Bullets << "left •: Hello"
                                 << "left: Hello";
    }
    void commandsFormatTheSelection() {
        QFETCH(Command, command);
        QFETCH(QString, done);
        QFETCH(QString, undone);
        Editor e;
        e.load("{\\rtf1 Hello}");
        std::unique_ptr<QMenu> menu(e.editor.createContextMenu());
        QAction* action = e.editor.action(command);
        QVERIFY(menu->actions().contains(action));

        action->trigger();
        QCOMPARE(describe(*e.editor.document()), done);
        QVERIFY(e.spy.count() > 0);
        // Checkable actions must show as checked once applied.
        QVERIFY(!action->isCheckable() || action->isChecked());
        // Stored and shown again, the same.
        RichEditor again;
        again.setRtf(e.editor.rtf());
        QCOMPARE(describe(*again.document()), done);

        e.spy.clear();
        action->trigger();
        QCOMPARE(describe(*e.editor.document()), undone);
        // Where the second trigger changes nothing, no edit is required.
        if (undone != done)
            QVERIFY(e.spy.count() > 0);
        // Removing bullets must also take the list indent back to 0.
        QCOMPARE(e.editor.document()->firstBlock().blockFormat().indent(), 0);
    }

    void bulletsCoverEverySelectedParagraph() {
        Editor e;
        e.load("{\\rtf1 a\\par b\\par c\\par d}");
        QTextCursor cursor = e.editor.textCursor();
        cursor.setPosition(1);
        // Positions are a 0, separator 1, b 2, separator 3, c 4, separator 5; the range 1 to 5
        // touches the first three paragraphs, which join one list with a count of 3.
        cursor.setPosition(5, QTextCursor::KeepAnchor);  // from "a" into "c"
        e.editor.setTextCursor(cursor);
        e.editor.action(Command::Bullets)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QStringLiteral("left •: a\nleft •: b\nleft •: c\nleft: d"));
        QCOMPARE(e.editor.document()->firstBlock().textList()->count(), 3);

        // Position 3 ends b and 5 ends c, so only those two are touched; Bullets shows as checked,
        // and triggering it removes them while a stays listed.
        cursor.setPosition(3);  // "b" and "c" only
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        e.editor.setTextCursor(cursor);
        QVERIFY(e.editor.action(Command::Bullets)->isChecked());
        e.editor.action(Command::Bullets)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QStringLiteral("left •: a\nleft: b\nleft: c\nleft: d"));
        for (QTextBlock block = e.editor.document()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.blockFormat().indent(), 0);
        QCOMPARE(e.editor.action(Command::Bullets)->isChecked(), false);
    }

    void alignLeftUndoesOtherAlignments() {
        Editor e;
        e.load("{\\rtf1\\qr Hello}");
        QVERIFY(e.editor.action(Command::AlignRight)->isChecked());
        e.editor.action(Command::AlignLeft)->trigger();
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: Hello"));
        QVERIFY(e.editor.action(Command::AlignLeft)->isChecked());
        QVERIFY(!e.editor.action(Command::AlignRight)->isChecked());
        // The alignment change emits edited exactly once.
        QCOMPARE(e.spy.count(), 1);
    }

    void boldWithoutSelectionAppliesToTyping() {
        Editor e;
        e.editor.show();
        e.load("{\\rtf1 a}");
        e.editor.moveCursor(QTextCursor::End);
        // With nothing selected, Bold sets only the typing format, so a stays plain and bc comes
        // out bold.
        e.editor.action(Command::Bold)->trigger();
        QTest::keyClicks(&e.editor, QStringLiteral("bc"));
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: a|[b]bc"));
    }

    void shortcutsFormat_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("described");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "left: [b]Hello";
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "left: [i]Hello";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "left: [u]Hello";
    }
    void shortcutsFormat() {
        QFETCH(int, key);
        QFETCH(QString, described);
        Editor e;
        e.editor.show();
        // Ctrl shortcuts reach the actions only while the window is active and focused.
        QApplication::setActiveWindow(&e.editor);
        e.editor.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&e.editor));
        e.load("{\\rtf1 Hello}");
        QTest::keyClick(&e.editor, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(describe(*e.editor.document()), described);
        QVERIFY(e.spy.count() > 0);
        // The same shortcut again turns the format off.
        QTest::keyClick(&e.editor, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: Hello"));
    }

    void fontComesFromTheDialogSeam() {
        // The editor's font requests are answered from expectFont and logged in transcript().
        ui::ScriptedDialogs dialogs;
        Editor e;
        e.load("{\\rtf1 Hello}");
        QFont font(QStringLiteral("Liberation Serif"), 16);
        font.setBold(true);
        font.setItalic(true);
        font.setStrikeOut(true);
        dialogs.expectFont(ui::FontChoice{font, QColor(Qt::blue)});
        e.editor.action(Command::Font)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QStringLiteral("left: [b,i,s,f=Liberation Serif,pt=16,fg=#0000ff]Hello"));
        QVERIFY(e.spy.count() > 0);

        // The dialog starts from the selection's font; keeping its colour keeps it.
        e.spy.clear();
        // This choice has no bold, italic or strike-out, so all three are removed; the same blue
        // keeps fg.
        dialogs.expectFont(
            ui::FontChoice{QFont(QStringLiteral("Liberation Sans"), 9), QColor(Qt::blue)});
        e.editor.action(Command::Font)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QStringLiteral("left: [f=Liberation Sans,pt=9,fg=#0000ff]Hello"));
        QCOMPARE(dialogs.transcript(), QStringList({"font", "font"}));

        e.spy.clear();
        // No choice, as from a cancelled dialog, means no change and no edited signal.
        dialogs.expectFont(std::nullopt);
        e.editor.action(Command::Font)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QStringLiteral("left: [f=Liberation Sans,pt=9,fg=#0000ff]Hello"));
        QCOMPARE(e.spy.count(), 0);
    }

    void fontDialogSeesTheCurrentFont() {
        struct Recorder : ui::Dialogs {
            ui::Button messageBox(ui::MessageKind, const QString&, ui::Buttons) override {
                return ui::Button::Cancel;
            }
            void beep(ui::BeepKind) override {}
            QString inputBox(const QString&, const QString&, const QString&, bool*) override {
                return {};
            }
            QString openFileName(const ui::FileRequest&) override { return {}; }
            QString saveFileName(const ui::FileRequest&) override { return {}; }
            QString existingFolder(const QString&, const QString&) override { return {}; }
            // Records the initial choice and cancels, so the document stays as loaded.
            ui::FontChoice font(const ui::FontChoice& initial, bool* ok) override {
                seen = initial;
                *ok = false;
                return initial;
            }
            ui::FontChoice seen;
        } recorder;
        // setDialogs returns the earlier handler, which is put back before the checks.
        ui::Dialogs* previous = ui::setDialogs(&recorder);
        RichEditor editor;
        // \fs26 is in half-points, so the dialog should start at 13 pt; \cf1 is (1,2,3).
        editor.setRtf(
            "{\\rtf1{\\fonttbl{\\f0 Liberation Mono;}}{\\colortbl;\\red1\\green2\\blue3;}"
            "\\f0\\fs26\\b\\cf1 x}");
        editor.selectAll();
        editor.action(Command::Font)->trigger();
        ui::setDialogs(previous);
        QCOMPARE(recorder.seen.font.family(), QStringLiteral("Liberation Mono"));
        QCOMPARE(recorder.seen.font.pointSizeF(), 13.0);
        QVERIFY(recorder.seen.font.bold());
        QCOMPARE(recorder.seen.color, QColor(1, 2, 3));
    }

    void colourComesFromTheColourDialog() {
        Editor e;
        e.editor.show();
        e.load("{\\rtf1 Hello}");
        // Queued before trigger(), because the colour dialog blocks until act closes it.
        whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            dialog->setCurrentColor(QColor(0x80, 0x40, 0x20));
            dialog->accept();
        });
        e.editor.action(Command::Colour)->trigger();
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: [fg=#804020]Hello"));
        QVERIFY(e.spy.count() > 0);

        e.spy.clear();
        whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        e.editor.action(Command::Colour)->trigger();
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: [fg=#804020]Hello"));
        // Rejecting leaves the colour unchanged and emits nothing.
        QCOMPARE(e.spy.count(), 0);
    }

    void readOnlyIgnoresFormatting() {
        Editor e;
        e.load("{\\rtf1 Hello}");
        e.editor.setReadOnly(true);
        // In read-only mode these commands change nothing and stay unchecked.
        for (const Command command : {Command::Bold, Command::AlignRight, Command::Bullets}) {
            e.editor.action(command)->trigger();
            QVERIFY(!e.editor.action(command)->isChecked());
        }
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: Hello"));
        QCOMPARE(e.spy.count(), 0);
    }

    void copyOffersRtf() {
        Editor e;
        e.load("{\\rtf1 plain {\\b bold}}");
        e.editor.action(Command::Copy)->trigger();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Copy offers text/rtf next to plain text, and the RTF reads back with the bold run
        // intact.
        QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
        QCOMPARE(data->text(), QStringLiteral("plain bold"));
        QTextDocument copied;
        QVERIFY(richtext::fromRtf(data->data(QStringLiteral("text/rtf")), &copied));
        QCOMPARE(describe(copied), QStringLiteral("left: plain |[b]bold"));
    }

    void pasteReadsRtfFromOtherPrograms() {
        Editor e;
        e.editor.show();
        // The clipboard takes ownership of this QMimeData; Paste prefers text/rtf, so the plain
        // "ignored" never shows.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("ignored"));
        data->setData(QStringLiteral("text/rtf"), richtext::samples::libreOffice);
        QApplication::clipboard()->setMimeData(data);
        e.editor.action(Command::Paste)->trigger();
        QCOMPARE(describe(*e.editor.document()),
                 QString::fromUtf8(richtext::samples::libreOfficeDescribed));
        QVERIFY(e.spy.count() > 0);
    }

    void pastedHtmlKeepsOnlyWhatIsStored() {
        Editor e;
        e.editor.show();
        e.load("{\\rtf1 x}");
        e.editor.moveCursor(QTextCursor::End);
        auto* data = new QMimeData;
        // The 20px span must come out as pt=15 (20 × 0.75), and the image must leave no object
        // replacement character; reloading the stored RTF must show the same result.
        data->setHtml(
            QStringLiteral("<b>b</b><span style='font-size:20px'>px</span>"
                           "<img src='none.png'><a href='https://x.org'>a</a>"));
        QApplication::clipboard()->setMimeData(data);
        e.editor.paste();
        const QString shown = describe(*e.editor.document());
        QVERIFY2(shown.startsWith(QStringLiteral("left: x|[b]b|[pt=15]px|")), qPrintable(shown));
        QVERIFY(!e.editor.toPlainText().contains(QChar::ObjectReplacementCharacter));
        RichEditor again;
        again.setRtf(e.editor.rtf());
        QCOMPARE(describe(*again.document()), shown);
    }

    void pastedPlainTextTakesTheTypingFormat() {
        Editor e;
        e.editor.show();
        // Pasted plain text takes the italic format at the cursor, so it merges into x's run.
        e.load("{\\rtf1{\\i x}}");
        e.editor.moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("yz"));
        e.editor.paste();
        QCOMPARE(describe(*e.editor.document()), QStringLiteral("left: [i]xyz"));
    }
};

// QTEST_MAIN builds a QApplication, which the widgets, the clipboard and the dialogs need.
QTEST_MAIN(TestRichEditor)
#include "tst_richeditor.moc"
