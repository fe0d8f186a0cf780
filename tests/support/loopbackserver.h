#pragma once

// A web server on 127.0.0.1 for the tests of the HTTP client and the internet services. Each
// path has its canned answer and its way of ending the connection; every other path gets the
// server's answer for the rest (404 unless told otherwise). It records the bytes of each request
// up to and including its empty line and runs in the test's thread, served by the client's own
// event loop. A secure server speaks TLS with the certificate of testcertificate.h.

#include "support/testcertificate.h"

#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

namespace testing {

// How the server ends a connection after its answer.
enum class Ending { Close, Reset, Stall };

struct Answer {
    QByteArray bytes;
    Ending ending = Ending::Close;
};

// A 200 answer with the body, delimited by the end of the connection.
inline Answer ok(const QByteArray& body) {
    return {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
}
inline Answer status(int code, const QByteArray& body = "<html><body>Error</body></html>") {
    return {"HTTP/1.0 " + QByteArray::number(code) + " Error\r\nContent-Type: text/html\r\n\r\n" +
            body};
}

class LoopbackServer : public QObject {
public:
    explicit LoopbackServer(Answer otherPaths = status(404), bool secure = false)
        : m_otherPaths(std::move(otherPaths)), m_secure(secure) {
        if (secure) {
            auto* server = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(QByteArray(kCertificatePem)));
            config.setPrivateKey(QSslKey(QByteArray(kKeyPem), QSsl::Ec));
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(config);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::accept);
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    void serve(const QByteArray& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    bool listening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString& path) const {
        QUrl url;
        url.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(port());
        url.setPath(path);
        return url;
    }
    // The bytes received on each connection so far.
    QList<QByteArray> requests() const { return m_requests; }

private:
    void accept() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            const qsizetype index = m_requests.size();
            m_requests.append(QByteArray());
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, index] { receive(socket, index); });
            receive(socket, index);
        }
    }

    void receive(QTcpSocket* socket, qsizetype index) {
        QByteArray& request = m_requests[index];
        const bool wasWhole = request.contains("\r\n\r\n");
        request.append(socket->readAll());
        if (wasWhole || !request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const Answer answer = m_answers.value(words.value(1), m_otherPaths);
        socket->write(answer.bytes);
        switch (answer.ending) {
            case Ending::Close:
                socket->disconnectFromHost();  // after the answer is written
                break;
            case Ending::Reset: {
                socket->flush();
                const linger hard{1, 0};  // close with RST instead of FIN
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                             sizeof hard);
                socket->abort();
                break;
            }
            case Ending::Stall:
                break;
        }
    }

    Answer m_otherPaths;
    bool m_secure;
    QTcpServer* m_server = nullptr;
    QHash<QByteArray, Answer> m_answers;
    QList<QByteArray> m_requests;
};

}  // namespace testing
