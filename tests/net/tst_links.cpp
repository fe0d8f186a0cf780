// The mails, the web links and the about window: the mailto texts byte for byte, what reaches
// the shell from the main window's entries and labels, the hover colours, and the links of the
// program's documents.

#include "core/commands.h"
#include "net/about.h"
#include "net/commands.h"
#include "net/links.h"
#include "net/title.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"
#include "support/app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using fixture::AppEnvironment;
using fixture::AppWindow;

namespace {

// The fixed query that ends every recommendation mail: subject, then body with each line break
// written as %0D%0A. Its blanks stay literal here; recommendCommand_data escapes them to %20 to
// get the text the shell receives.
const QString kRecommendation = QStringLiteral(
    "?subject=Software recommendation&body=Hello,%0D%0A%0D%0AHere is a great personal inventory "
    "software product called Belongo that I want to share with you. %0D%0A%0D%0AClick here "
    "www.tarvelle.example to access the website.%0D%0A");
// The home page that the website entry, the web label and the banner must each open. It is
// compared both as a QUrl and byte for byte in encoded form.
const QUrl kHome(QStringLiteral("http://www.tarvelle.example/"));

// The links of a document, in order.
QStringList hrefs(const QTextDocument& document) {
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().charFormat().anchorHref();
    links.removeDuplicates();
    return links;
}

// Sends a synthetic move with no button held straight to the widget at (5, 5), so hover handling
// runs without the real cursor. The global position is mapped from the same point, so both
// coordinates agree.
void moveMouseOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The label's text colour as the hover test reads it: the WindowText role of the widget's own
// palette.
QColor textColor(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

}  // namespace

// Each test makes its own recorders. The shell recorder's urls() is the list of addresses handed
// to the shell. The scripted dialogs answer or expect the prompts and messages a command raises.
class TestLinks : public QObject {
    Q_OBJECT

private slots:
    void recommendationText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << QStringLiteral("friend@example.org")
                               << QStringLiteral("friend@example.org");
        QTest::newRow("nothing typed") << QString() << QString();
        // The typed ?, =, & and the trailing blank are all percent-encoded, so the text cannot add
        // headers or further recipients.
        QTest::newRow("headers and recipients of its own")
            << QStringLiteral("a@b.org?cc=x@y.org&bcc=z@w.org ")
            << QStringLiteral("a@b.org%3Fcc%3Dx@y.org%26bcc%3Dz@w.org%20");
        // The comma and the blank are encoded, and so is the % of a typed escape (as %25). A typed
        // "%0A" therefore stays text and never becomes a line break.
        QTest::newRow("commas, blanks and escapes")
            << QStringLiteral("a@b.org, c@d.org %0Abody")
            << QStringLiteral("a@b.org%2C%20c@d.org%20%250Abody");
        // A letter outside ASCII goes out as its UTF-8 bytes, percent-encoded: ü is C3 BC.
        QTest::newRow("not ASCII")
            << QStringLiteral("jürgen@b.de") << QStringLiteral("j%C3%BCrgen@b.de");
    }
    void recommendationText() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        const QString expected = QStringLiteral("mailto:") + address + kRecommendation;
        QCOMPARE(net::recommendationMail(typed), expected);
        // The shell gets the same text with its blanks escaped, one recipient and no headers
        // beyond subject and body.
        const QUrl url = net::mailUrl(expected);
        // toEncoded only has to escape the blanks left literal in the query; everything already
        // escaped passes through unchanged.
        QCOMPARE(url.toEncoded(), expected.toUtf8().replace(' ', "%20"));
        // Decoding the path gives back exactly what was typed, so the whole input stays a single
        // recipient.
        QCOMPARE(url.path(QUrl::FullyDecoded), typed);
        // Exactly one & remains, the one between subject and body; any & the user typed stays %26
        // inside the path.
        QCOMPARE(url.query(QUrl::FullyEncoded).count(u'&'), 1);
    }

    // Compared byte for byte, with blanks still literal, as kRecommendation is.
    void techSupportText() {
        QCOMPARE(net::techSupportMail(),
                 QStringLiteral("mailto:support@tarvelle.example?subject=Belongo 1.5.1 Technical "
                                "Support&body=Address your question here:%0D%0A%0D%0AInclude "
                                "your version of Windows and any screen shots if possible."
                                "%0D%0A%0D%0AEnglish only please!"));
    }

    void recommendCommand_data() {
        // The answer given to the input dialog. An empty optional means Cancel; an empty string
        // means OK with nothing typed.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QStringList>("opened");
        // The blank inside the typed address and every blank of the query reach the shell as %20.
        QTest::newRow("typed")
            << std::optional<QString>(QStringLiteral("a b@c.org"))
            << QStringList{
                   QStringLiteral("mailto:a%20b@c.org") +
                   QString(kRecommendation).replace(QStringLiteral(" "), QStringLiteral("%20"))};
        QTest::newRow("empty")
            << std::optional<QString>(QString())
            << QStringList{
                   QStringLiteral("mailto:") +
                   QString(kRecommendation).replace(QStringLiteral(" "), QStringLiteral("%20"))};
        // Cancel hands nothing to the shell.
        QTest::newRow("cancel") << std::optional<QString>() << QStringList{};
    }
    void recommendCommand() {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QStringList, opened);
        ui::RecordingShell shell;
        shell.setOpens(false);  // a mail program that does not start is not reported
        ui::ScriptedDialogs dialogs;
        dialogs.expectInput(QStringLiteral("Enter friend's e-mail address"), typed);
        // The command runs with a default-constructed context and no main window.
        net::RecommendBelongotoafriend1Click(core::Context{});
        QStringList urls;
        // URLs are turned into encoded text so the comparison sees every escape byte for byte.
        for (const QUrl& url : shell.urls()) urls << QString::fromUtf8(url.toEncoded());
        QCOMPARE(urls, opened);
        // The first dialog event must carry this detail, besides the prompt that expectInput
        // matched.
        QCOMPARE(dialogs.events().first().detail, QStringLiteral("E-mail address of friend"));
    }

    // Every entry and link of the main window, as the user reaches it.
    void mainWindowEntries_data() {
        QTest::addColumn<QString>("control");  // an entry, or a label clicked
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("reported");  // a failure shows "Could not launch web page"
        // Built with net::mailUrl from the support text, so this table follows any change to that
        // text.
        const QUrl support = net::mailUrl(net::techSupportMail());
        QTest::newRow("support mail")
            << QStringLiteral("Sendtechsupportemail1") << true << support << false;
        // A mail program that fails to start raises no error, unlike the failing web rows, where
        // reported is true.
        QTest::newRow("support mail fails quietly")
            << QStringLiteral("Sendtechsupportemail1") << false << support << false;
        QTest::newRow("website entry") << QStringLiteral("Contents1") << true << kHome << false;
        QTest::newRow("website entry fails")
            << QStringLiteral("Contents1") << false << kHome << true;
        QTest::newRow("web label") << QStringLiteral("lblWeb") << true << kHome << false;
        QTest::newRow("web label fails") << QStringLiteral("lblWeb") << false << kHome << true;
        QTest::newRow("banner") << QStringLiteral("adImageMain") << true << kHome << false;
        QTest::newRow("banner fails") << QStringLiteral("adImageMain") << false << kHome << true;
    }
    void mainWindowEntries() {
        QFETCH(QString, control);
        QFETCH(bool, opens);
        QFETCH(QUrl, url);
        QFETCH(bool, reported);
        // The environment, with its clock pinned, must be prepared before AppWindow is built, so
        // the window starts on it without start-up prompts.
        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        ui::RecordingShell shell;
        shell.setOpens(opens);
        ui::ScriptedDialogs dialogs;
        // An error is scripted only for rows that report one. In any other row an unexpected
        // message would show up as a dialog the script did not expect.
        if (reported)
            dialogs.expectMessage(ui::MessageKind::Error,
                                  QStringLiteral("Could not launch web page"));
        AppWindow app;
        app.w.show();
        // The name is tried first as a QAction. When no action has it, it names a widget, which is
        // clicked at (5, 5).
        if (auto* entry = app.w.findChild<QAction*>(control)) {
            // A disabled entry would trigger nothing, so the row fails here rather than at the URL
            // check.
            QVERIFY(entry->isEnabled());
            entry->trigger();
        } else {
            QWidget* label = fixture::child<QWidget>(app.w, qPrintable(control));
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Exactly one URL reaches the shell per use, whether or not it opened.
        QCOMPARE(shell.urls(), QList<QUrl>{url});
        // Also compared in encoded form, so escapes that QUrl equality might not tell apart are
        // checked too.
        QCOMPARE(shell.urls().first().toEncoded(), url.toEncoded());
    }

    void entriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("version check")
            << QStringLiteral("Versioncheck1") << QStringLiteral("frmVersionCheck");
        QTest::newRow("about") << QStringLiteral("About1") << QStringLiteral("frmAbout");
    }
    void entriesOpenTheirWindows() {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        QString shown;
        QWidget* owner = nullptr;
        // The zero-delay timer runs inside the dialog's own event loop once the dialog is up. It
        // records the modal widget's name and parent, then closes it, so trigger() can return.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                owner = modal->parentWidget();
                modal->close();
            }
        });
        fixture::child<QAction>(app.w, qPrintable(entry))->trigger();
        QCOMPARE(shown, window);
        // The window must be parented to the main window.
        QCOMPARE(owner, static_cast<QWidget*>(&app.w));
    }

    void webLabelHoverColours() {
        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        auto* web = fixture::child<QWidget>(app.w, "lblWeb");
        // Grey at rest, blue while the mouse is over the label, and grey again once a move reaches
        // another widget. Only move events are sent, with no leave event, so the reset comes from
        // the move over the tile.
        QCOMPARE(textColor(web), QColor(Qt::gray));
        moveMouseOver(web);
        QCOMPARE(textColor(web), QColor(Qt::blue));
        moveMouseOver(fixture::child<QWidget>(app.w, "EsTile1"));
        QCOMPARE(textColor(web), QColor(Qt::gray));
    }

    void detectLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("web address, full stop after")
            << QStringLiteral("See www.tarvelle.example/news.htm.")
            << QStringList{QStringLiteral("http://www.tarvelle.example/news.htm")};
        // A closing bracket ends the link, while the query after ? is kept in it.
        QTest::newRow("in brackets with a query")
            << QStringLiteral("(https://a.example/p?q=1) and (http://b.example)")
            << QStringList{QStringLiteral("https://a.example/p?q=1"),
                           QStringLiteral("http://b.example")};
        // A mail address becomes a mailto link; the comma after it is left out.
        QTest::newRow("mail") << QStringLiteral("Write to support@tarvelle.example, please")
                              << QStringList{QStringLiteral("mailto:support@tarvelle.example")};
        QTest::newRow("nothing to open")
            << QStringLiteral("javascript:alert(1) file:///etc/passwd smb://host/share http://")
            << QStringList{};
    }
    void detectLinks() {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QTextDocument document;
        document.setPlainText(text);
        net::detectLinks(&document);
        QCOMPARE(hrefs(document), links);
        // detectLinks only marks anchors. The plain text must come back unchanged.
        QCOMPARE(document.toPlainText(), text);
    }

    // A received document may carry links of any kind; only web pages and mail leave.
    void clickedLinks_data() {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web page") << QUrl(QStringLiteral("https://www.tarvelle.example/a")) << true;
        QTest::newRow("mail") << QUrl(QStringLiteral("mailto:support@tarvelle.example")) << true;
        QTest::newRow("file") << QUrl(QStringLiteral("file:///usr/bin/xterm")) << false;
        QTest::newRow("relative") << QUrl(QStringLiteral("note.exe")) << false;
        QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    }
    void clickedLinks() {
        QFETCH(QUrl, link);
        QFETCH(bool, opened);
        ui::RecordingShell shell;
        ui::ScriptedDialogs dialogs;
        QTextBrowser viewer;
        // makeLinkViewer sets up the viewer's handling of clicked anchors. Emitting anchorClicked
        // directly exercises that handling without laying out a document.
        net::makeLinkViewer(&viewer);
        emit viewer.anchorClicked(link);
        // An allowed link reaches the shell unchanged and alone; a refused one sends nothing.
        QCOMPARE(shell.urls(), opened ? QList<QUrl>{link} : QList<QUrl>{});
    }

    void aboutWindow() {
        ui::RecordingShell shell;
        ui::ScriptedDialogs dialogs;
        net::TfrmAbout w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("About Belongo"));
        // The window keeps a fixed size of 592 by 413.
        QCOMPARE(w.size(), QSize(592, 413));
        QCOMPARE(fixture::child<net::EffectTitle>(w, "lblTitle")->text(),
                 QStringLiteral("Belongo - Personal Inventory Manager"));
        auto* red = fixture::child<QTextBrowser>(w, "red");
        QVERIFY(red->isReadOnly());
        const QString text = red->toPlainText();
        // Each passage is searched in the browser's plain text, so changes of formatting do not
        // fail the test.
        for (const char* part :
             {"Belongo helps you keep track of your personal home inventory including pictures, "
              "appraisal values, depreciation schedules and much more.  Totally free.",
              "Special thanks to our translation team:", "Russian - the Belongo team",
              "Portuguese - the Belongo team", "Other software from Tarvelle"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // These anchors come from the about text itself. The home page appears here without the
        // trailing slash that kHome has.
        const QStringList links = hrefs(*red->document());
        QVERIFY(links.contains(QStringLiteral("mailto:support@tarvelle.example")));
        QVERIFY(links.contains(QStringLiteral("http://www.tarvelle.example")));
        QTest::keyClick(&w, Qt::Key_Return);  // OK is the default button
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
