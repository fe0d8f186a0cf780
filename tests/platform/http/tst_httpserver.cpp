/*
 * Checks how an HTTP server address is built from stored settings, and which stored values are
 * refused. Before each test row, init points the settings root at a folder inside a temporary
 * directory, so each row starts from an empty store. cleanup deletes that folder and clears the
 * root again. fromSettings writes name and value pairs under one section, reads the server back,
 * and compares its URL and request Host header. refused writes one bad value and expects reading
 * to throw.
 */
#include "platform/http/httpclient.h"
#include "platform/http/server.h"
#include "platform/settings/reginifile.h"
#include "platform/system/folders.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Both RegIniFile and readServer are given this same key, so values the test writes are the ones
// the server reads.
const QString kKeyPath = QStringLiteral("Software\\Tarvelle Corporation\\Belongo\\1.0");
const QString kSection = QStringLiteral("Internet");

}  // namespace

class TestHttpServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // QTest runs init and cleanup around every data row, so stored values never carry over from
    // one row to the next.
    void init() {
        QVERIFY(m_dir.isValid());
        sys::setSettingsRoot(m_dir.filePath(QStringLiteral("config")));
    }
    void cleanup() {
        QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively();
        sys::setSettingsRoot(QString());
    }

    void fromSettings_data() {
        // The loop in fromSettings reads this list two items at a time; i + 1 < size skips a
        // trailing name that has no value.
        QTest::addColumn<QStringList>("stored");  // name, value, name, value ...
        QTest::addColumn<QString>("url");
        QTest::newRow("nothing stored")
            << QStringList() << "http://www.tarvelle.example/version/belongo/ver.txt";
        // This row expects the same default URL as the empty row, so values that are blank or only
        // spaces count as unset.
        QTest::newRow("blank values") << QStringList{"Scheme", " ", "Host", "", "Port", " "}
                                      << "http://www.tarvelle.example/version/belongo/ver.txt";
        // The scheme is matched without regard to case. The URL shows no port because 443 is the
        // default for https.
        QTest::newRow("https takes 443") << QStringList{"Scheme", "HTTPS"}
                                         << "https://www.tarvelle.example/version/belongo/ver.txt";
        QTest::newRow("https on a port")
            << QStringList{"Scheme", "https", "Port", "8443"}
            << "https://www.tarvelle.example:8443/version/belongo/ver.txt";
        // The spaces around the host are expected to be trimmed away.
        QTest::newRow("own host and port")
            << QStringList{"Host", " updates.example.org ", "Port", "8080"}
            << "http://updates.example.org:8080/version/belongo/ver.txt";
        QTest::newRow("address") << QStringList{"Host", "127.0.0.1"}
                                 << "http://127.0.0.1/version/belongo/ver.txt";
    }
    void fromSettings() {
        QFETCH(QStringList, stored);
        QFETCH(QString, url);
        settings::RegIniFile ini(kKeyPath);
        for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
            ini.writeString(kSection, stored.at(i), stored.at(i + 1));
        const http::Server server = http::readServer(kKeyPath);
        // The Host header must equal the URL's authority, so a port the settings add (for example
        // :8080) appears there too.
        QCOMPARE(server.url(QStringLiteral("/version/belongo/ver.txt")).toString(), url);
        // The request names exactly the configured host.
        QVERIFY(http::Client::requestFor(server.url(QStringLiteral("/x")))
                    .contains("\r\nHost: " + QUrl(url).authority().toLatin1() + "\r\n"));
    }

    // Each row stores a single bad value. 0 and 65536 fall just outside the port range of 1 to
    // 65535. A sign, a path, a blank or a line break in the host are refused, the last because it
    // would add a line to the request.
    void refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("ftp") << "Scheme"
                             << "ftp";
        QTest::newRow("misspelt https") << "Scheme"
                                        << "htps";
        QTest::newRow("port zero") << "Port"
                                   << "0";
        QTest::newRow("port too large") << "Port"
                                        << "65536";
        QTest::newRow("port not a number") << "Port"
                                           << "80a";
        QTest::newRow("signed port") << "Port"
                                     << "+80";
        QTest::newRow("host with path") << "Host"
                                        << "example.org/evil";
        QTest::newRow("host with line break") << "Host"
                                              << "example.org\r\nX-Evil: 1";
        QTest::newRow("host with blank") << "Host"
                                         << "exa mple.org";
    }
    void refused() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        settings::RegIniFile(kKeyPath).writeString(kSection, name, value);
        // Reading must throw http::Error; getting back a Server is a failure.
        QVERIFY_THROWS_EXCEPTION(http::Error, http::readServer(kKeyPath));
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
