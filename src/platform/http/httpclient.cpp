/*
 * Runs one HTTP GET over a plain or TLS socket and waits for it in a local event loop. get()
 * checks the address and builds the request with requestFor(). It then connects the socket's
 * signals to lambdas that share local state: open writes the request, consume feeds arriving bytes
 * to ResponseParser, and ended finishes the parser when the server closes. A single-shot timer
 * bounds the whole download. finishWith keeps the first outcome, stops the socket and quits the
 * loop. After that, get() either emits failed() and throws, or returns the parsed body.
 */
#include "httpclient.h"

#include "response.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace http {

namespace {

bool isSecure(const QUrl& url) {
    // The scheme is compared without regard to case, so "HTTPS" is secure too.
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int defaultPort(const QUrl& url) {
    return isSecure(url) ? 443 : 80;
}

bool fetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString socketFailure(const QAbstractSocket& socket, const QString& host,
                      const QStringList& certificateErrors) {
    // For a failed handshake, the texts collected from sslErrors are shown in place of the
    // socket's own general message.
    switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return QCoreApplication::translate("http", "The server refused the connection.");
        case QAbstractSocket::HostNotFoundError:
            return QCoreApplication::translate("http", "The server %1 could not be found.")
                .arg(host);
        case QAbstractSocket::SocketTimeoutError:
            return QCoreApplication::translate("http", "The server did not answer in time.");
        case QAbstractSocket::SslHandshakeFailedError:
            return QCoreApplication::translate("http",
                                               "The server's certificate could not be verified: %1")
                .arg(certificateErrors.isEmpty() ? socket.errorString()
                                                 : certificateErrors.join(QLatin1String("; ")));
        default:
            return QCoreApplication::translate("http", "The connection to the server failed: %1")
                .arg(socket.errorString());
    }
}

}  // namespace

Client::Client(QObject* parent) : QObject(parent) {}

Client::~Client() = default;

QByteArray Client::requestFor(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal holds colons, so it is bracketed to keep any port suffix readable.
    if (host.contains(':'))
        host = '[' + host + ']';
    // The port is named only when it is not the scheme's own, as HTTP asks.
    const int port = url.port(defaultPort(url));
    if (port != defaultPort(url))
        host += ':' + QByteArray::number(port);
    // Connection: close lets a server end a body of no stated length by closing, which the
    // parser's to-close framing relies on.
    return "GET " + target + " HTTP/1.0\r\nHost: " + host +
           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

QByteArray Client::get(const QUrl& url) {
    // The local event loop can deliver events that call get() again. Such a call is refused here
    // without emitting failed().
    if (m_busy)
        throw Error(QCoreApplication::translate("http", "A download is already under way."));
    const auto fail = [this](const QString& text) {
        emit failed(text);
        throw Error(text);
    };
    if (!fetchable(url))
        fail(QCoreApplication::translate("http", "The address %1 cannot be fetched.")
                 .arg(url.toDisplayString()));
    const bool secure = isSecure(url);
    if (secure && !QSslSocket::supportsSsl())
        fail(QCoreApplication::translate("http",
                                         "Secure connections are not available on this computer."));

    m_busy = true;
    // Resets m_busy on every exit, including the exceptions thrown by fail().
    const auto notBusy = qScopeGuard([this] { m_busy = false; });

    ResponseParser parser(m_maxBodySize);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool done = false;
    QString failure;
    QStringList certificateErrors;
    const QByteArray request = requestFor(url);
    // Declared last so that it goes first: no signal of it outlives the state above.
    std::unique_ptr<QTcpSocket> socket;
    if (secure)
        socket = std::make_unique<QSslSocket>();
    else
        socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);

    // The done flag makes the first outcome final. Signals raised afterwards, including those from
    // abort() itself, change nothing. An empty text means success.
    const auto finishWith = [&](const QString& text) {
        if (done)
            return;
        done = true;
        failure = text;
        deadline.stop();
        socket->abort();
        loop.quit();
    };
    // Parser errors become the failure text. A complete body ends the download without waiting for
    // the server to close.
    const auto consume = [&] {
        if (done)
            return;
        try {
            parser.feed(socket->readAll());
        } catch (const Error& e) {
            finishWith(e.text());
            return;
        }
        emit progressed(parser.received(), parser.expected());
        if (!done && parser.complete())
            finishWith(QString());
    };
    // Reads any bytes still buffered, then lets finish() decide whether a close at this point ends
    // the document or cuts it short.
    const auto ended = [&] {
        consume();
        if (done)
            return;
        try {
            parser.finish();
        } catch (const Error& e) {
            finishWith(e.text());
            return;
        }
        finishWith(QString());
    };
    const auto open = [&] {
        if (done)
            return;
        emit opened();
        // Checked again because the download may have ended while the receivers of opened() ran.
        if (!done)
            socket->write(request);
    };

    QTcpSocket* s = socket.get();
    if (secure) {
        auto* ssl = static_cast<QSslSocket*>(s);
        // For TLS the request is written only after the handshake. The certificate errors are
        // collected for the message but are not ignored, so the handshake still fails.
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, open);
        QObject::connect(ssl, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& e : errors) certificateErrors << e.errorString();
        });
    } else {
        QObject::connect(s, &QTcpSocket::connected, &loop, open);
    }
    QObject::connect(s, &QTcpSocket::readyRead, &loop, consume);
    QObject::connect(s, &QTcpSocket::disconnected, &loop, ended);
    QObject::connect(s, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // A close by the server is handled as the end of the answer; any other error ends the
        // download with a message.
        if (error == QAbstractSocket::RemoteHostClosedError)
            ended();
        else if (!done)
            finishWith(socketFailure(*socket, url.host(), certificateErrors));
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { finishWith(QStringLiteral("The server did not answer in time.")); });

    // Started once before connecting and never restarted, so one time-out covers lookup, handshake
    // and transfer together.
    deadline.start(m_timeout);
    const quint16 port = quint16(url.port(defaultPort(url)));
    if (secure)
        static_cast<QSslSocket*>(s)->connectToHostEncrypted(url.host(), port);
    else
        s->connectToHost(url.host(), port);
    // If a signal already ended the download during the connect call, the loop's quit has come
    // before exec(), so exec() is skipped.
    if (!done)
        loop.exec();

    if (!failure.isEmpty())
        fail(failure);
    return parser.body();
}

}  // namespace http
