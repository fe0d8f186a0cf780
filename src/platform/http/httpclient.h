#pragma once

#include "platform/error/usererror.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <stdexcept>

class QUrl;

namespace http {

// A download failure, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

inline constexpr std::chrono::milliseconds kDefaultTimeout{60'000};
inline constexpr qint64 kDefaultMaxBodySize = 1024 * 1024;

// Fetches one document at a time with an HTTP/1.0 GET and keeps it in memory. get() waits in a
// local event loop, so windows keep repainting and the events below reach the status line.
// "https" addresses use TLS with the system's certificate checks. No proxy, user agent,
// credentials, redirects or content codings: the request is exactly requestFor(url).
//
// The client must not be destroyed while get() runs.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(QObject* parent = nullptr);
    ~Client() override;

    // The whole download, from connecting to the last byte, must end within this time.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // Bodies above this size are refused.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }

    // The body of the server's 200 answer. Emits failed() and throws Error when the address
    // cannot be fetched, no connection can be made, the server answers with another status,
    // sends something that is not a whole HTTP answer, sends more than maxBodySize(), or the
    // time-out passes. A second get() while one runs throws Error.
    QByteArray get(const QUrl& url);

    // The request get() sends for url: request line, Host, Accept, Connection and an empty line.
    static QByteArray requestFor(const QUrl& url);

signals:
    // The connection is open (for https: the server's certificate was accepted).
    void opened();
    // Body bytes received so far, and the announced total or -1 when none was announced.
    void progressed(qint64 received, qint64 total);
    // The download failed; get() throws Error with the same text.
    void failed(const QString& text);

private:
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    qint64 m_maxBodySize = kDefaultMaxBodySize;
    bool m_busy = false;
};

}  // namespace http
