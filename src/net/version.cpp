/*
 * Builds and runs the version window, a dialog of fixed size whose explanation panel covers the
 * news view until a check starts. A check reads the server from the settings, fetches the version
 * file and the notes document, shows the raw version text and the notes, compares the file's first
 * line with the program's own version string, reports the result in a message box and the status
 * bar, and stores today's day number. btCheckClick and reject share m_checking and m_closeAsked,
 * so a close asked for during a check is carried out only after the check returns.
 */
#include "version.h"

#include "belongo/version.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "net/links.h"
#include "net/title.h"
#include "platform/http/httpclient.h"
#include "platform/http/server.h"
#include "platform/richtext/rtf.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/shell.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>

namespace net {

// Splits off at most two lines by hand, counting CR LF as one break. Example: "5.2\r\nnew\r\nx"
// pushes "5.2" at index 3, skips the LF and starts again at 5, then pushes "new"; the loop stops
// there, so "x" is never read.
VersionFile readVersionFile(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && lines.size() < 2; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line with no break after it is taken too: "5.2" alone gives latest "5.2" and an empty
    // released.
    if (lines.size() < 2 && start < text.size())
        lines << text.mid(start);
    return {lines.value(0), lines.value(1)};
}

TfrmVersionCheck::TfrmVersionCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVersionCheck"));
    setWindowTitle(QStringLiteral("Version Check"));
    setFixedSize(452, 361);
    QFont base;
    base.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    base.setPixelSize(11);
    setFont(base);

    lblTitle = new EffectTitle(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(8, 4, 436, 40);
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("Times New Roman")});
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setColor(QColor(0, 0, 128));
    lblTitle->setEffect(EffectTitle::Effect::Raised);
    lblTitle->setText(QStringLiteral("Version Check for Belongo"));

    // The news view and the panel share one rectangle; the panel lies over the view until a check
    // hides it.
    const QRect document(8, 48, 436, 246);
    richEd = new QTextBrowser(this);
    richEd->setObjectName(QStringLiteral("richEd"));
    richEd->setGeometry(document);
    makeLinkViewer(richEd);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(document);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    auto* explanation = new QLabel(
        QStringLiteral("Check to see if you have the latest version and also check for news about "
                       "Quenzel.  For this to work properly you need to have a live connection "
                       "to the Internet."),
        Panel1);
    explanation->setObjectName(QStringLiteral("lblExplain"));
    explanation->setGeometry(24, 70, 388, 90);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    QFont explanationFont = base;
    explanationFont.setPixelSize(14);
    explanation->setFont(explanationFont);

    memVer = new QPlainTextEdit(this);
    memVer->setObjectName(QStringLiteral("memVer"));
    memVer->setGeometry(8, 48, 100, 40);
    // The memo is never shown; it only holds the decoded version text.
    memVer->hide();

    btCheck = new QPushButton(QStringLiteral("Check version now"), this);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheck->setGeometry(8, 304, 140, 27);
    btUpdate = new QPushButton(QStringLiteral("Goto update page"), this);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    btUpdate->setGeometry(156, 304, 140, 27);
    btUpdate->setEnabled(false);
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(344, 304, 100, 27);
    // No button becomes the default when it gains focus, so Enter presses none of them.
    btClose->setAutoDefault(false);
    btCheck->setAutoDefault(false);
    btUpdate->setAutoDefault(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 339, 452, 22);
    StatusBar1->setSizeGripEnabled(false);

    agHTTP1 = new http::Client(this);
    agHTTP1->setObjectName(QStringLiteral("agHTTP1"));

    // Each click handler runs inside ui::guarded, so an exception it throws is handled there
    // instead of leaving the slot; the client's signals are connected unguarded.
    const auto guard = [](auto handler) { return [handler] { ui::guarded(handler); }; };
    connect(btCheck, &QPushButton::clicked, this, guard([this] { btCheckClick(); }));
    connect(btUpdate, &QPushButton::clicked, this, guard([this] { btUpdateClick(); }));
    connect(btClose, &QPushButton::clicked, this, guard([this] { btCloseClick(); }));
    connect(agHTTP1, &http::Client::opened, this, [this] { agHTTP1Open(); });
    connect(agHTTP1, &http::Client::progressed, this, [this] { agHTTP1Progress(); });
    connect(agHTTP1, &http::Client::failed, this,
            [this](const QString& text) { agHTTP1Error(text); });
}

void TfrmVersionCheck::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Each time the window is shown the panel comes back over the news view.
    FormShow();
}

void TfrmVersionCheck::FormShow() {
    Panel1->show();
    Panel1->raise();
}

