// The version window against a web server on loopback: what the user is told, what the status
// line and title show, what is stored, the exact requests, and the servers that fail.

#include "net/title.h"
#include "net/version.h"
#include "platform/http/httpclient.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"
#include "support/app.h"
#include "support/loopbackserver.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

using fixture::AppEnvironment;
using testing::Answer;
using testing::ok;
using testing::status;

// Registers the scripted server answer as a Qt meta-type, so addColumn and QFETCH can carry it
// through the data rows as they do with ints and strings.
Q_DECLARE_METATYPE(testing::Answer)

namespace {

// The transcript line that ScriptedDialogs records for the question asked before each check. Every
// row of check_data expects it first, and check scripts it to be answered Yes.
const QString kAsk =
    QStringLiteral("Confirmation [Yes|No]: Do you have a live connection to the internet?");
// The error box that follows a failed version download. It appears only in rows where one request
// reached the server, and it comes after a warning beep.
const QString kNoConnection =
    QStringLiteral("Error [Ok]: Could not establish connection to internet.");
// An RTF notes document whose plain text holds a web address without a scheme. notesShownWithLinks
// expects that address to turn into a link when the notes are shown.
const QByteArray kNotes = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 News of the day: see )"
                          R"(www.tarvelle.example/news.htm\par})";
// Clock for most checks. Checks that complete expect fixture::storedDays() to read 45455 for this
// date, and days() shows the same number at the start and at the end of the day.
const QDateTime kNoon(QDate(2024, 6, 12), QTime(12, 0));

QByteArray requestFor(const char* path, quint16 port) {
    return "GET " + QByteArray(path) + " HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

// The settings, the working folder and the clock of one check.
struct Setup {
    AppEnvironment env;
    // Initialised before the constructor body changes the working folder, so it holds the folder
    // the test started in.
    QString previousFolder = QDir::currentPath();
    explicit Setup(const QDateTime& now, quint16 port) : env(now) {
        // Points the window's Internet settings at the loopback server. It must run before the
        // window is built, and every test creates its Setup before its TfrmVersionCheck.
        settings::RegIniFile ini(core::RegKeyPath());
        ini.writeString(QStringLiteral("Internet"), QStringLiteral("Host"),
                        QStringLiteral("127.0.0.1"));
        ini.writeInteger(QStringLiteral("Internet"), QStringLiteral("Port"), port);
        // Makes the environment's folder the working folder, so any file the check writes with a
        // relative name lands where check() later demands an empty folder.
        QDir::setCurrent(env.path());
    }
    // The body runs before env is destroyed, so the test leaves the environment's folder before
    // that member goes away, and later tests start from the original folder.
    ~Setup() { QDir::setCurrent(previousFolder); }
};

// Looks up a named child of the window through fixture::child. It is how every test reaches the
// buttons, status bar, title, client and rich edit.
template <class T>
T* part(net::TfrmVersionCheck& w, const char* name) {
    return fixture::child<T>(w, name);
}

// Notes for every message box whether the window was on the screen when it came up, and hands
// it on to the dialogs installed before.
class WindowWatch : public ui::Dialogs {
public:
    // Installs itself with ui::setDialogs and keeps the handler it displaced, so every call can be
    // forwarded to it. The watched window must outlive the watch, which is why
    // closeDuringATransfer declares w first.
    explicit WindowWatch(const QWidget& window) : m_window(window), m_next(ui::setDialogs(this)) {}
    // Puts the displaced handler back. Being declared after the ScriptedDialogs in its test, the
    // watch is destroyed first and restores a handler that still exists.
    ~WindowWatch() override { ui::setDialogs(m_next); }
    // Copying is refused because two copies would each restore the displaced handler and forward
    // through the same chain.
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // One entry per message box, in call order, true when the window was visible as the box came
    // up.
    QList<bool> shownWith;

    ui::Button messageBox(ui::MessageKind kind, const QString& text, ui::Buttons buttons) override {
        // Recorded before forwarding, so the entry reflects the window as it was when the box was
        // requested, not after the scripted answer.
        shownWith << m_window.isVisible();
        return m_next->messageBox(kind, text, buttons);
    }
    // Beeps are forwarded but not recorded, which is why closeDuringATransfer subtracts the "beep"
    // lines from the transcript before comparing counts.
    void beep(ui::BeepKind kind) override { m_next->beep(kind); }
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                     bool* ok) override {
        return m_next->inputBox(caption, prompt, defaultText, ok);
    }
    QString openFileName(const ui::FileRequest& request) override {
        return m_next->openFileName(request);
    }
    QString saveFileName(const ui::FileRequest& request) override {
        return m_next->saveFileName(request);
    }
    QString existingFolder(const QString& caption, const QString& startFolder) override {
        return m_next->existingFolder(caption, startFolder);
    }
    ui::FontChoice font(const ui::FontChoice& initial, bool* ok) override {
        return m_next->font(initial, ok);
    }

private:
    const QWidget& m_window;
    ui::Dialogs* m_next;
};

}  // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT

