/*
 * Checks that encipher and decipher reverse each other and that bad input is refused. Each data
 * row is enciphered to lowercase hex, read back with decipher, and read back again by
 * decipherOrEmpty after upper-casing and a trailing CRLF. A second encipher of the same text must
 * give a different line that still deciphers. Refused inputs must make decipher throw
 * cipher::Error with a set message, while decipherOrEmpty returns an empty string for the same
 * input.
 */
#include "platform/cipher/cipher.h"

#include <QTest>

namespace {

// The wrong-key row differs from this only in the case of its last character, so a key must match
// exactly to decipher.
const QString kKey = QStringLiteral("k3y-7ch");

}  // namespace

class TestCipher : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        // Even empty plain text must encipher to a non-empty line, so an empty result can never be
        // mistaken for a valid enciphered empty string.
        QTest::newRow("empty") << QString();
        QTest::newRow("caption") << QStringLiteral("Personal inventory software");
        QTest::newRow("link with blanks") << QStringLiteral("http://www.example.org/a?b=1   ");
        QTest::newRow("non-ASCII") << QStringLiteral("Лампа – ランプ 💡");
        QTest::newRow("long") << QString(500, u'x');
    }
    void roundTrip() {
        QFETCH(QString, plain);
        const QString hex = cipher::encipher(plain, kKey);
        QVERIFY(!hex.isEmpty());
        // Only lowercase hex digits may appear in the output.
        for (QChar c : hex) QVERIFY((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
        QCOMPARE(cipher::decipher(hex, kKey), plain);
        QCOMPARE(cipher::decipherOrEmpty(hex.toUpper() + QStringLiteral("\r\n"), kKey), plain);
        // A fresh nonce each time: equal texts do not give equal lines.
        const QString again = cipher::encipher(plain, kKey);
        QVERIFY(again != hex);
        QCOMPARE(cipher::decipher(again, kKey), plain);
    }

    void emptyInput() {
        QCOMPARE(cipher::decipher(QString(), kKey), QString());
        QCOMPARE(cipher::decipher(QStringLiteral("  \r\n"), kKey), QString());
        QCOMPARE(cipher::decipherOrEmpty(QString(), kKey), QString());
    }

    // Every bad input is built from one good line, so each row changes a single thing. The
    // truncation rows show that 20 bytes (40 hex digits) count as too short, while 40 bytes (80
    // digits) get past the length check and fail authentication instead.
    void refused_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        const QString good = cipher::encipher(QStringLiteral("Sponsor caption"), kKey);
        const QString notHex = QStringLiteral("The enciphered text is not hexadecimal text.");
        const QString tooShort = QStringLiteral("The enciphered text is too short.");
        const QString noMatch =
            QStringLiteral("The enciphered text does not decipher under this key.");

        QTest::newRow("wrong key") << good << QStringLiteral("k3y-7cH") << noMatch;
        QTest::newRow("empty key") << good << QString() << noMatch;
        QTest::newRow("odd length") << good.chopped(1) << kKey << notHex;
        QTest::newRow("not hex digits") << QStringLiteral("zz") + good.mid(2) << kKey << notHex;
        QTest::newRow("blank inside") << good.left(10) + u' ' + good.mid(11) << kKey << notHex;
        QTest::newRow("plain text") << QStringLiteral("Personal inventory") << kKey << notHex;
        QTest::newRow("truncated by a byte") << good.chopped(2) << kKey << noMatch;
        QTest::newRow("truncated into the nonce") << good.left(40) << kKey << tooShort;
        QTest::newRow("only nonce and tag") << good.left(80) << kKey << noMatch;
        QString flipped = good;
        // Digit 60 falls in byte 30, and swapping it between '0' and '1' always changes the value,
        // so the integrity check must catch it.
        flipped[60] = flipped[60] == u'0' ? u'1' : u'0';
        QTest::newRow("altered") << flipped << kKey << noMatch;
    }
    void refused() {
        QFETCH(QString, hex);
        QFETCH(QString, key);
        QFETCH(QString, error);
        try {
            cipher::decipher(hex, key);
            QFAIL("deciphered");
        } catch (const cipher::Error& e) {
            QCOMPARE(e.text(), error);
        }
        QCOMPARE(cipher::decipherOrEmpty(hex, key), QString());
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
