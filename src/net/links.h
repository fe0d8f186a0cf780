#pragma once

// The program's ways out to the user's mail program and browser: the prepared mails, the
// maker's home page, and the links shown in the program's rich-text documents.

#include "platform/error/usererror.h"

#include <QString>

class QTextBrowser;
class QTextDocument;
class QUrl;

namespace net {

// A failure of the internet services, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The maker's home page.
QUrl homePage();

// The mail recommending the program to the address typed, as a mailto text. The address is
// percent-encoded, so that what is typed cannot add recipients, headers or a body of its own.
QString recommendationMail(const QString& typedAddress);
// The mail to the maker's technical support, as a mailto text.
QString techSupportMail();
// The address the shell is given for a mailto text: spaces and the like percent-encoded, the
// text's own escapes kept as they are.
QUrl mailUrl(const QString& mailText);

// Opens the maker's home page in the browser; throws nothing, shows "Could not launch web page"
// when the browser cannot be started.
void openHomePage();

// Marks the web and mail addresses in the document's text as links (http, https, "www." and
// mailto addresses), as a rich-text box with address detection shows them.
void detectLinks(QTextDocument* document);
// Whether a link of a received document may be handed to the shell: web pages and mail only.
bool isOpenableLink(const QUrl& url);
// A read-only rich-text box whose links open through the shell when clicked, and only those
// isOpenableLink() allows.
void makeLinkViewer(QTextBrowser* viewer);

}  // namespace net