private slots:
    // Each row scripts the two documents and states what must follow from one click on Check: the
    // transcript, the status line, the title, the request count and whether the check completed.
    void check_data() {
        QTest::addColumn<Answer>("version");
        QTest::addColumn<Answer>("notes");
        QTest::addColumn<int>("timeoutMs");  // 0: the client's own
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("status");  // the start of the status line
        QTest::addColumn<QString>("title");
        // How many requests the server must have received. 2 means the notes were asked for after
        // the version, 1 means the check stopped at the version.
        QTest::addColumn<int>("requests");
        // A completed check disables Check, enables Update, stores the day count and fills the
        // notes view. An incomplete one leaves Check enabled and stores nothing, so storedDays
        // reads -1.
        QTest::addColumn<bool>("completed");

        const QString upToDate = QStringLiteral("You have the latest version - 1.5.1");
        const QString outOfDate =
            QStringLiteral("Warning [Ok]: Your version is out of date, the latest version is ");
        const QString title = QStringLiteral("Version Check for Belongo");
        const QString late = QStringLiteral("Out of date!");
        // For an up-to-date answer, the question is followed by an information box whose text is
        // also the status line.
        const QStringList upToDateShown{kAsk, QStringLiteral("Information [Ok]: ") + upToDate};
        // Every failed version download gives the question, a warning beep and the connection
        // error, whatever the cause; the cause shows only on the status line.
        const QStringList noConnection{kAsk, QStringLiteral("beep Warning"), kNoConnection};

        // A bare "1.5.1" with nothing after it matches, so the second line is optional.
        QTest::newRow("up to date, no second line")
            << ok("1.5.1") << ok(kNotes) << 0 << upToDateShown << upToDate << title << 2 << true;
        // Only the first line is compared. The CR LF, the date and any further lines are dropped
        // when the number matches.
        QTest::newRow("up to date, CR LF and a date")
            << ok("1.5.1\r\nMay 1, 2002\r\nmore\r\n") << ok(kNotes) << 0 << upToDateShown
            << upToDate << title << 2 << true;
        // "1.5.1 " with its trailing blank does not match, so it counts as out of date. The blank
        // stays in the message, which is why two spaces come before "last updated".
        QTest::newRow("trailing blank")
            << ok("1.5.1 \r\nMay 1, 2002\r\n") << ok(kNotes) << 0
            << QStringList{kAsk, QStringLiteral("beep Error"),
                           outOfDate + QStringLiteral("1.5.1  last updated on May 1, 2002")}
            << QStringLiteral("Out of date!  Last version was on May 1, 2002") << late << 2 << true;
        // A lone CR also ends a line: "1.4.9" becomes the number and "January 5, 2001" the date
        // shown in the warning and the status line.
        QTest::newRow("older number, CR line ends")
            << ok("1.4.9\rJanuary 5, 2001\r") << ok(kNotes) << 0
            << QStringList{kAsk, QStringLiteral("beep Error"),
                           outOfDate + QStringLiteral("1.4.9 last updated on January 5, 2001")}
            << QStringLiteral("Out of date!  Last version was on January 5, 2001") << late << 2
            << true;
        // A higher number is out of date too; the rows show any first line other than 1.5.1 being
        // treated so. With no second line the date is empty, and the messages end right after "on
        // ".
        QTest::newRow("newer, no second line: an empty date")
            << ok("1.6.0") << ok(kNotes) << 0
            << QStringList{kAsk, QStringLiteral("beep Error"),
                           outOfDate + QStringLiteral("1.6.0 last updated on ")}
            << QStringLiteral("Out of date!  Last version was on ") << late << 2 << true;
        // Notes of 200000 unclosed braces and a huge \bin count must neither stop the check nor
        // change its outcome. The notes view may stay empty, which check() allows for this row
        // alone.
        QTest::newRow("hostile notes")
            << ok("1.5.1") << ok("{\\rtf1" + QByteArray(200000, '{') + "\\bin999999999 x") << 0
            << upToDateShown << upToDate << title << 2 << true;
        // A 404 whose body happens to hold a version number is still a failure. The body is not
        // used, and the notes are never requested.
        QTest::newRow("error page for the version")
            << status(404, "<html>1.6.0</html>") << ok(kNotes) << 0 << noConnection
            << QStringLiteral(
                   "Error : The server answered with status 404 instead of the document.")
            << title << 1 << false;
        // An answer with no status line is rejected, even though a version number follows the
        // blank line.
        QTest::newRow("garbage") << Answer{"garbage\r\n\r\n1.5.1"} << ok(kNotes) << 0
                                 << noConnection
                                 << QStringLiteral(
                                        "Error : The server's answer is not a valid web document.")
                                 << title << 1 << false;
        // Content-Length promises 100 bytes but fewer arrive before the close, so the short body
        // is not taken as a version.
        QTest::newRow("closed half-way")
            << Answer{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n1.5.1\r\n"} << ok(kNotes) << 0
            << noConnection
            << QStringLiteral(
                   "Error : The connection was closed before the whole document had arrived.")
            << title << 1 << false;
        // A reset connection; only the "Error : " prefix is pinned, since the wording after it is
        // not compared.
        QTest::newRow("reset") << Answer{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n1.5",
                                         testing::Ending::Reset}
                               << ok(kNotes) << 0 << noConnection << QStringLiteral("Error : ")
                               << title << 1 << false;
        // 10 MiB of digits is refused at the 1048576-byte (1 MiB) limit the status names, instead
        // of being read in full.
        QTest::newRow("10 MiB") << ok(QByteArray(10 * 1024 * 1024, '1')) << ok(kNotes) << 0
                                << noConnection
                                << QStringLiteral(
                                       "Error : The document from the server is "
                                       "larger than the 1048576 bytes allowed.")
                                << title << 1 << false;
        // The server sends the answer's bytes and then holds the connection open. The 300 ms
        // timeout makes the client give up quickly, and again only the prefix is compared.
        QTest::newRow("stalled") << Answer{ok("1.5.1").bytes, testing::Ending::Stall} << ok(kNotes)
                                 << 300 << noConnection << QStringLiteral("Error : ") << title << 1
                                 << false;
        // The version is out of date, but the notes request fails. No beep and no out-of-date
        // warning appear; the server's own error comes up directly instead of the connection
        // error, and the check does not count as completed.
        QTest::newRow("notes refused after the version")
            << ok("1.4.9\r\nMay 1, 2002") << status(500) << 0
            << QStringList{kAsk, QStringLiteral("Error [Ok]: The server answered with status 500 "
                                                "instead of the document.")}
            << QStringLiteral("Error : The server answered with status 500") << title << 2 << false;
        // The notes promise 999 bytes and stop after a few. As with the refused notes, the error
        // text comes up in a box and the check stays incomplete despite the matching version.
        QTest::newRow("notes cut short after the version")
            << ok("1.5.1") << Answer{"HTTP/1.0 200 OK\r\nContent-Length: 999\r\n\r\n{\\rtf1"} << 0
            << QStringList{kAsk, QStringLiteral("Error [Ok]: The connection was closed before "
                                                "the whole document had arrived.")}
            << QStringLiteral("Error : The connection was closed") << title << 2 << false;
    }

    void check() {
        QFETCH(Answer, version);
        QFETCH(Answer, notes);
        QFETCH(int, timeoutMs);
        QFETCH(QStringList, shown);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(int, requests);
        QFETCH(bool, completed);

        // One loopback server answers both paths with the row's scripted bytes and records every
        // request it receives.
        testing::LoopbackServer server;
        server.serve(net::kVersionPath, version);
        server.serve(net::kNotesPath, notes);
        // Built after the server because the settings need its port.
        Setup setup(kNoon, server.port());
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});  // the transcript below says it all
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);

        net::TfrmVersionCheck w;
        w.show();
        // Only the stalled row shortens the client's wait; the rest keep its default.
        if (timeoutMs)
            part<http::Client>(w, "agHTTP1")->setTimeout(std::chrono::milliseconds(timeoutMs));
        // The assertions that follow rely on the click returning only once the check, both
        // downloads included, has ended.
        part<QPushButton>(w, "btCheck")->click();

        QCOMPARE(dialogs.transcript(), shown);
        const QString line = part<QStatusBar>(w, "StatusBar1")->currentMessage();
        // Only the start is compared, because rows such as "reset" and "stalled" leave the text
        // after "Error : " open. The full line is printed on failure.
        QVERIFY2(line.startsWith(status), qPrintable(line));
        QCOMPARE(part<net::EffectTitle>(w, "lblTitle")->text(), title);
        // Panel1 is hidden once a check has run, whatever its outcome.
        // declinedLeavesTheWindowAsItWas shows it still visible when the question is answered No.
        QVERIFY(!part<QFrame>(w, "Panel1")->isVisible());
        // One check per opening; a failed one may be repeated.
        QCOMPARE(part<QPushButton>(w, "btCheck")->isEnabled(), !completed);
        QCOMPARE(part<QPushButton>(w, "btUpdate")->isEnabled(), completed);
        // -1 is what fixture::storedDays() gives when no check has stored anything in this
        // environment.
        QCOMPARE(fixture::storedDays(), completed ? 45455 : -1);
        if (completed)
            QVERIFY(part<QTextBrowser>(w, "richEd")->toPlainText().size() > 0 ||
                    QTest::currentDataTag() == QByteArray("hostile notes"));

        // The exact request count rules out retries and extra requests. The bytes of each request
        // are then checked against requestFor.
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(server.requests().value(0), requestFor(net::kVersionPath, server.port()));
        if (requests > 1)
            QCOMPARE(server.requests().value(1), requestFor(net::kNotesPath, server.port()));
        // Everything received stayed in memory.
        QCOMPARE(QDir(setup.env.path()).entryList(QDir::Files), QStringList{});
    }

    void noServerListening() {
        // Listening on port 0 picks a free port. Closing the server at the end of the block leaves
        // that port with nobody listening, so the connection is refused.
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        Setup setup(kNoon, port);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        // A refused connection takes the same path as a failed download: the connection error box,
        // then an "Error : " status line.
        dialogs.expectMessage(ui::MessageKind::Error,
                              QStringLiteral("Could not establish connection to internet."));
        net::TfrmVersionCheck w;
        w.show();
        part<QPushButton>(w, "btCheck")->click();
        QVERIFY(part<QStatusBar>(w, "StatusBar1")->currentMessage().startsWith(u"Error : "));
        // The failed check may be repeated, and nothing is stored.
        QVERIFY(part<QPushButton>(w, "btCheck")->isEnabled());
        QCOMPARE(fixture::storedDays(), -1);
    }

    void notesShownWithLinks() {
        testing::LoopbackServer server;
        server.serve(net::kVersionPath, ok("1.5.1"));
        server.serve(net::kNotesPath, ok(kNotes));
        Setup setup(kNoon, server.port());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        dialogs.expectMessage(ui::MessageKind::Information,
                              QStringLiteral("You have the latest version - 1.5.1"));
        net::TfrmVersionCheck w;
        w.show();
        part<QPushButton>(w, "btCheck")->click();
        auto* richEd = part<QTextBrowser>(w, "richEd");
        // The notes view must not be editable by the user.
        QVERIFY(richEd->isReadOnly());
        const QString text = richEd->toPlainText();
        QVERIFY2(text.startsWith(u"News of the day: see www.tarvelle.example/news.htm"),
                 qPrintable(text));
        QTextCursor at(richEd->document());
        // QTextCursor::charFormat gives the format of the character before the position, so index
        // + 1 reads the format of the "w" inside the address.
        at.setPosition(int(text.indexOf(u"www.")) + 1);
        QCOMPARE(at.charFormat().anchorHref(),
                 QStringLiteral("http://www.tarvelle.example/news.htm"));
    }

    // The window's events run while a download waits; a second click then starts nothing.
    void secondClickDuringACheck() {
        testing::LoopbackServer server;
        // The version answer stalls, so the first check waits inside the click until the 300 ms
        // timeout.
        server.serve(net::kVersionPath, {ok("1.5.1").bytes, testing::Ending::Stall});
        Setup setup(kNoon, server.port());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        dialogs.expectMessage(ui::MessageKind::Error,
                              QStringLiteral("Could not establish connection to internet."));
        net::TfrmVersionCheck w;
        auto* client = part<http::Client>(w, "agHTTP1");
        client->setTimeout(std::chrono::milliseconds(300));
        auto* check = part<QPushButton>(w, "btCheck");
        // The single-shot connection clicks Check again as soon as the client has opened its
        // connection, while the first click is still waiting.
        connect(client, &http::Client::opened, check, &QPushButton::click,
                Qt::SingleShotConnection);
        check->click();
        // A single request proves the second click started no second check.
        QCOMPARE(server.requests().size(), 1);
        // The stalled check failed, so Check is enabled again afterwards.
        QVERIFY(check->isEnabled());
    }

    // Closing while a document is on its way: the window stays until the check has finished, so
    // that each of its messages comes up over it, and then closes.
    void closeDuringATransfer_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Answer>("version");
        QTest::addColumn<Answer>("notes");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("Close, up to date")
            << "Close" << ok("1.5.1") << ok(kNotes)
            << QStringList{kAsk,
                           QStringLiteral("Information [Ok]: You have the latest version - 1.5.1")};
        QTest::newRow("Escape, out of date")
            << "Escape" << ok("1.4.9\r\nMay 1, 2002") << ok(kNotes)
            << QStringList{kAsk, QStringLiteral("beep Error"),
                           QStringLiteral("Warning [Ok]: Your version is out of date, the latest "
                                          "version is 1.4.9 last updated on May 1, 2002")};
        QTest::newRow("close box, no connection")
            << "close box" << status(404) << ok(kNotes)
            << QStringList{kAsk, QStringLiteral("beep Warning"), kNoConnection};
        QTest::newRow("Close, notes refused")
            << "Close" << ok("1.5.1") << status(500)
            << QStringList{kAsk, QStringLiteral("Error [Ok]: The server answered with status 500 "
                                                "instead of the document.")};
    }

    void closeDuringATransfer() {
        QFETCH(QString, how);
        QFETCH(Answer, version);
        QFETCH(Answer, notes);
        QFETCH(QStringList, shown);

        testing::LoopbackServer server;
        server.serve(net::kVersionPath, version);
        server.serve(net::kNotesPath, notes);
        Setup setup(kNoon, server.port());
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});  // the transcript below says it all
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        net::TfrmVersionCheck w;
        w.show();
        // Installed after ScriptedDialogs, so each box passes through the watch first and is then
        // recorded by the scripted dialogs.
        WindowWatch watch(w);
        bool shownAfterClosing = false;
        // As soon as the version connection opens, the window is closed in the row's way: by the
        // Close button, by Escape, or by a direct close().
        connect(
            part<http::Client>(w, "agHTTP1"), &http::Client::opened, &w,
            [&] {
                if (how == u"Close")
                    part<QPushButton>(w, "btClose")->click();
                else if (how == u"Escape")
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    w.close();
                // Read right after the close attempt: the window must still be on the screen while
                // the check runs on.
                shownAfterClosing = w.isVisible();
            },
            Qt::SingleShotConnection);
        part<QPushButton>(w, "btCheck")->click();

        QCOMPARE(dialogs.transcript(), shown);
        QVERIFY(shownAfterClosing);
        // For example, "Escape, out of date" has three transcript lines, one of them a beep, so
        // two boxes, both expected with the window visible.
        const qsizetype boxes = shown.size() - shown.filter(QStringLiteral("beep ")).size();
        QCOMPARE(watch.shownWith, QList<bool>(boxes, true));
        QVERIFY(!w.isVisible());
        // However it was closed, the dialog ends Rejected.
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void days_data() {
        QTest::addColumn<QTime>("time");
        // The first and last moments of the day, to show the stored day count does not depend on
        // the time of day.
        QTest::newRow("00:01") << QTime(0, 1);
        QTest::newRow("23:59") << QTime(23, 59, 59);
    }
    void days() {
        QFETCH(QTime, time);
        testing::LoopbackServer server;
        server.serve(net::kVersionPath, ok("1.5.1"));
        server.serve(net::kNotesPath, ok(kNotes));
        Setup setup(QDateTime(QDate(2024, 6, 12), time), server.port());
        // A value stored earlier, which a completed check must replace.
        fixture::storeDays(100);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        dialogs.expectMessage(ui::MessageKind::Information,
                              QStringLiteral("You have the latest version - 1.5.1"));
        net::TfrmVersionCheck w;
        part<QPushButton>(w, "btCheck")->click();
        // The same count as a check at noon, with the window never shown.
        QCOMPARE(fixture::storedDays(), 45455);
    }

    void declinedLeavesTheWindowAsItWas() {
        testing::LoopbackServer server;
        Setup setup(kNoon, server.port());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::No);
        net::TfrmVersionCheck w;
        w.show();
        // The window's title and size before any check.
        QCOMPARE(w.windowTitle(), QStringLiteral("Version Check"));
        QCOMPARE(w.size(), QSize(452, 361));
        QVERIFY(part<QFrame>(w, "Panel1")->isVisible());
        QVERIFY(!part<QPushButton>(w, "btUpdate")->isEnabled());
        part<QPushButton>(w, "btCheck")->click();
        QVERIFY(part<QFrame>(w, "Panel1")->isVisible());
        QVERIFY(part<QPushButton>(w, "btCheck")->isEnabled());
        // Declining the question sends nothing, keeps Panel1 visible and Check enabled, and stores
        // no day count.
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(fixture::storedDays(), -1);
    }

    void updatePage_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("browser starts") << true;
        QTest::newRow("browser fails") << false;
    }
    void updatePage() {
        QFETCH(bool, opens);
        testing::LoopbackServer server;
        server.serve(net::kVersionPath, ok("1.5.1"));
        server.serve(net::kNotesPath, ok(kNotes));
        Setup setup(kNoon, server.port());
        // Records the URLs the window asks the system to open. setOpens decides whether that
        // opening reports success.
        ui::RecordingShell shell;
        shell.setOpens(opens);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Confirmation,
                              QStringLiteral("Do you have a live connection to the internet?"),
                              ui::Button::Yes);
        dialogs.expectMessage(ui::MessageKind::Information,
                              QStringLiteral("You have the latest version - 1.5.1"));
        // A browser that cannot start brings this error box after the usual check messages.
        if (!opens)
            dialogs.expectMessage(ui::MessageKind::Error,
                                  QStringLiteral("Couldn't open web browser for home page"));
        net::TfrmVersionCheck w;
        part<QPushButton>(w, "btCheck")->click();
        part<QPushButton>(w, "btUpdate")->click();
        // The update page is built from the configured host and port. It is asked for exactly
        // once, whether or not the browser starts.
        QCOMPARE(shell.urls(),
                 QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:%1/version/belongo/update.htm")
                                      .arg(server.port()))});
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
