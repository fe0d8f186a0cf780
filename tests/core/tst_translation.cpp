#include "core/translation.h"

#include <QTest>

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
    }

    void translate_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("withLookup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translated");
        QTest::newRow("closed") << false << true << "Notes - %s"
                                << "Notes - %s";
        QTest::newRow("found") << true << true << "Notes - %s"
                               << "Notizen - %s";
        QTest::newRow("empty translation") << true << true << "Blank"
                                           << "Blank";
        QTest::newRow("not in the table") << true << true << "Lamp"
                                          << "Lamp";
        QTest::newRow("open, no lookup yet") << true << false << "Notes - %s"
                                             << "Notes - %s";
    }
    void translate() {
        QFETCH(bool, open);
        QFETCH(bool, withLookup);
        QFETCH(QString, text);
        QFETCH(QString, translated);
        if (withLookup) {
            core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
                if (english == QLatin1String("Notes - %s"))
                    return QStringLiteral("Notizen - %s");
                if (english == QLatin1String("Blank"))
                    return QString();
                return std::nullopt;
            });
        }
        core::setLangOpen(open);
        QCOMPARE(core::translate(text), translated);
    }
};

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
