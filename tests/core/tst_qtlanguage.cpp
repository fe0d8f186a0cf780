// Qt's own dialogs follow the language of the translation table, and the texts the platform
// layers hand to Qt's translation are looked up in the table.

#include "core/translation.h"
#include "platform/cipher/cipher.h"
#include "platform/http/response.h"
#include "platform/table/table.h"
#include "support/langfixture.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

QString imagingText() {
    return QCoreApplication::translate("imaging", "The picture has no pixels.");
}

// The text of the user error that `fault` throws.
QString errorText(const std::function<void()>& fault) {
    try {
        fault();
    } catch (const error::UserError& e) {
        return e.text();
    }
    return QStringLiteral("(nothing thrown)");
}

}  // namespace

class TestQtLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                               QStringLiteral("/qtbase_de.qm")),
                 "Qt's catalogues are missing: install qt6-translations-l10n (build.sh does)");
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }

    void cleanup() {
        close();
        QCOMPARE(core::qtLocale(), QString());
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        QCOMPARE(imagingText(), QStringLiteral("The picture has no pixels."));
    }

    // With the shipped German table in force, a Qt dialog's buttons are German, and so are the
    // texts the imaging layer hands to Qt's translation.
    void germanTableMakesQtGerman() {
        open(QStringLiteral(BELONGO_LANG_DIR "/germa.dat"));
        QCOMPARE(core::qtLocale(), QStringLiteral("de"));
        QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
        QCOMPARE(imagingText(), QStringLiteral("Das Bild hat keine Pixel."));
    }

    // Choosing another language reopens the table: Qt follows the new one.
    void followsTheTableWhenItChanges() {
        open(QStringLiteral(BELONGO_LANG_DIR "/germa.dat"));
        QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
        close();
        open(QStringLiteral(BELONGO_LANG_DIR "/russi.dat"));
        QCOMPARE(core::qtLocale(), QStringLiteral("ru"));
        QCOMPARE(cancelText(), QStringLiteral("Отмена"));
    }

    void englishTableLeavesQtEnglish() {
        open(QStringLiteral(BELONGO_LANG_DIR "/engli.dat"));
        QCOMPARE(core::qtLocale(), QString());
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }

    // A locale without Qt's catalogue, or a table that names none, keeps Qt's texts English
    // and fails nothing; the table's own texts still come through.
    void withoutQtsCatalogue_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("a locale Qt has no catalogue for") << QStringLiteral("xx");
        QTest::newRow("no locale named") << QString();
    }
    void withoutQtsCatalogue() {
        QFETCH(QString, locale);
        fixture::Entries entries{{QStringLiteral("The picture has no pixels."),
                                  QStringLiteral("Das Bild hat keine Pixel.")}};
        if (!locale.isNull())
            entries.append({QString::fromLatin1(core::kLocaleKey), locale});
        QTemporaryDir dir;
        fixture::makeTable(dir.path(), entries, QStringLiteral("own.dat"));
        open(dir.filePath(QStringLiteral("own.dat")));
        QCOMPARE(core::qtLocale(), QString());
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        QCOMPARE(imagingText(), QStringLiteral("Das Bild hat keine Pixel."));
    }

    // The guard shows an error's text as it is, so the layers below the program throw theirs in
    // the table's language, placeholders filled.
    void platformErrorsFollowTheTable_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("German") << QStringLiteral("germa")
                                << QStringList{
                                       "Dieser Vorgang ist bei einer geschlossenen Tabelle nicht "
                                       "möglich.",
                                       "Der verschlüsselte Text ist kein Hexadezimaltext.",
                                       "Der Server antwortete mit Status 404 statt mit dem "
                                       "Dokument."};
        QTest::newRow("Russian") << QStringLiteral("russi")
                                 << QStringList{
                                        "Эту операцию нельзя выполнить с закрытой таблицей.",
                                        "Зашифрованный текст не является шестнадцатеричным.",
                                        "Сервер ответил кодом 404 вместо документа."};
    }
    void platformErrorsFollowTheTable() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        open(QStringLiteral(BELONGO_LANG_DIR "/%1.dat").arg(language));
        table::Table closed;
        const QStringList thrown{
            errorText([&closed] { closed.first(); }),
            errorText([] { cipher::decipher(QStringLiteral("no hex"), QStringLiteral("key")); }),
            errorText([] {
                http::ResponseParser parser(1024);
                parser.feed("HTTP/1.0 404 Not Found\r\n\r\n");
            }),
        };
        QCOMPARE(thrown, texts);
    }

    // The table's cursor is the interface thread's: a text made on a worker stays English.
    void workerThreadsStayEnglish() {
        open(QStringLiteral(BELONGO_LANG_DIR "/germa.dat"));
        QString onWorker;
        std::unique_ptr<QThread> worker(QThread::create([&onWorker] { onWorker = imagingText(); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QCOMPARE(onWorker, QStringLiteral("The picture has no pixels."));
        QCOMPARE(imagingText(), QStringLiteral("Das Bild hat keine Pixel."));
    }

    // Translation off: the table is attached but nothing is translated, Qt's own texts aside.
    void translationOffKeepsOurTextsEnglish() {
        open(QStringLiteral(BELONGO_LANG_DIR "/germa.dat"));
        core::setLangOpen(false);
        QCOMPARE(imagingText(), QStringLiteral("The picture has no pixels."));
    }

private:
    // Opens a copy, so that tests running at the same time never share a table's lock.
    void open(const QString& path) {
        const QString name = QStringLiteral("copy%1.dat").arg(++m_copies);
        QVERIFY(QFile::copy(path, m_dir.filePath(name)));
        m_table = std::make_unique<table::Table>();
        m_table->setDatabaseName(m_dir.path());
        m_table->setTableName(name);
        m_table->open();
        core::setLangOpen(true);
        core::attachTranslationTable(m_table.get());
    }
    void close() {
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
        m_table.reset();
    }

    QTemporaryDir m_dir;
    int m_copies = 0;
    std::unique_ptr<table::Table> m_table;
};

QTEST_MAIN(TestQtLanguage)
#include "tst_qtlanguage.moc"
