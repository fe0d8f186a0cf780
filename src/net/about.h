#pragma once

// The about window: the program's title and a document about the program, its support, its web
// site, its translations and the maker's other software, with live links.

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace net {

class EffectTitle;

// The about document as it is stored, rich text.
QByteArray aboutDocument();

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    EffectTitle* lblTitle;
    QTextBrowser* red;
    QPushButton* btOK;
    bool m_shown = false;
};

// The main window's "&About".
void About1Click(QWidget* mainWindow);

}  // namespace net
