#include "lists/Invdef.h"
#include "lists/choicelists.h"
#include "support/listfiles.h"

#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

// The starter lists shipped beside the program, and the build step that places them.
class TestStarterLists : public QObject {
    Q_OBJECT

private:
    static QString starter(const QString& name) {
        return QStringLiteral(BELONGO_STARTER_LISTS_DIR "/") + name;
    }

private slots:
    void wellFormed_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"CCATEG.TXT", "CPURCH.TXT", "CLOCAT.TXT", "CCOND.TXT"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Each reads as the program writes it: UTF-8, CR LF after every line, in the editor's order,
    // no duplicates, and every entry one that could be typed into the editor.
    void wellFormed() {
        QFETCH(QString, name);
        const QString path = starter(name);
        const QByteArray bytes = readBytes(path);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        QVERIFY(!utf8.hasError());
        QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));

        const QStringList lines = lists::ReadChoiceList(path);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QStringList sorted = lines;
        std::stable_sort(sorted.begin(), sorted.end(), lists::ChoiceOrder());
        QCOMPARE(lines, sorted);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(!lines[i].trimmed().isEmpty() && lines[i] == lines[i].trimmed(),
                     qPrintable(lines[i]));
            QVERIFY2(lines[i].size() <= TFrmDefault::kEntryLength, qPrintable(lines[i]));
            if (i > 0)
                QVERIFY2(!lists::SameChoice(lines[i - 1], lines[i]), qPrintable(lines[i]));
        }
    }

    void placeMissing_data() {
        QTest::addColumn<QByteArray>("present");  // empty: no list there yet
        QTest::addColumn<bool>("copied");
        QTest::newRow("no list yet") << QByteArray() << true;
        QTest::newRow("the user's list") << QByteArray("Mine\r\n") << false;
        QTest::newRow("the user's emptied list") << QByteArray("") << false;
    }
    // A build never replaces a list the user has, not even an empty one.
    void placeMissing() {
        QFETCH(QByteArray, present);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("bin/CCOND.TXT"));
        if (!copied) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
            writeBytes(target, present);
        }
        QProcess cmake;
        cmake.start(QStringLiteral(BELONGO_CMAKE_COMMAND),
                    {QStringLiteral("-DSOURCE=") + starter(QStringLiteral("CCOND.TXT")),
                     QStringLiteral("-DTARGET=") + target, QStringLiteral("-P"),
                     QStringLiteral(BELONGO_STARTER_LISTS_DIR "/place_missing.cmake")});
        QVERIFY(cmake.waitForFinished(60000));
        QCOMPARE(cmake.exitCode(), 0);
        QCOMPARE(readBytes(target),
                 copied ? readBytes(starter(QStringLiteral("CCOND.TXT"))) : present);
    }
};

QTEST_GUILESS_MAIN(TestStarterLists)
#include "tst_starterlists.moc"
