#pragma once

#include <QString>

class QUrl;

namespace http {

// The maker's web server, as the settings store names it.
struct Server {
    QString scheme = QStringLiteral("http");
    QString host = QStringLiteral("www.tarvelle.example");
    int port = 80;

    // The address of a document on this server; path starts with '/'.
    QUrl url(const QString& path) const;
};

// Reads section "Internet", values "Scheme" ("http" or "https"), "Host" and "Port", of the
// settings store at keyPath. Missing or blank values take Server's defaults; a missing port is 80
// for http and 443 for https. Throws Error when a stored value is not usable, and
// settings::Error when the store cannot be read.
Server readServer(const QString& keyPath);

}  // namespace http
