/*
 * Tests http::Client against a loopback server that sends one canned answer. Every download goes
 * through fetch, which gathers the opened, failed and progressed signals and any thrown error text
 * into an Outcome. Each test then compares that Outcome with the expected body or error text, and
 * checks the exact request bytes the server received. The rows cover request formatting, the three
 * ways a body can end, malformed or cut-off answers and size limits. Other tests cover time-outs,
 * refused connections, unusable addresses, a nested call during a download and TLS trust.
 */
#include "platform/http/httpclient.h"
#include "support/loopbackserver.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>

// Before the first use: declaring it after qMetaTypeId<Ending> was instantiated is ill-formed.
Q_DECLARE_METATYPE(testing::Ending)

using testing::Ending;
using testing::LoopbackServer;
using namespace std::chrono_literals;

namespace {

// Every download asks for this path; expectedRequest spells out the same path in its bytes.
const QString kVersionPath = QStringLiteral("/version/belongo/ver.txt");
// Ten times the default limit of 1 MiB that defaults() checks, so every 10 MiB row must fail.
constexpr qint64 kTenMiB = 10 * 1024 * 1024;

// lastReceived and lastTotal start at -1 and -2, so a test can tell "progressed never fired" apart
// from a reported total of -1, which means the length is unknown.
struct Outcome {
    QByteArray body;
    QString error;  // empty when the download succeeded
    // Counts the opened signals; failure rows expect 1 even when the answer is bad, refusals
    // expect 0.
    int opened = 0;
    QStringList failures;
    qint64 lastReceived = -1;
    qint64 lastTotal = -2;
};

// One GET with every event recorded. Each test bounds the wait with the client's time-out.
Outcome fetch(http::Client& client, const QUrl& url) {
    Outcome outcome;
    // The connections are tied to this local object, so they end when fetch returns and the
    // lambdas never touch the Outcome afterwards.
    QObject context;
    QObject::connect(&client, &http::Client::opened, &context, [&] { ++outcome.opened; });
    QObject::connect(&client, &http::Client::failed, &context,
                     [&](const QString& text) { outcome.failures << text; });
    QObject::connect(&client, &http::Client::progressed, &context, [&](qint64 got, qint64 total) {
        outcome.lastReceived = got;
        outcome.lastTotal = total;
    });
    try {
        // get either returns the body or throws http::Error.
        outcome.body = client.get(url);
    } catch (const http::Error& e) {
        outcome.error = e.text();
        // A thrown error must never compare equal to the empty QString that marks success.
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("(empty error text)");
    }
    return outcome;
}

// The port is the one the server really got; the Host line carries it because it is not 80.
QByteArray expectedRequest(const LoopbackServer& server) {
    return "GET /version/belongo/ver.txt HTTP/1.0\r\nHost: 127.0.0.1:" +
           QByteArray::number(server.url(kVersionPath).port()) +
           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

// For "1.5.1" this gives "Content-Length: 5" followed by the five body bytes.
QByteArray lengthAnswer(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

const QString kInvalid = QStringLiteral("The server's answer is not a valid web document.");
const QString kCutShort =
    QStringLiteral("The connection was closed before the whole document had arrived.");
const QString kTimedOut = QStringLiteral("The server did not answer in time.");

// For a limit of 10 this gives "...larger than the 10 bytes allowed."
QString tooLarge(qint64 limit) {
    return QStringLiteral("The document from the server is larger than the %1 bytes allowed.")
        .arg(limit);
}

}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    // requestFor builds the request bytes from a URL alone, with no server involved.
    void requestBytes_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("request");
        const QByteArray tail = "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
        // With the scheme's default port, the Host line carries only the host name.
        QTest::newRow("default port") << QUrl("http://www.tarvelle.example/version/belongo/ver.txt")
                                      << "GET /version/belongo/ver.txt HTTP/1.0\r\n"
                                         "Host: www.tarvelle.example" +
                                             tail;
        // Naming port 80 for http still leaves it out of the Host line.
        QTest::newRow("port 80 named")
            << QUrl("http://www.tarvelle.example:80/note.rtf")
            << "GET /note.rtf HTTP/1.0\r\nHost: www.tarvelle.example" + tail;
        QTest::newRow("other port") << QUrl("http://www.tarvelle.example:8080/a")
                                    << "GET /a HTTP/1.0\r\nHost: www.tarvelle.example:8080" + tail;
        QTest::newRow("https default") << QUrl("https://www.tarvelle.example/a")
                                       << "GET /a HTTP/1.0\r\nHost: www.tarvelle.example" + tail;
        // Port 80 under https is not the default, so it is kept; whether the port is left out
        // depends on the scheme.
        QTest::newRow("https on 80")
            << QUrl("https://h.example:80/a") << "GET /a HTTP/1.0\r\nHost: h.example:80" + tail;
        // An empty path becomes "/".
        QTest::newRow("no path") << QUrl("http://h.example")
                                 << "GET / HTTP/1.0\r\nHost: h.example" + tail;
        // The space is percent-encoded, and the query goes out exactly as given.
        QTest::newRow("blank and query") << QUrl("http://h.example/a b?x=1&y")
                                         << "GET /a%20b?x=1&y HTTP/1.0\r\nHost: h.example" + tail;
        // The encoded CR and LF stay encoded, so the path cannot break into a second header line;
        // the space is encoded too.
        QTest::newRow("line break in path")
            << QUrl("http://h.example/a%0D%0AX-Evil: 1")
            << "GET /a%0D%0AX-Evil:%201 HTTP/1.0\r\nHost: h.example" + tail;
        // An IPv6 host keeps its brackets in the Host line.
        QTest::newRow("IPv6") << QUrl("http://[::1]:8080/a")
                              << "GET /a HTTP/1.0\r\nHost: [::1]:8080" + tail;
    }
    void requestBytes() {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, request);
        QCOMPARE(http::Client::requestFor(url), request);
    }

    // total is the last total reported by progressed: the Content-Length when one applies,
    // otherwise -1.
    void download_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("total");

        // With no length and no chunking, the body runs until the server closes.
        QTest::newRow("to the end of the connection")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n1.5.1\r\n2002\r\n")
            << Ending::Close << QByteArray("1.5.1\r\n2002\r\n") << qint64(-1);
        // Lines ending in a bare LF are read like CRLF lines.
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nServer: x\n\n1.5.1")
                                         << Ending::Close << QByteArray("1.5.1") << qint64(-1);
        // A status line without a reason phrase is accepted.
        QTest::newRow("empty body")
            << QByteArray("HTTP/1.0 200\r\n\r\n") << Ending::Close << QByteArray() << qint64(-1);
        // The header name is matched without regard to case, the spaces around the value are
        // trimmed, and bytes past the length are dropped.
        QTest::newRow("length, bytes after it ignored")
            << QByteArray("HTTP/1.1 200 OK\r\ncontent-length:  5 \r\n\r\n1.5.1JUNK")
            << Ending::Close << QByteArray("1.5.1") << qint64(5);
        // The body's end is known, so the client does not wait for the server to close.
        QTest::newRow("length, server keeps the connection")
            << lengthAnswer("1.5.1") << Ending::Stall << QByteArray("1.5.1") << qint64(5);
        // A reset that comes after all announced bytes have arrived does not spoil the download.
        QTest::newRow("length, then reset")
            << lengthAnswer("1.5.1") << Ending::Reset << QByteArray("1.5.1") << qint64(5);
        QTest::newRow("length zero")
            << lengthAnswer(QByteArray()) << Ending::Stall << QByteArray() << qint64(0);
        // Repeating one length is accepted; different lengths fail in failure_data.
        QTest::newRow("repeated equal lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc")
            << Ending::Close << QByteArray("abc") << qint64(3);
        // The chunk extension and the trailer are ignored, and the 2-byte chunk holds "\r\n" as
        // data: 5 + 2 + 10 bytes give "1.5.1\r\n0123456789".
        QTest::newRow("chunked") << QByteArray(
                                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                        "5;name=value\r\n1.5.1\r\n2\r\n\r\n\r\n"
                                        "a\r\n0123456789\r\n0\r\nX-Trailer: y\r\n\r\n")
                                 << Ending::Stall << QByteArray("1.5.1\r\n0123456789")
                                 << qint64(-1);
        // Chunked coding, matched without regard to case, overrides Content-Length 2, so all three
        // bytes arrive and no total is reported.
        QTest::newRow("chunked wins over length")
            << QByteArray(
                   "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: Chunked\r\n"
                   "\r\n3\r\nabc\r\n0\r\n\r\n")
            << Ending::Close << QByteArray("abc") << qint64(-1);
    }
    void download() {
        QFETCH(QByteArray, answer);
        QFETCH(Ending, ending);
        QFETCH(QByteArray, body);
        QFETCH(qint64, total);
        LoopbackServer server({answer, ending});
        QVERIFY(server.listening());
        http::Client client;
        // Bounds each wait, so a client that hangs fails the test instead of blocking it.
        client.setTimeout(10s);

        const Outcome outcome = fetch(client, server.url(kVersionPath));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.body, body);
        // Exactly one connection, carrying exactly the expected request bytes.
        QCOMPARE(server.requests(), QList<QByteArray>{expectedRequest(server)});
        QCOMPARE(outcome.opened, 1);
        QCOMPARE(outcome.failures, QStringList());
        // Even an empty body must report progress once, moving lastReceived from -1 to 0.
        QCOMPARE(outcome.lastReceived, qint64(body.size()));
        QCOMPARE(outcome.lastTotal, total);
    }

    void failure_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("error");

        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray ok = "HTTP/1.0 200 OK\r\n";

        // Any status other than 200 fails with its code, and the body is thrown away.
        QTest::newRow("not found page")
            << QByteArray(
                   "HTTP/1.1 404 Not Found\r\nContent-Length: 24\r\n\r\n"
                   "<html>Not found</html>\r\n")
            << Ending::Close << "The server answered with status 404 instead of the document.";
        QTest::newRow("server error to close")
            << QByteArray("HTTP/1.0 500 Oops\r\n\r\n<html>1.5.1</html>") << Ending::Close
            << "The server answered with status 500 instead of the document.";
        // A redirect is reported as a failure, not followed.
        QTest::newRow("redirect not followed")
            << QByteArray("HTTP/1.1 301 Moved\r\nLocation: http://elsewhere/\r\n\r\n")
            << Ending::Stall << "The server answered with status 301 instead of the document.";
        // The size is given explicitly because the literal begins with a NUL byte.
        QTest::newRow("garbage") << QByteArray("\x00\x01\xff garbage\r\n\r\n", 16) << Ending::Close
                                 << kInvalid;
        QTest::newRow("body without status line")
            << QByteArray("1.5.1\r\n2002\r\n") << Ending::Close << kInvalid;
        QTest::newRow("status not three digits")
            << QByteArray("HTTP/1.0 20 OK\r\n\r\n1.5.1") << Ending::Close << kInvalid;
        QTest::newRow("closes without answering") << QByteArray() << Ending::Close
                                                  << "The server closed the connection without "
                                                     "answering.";
        QTest::newRow("reset without answering") << QByteArray() << Ending::Reset
                                                 << "The server closed the connection without "
                                                    "answering.";
        // A reset in the middle of the status line counts as an invalid answer, not as no answer.
        QTest::newRow("reset in the status line")
            << QByteArray("HTTP/1.0 2") << Ending::Reset << kInvalid;
        QTest::newRow("partial status line") << QByteArray("HTTP/1.") << Ending::Close << kInvalid;
        // Once the status line is complete, an early close means the document was cut short.
        QTest::newRow("closes in the headers")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Le") << Ending::Close << kCutShort;
        QTest::newRow("closes half-way through the length")
            << ok + "Content-Length: 100\r\n\r\n" + QByteArray(50, 'x') << Ending::Close
            << kCutShort;
        QTest::newRow("reset half-way through the length")
            << ok + "Content-Length: 100\r\n\r\n" + QByteArray(50, 'x') << Ending::Reset
            << kCutShort;
        QTest::newRow("closes half-way through a chunk")
            << chunked + "5\r\n1.5" << Ending::Close << kCutShort;
        QTest::newRow("closes before the last chunk") << chunked + "5\r\n1.5.1\r\n"
                                                      << Ending::Close << kCutShort;
        // The chunk carries more bytes than its size says before its line end.
        QTest::newRow("chunk without its line end") << chunked + "5\r\n1.5.1XX\r\n0\r\n\r\n"
                                                    << Ending::Close << kInvalid;
        QTest::newRow("chunk size not hex") << chunked + "zz\r\nabc\r\n"
                                            << Ending::Close << kInvalid;
        QTest::newRow("chunk size empty") << chunked + "\r\nabc\r\n" << Ending::Close << kInvalid;
        // Twenty hex digits are more than a 64-bit size can hold.
        QTest::newRow("chunk size overflowing") << chunked + "FFFFFFFFFFFFFFFFFFFF\r\nabc\r\n"
                                                << Ending::Close << kInvalid;
        QTest::newRow("negative length")
            << ok + "Content-Length: -1\r\n\r\nabc" << Ending::Close << kInvalid;
        // Only plain decimal digits count as a length.
        QTest::newRow("length not a number")
            << ok + "Content-Length: 0x10\r\n\r\nabc" << Ending::Close << kInvalid;
        // Twenty decimal digits are more than qint64 can hold.
        QTest::newRow("huge length")
            << ok + "Content-Length: 99999999999999999999\r\n\r\nabc" << Ending::Close << kInvalid;
        QTest::newRow("conflicting lengths")
            << ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" << Ending::Close
            << kInvalid;
        QTest::newRow("header without colon")
            << ok + "Content-Length 3\r\n\r\nabc" << Ending::Close << kInvalid;
        // Any coding in the list other than chunked gets its own message.
        QTest::newRow("unknown coding")
            << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
            << Ending::Close << "The server sent the document in a form this program cannot read.";
        // The server stalls, so this error must come from the line-length limit before the 10 s
        // time-out could fire.
        QTest::newRow("endless header line")
            << ok + "X: " + QByteArray(100 * 1024, 'a') << Ending::Stall << kInvalid;
        // 200 header lines go past the client's header limit.
        QByteArray manyHeaders = ok;
        for (int i = 0; i < 200; ++i) manyHeaders += "X: y\r\n";
        QTest::newRow("too many headers") << manyHeaders + "\r\n" << Ending::Close << kInvalid;
        // Trailers after the last chunk have the same limit as headers.
        QByteArray manyTrailers = chunked + "1\r\na\r\n0\r\n";
        for (int i = 0; i < 200; ++i) manyTrailers += "X: y\r\n";
        QTest::newRow("too many trailers") << manyTrailers + "\r\n" << Ending::Close << kInvalid;

        const QByteArray tenMiB(kTenMiB, 'x');
        // The limit applies whether the length is announced, the body runs to the close, or the
        // body is chunked.
        QTest::newRow("10 MiB announced")
            << ok + "Content-Length: " + QByteArray::number(kTenMiB) + "\r\n\r\n" + tenMiB
            << Ending::Close << tooLarge(http::kDefaultMaxBodySize);
        QTest::newRow("10 MiB to close")
            << ok + "\r\n" + tenMiB << Ending::Close << tooLarge(http::kDefaultMaxBodySize);
        QTest::newRow("10 MiB in one chunk")
            << chunked + QByteArray::number(kTenMiB, 16) + "\r\n" + tenMiB + "\r\n0\r\n\r\n"
            << Ending::Close << tooLarge(http::kDefaultMaxBodySize);
        // 10 240 chunks of 0x400 = 1024 bytes make 10 MiB, so the limit applies to the running
        // total and not to each chunk.
        QByteArray smallChunks = chunked;
        for (int i = 0; i < 10 * 1024; ++i)
            smallChunks += "400\r\n" + QByteArray(1024, 'x') + "\r\n";
        QTest::newRow("10 MiB in small chunks")
            << smallChunks + "0\r\n\r\n"
            << Ending::Close << tooLarge(http::kDefaultMaxBodySize);
    }
    void failure() {
        QFETCH(QByteArray, answer);
        QFETCH(Ending, ending);
        QFETCH(QString, error);
        LoopbackServer server({answer, ending});
        QVERIFY(server.listening());
        http::Client client;
        client.setTimeout(10s);

        const Outcome outcome = fetch(client, server.url(kVersionPath));
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.body, QByteArray());
        // failed fires once, with the same text that was thrown.
        QCOMPARE(outcome.failures, QStringList{error});
        // The connection opens even when the answer is bad.
        QCOMPARE(outcome.opened, 1);
        QCOMPARE(server.requests(), QList<QByteArray>{expectedRequest(server)});
    }

    void bodyLimit_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("size");
        // Each size is tried both with Content-Length and with the body running to the close.
        for (const bool announced : {true, false}) {
            const char* how = announced ? "announced" : "to close";
            QTest::addRow("%s, at the limit", how) << qint64(10) << announced << 10;
            QTest::addRow("%s, one above", how) << qint64(10) << announced << 11;
            // A limit of zero still allows an empty body.
            QTest::addRow("%s, limit zero, empty", how) << qint64(0) << announced << 0;
        }
    }
    void bodyLimit() {
        QFETCH(qint64, limit);
        QFETCH(bool, announced);
        QFETCH(int, size);
        const QByteArray body(size, 'b');
        LoopbackServer server({announced ? lengthAnswer(body) : "HTTP/1.0 200 OK\r\n\r\n" + body});
        http::Client client;
        client.setTimeout(10s);
        client.setMaxBodySize(limit);
        QCOMPARE(client.maxBodySize(), limit);

        const Outcome outcome = fetch(client, server.url(kVersionPath));
        if (size <= limit) {
            QCOMPARE(outcome.error, QString());
            QCOMPARE(outcome.body, body);
        } else {
            QCOMPARE(outcome.error, tooLarge(limit));
        }
    }

    void defaults() {
        const http::Client client;
        QCOMPARE(client.timeout(), 60s);
        QCOMPARE(client.maxBodySize(), qint64(1024 * 1024));
    }

    // The server goes away at the end of the inner block, leaving its port with no listener.
    void connectionRefused() {
        QUrl url;
        {
            LoopbackServer gone{{QByteArray()}};
            QVERIFY(gone.listening());
            url = gone.url(kVersionPath);
        }  // nothing listens on the port any more
        http::Client client;
        client.setTimeout(10s);
        const Outcome outcome = fetch(client, url);
        QCOMPARE(outcome.error, QStringLiteral("The server refused the connection."));
        QCOMPARE(outcome.failures, QStringList{outcome.error});
        // opened never fires when the connection is refused.
        QCOMPARE(outcome.opened, 0);
    }

    void unusableAddress_data() {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("other scheme") << QUrl("ftp://127.0.0.1/ver.txt");
        QTest::newRow("no host") << QUrl("http:///ver.txt");
        QTest::newRow("relative") << QUrl("/version/belongo/ver.txt");
        QTest::newRow("empty") << QUrl();
    }
    void unusableAddress() {
        QFETCH(QUrl, url);
        http::Client client;
        const Outcome outcome = fetch(client, url);
        // The full message is printed if the check fails.
        QVERIFY2(outcome.error.startsWith(QLatin1String("The address ")),
                 qPrintable(outcome.error));
        QCOMPARE(outcome.failures, QStringList{outcome.error});
    }

    // A stalled server meets the time-out; the event loop keeps running meanwhile.
    void stalledServer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("before answering") << QByteArray();
        QTest::newRow("in the headers") << QByteArray("HTTP/1.0 200 OK\r\n");
        // The answer is the headers plus 10 of the 100 announced bytes (90 chopped off), followed
        // by a stall.
        QTest::newRow("in the body") << lengthAnswer(QByteArray(100, 'x')).chopped(90);
    }
    void stalledServer() {
        QFETCH(QByteArray, answer);
        LoopbackServer server({answer, Ending::Stall});
        http::Client client;
        client.setTimeout(300ms);
        bool timerRan = false;
        // This timer fires only if get keeps the event loop running while it waits.
        QTimer::singleShot(20ms, this, [&] { timerRan = true; });

        const Outcome outcome = fetch(client, server.url(kVersionPath));
        QCOMPARE(outcome.error, kTimedOut);
        QCOMPARE(outcome.failures, QStringList{kTimedOut});
        QVERIFY(timerRan);
        QCOMPARE(server.requests(), QList<QByteArray>{expectedRequest(server)});
    }

    void secondGetWhileBusy() {
        LoopbackServer server({QByteArray(), Ending::Stall});
        http::Client client;
        client.setTimeout(500ms);
        QString nested;
        // The timer fires while the first get is waiting, so this nested get must be turned away.
        QTimer::singleShot(20ms, this, [&] {
            try {
                client.get(server.url(kVersionPath));
            } catch (const http::Error& e) {
                nested = e.text();
            }
        });
        const Outcome outcome = fetch(client, server.url(kVersionPath));
        QCOMPARE(nested, QStringLiteral("A download is already under way."));
        QCOMPARE(outcome.error, kTimedOut);
        // The turned-away call opened no second connection.
        QCOMPARE(server.requests().size(), 1);

        // The client is usable again afterwards.
        LoopbackServer next({lengthAnswer("1.5.1")});
        // The busy state ends with the time-out.
        QCOMPARE(fetch(client, next.url(kVersionPath)).body, QByteArray("1.5.1"));
    }

    void secure_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("untrusted certificate refused") << false;
        QTest::newRow("trusted certificate") << true;
    }
    void secure() {
        QFETCH(bool, trusted);
        // The rows need a TLS backend on the machine, so without one they are skipped.
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend on this machine");
        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        // The guard restores the default configuration when the test returns, even early from a
        // failed check, so trusting the test certificate never reaches other tests.
        const auto restore =
            qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(previous); });
        if (trusted) {
            QSslConfiguration config = previous;
            // The client is left on its defaults here, so adding the server's certificate as a CA
            // to the default configuration makes the client accept it.
            config.addCaCertificate(QSslCertificate(QByteArray(testing::kCertificatePem)));
            QSslConfiguration::setDefaultConfiguration(config);
        }
        // The second argument makes the server use TLS, which the certificate outcomes below
        // depend on.
        LoopbackServer server({lengthAnswer("1.5.1")}, true);
        QVERIFY(server.listening());
        http::Client client;
        client.setTimeout(10s);

        const Outcome outcome = fetch(client, server.url(kVersionPath));
        if (trusted) {
            QCOMPARE(outcome.error, QString());
            QCOMPARE(outcome.body, QByteArray("1.5.1"));
            QCOMPARE(outcome.opened, 1);
            // Over TLS the request bytes are the same as over plain HTTP.
            QCOMPARE(server.requests(),
                     QList<QByteArray>{"GET /version/belongo/ver.txt HTTP/1.0\r\nHost: 127.0.0.1:" +
                                       QByteArray::number(server.url(kVersionPath).port()) +
                                       "\r\nAccept: */*\r\nConnection: close\r\n\r\n"});
        } else {
            QVERIFY2(outcome.error.startsWith(
                         QLatin1String("The server's certificate could not be verified: ")),
                     qPrintable(outcome.error));
            // A connection refused for its certificate never counts as opened.
            QCOMPARE(outcome.opened, 0);
            QCOMPARE(outcome.body, QByteArray());
            // Nothing was sent over the refused connection.
            for (const QByteArray& request : server.requests()) QCOMPARE(request, QByteArray());
        }
    }
};

// The tests need no GUI, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
