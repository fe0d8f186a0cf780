#pragma once

#include "testcertificate.h"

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

// A web server on 127.0.0.1 that answers every request with one canned answer. It records the
// bytes of each request up to and including its empty line, then sends the answer and ends
// the connection as told. It runs in the test's thread, served by the client's own event loop.
class TestServer : public QObject {
public:
    explicit TestServer(QByteArray answer, Ending ending = Ending::Close, bool secure = false)
        : m_answer(std::move(answer)), m_ending(ending), m_secure(secure) {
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
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestServer::accept);
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_server->isListening(); }
    QUrl url(const QString& path) const {
        QUrl url;
        url.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_server->serverPort());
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
        const bool wasWhole = m_requests[index].contains("\r\n\r\n");
        m_requests[index].append(socket->readAll());
        if (wasWhole || !m_requests[index].contains("\r\n\r\n"))
            return;
        socket->write(m_answer);
        switch (m_ending) {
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

    QByteArray m_answer;
    Ending m_ending;
    bool m_secure;
    QTcpServer* m_server = nullptr;
    QList<QByteArray> m_requests;
};

}  // namespace testing
