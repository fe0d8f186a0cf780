/*
 * Builds a Server from a settings store and turns it into document addresses. readServer checks
 * the stored values in a fixed order: scheme first, because the default port depends on it, then
 * host, then port. A default is replaced only when a value is present and passes its check. The
 * first unusable value throws Error naming the value that was read. Server::url assembles scheme,
 * host, optional port and path into a QUrl.
 */
#include "server.h"

#include "httpclient.h"
#include "platform/settings/reginifile.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace http {

namespace {

const QString kSection = QStringLiteral("Internet");

}  // namespace

QUrl Server::url(const QString& path) const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    // The scheme's own port is left out, so the address reads as people write it.
    if (port != (scheme == QLatin1String("https") ? 443 : 80))
        url.setPort(port);
    url.setPath(path);
    return url;
}

Server readServer(const QString& keyPath) {
    const settings::RegIniFile ini(keyPath);
    Server server;

    const QString scheme =
        ini.readString(kSection, QStringLiteral("Scheme"), QString()).trimmed().toLower();
    if (!scheme.isEmpty()) {
        // Anything else is refused rather than quietly fetched over plain http.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            throw Error(
                QCoreApplication::translate("http",
                                            "The web server scheme \"%1\" in the settings is not "
                                            "supported; use http or https.")
                    .arg(scheme));
        server.scheme = scheme;
    }

    const QString host = ini.readString(kSection, QStringLiteral("Host"), QString()).trimmed();
    if (!host.isEmpty()) {
        QUrl probe;
        // In StrictMode a host QUrl cannot accept leaves the probe invalid, so the name is checked
        // without building a whole address.
        probe.setHost(host, QUrl::StrictMode);
        if (!probe.isValid() || probe.host().isEmpty())
            throw Error(QCoreApplication::translate(
                            "http", "The web server name \"%1\" in the settings is not valid.")
                            .arg(host));
        server.host = host;
    }

    // This is set only after the scheme is known, so a stored https with no port yields 443.
    server.port = server.scheme == QLatin1String("https") ? 443 : 80;
    const QString port = ini.readString(kSection, QStringLiteral("Port"), QString()).trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = port.toInt(&ok);
        // toInt alone would also take a leading sign, such as "+80"; the digit check refuses it.
        const bool digitsOnly =
            std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!ok || !digitsOnly || value < 1 || value > 65535)
            throw Error(QCoreApplication::translate(
                            "http", "The web server port \"%1\" in the settings is not valid.")
                            .arg(port));
        server.port = value;
    }
    return server;
}

}  // namespace http
