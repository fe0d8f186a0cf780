#pragma once

// A web server on 127.0.0.1 for the tests of the internet services: each path has its canned
// answer and its way of ending the connection; other paths get 404. It records every request's
// bytes up to and including its empty line and runs in the test's thread, served by the
// client's own event loop.

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace testing {

struct Answer {
    enum class Ending { Close, Reset, Stall };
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

class RouteServer : public QObject {
public:
    RouteServer() {
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &RouteServer::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    void serve(const QByteArray& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> requests() const { return m_requests; }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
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
        const Answer answer = m_answers.value(words.value(1), status(404));
        socket->write(answer.bytes);
        switch (answer.ending) {
            case Answer::Ending::Close:
                socket->disconnectFromHost();
                break;
            case Answer::Ending::Reset: {
                socket->flush();
                const linger hard{1, 0};  // RST instead of FIN
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                             sizeof hard);
                socket->abort();
                break;
            }
            case Answer::Ending::Stall:
                break;
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<QByteArray> m_requests;
};

}  // namespace testing
