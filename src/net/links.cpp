/*
 * Builds the mailto and web addresses the program hands to the system shell, and makes links in
 * rich-text views. The mail functions return mailto text that mailUrl parses leniently.
 * detectLinks marks addresses in a document as anchors, and isOpenableLink limits what may be
 * opened to http, https and mailto. makeLinkViewer routes a viewer's clicks through that filter to
 * the shell.
 */
#include "links.h"

#include "belongo/version.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "platform/ui/guard.h"
#include "platform/ui/shell.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace net {

QUrl homePage() {
    return QUrl(QStringLiteral("http://") + QLatin1String(belongo::kWebAddress) + u'/');
}

QString recommendationMail(const QString& typedAddress) {
    // "@" stays readable; everything else that could end the address ("?", "&", ",", blanks,
    // "%") is escaped, so the typed text stays one recipient.
    const QString address = QString::fromLatin1(QUrl::toPercentEncoding(typedAddress, "@"));
    // Typing "name?cc=other" yields "name%3Fcc%3Dother", so the typed text cannot start a query of
    // its own.
    return QStringLiteral("mailto:") + address +
           QStringLiteral("?subject=Software recommendation&body=Hello,%0D%0A%0D%0A") +
           QStringLiteral(
               "Here is a great personal inventory software product called Belongo "
               "that I want to share with you. %0D%0A%0D%0A") +
           QStringLiteral("Click here ") + QLatin1String(belongo::kWebAddress) +
           QStringLiteral(" to access the website.%0D%0A");
}

// The version goes unescaped into the subject; its spaces are encoded later by mailUrl.
QString techSupportMail() {
    return QStringLiteral("mailto:") + QLatin1String(belongo::kSupportMailbox) +
           QStringLiteral("?subject=Belongo ") + QLatin1String(belongo::kVersion) +
           QStringLiteral(
               " Technical Support&body=Address your question here:%0D%0A%0D%0AInclude "
               "your version of Windows and any screen shots if possible.%0D%0A%0D%0A"
               "English only please!");
}

QUrl mailUrl(const QString& mailText) {
    // TolerantMode encodes spaces and keeps existing %XX escapes, so the body's %0D%0A survive
    // unchanged.
    return QUrl(mailText, QUrl::TolerantMode);
}

void openHomePage() {
    if (!ui::shell().openUrl(homePage()))
        core::ErrorBox(core::translate(QStringLiteral("Could not launch web page")));
}

void detectLinks(QTextDocument* document) {
    static const QRegularExpression address(
        QStringLiteral(
            R"((?:https?://|mailto:|www\.)[^\s<>"']+|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?)]}");
    QTextCursor cursor(document);
    // One edit block makes all the link formatting a single undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        auto matches = address.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            QString found = match.captured();
            while (!found.isEmpty() && trailing.contains(found.back())) found.chop(1);
            if (found.isEmpty())
                continue;
            QString href = found;
            if (found.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                href = QStringLiteral("http://") + found;
            else if (!found.contains(QLatin1String("://")) &&
                     !found.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                href = QStringLiteral("mailto:") + found;
            // StrictMode parsing turns malformed text into an invalid URL, which isOpenableLink
            // then rejects, leaving that text unformatted.
            const QUrl url(href, QUrl::StrictMode);
            if (!isOpenableLink(url))
                continue;
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(url.toString(QUrl::FullyEncoded));
            link.setForeground(QColor(Qt::blue));
            link.setFontUnderline(true);
            // Only trailing characters were removed, so the span runs from the match start for the
            // trimmed length.
            cursor.setPosition(block.position() + int(match.capturedStart()));
            cursor.setPosition(block.position() + int(match.capturedStart() + found.size()),
                               QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(link);
        }
    }
    cursor.endEditBlock();
}

bool isOpenableLink(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void makeLinkViewer(QTextBrowser* viewer) {
    viewer->setReadOnly(true);
    // Built-in navigation is off so the browser never loads a link itself; every click reaches the
    // anchorClicked handler below.
    viewer->setOpenLinks(false);
    viewer->setOpenExternalLinks(false);
    QObject::connect(viewer, &QTextBrowser::anchorClicked, viewer, [](const QUrl& url) {
        // guarded keeps an exception from leaving the slot.
        ui::guarded([&url] {
            // A received document may carry any link; only web pages and mail leave the program.
            if (isOpenableLink(url) && !ui::shell().openUrl(url))
                core::ErrorBox(core::translate(QStringLiteral("Could not launch web page")));
        });
    });
}

}  // namespace net
