#pragma once

// The version window: asks the maker's server for the latest version's number and news, tells
// the user whether this copy is up to date, offers the update page and records the day of the
// check for the start-up reminder.

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextBrowser;

namespace http {
class Client;
}
namespace ui {
class WaitCursor;
}

namespace net {

class EffectTitle;

// The version file: line 1 the latest version's number as it stands, line 2 its release date
// (empty when the file has none). Lines end with CR LF, CR or LF.
struct VersionFile {
    QString latest;
    QString released;
};
VersionFile readVersionFile(const QString& text);

// The documents on the maker's server.
inline constexpr const char* kVersionPath = "/version/belongo/ver.txt";
inline constexpr const char* kNotesPath = "/version/belongo/note.rtf";
inline constexpr const char* kUpdatePath = "/version/belongo/update.htm";

class TfrmVersionCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVersionCheck(QWidget* parent = nullptr);

    void btCheckClick();
    void CheckTheVersion(ui::WaitCursor* cursor = nullptr);
    void btUpdateClick();
    void btCloseClick();

    // Every way of closing the window leads here.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void agHTTP1Open();
    void agHTTP1Progress();
    void agHTTP1Error(const QString& text);

    EffectTitle* lblTitle;
    QFrame* Panel1;
    QTextBrowser* richEd;
    QPlainTextEdit* memVer;
    QPushButton* btCheck;
    QPushButton* btUpdate;
    QPushButton* btClose;
    QStatusBar* StatusBar1;
    http::Client* agHTTP1;
    bool m_checking = false;
    bool m_closeAsked = false;
};

// The main window's "Version check".
void Versioncheck1Click(QWidget* mainWindow);

}  // namespace net