void TfrmVersionCheck::btCheckClick() {
    // The client fetches one document at a time; a second click during a check waits for none.
    if (m_checking)
        return;
    // No, or closing the box, leaves the panel and the window as they were.
    if (ui::dialogs().messageBox(
            ui::MessageKind::Confirmation,
            core::translate(QStringLiteral("Do you have a live connection to the internet?")),
            ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    Panel1->hide();
    // Set before the transfer, so that reject and a repeated click arriving while it runs find it
    // set.
    m_checking = true;
    // A failure is shown here, while the window still stands behind its box.
    ui::guarded([this] {
        ui::WaitCursor cursor;
        CheckTheVersion(&cursor);
    });
    // Cleared whether or not guarded caught a failure; a close requested meanwhile is carried out
    // only now.
    m_checking = false;
    if (m_closeAsked) {
        m_closeAsked = false;
        close();
    }
}

void TfrmVersionCheck::CheckTheVersion(ui::WaitCursor* cursor) {
    const http::Server server = http::readServer(core::RegKeyPath());
    // The cursor is null when the check is called without one; releasing it before each message
    // box shows the box with the normal cursor.
    const auto restoreCursor = [cursor] {
        if (cursor)
            cursor->release();
    };

    // Both documents stay in memory; nothing received is written anywhere.
    QByteArray version;
    try {
        // The server is read from the settings anew on each check.
        version = agHTTP1->get(server.url(QString::fromLatin1(kVersionPath)));
    } catch (const http::Error&) {
        restoreCursor();
        core::ErrorBox(
            core::translate(QStringLiteral("Could not establish connection to internet.")));
        // A failed first fetch ends the check with the panel hidden and Check still enabled, so
        // the user can try again.
        return;
    }
    const QString versionText = sys::decodeText(version);
    memVer->setPlainText(versionText);
    const VersionFile file = readVersionFile(versionText);

    // A failure here reaches the user with the client's own text.
    const QByteArray notes = agHTTP1->get(server.url(QString::fromLatin1(kNotesPath)));
    // A damaged document shows what could be read of it.
    richtext::fromRtf(notes, richEd->document());
    detectLinks(richEd->document());
    richEd->moveCursor(QTextCursor::Start);
    restoreCursor();

    QString status;
    // An exact text comparison: any difference from the built-in version string is reported as out
    // of date.
    if (file.latest != QLatin1String(belongo::kVersion)) {
        core::WarningBox(
            core::translate(QStringLiteral("Your version is out of date, the latest version is ")) +
            file.latest + u' ' + core::translate(QStringLiteral("last updated on")) + u' ' +
            file.released);
        status =
            core::translate(QStringLiteral("Out of date!  Last version was on ")) + file.released;
        lblTitle->setText(QStringLiteral("Out of date!"));
    } else {
        status = QStringLiteral("You have the latest version - ") + file.latest;
        core::InfoBox(status);
    }
    StatusBar1->showMessage(status);
    btUpdate->setEnabled(true);
    // After a completed check the update page becomes available and Check is disabled, so one
    // window makes one full check.
    btCheck->setEnabled(false);

    // Reached only when both documents arrived, so a failed check records no day.
    settings::RegIniFile(core::RegKeyPath())
        .writeInteger(QStringLiteral("Options"), QStringLiteral("Days"),
                      core::DayNumber(sys::today()));
}

void TfrmVersionCheck::btUpdateClick() {
    const http::Server server = http::readServer(core::RegKeyPath());
    // The update page is on the same server as the version file.
    if (!ui::shell().openUrl(server.url(QString::fromLatin1(kUpdatePath))))
        core::ErrorBox(core::translate(QStringLiteral("Couldn't open web browser for home page")));
}

void TfrmVersionCheck::btCloseClick() {
    close();
}

void TfrmVersionCheck::reject() {
    // Close, Escape and the close box during a transfer: the window closes once the check has
    // finished, so that the check's messages are not left without their window.
    if (m_checking) {
        // Remembered only; btCheckClick closes the window once the check returns.
        m_closeAsked = true;
        return;
    }
    QDialog::reject();
}

void TfrmVersionCheck::agHTTP1Open() {
    StatusBar1->showMessage(QStringLiteral("Opening website"));
}

void TfrmVersionCheck::agHTTP1Progress() {
    StatusBar1->showMessage(QStringLiteral("Transferring version information"));
}

void TfrmVersionCheck::agHTTP1Error(const QString& text) {
    // The client's error text is shown as it arrives.
    StatusBar1->showMessage(QStringLiteral("Error : ") + text);
}

void Versioncheck1Click(QWidget* mainWindow) {
    // A new window for every call, so nothing from an earlier check remains; exec blocks until the
    // window closes.
    TfrmVersionCheck window(mainWindow);
    window.exec();
}

}  // namespace net
