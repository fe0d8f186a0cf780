/*
 * Builds and shows the about dialog. aboutDocument fills the version and web address into a fixed
 * RTF text; the constructor lays out a title, a text browser holding that document and an OK
 * button. On the first show FormShow turns the browser into a link viewer and marks the addresses
 * in its text as clickable links. About1Click runs the dialog modally and destroys it on return.
 */
#include "about.h"

#include "belongo/version.h"

#include "net/links.h"
#include "net/title.h"
#include "platform/richtext/rtf.h"

#include <QPushButton>
#include <QTextBrowser>

namespace net {

// The text passes through QString only for arg, which fills %1 and %2 in a single pass, and is
// turned back into Latin-1 bytes for the RTF reader.
QByteArray aboutDocument() {
    // %1 the version, %2 the web address.
    static const char* const document =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
        R"({\colortbl;\red0\green0\blue128;})"
        "\n"
        R"(\pard\qc\f0\fs32\b\cf1 Belongo %1 - Personal Inventory Manager\par )"
        "\n"
        R"(\pard\qc\fs22\b0\cf0 Published 2001-2002 by Tarvelle\par\par )"
        "\n"
        R"(\pard\f1\fs20 Belongo helps you keep track of your personal home inventory including )"
        R"(pictures, appraisal values, depreciation schedules and much more.  Totally free.\par\par )"
        "\n"
        R"(Support is given by e-mail only.  Write to support@tarvelle.example and include )"
        R"(your version of Belongo.\par\par )"
        "\n"
        R"(For the latest version, news and tips visit our web site at %2\par\par )"
        "\n"
        R"(\b Special thanks to our translation team:\b0\par )"
        "\n"
        R"(Portuguese - the Belongo team, support@tarvelle.example\par )"
        R"(German - the Belongo team, support@tarvelle.example\par )"
        R"(Dutch - the Belongo team, support@tarvelle.example\par )"
        R"(Spanish - the Belongo team, support@tarvelle.example\par )"
        R"(Catalan - the Belongo team, support@tarvelle.example\par )"
        R"(French - the Belongo team, support@tarvelle.example\par )"
        R"(Italian - the Belongo team, support@tarvelle.example\par )"
        R"(Russian - the Belongo team, support@tarvelle.example\par\par )"
        "\n"
        R"(\ul\b Other software from Tarvelle\ul0\b0\par\par )"
        "\n"
        R"(\b Tarvelle Collector\b0\par )"
        R"(Catalogues collections of coins, stamps, books and records with pictures, )"
        R"(conditions and values, and prints checklists for shows and fairs.\par\par )"
        "\n"
        R"(\b Tarvelle Home Budget\b0\par )"
        R"(Keeps the household's income and spending by month and category and shows where )"
        R"(the money goes in simple charts.  See %2 for both.\par )"
        "\n}";
    return QString::fromLatin1(document)
        .arg(QLatin1String(belongo::kVersion), QLatin1String(belongo::kWebAddress))
        .toLatin1();
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Belongo"));
    setFixedSize(592, 413);

    lblTitle = new EffectTitle(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(6, 6, 580, 44);
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("Times New Roman")});
    titleFont.setPixelSize(32);
    lblTitle->setFont(titleFont);
    lblTitle->setColor(QColor(0, 0, 128));
    lblTitle->setEffect(EffectTitle::Effect::Extruded, QColor(128, 128, 0), 4);
    lblTitle->setText(QStringLiteral("Belongo - Personal Inventory Manager"));

    red = new QTextBrowser(this);
    red->setObjectName(QStringLiteral("red"));
    red->setGeometry(6, 52, 579, 324);
    red->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The RTF is converted into the browser's document at construction; links are added later, on
    // the first show.
    richtext::fromRtf(aboutDocument(), red->document());

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(258, 381, 75, 25);
    btOK->setDefault(true);
    // OK closes the dialog through accept, which ends exec in About1Click.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

// showEvent runs on every show; m_shown limits FormShow to the first, so addresses are not
// formatted twice.
void TfrmAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmAbout::FormShow() {
    // Clicks are routed to the shell before the addresses become anchors, and the cursor is put
    // back at the start so the view opens at the document's top.
    makeLinkViewer(red);
    detectLinks(red->document());
    red->moveCursor(QTextCursor::Start);
}

void About1Click(QWidget* mainWindow) {
    // The dialog lives on the stack; exec blocks until OK or close, and the dialog and its child
    // widgets are destroyed on return.
    TfrmAbout window(mainWindow);
    window.exec();
}

}  // namespace net
