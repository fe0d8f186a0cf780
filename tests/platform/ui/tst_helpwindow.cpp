/*
 * Tests the help file parser and the help window built on it. HelpFile::parse turns file bytes
 * into an ordered list of topics or throws HelpFileError with a line number, load adds the file
 * path to that error, and topicLinks and brokenLinks read the topic: links out of topic bodies.
 * The window tests write a sample file to a temporary folder, call showHelp, then drive the topic
 * list, text browser and Back and Forward buttons found by object name. ScriptedDialogs records
 * the beeps and messages the window raises, and RecordingShell records the web and mail links
 * handed to the desktop.
 */
#include "platform/ui/helpwindow.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>

namespace {

// Three topics chained by links: Welcome leads to Adding, Adding leads back to Welcome and on to
// Deleting, and Deleting has no links out. Welcome also carries one web link and one mail link,
// which the link test uses to check that outside links leave the help on its topic.
const QByteArray sample =
    "@# A small help file.\n"
    "\n"
    "@topic Welcome Welcome to Belongo\n"
    "<p>Start here. See <a href=\"topic:Adding\">adding items</a>, the\n"
    "<a href=\"https://example.org/belongo\">web site</a> or\n"
    "<a href=\"mailto:help@example.org\">write to us</a>.</p>\n"
    "@topic Adding Adding items\n"
    "<p>Press New Item. Back to <a href=\"topic:Welcome\">the start</a>,\n"
    "on to <a href=\"topic:Deleting\">deleting</a>.</p>\n"
    "@topic Deleting Deleting an item\n"
    "<p>Press Delete Item.</p>\n";

// Always writes the same name in dir and truncates it, so a second call replaces the file under
// the same path. The reload test relies on that to edit the file in place, and the error test uses
// it to create the file that was missing. A failed write aborts the whole run, because every later
// check would read a file that isn't there.
QString writeFile(const QTemporaryDir& dir, const QByteArray& contents) {
    const QString path = dir.filePath(QStringLiteral("belongo.hlp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Clicks the first link to href in the browser, as the user would.
bool clickLink(QTextBrowser* browser, const QString& href) {
    QTextDocument* doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(doc);
            // Aims at the middle of the anchor's fragment, so the click lands inside the link
            // rather than on its edge next to plain text.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            // cursorRect is in viewport coordinates, so the text is scrolled until the cursor
            // shows before its centre is clicked.
            browser->ensureCursorVisible();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                              browser->cursorRect(cursor).center());
            return true;
        }
    }
    // No fragment carries this href; callers wrap the call in QVERIFY so a missing link fails the
    // test instead of silently clicking nothing.
    return false;
}

// The window's child widgets, looked up by object name and type; findChild gives nullptr for any
// that is missing.
struct Parts {
    QListWidget* list;
    QTextBrowser* text;
    QPushButton* back;
    QPushButton* forward;
};

Parts partsOf(const ui::HelpWindow& window) {
    return {window.findChild<QListWidget*>(QStringLiteral("topics")),
            window.findChild<QTextBrowser*>(QStringLiteral("text")),
            window.findChild<QPushButton*>(QStringLiteral("back")),
            window.findChild<QPushButton*>(QStringLiteral("forward"))};
}

}  // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void parsesTopicsInFileOrder() {
        // A BOM, CR LF line ends, comments inside a body and blank lines around it.
        const QByteArray contents =
            "\xEF\xBB\xBF@# header\r\n"
            "\r\n"
            "@topic Welcome   Welcome to  Belongo \r\n"
            "\r\n"
            "<p>First.</p>\r\n"
            "@# not part of the body\r\n"
            "<p>Second.</p>\r\n"
            "\r\n"
            "@topic\tFirst-Start_2\tFirst start\r\n"
            "@topic Empty An empty topic";
        // Expected result: a run of spaces or a tab separates id from title, the title loses only
        // its trailing space and keeps the inner double space, the comment line inside a body is
        // dropped, blank lines around the body are trimmed, and the lines are joined with a bare
        // newline instead of CR LF. A last topic with no line end still parses, with an empty
        // body.
        const ui::HelpFile help = ui::HelpFile::parse(contents);
        const QList<ui::HelpTopic> expected{
            {"Welcome", "Welcome to  Belongo", "<p>First.</p>\n<p>Second.</p>"},
            {"First-Start_2", "First start", ""},
            {"Empty", "An empty topic", ""},
        };
        QCOMPARE(help.topics(), expected);
        // Comparing pointers shows that find ignores letter case and returns the element stored in
        // topics(), not a copy; an unknown id gives nullptr.
        QCOMPARE(help.find("WELCOME"), &help.topics().at(0));
        QCOMPARE(help.find("Nowhere"), nullptr);
    }

    void rejectsMalformedFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fault");
        QTest::newRow("empty") << QByteArray() << 0 << "no topics";
        QTest::newRow("only comments") << QByteArray("@# one\n\n@# two\n") << 0 << "no topics";
        QTest::newRow("text first")
            << QByteArray("@# c\nHello\n@topic A B\n") << 2 << "before the first topic";
        QTest::newRow("no id") << QByteArray("@topic\n") << 1 << "id and a title";
        QTest::newRow("no title") << QByteArray("@topic A B\n@topic Lonely \n") << 2
                                  << "id and a title";
        QTest::newRow("bad id") << QByteArray("@topic A B\n\n@topic we!rd Title\n") << 3
                                << "\"we!rd\"";
        // Ids are compared ignoring letter case, so "adding" repeats "Adding".
        QTest::newRow("twice") << QByteArray("@topic Adding A\n@topic adding B\n") << 2
                               << "used twice";
        QTest::newRow("directive")
            << QByteArray("@topic A B\n@include other.hlp\n") << 2 << "\"@include\"";
        // With no space after the keyword, "@topicA" is taken as an unknown directive, not as a
        // topic.
        QTest::newRow("topic glued") << QByteArray("@topicA B\n") << 1 << "\"@topicA\"";
        QTest::newRow("not utf-8")
            << QByteArray("@topic A B\n<p>ok</p>\n<p>\xE9t\xE9</p>\n") << 3 << "UTF-8";
    }

    void rejectsMalformedFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(int, line);
        QFETCH(QString, fault);
        try {
            ui::HelpFile::parse(contents);
            QFAIL("parsed a malformed file");
        } catch (const ui::HelpFileError& e) {
            QCOMPARE(e.line(), line);
            QVERIFY2(e.text().contains(fault), qPrintable(e.text()));
            // Messages about a single line begin with "line N:", the same prefix load later embeds
            // in its own message.
            if (line > 0)
                QVERIFY2(e.text().startsWith(QStringLiteral("line %1:").arg(line)),
                         qPrintable(e.text()));
        }
    }

    void loadNamesTheFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("belongo.hlp"));
        try {
            ui::HelpFile::load(missing);
            QFAIL("loaded a missing file");
        } catch (const ui::HelpFileError& e) {
            // A file that can't be opened gets its own message, with the path in native
            // separators.
            QCOMPARE(e.text(), QStringLiteral("The help file %1 could not be opened.")
                                   .arg(QDir::toNativeSeparators(missing)));
        }
        const QString bad = writeFile(dir, "@topic A B\n@topic a C\n");
        try {
            ui::HelpFile::load(bad);
            QFAIL("loaded a malformed file");
        } catch (const ui::HelpFileError& e) {
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(bad)), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("line 2: ")), qPrintable(e.text()));
        }
    }

    void findsTopicLinks() {
        const QString body = QStringLiteral(
            "<a href=\"topic:Adding\">a</a> <A HREF = 'topic:Filters#marks'>b</A> "
            "<a href=\"https://example.org\">c</a> <a href=\"topic: Backup \">d</a>");
        // topicLinks accepts upper-case tags and attributes, spaces around "=", and single quotes.
        // It drops a "#" part and trims spaces around the id, skips links that aren't topic:
        // links, and returns the ids in document order.
        QCOMPARE(ui::topicLinks(body), QStringList({"Adding", "Filters", "Backup"}));

        const ui::HelpFile help = ui::HelpFile::parse(
            "@topic A First\n<a href=\"topic:b\">ok</a> <a href=\"topic:Gone\">x</a>\n"
            "@topic B Second\n<a href=\"topic:A\">ok</a>\n");
        // "topic:b" resolves to topic B despite its case, so only the link to Gone is reported, as
        // "source -> target".
        QCOMPARE(help.brokenLinks(), QStringList{"A -> Gone"});
    }

    // The file the program ships: it loads, starts at Welcome, and every topic can be reached
    // from there through links that all lead somewhere.
    void shippedHelpFileIsSound() {
        // The path of the help file the program ships, compiled in as a macro.
        const ui::HelpFile help = ui::HelpFile::load(QStringLiteral(BELONGO_HELP_SOURCE));
        QVERIFY(help.find(QStringLiteral("Welcome")));
        QCOMPARE(help.brokenLinks(), QStringList());

        // Breadth-first walk from Welcome. reached holds lower-case ids, because links and find
        // both ignore case, while queue keeps the spelling the link used. find never gives nullptr
        // here, since brokenLinks was checked empty first.
        QSet<QString> reached{QStringLiteral("welcome")};
        QStringList queue{QStringLiteral("Welcome")};
        while (!queue.isEmpty())
            for (const QString& target : ui::topicLinks(help.find(queue.takeFirst())->body))
                if (!reached.contains(target.toLower())) {
                    reached.insert(target.toLower());
                    queue.append(target);
                }
        for (const ui::HelpTopic& topic : help.topics())
            QVERIFY2(reached.contains(topic.id.toLower()), qPrintable(topic.id));

        // Every href in every body must start with topic:, http:, https: or mailto:; a failure
        // names the topic and the href.
        static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']([^\"']*)"));
        for (const ui::HelpTopic& topic : help.topics())
            for (const QRegularExpressionMatch& m : href.globalMatch(topic.body))
                QVERIFY2(QRegularExpression(QStringLiteral("^(topic|https?|mailto):"))
                             .match(m.captured(1))
                             .hasMatch(),
                         qPrintable(topic.id + ": " + m.captured(1)));
    }

    // An unknown or empty request falls back to Welcome, and a request in other letter case shows
    // the id as the file spells it.
    void showsTheTopicAsked_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known") << "Adding"
                               << "Adding";
        QTest::newRow("letter case") << "deleting"
                                     << "Deleting";
        QTest::newRow("unknown") << "NoSuchTopic"
                                 << "Welcome";
        QTest::newRow("empty") << ""
                               << "Welcome";
    }

    void showsTheTopicAsked() {
        QFETCH(QString, asked);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString path = writeFile(dir, sample);
        ui::ScriptedDialogs dialogs;
        ui::HelpWindow window;
        const Parts parts = partsOf(window);

        // The first showHelp makes a visible top-level window with no history yet, so both Back
        // and Forward stay disabled.
        window.showHelp(path, asked);
        QVERIFY(window.isVisible());
        QVERIFY(window.isWindow());
        QCOMPARE(window.windowTitle(), QStringLiteral("Belongo Help"));
        QCOMPARE(window.currentTopic(), shown);
        QStringList titles;
        for (int i = 0; i < parts.list->count(); ++i) titles.append(parts.list->item(i)->text());
        // The list holds titles, not ids, in file order.
        QCOMPARE(titles, QStringList({"Welcome to Belongo", "Adding items", "Deleting an item"}));
        const ui::HelpFile help = ui::HelpFile::parse(sample);
        const ui::HelpTopic* topic = help.find(shown);
        QCOMPARE(parts.list->currentItem()->text(), topic->title);
        const QString text = parts.text->toPlainText();
        QVERIFY2(text.startsWith(topic->title), qPrintable(text));
        // The text shows the title followed by the body rendered as plain text, checked by
        // rendering the body the same way.
        QVERIFY2(text.contains(QTextDocumentFragment::fromHtml(topic->body).toPlainText()),
                 qPrintable(text));
        QVERIFY(!parts.back->isEnabled());
        QVERIFY(!parts.forward->isEnabled());
    }

    void followsLinksAndGoesBackAndForth() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, sample);
        ui::ScriptedDialogs dialogs;
        ui::RecordingShell shell;
        ui::HelpWindow window;
        const Parts parts = partsOf(window);
        window.showHelp(path, QStringLiteral("Welcome"));
        // Waits until the window is on screen, so the text is laid out and the click positions
        // computed by clickLink are real.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(clickLink(parts.text, QStringLiteral("topic:Adding")));
        QCOMPARE(window.currentTopic(), QStringLiteral("Adding"));
        QVERIFY(clickLink(parts.text, QStringLiteral("topic:Deleting")));
        QCOMPARE(window.currentTopic(), QStringLiteral("Deleting"));
        // Following a link also moves the list selection, here to the third row.
        QCOMPARE(parts.list->currentRow(), 2);

        QTest::mouseClick(parts.back, Qt::LeftButton);
        QCOMPARE(window.currentTopic(), QStringLiteral("Adding"));
        QTest::mouseClick(parts.back, Qt::LeftButton);
        // History is Welcome, Adding, Deleting; two steps back reach its start, so Back is
        // disabled.
        QCOMPARE(window.currentTopic(), QStringLiteral("Welcome"));
        QVERIFY(!parts.back->isEnabled());
        QTest::mouseClick(parts.forward, Qt::LeftButton);
        QCOMPARE(window.currentTopic(), QStringLiteral("Adding"));
        // Forward stays enabled, because Deleting is still ahead of Adding.
        QVERIFY(parts.forward->isEnabled());

        // A new step drops the topics ahead, as in a web browser.
        parts.list->setCurrentRow(0);
        // Picking a list row counts as a new step: history becomes Welcome, Adding, Welcome, and
        // the Deleting entry ahead is gone.
        QCOMPARE(window.currentTopic(), QStringLiteral("Welcome"));
        QVERIFY(!parts.forward->isEnabled());
        QTest::mouseClick(parts.back, Qt::LeftButton);
        QCOMPARE(window.currentTopic(), QStringLiteral("Adding"));

        // Web and mail links go to the desktop; the help stays where it is.
        window.showHelp(path, QStringLiteral("Welcome"));
        QVERIFY(clickLink(parts.text, QStringLiteral("https://example.org/belongo")));
        QVERIFY(clickLink(parts.text, QStringLiteral("mailto:help@example.org")));
        // The shell receives both links in click order.
        QCOMPARE(shell.urls(), QList<QUrl>({QUrl("https://example.org/belongo"),
                                            QUrl("mailto:help@example.org")}));
        QCOMPARE(window.currentTopic(), QStringLiteral("Welcome"));
        // Following links raises no dialog.
        QVERIFY(dialogs.transcript().isEmpty());
    }

    void reusesOneWindowAndReloadsAChangedFile() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, sample);
        ui::ScriptedDialogs dialogs;
        ui::HelpWindow window;
        const Parts parts = partsOf(window);
        window.showHelp(path, QStringLiteral("Welcome"));
        window.showHelp(path, QStringLiteral("Adding"));
        QCOMPARE(window.currentTopic(), QStringLiteral("Adding"));
        // Asking for another topic in the same file adds a step, so Back is enabled.
        QVERIFY(parts.back->isEnabled());  // same file: the way back is kept

        QByteArray edited = sample;
        edited.replace("Adding items", "Adding new items");
        writeFile(dir, edited);
        window.showHelp(path, QStringLiteral("Adding"));
        QCOMPARE(parts.list->item(1)->text(), QStringLiteral("Adding new items"));
        QVERIFY(parts.text->toPlainText().startsWith(QStringLiteral("Adding new items")));
        // A changed file is read again: the list and text show the new title, and the history
        // starts over.
        QVERIFY(!parts.back->isEnabled());
        QVERIFY(dialogs.transcript().isEmpty());
    }

    void reportsAFileThatCannotBeShown() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("belongo.hlp"));
        const QString text = QStringLiteral("The help file %1 could not be opened.")
                                 .arg(QDir::toNativeSeparators(missing));
        ui::ScriptedDialogs dialogs;
        ui::HelpWindow window;
        // The expected message is queued before showHelp, which is the call that raises it.
        dialogs.expectMessage(ui::MessageKind::Error, text);
        window.showHelp(missing, QStringLiteral("Welcome"));
        // The failure beeps with a warning first, then shows the error with only an OK button; the
        // window stays hidden with no current topic.
        QCOMPARE(dialogs.transcript(), QStringList({"beep Warning", "Error [Ok]: " + text}));
        QVERIFY(!window.isVisible());
        QVERIFY(window.currentTopic().isEmpty());

        writeFile(dir, "<p>No topics here.</p>\n");
        // A file that exists but fails to parse wraps the parse message, line prefix included, in
        // parentheses.
        dialogs.expectMessage(
            ui::MessageKind::Error,
            QStringLiteral("The help file %1 is not a valid help file (line 1: text before the "
                           "first topic).")
                .arg(QDir::toNativeSeparators(missing)));
        window.showHelp(missing, QStringLiteral("Welcome"));
        QVERIFY(!window.isVisible());
    }

    void uninstallsItselfWhenDestroyed() {
        auto* window = new ui::HelpWindow;
        const ui::HelpViewer* installed = window;
        // setHelpViewer returns the viewer it replaces, kept so the test can put it back.
        ui::HelpViewer* previous = ui::setHelpViewer(window);
        delete window;
        // After deletion the global viewer no longer refers to the window; it is restored so later
        // code sees the original viewer.
        QVERIFY(&ui::helpViewer() != installed);
        ui::setHelpViewer(previous);
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
