/*
 * Tests the langbuild tool in two ways. It is started as a process from LANGBUILD_PATH, where it
 * builds a language table from a tab-separated source or, with --check, compares language sources
 * with the code. Its scanning functions are also called directly on C++ text to find translated,
 * shown and thrown literals. The process tests write their inputs into a QTemporaryDir, often made
 * the current folder so messages carry short relative names, and check the exit code and the
 * standard-error text: 0 means success, 1 a refused input and 2 a wrong call. The scanner tests
 * compare each find as "text@file:line".
 */
#include "core/translation.h"
#include "support/langfixture.h"
#include "textscan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

struct Run {
    // -1 stays only when the process did not finish normally, so it fails any comparison with 0, 1
    // or 2.
    int exitCode = -1;
    QString errors;
};

Run runLangbuild(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(LANGBUILD_PATH), arguments);
    // A run that exceeds 60 seconds or does not exit normally yields the default Run, with no
    // errors text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Creates or truncates the file and writes content. A failed open is recorded as a failure of the
// running test.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// An unreadable file reads as empty, so it compares unequal to any non-empty expected content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLangBuild : public QObject {
    Q_OBJECT

private slots:
    // The source packs in every form the reader accepts: a byte-order mark, CRLF and LF endings, a
    // comment line and blank lines, escapes, and leading and trailing spaces. It also has an empty
    // translation, a doubled percent sign, a dropped plural ending, non-ASCII text and a last line
    // with no newline.
    void builds() {
        QTemporaryDir dir;
        const QByteArray source =
            "\xEF\xBB\xBF# German\r\n"
            "\r\n"
            "E&xit\t&Beenden\r\n"
            "   \n"
            "Picture\\s\tBild\\s\n"
            " Lead\tvorn\n"
            "Notes - %s\t\n"
            "Tab\\there\tTab\\tda\n"
            "Two\\nlines\tZwei\\nZeilen\n"
            "C:\\\\Data\tC:\\\\Daten\n"
            "100%% of %s\t%s zu 100%%\n"
            "%d day%s\t%d Tag%s\n"
            "%d hour%s\t%d Stunden\n"
            "%1 to %2\t%1 bis %2\n"
            "Raw blank \tRoh \n"
            "Größe:\tSize:";
        writeFile(dir.filePath(QStringLiteral("germa.txt")), source);
        // An older table in the way is replaced.
        writeFile(dir.filePath(QStringLiteral("germa.dat")), "old");
        const Run run = runLangbuild(
            {dir.filePath(QStringLiteral("germa.txt")), dir.filePath(QStringLiteral("germa.dat"))});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.exitCode, 0);
        // Hidden files are listed too, so no temporary or backup file may be left beside the
        // output.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"germa.dat", "germa.txt"}));

        // Comment and blank lines give no entries. Escapes are resolved, so "Picture\s" is stored
        // as "Picture " and "C:\\Data" with one backslash, while a raw trailing space stays as
        // written. "%%" stays doubled. "%d hour%s" may become "%d Stunden" because only the final
        // plural ending is dropped. Entries are listed in ascending key order.
        fixture::Entries want{
            {" Lead", "vorn"},
            {"%1 to %2", "%1 bis %2"},
            {"%d day%s", "%d Tag%s"},
            {"%d hour%s", "%d Stunden"},
            {"100%% of %s", "%s zu 100%%"},
            {"C:\\Data", "C:\\Daten"},
            {"E&xit", "&Beenden"},
            {"Größe:", "Size:"},
            {"Notes - %s", ""},
            {"Picture ", "Bild "},
            {"Raw blank ", "Roh "},
            {"Tab\there", "Tab\tda"},
            {"Two\nlines", "Zwei\nZeilen"},
        };
        QCOMPARE(fixture::readTable(dir.path(), QStringLiteral("germa.dat")), want);
        // The built table is a single-file table.
        QVERIFY(table::files::definition(dir.path(), QStringLiteral("germa.dat")).singleFile);
    }

    void refusesTheSource_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("error");
        // One character over each limit, so the size errors name both the actual width and the
        // limit.
        const QByteArray wide(core::kLangKeySize + 1, 'k');
        const QByteArray wideText(core::kLangTextSize + 1, 't');
        QTest::newRow("no tab") << QByteArray("# ok\nE&xit &Beenden\n")
                                << "x.txt:2: no tab between";
        QTest::newRow("two tabs") << QByteArray("a\tb\tc\n") << "x.txt:1: more than one tab";
        QTest::newRow("duplicate")
            << QByteArray("Save\tSichern\nOpen\t\nSave\tSpeichern\n")
            << "x.txt:3: the English text \"Save\" is listed already on line 1";
        // Escapes are resolved before duplicates are compared, so "Picture\s" collides with
        // "Picture ".
        QTest::newRow("duplicate written with an escape")
            << QByteArray("Picture \ta\nPicture\\s\tb\n")
            << "x.txt:2: the English text \"Picture \"";
        QTest::newRow("key too wide")
            << wide + "\tx\n"
            << QStringLiteral("x.txt:1: the English text has %1 characters; at most %2 fit")
                   .arg(core::kLangKeySize + 1)
                   .arg(core::kLangKeySize);
        QTest::newRow("translation too wide")
            << "k\t" + wideText + "\n"
            << QStringLiteral("x.txt:1: the translation has %1 characters; at most %2")
                   .arg(core::kLangTextSize + 1)
                   .arg(core::kLangTextSize);
        QTest::newRow("empty key") << QByteArray("\tx\n") << "x.txt:1: the English text is empty";
        // Placeholders must match in kind and order. Reordering, adding, dropping or changing one
        // is refused, for both printf-style and Qt-style forms.
        QTest::newRow("placeholder dropped")
            << QByteArray("Notes - %s\tNotizen\n")
            << "x.txt:1: the translation's placeholders (none) differ from the English text's (%s)";
        QTest::newRow("placeholder added") << QByteArray("Notes\tNotizen %s\n")
                                           << "x.txt:1: the translation's placeholders (%s) differ";
        QTest::newRow("placeholders reordered") << QByteArray("%d day%s\t%s Tag%d\n")
                                                << "x.txt:1: the translation's placeholders (%s "
                                                   "%d) differ from the English text's (%d %s)";
        QTest::newRow("other placeholder")
            << QByteArray("Notes - %s\tNotizen - %d\n")
            << "placeholders (%d) differ from the English text's (%s)";
        // "100%%" is a literal percent, so the English has no placeholder while the translation's
        // "100%s" has one.
        QTest::newRow("percent sign taken for a placeholder")
            << QByteArray("100%% sure\t100%s sicher\n") << "placeholders (%s) differ";
        QTest::newRow("Qt placeholders reordered")
            << QByteArray("%1 to %2\t%2 bis %1\n")
            << "placeholders (%2 %1) differ from the English text's (%1 %2)";
        QTest::newRow("Qt placeholder dropped")
            << QByteArray("%1 needs %3, not %2\t%1 braucht %3\n") << "placeholders (%1 %3) differ";
        // Only an English plural ending may go, not a value.
        QTest::newRow("value at the end dropped")
            << QByteArray("Stored in %s\tGespeichert\n") << "placeholders (none) differ";
        QTest::newRow("plural ending and a value dropped")
            << QByteArray("%d day%s\tTage\n") << "placeholders (none) differ";
        QTest::newRow("unknown escape") << QByteArray("a\\q\tb\n") << "x.txt:1: unknown escape \\q";
        QTest::newRow("backslash at the end")
            << QByteArray("a\tb\\\n") << "x.txt:1: a backslash ends a text";
        QTest::newRow("not UTF-8")
            << QByteArray("ok\t\nGr\xF6\xDF\x65\tSize\n") << "x.txt:2: the line is not valid UTF-8";
    }
    // Every refusal exits with 1, and the message must name x.txt and the line.
    void refusesTheSource() {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        writeFile(QStringLiteral("x.txt"), source);
        writeFile(QStringLiteral("x.dat"), "the table before");
        const Run run = runLangbuild({QStringLiteral("x.txt"), QStringLiteral("x.dat")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
        // The table in place is left alone and nothing else is left behind.
        QCOMPARE(readFile(QStringLiteral("x.dat")), QByteArray("the table before"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"x.dat", "x.txt"}));
    }

    // One argument is a wrong call (exit 2). A missing source and an output folder that does not
    // exist are refused inputs (exit 1), each with its own message.
    void refusesTheCall() {
        QTemporaryDir dir;
        QCOMPARE(runLangbuild({QStringLiteral("only-one.txt")}).exitCode, 2);
        const Run missing = runLangbuild(
            {dir.filePath(QStringLiteral("none.txt")), dir.filePath(QStringLiteral("none.dat"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.errors.contains(QLatin1String("cannot be read")),
                 qPrintable(missing.errors));
        writeFile(dir.filePath(QStringLiteral("x.txt")), "a\tb\n");
        const Run noFolder = runLangbuild(
            {dir.filePath(QStringLiteral("x.txt")), dir.filePath(QStringLiteral("no/x.dat"))});
        QCOMPARE(noFolder.exitCode, 1);
        QVERIFY2(noFolder.errors.contains(QLatin1String("does not exist")),
                 qPrintable(noFolder.errors));
    }

    // scanSource reports literals passed to translating calls. Each find is placed at the line
    // where its literal starts and listed in source order.
    void findsTranslatedTexts_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("plain and qualified")
            << QByteArray(
                   "a = translate(QStringLiteral(\"Open\"));\n"
                   "b = core::translate(QString::fromLatin1(\"Save\"));\n")
            << QStringList{"Open@x.cpp:1", "Save@x.cpp:2"};
        // A conditional hands over both branches. The nested parentheses of on(a, b) must not end
        // the argument early.
        QTest::newRow("both sides of a choice, nested parentheses")
            << QByteArray(
                   "core::translate(on(a, b) ? QStringLiteral(\"FILTER\")\n"
                   "                         : QStringLiteral(\"Filter\"))")
            << QStringList{"FILTER@x.cpp:1", "Filter@x.cpp:2"};
        // Adjacent literals, including a u8 prefix, join into one text placed at the line of the
        // first one.
        QTest::newRow("adjacent literals are one text")
            << QByteArray("\n translate(QStringLiteral(\"Two \"\n  \"lines\" u8\" joined\"))")
            << QStringList{"Two lines joined@x.cpp:2"};
        // C escapes are decoded, and hex and octal byte escapes are read together as UTF-8, giving
        // the second text.
        QTest::newRow("escapes and UTF-8")
            << QByteArray(
                   "translate(\"Say \\\"%s\\\"\\tnow\\n\"); tx(\"Gr\\xC3\\xB6\\303\\237e\");")
            << QStringList{"Say \"%s\"\tnow\n@x.cpp:1", "Größe@x.cpp:1"};
        QTest::newRow("raw string")
            << QByteArray("translate(R\"(C:\\Data)\")") << QStringList{"C:\\Data@x.cpp:1"};
        // None of these counts: member or other-namespace calls, comments, string contents, other
        // names that contain "translate", a declaration, and an argument that is not a literal.
        QTest::newRow("not ours")
            << QByteArray(
                   "painter.translate(1, 2); p->translate(QPointF(1, 2));\n"
                   "other::translate(\"ctx\", \"another's\"); area.translated(1, 1);\n"
                   "// translate(\"in a comment\")\n"
                   "/* translate(\"in a block\")\n */ s = \"translate(\\\"in a string\\\")\";\n"
                   "retranslate(\"other name\"); translateForm(this);\n"
                   "QString translate(const QString& text);\n"
                   "translate(QString::fromLatin1(format));")
            << QStringList{};
        // The character literal ')' must not close the call, and the digit separator in 1'000 must
        // not open a character literal.
        QTest::newRow("a character literal and a digit separator")
            << QByteArray(
                   "int n = 1'000; translate(c == ')' ? QStringLiteral(\"A)\") : x);\n"
                   "translate(\"B\")")
            << QStringList{"A)@x.cpp:1", "B@x.cpp:2"};
        // For QCoreApplication::translate and QT_TRANSLATE_NOOP the text is the second argument.
        // For tr it is the first, and the second is a note that is not reported.
        QTest::newRow("through Qt's translation, and its markers")
            << QByteArray(
                   "QCoreApplication::translate(\"imaging\", \"Too large\");\n"
                   "QObject::tr(\"Mine\", \"a note, not a text\"); tr(QStringLiteral(\"Ours\"));\n"
                   "{\"TIF\", QT_TRANSLATE_NOOP(\"imaging\", \"TIFF picture\")}, "
                   "QT_TR_NOOP(\"Later\");")
            << QStringList{"Too large@x.cpp:1", "Mine@x.cpp:2", "Ours@x.cpp:2",
                           "TIFF picture@x.cpp:3", "Later@x.cpp:3"};
        QTest::newRow("the charts' and the dialogs' own")
            << QByteArray(
                   "chart::translated(QStringLiteral(\"Zoom\")); ui::tx(QStringLiteral(\"Font\"));")
            << QStringList{"Zoom@x.cpp:1", "Font@x.cpp:1"};
        // A function that hands a text parameter to translation is a translating call itself,
        // in the argument that holds the text.
        QTest::newRow("wrappers found in the code")
            << QByteArray(
                   "QString say(const QString& text) const { return m_translate ? "
                   "m_translate(text) : text; }\n"
                   "QString held(const QString& text) { return translator() ? translator()(text) : "
                   "text; }\n"
                   "bool confirmed(const char* question) { return "
                   "ask(core::translate(QString::fromUtf8(question))); }\n"
                   "QString message(const QString& fault, const QString& folder) {\n"
                   "    return core::translate(fault).arg(folder); }\n"
                   "QString hint(const QString& hint) { return "
                   "core::translate(QStringLiteral(\"Hint:\")) + hint; }\n"
                   "void use() { say(QStringLiteral(\"A\")); held(QStringLiteral(\"B\")); "
                   "confirmed(\"C?\");\n"
                   "    message(QStringLiteral(\"D %1\"), QStringLiteral(\"a folder\")); "
                   "hint(QStringLiteral(\"a value\")); }")
            << QStringList{"Hint:@x.cpp:6", "A@x.cpp:7", "B@x.cpp:7", "C?@x.cpp:7", "D %1@x.cpp:8"};
    }
    void findsTranslatedTexts() {
        QFETCH(QByteArray, code);
        QFETCH(QStringList, texts);
        QStringList found;
        for (const auto& f : langbuild::scanSource(code, QStringLiteral("x.cpp")))
            found << f.text + u'@' + f.where;
        QCOMPARE(found, texts);
    }

    // Literals put on the screen as they are: the check refuses those it cannot see translated.
    void findsShownTexts_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("captions, boxes and dialogs")
            << QByteArray(
                   "lbl->setText(QStringLiteral(\"Label\")); setWindowTitle(\"Title\");\n"
                   "auto* b = new QPushButton(QStringLiteral(\"&Color...\"), this);\n"
                   "dialogs().messageBox(MessageKind::Error, QStringLiteral(\"Two \"\n"
                   "    \"lines\"), Buttons::Ok); core::InfoBox(QLatin1String(\"Info\") + name);\n"
                   "request.caption = QStringLiteral(\"Save as\"); request.filter = u\"PDF "
                   "(*.pdf)\";")
            << QStringList{"Label@x.cpp:1",      "Title@x.cpp:1", "&Color...@x.cpp:2",
                           "Two lines@x.cpp:3",  "Info@x.cpp:4",  "Save as@x.cpp:5",
                           "PDF (*.pdf)@x.cpp:5"};
        // Nothing here is reported. The cases are a translated argument, a computed value,
        // literals with no words outside placeholders and markup, an object name, and a comparison
        // that only looks like an assignment.
        QTest::newRow("translated, computed or no words")
            << QByteArray(
                   "lbl->setText(core::translate(QStringLiteral(\"Label\")));\n"
                   "lbl->setText(name); box->addItem(QStringLiteral(\"%1%\").arg(p), p);\n"
                   "title->setText(QStringLiteral(\"<div "
                   "align=\\\"center\\\">%1</div>\").arg(t));\n"
                   "b->setObjectName(QStringLiteral(\"btOK\")); x.caption == "
                   "QStringLiteral(\"a\");")
            << QStringList{};
    }
    void findsShownTexts() {
        QFETCH(QByteArray, code);
        QFETCH(QStringList, texts);
        QStringList found;
        for (const auto& f : langbuild::scanCode(code, QStringLiteral("x.cpp")).shown)
            found << f.text + u'@' + f.where;
        QCOMPARE(found, texts);
    }

    // Literals a user error carries as they are: the guard shows them untranslated.
    void findsThrownTexts_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QStringList>("texts");
        // Error derives from error::UserError and Locked from Error, so both count as user errors
        // for every row.
        const QByteArray errors =
            "class Error : public error::UserError { using UserError::UserError; };\n"
            "class Locked final : public Error { using Error::Error; };\n";
        QTest::newRow("user errors and the classes derived from them")
            << errors +
                   "void f() { throw table::Error(QStringLiteral(\"Bare %1\").arg(n));\n"
                   "    throw Locked(busy ? QStringLiteral(\"One\") : QStringLiteral(\"Two\"));\n"
                   "    return Error(QCoreApplication::translate(\"t\", \"The file %1\")\n"
                   "        .arg(QStringLiteral(\"items.dat\"))); }"
            << QStringList{"Bare %1@x.cpp:3", "One@x.cpp:4", "Two@x.cpp:4", "items.dat@x.cpp:6"};
        // A translated text, a computed one, a literal without words, std::logic_error and a
        // member call named Error are all not reported.
        QTest::newRow("translated, computed, no words or no user error")
            << errors +
                   "void f() { throw Error(QCoreApplication::translate(\"t\", \"Fine\"));\n"
                   "    throw Error(tr(QStringLiteral(\"Also fine\"))); throw Error(e.text() + "
                   "QStringLiteral(\"\\n\\n\"));\n"
                   "    throw std::logic_error(\"internal\"); x.Error(QStringLiteral(\"member\")); "
                   "}"
            << QStringList{};
        // A function or a named lambda that puts a text parameter into a user error outside a
        // translating call is a thrower: its callers' literals there are thrown as they are.
        QTest::newRow("throwers found in the code")
            << errors +
                   "[[noreturn]] void fail(const QString& text) { throw Error(text); }\n"
                   "void refuse(const QString& why) {\n"
                   "    throw Error(QCoreApplication::translate(\"t\", \"No: %1\").arg(why)); }\n"
                   "void say(const QString& text) { fail(QCoreApplication::translate(\"t\", "
                   "text.toUtf8())); }\n"
                   "void use() { auto stop = [](const QString& what, int) { fail(what); };\n"
                   "    fail(QStringLiteral(\"A\")); stop(QStringLiteral(\"B\"), 1); "
                   "refuse(QStringLiteral(\"c\"));\n"
                   "    say(QStringLiteral(\"quiet\")); "
                   "fail(QCoreApplication::translate(\"t\", \"D\")); }"
            << QStringList{"A@x.cpp:8", "B@x.cpp:8", "c@x.cpp:8"};
    }
    void findsThrownTexts() {
        QFETCH(QByteArray, code);
        QFETCH(QStringList, texts);
        QStringList found;
        for (const auto& f : langbuild::scanCode(code, QStringLiteral("x.cpp")).thrown)
            found << f.text + u'@' + f.where;
        QCOMPARE(found, texts);
    }

    // A literal thrown untranslated fails the check unless it is English by design, even when
    // another call translates the same text.
    void checksThrownTexts_data() {
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("thrown untranslated")
            << QByteArray() << 1 << "src/a.cpp:3: \"Bare\" is thrown untranslated in a user error";
        QTest::newRow("English by design") << QByteArray("Bare\n") << 0 << QString();
    }
    void checksThrownTexts() {
        QFETCH(QByteArray, english);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("src"));
        writeFile(dir.filePath(QStringLiteral("src/a.cpp")),
                  "class Error : public error::UserError { using UserError::UserError; };\n"
                  "void f() { throw Error(QCoreApplication::translate(\"t\", \"Bare\")); }\n"
                  "void g() { throw Error(QStringLiteral(\"Bare\")); }\n");
        writeFile(dir.filePath(QStringLiteral("forms.txt")), "");
        writeFile(dir.filePath(QStringLiteral("english.txt")), english);
        // en.txt already has the key, so the only possible failure is the untranslated throw.
        writeFile(dir.filePath(QStringLiteral("en.txt")), "Bare\t\n");
        QVERIFY(QDir::setCurrent(dir.path()));
        const Run run = runLangbuild({QStringLiteral("--check"), QStringLiteral("--untranslated"),
                                      QStringLiteral("english.txt"), QStringLiteral("src"),
                                      QStringLiteral("forms.txt"), QStringLiteral("en.txt")});
        QCOMPARE(run.exitCode, exitCode);
        if (said.isEmpty())
            QCOMPARE(run.errors, QString());
        else
            QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
    }

    // Each way the program's texts reach translate is seen by the check.
    void findsEveryWayTheProgramTranslates_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("the report preview's say()") << "Fit width";
        QTest::newRow("the report layer's tr()") << "The printer could not be started.";
        QTest::newRow("the guard's tx()")
            << "An unexpected error occurred.  The item being edited is kept.";
        QTest::newRow("the font dialog's tx()") << "&Color...";
        QTest::newRow("QCoreApplication::translate") << "The picture has no pixels.";
        QTest::newRow("QT_TRANSLATE_NOOP") << "TIFF picture";
        QTest::newRow("QObject::tr") << "&Bold";
        QTest::newRow("the charts' translated()") << "Zoom: %1 %";
        QTest::newRow("a helper of the mark commands") << "Really mark all items?";
        QTest::newRow("a helper of the data folder") << "The data folder %1 cannot be created.";
    }
    void findsEveryWayTheProgramTranslates() {
        QFETCH(QString, text);
        // Static, so the source tree is scanned once for all rows.
        static const std::vector<langbuild::FoundText> found =
            langbuild::scanFolder(QStringLiteral(BELONGO_SOURCE_DIR));
        QVERIFY(std::any_of(found.begin(), found.end(),
                            [&](const langbuild::FoundText& f) { return f.text == text; }));
    }

    // A literal shown untranslated fails the check unless a window text list or the list of
    // texts English by design holds it.
    void checksShownTexts_data() {
        QTest::addColumn<QByteArray>("forms");
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<bool>("byDesign");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("a window text and a caption English by design")
            << QByteArray("Shown\n") << QByteArray("Belongo\n") << true << 0 << QString();
        // With no window text list and no en.txt key, the label literal is reported.
        QTest::newRow("shown untranslated") << QByteArray() << QByteArray("Belongo\n") << true << 1
                                            << "src/a.cpp:2: \"Shown\" is shown untranslated";
        // Without --untranslated, the window title literal is reported too.
        QTest::newRow("no list of texts English by design")
            << QByteArray("Shown\n") << QByteArray() << false << 1
            << "src/a.cpp:1: \"Belongo\" is shown untranslated";
        // A by-design text not found in the code is only a warning, so the exit code stays 0,
        // though the warning must still appear.
        QTest::newRow("a text English by design no longer shown")
            << QByteArray("Shown\n") << QByteArray("Belongo\nGone\n") << true << 0
            << "english.txt:2: warning: \"Gone\" is not shown as it is anywhere in the code";
    }
    void checksShownTexts() {
        QFETCH(QByteArray, forms);
        QFETCH(QByteArray, english);
        QFETCH(bool, byDesign);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("src"));
        writeFile(dir.filePath(QStringLiteral("src/a.cpp")),
                  "Window::Window() { setWindowTitle(QStringLiteral(\"Belongo\"));\n"
                  "    label->setText(QStringLiteral(\"Shown\")); }\n");
        writeFile(dir.filePath(QStringLiteral("forms.txt")), forms);
        writeFile(dir.filePath(QStringLiteral("english.txt")), english);
        // The label literal is a key of en.txt only when forms.txt lists it, keeping en.txt in
        // step with the window texts.
        writeFile(dir.filePath(QStringLiteral("en.txt")), forms.isEmpty() ? "" : "Shown\t\n");
        QVERIFY(QDir::setCurrent(dir.path()));
        QStringList arguments{QStringLiteral("--check")};
        if (byDesign)
            arguments << QStringLiteral("--untranslated") << QStringLiteral("english.txt");
        arguments << QStringLiteral("src") << QStringLiteral("forms.txt")
                  << QStringLiteral("en.txt");
        const Run run = runLangbuild(arguments);
        QCOMPARE(run.exitCode, exitCode);
        if (said.isEmpty())
            QCOMPARE(run.errors, QString());
        else
            QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
    }

    // The check against the code: a folder of code, a list of window texts, English and German.
    void checksTheSourcesAgainstTheCode_data() {
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QByteArray>("german");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said");
        const QByteArray english = "Open\t\nWindow caption\t\nNotes - %s\t\n";
        const QByteArray german =
            "Open\tÖffnen\nWindow caption\tFenstertitel\nNotes - %s\tNotizen - %s\n";
        QTest::newRow("complete") << english << german << 0 << QStringList{};
        // A key that no code translates gives a warning, not a failure.
        QTest::newRow("a stale key is only a warning")
            << english + "Gone\t\n"
            << german + "Gone\tWeg\n"
            << 0
            << QStringList{"en.txt:4: warning: \"Gone\" is not translated anywhere in the code"};
        // Missing English keys are errors that name where the code translates them. forms.txt:2
        // counts its comment line.
        QTest::newRow("English lacks a text of the code")
            << QByteArray("Window caption\t\nNotes - %s\t\n")
            << QByteArray("Window caption\tFenstertitel\nNotes - %s\tNotizen - %s\n") << 1
            << QStringList{"en.txt: lacks \"Open\", translated at src/a.cpp:2"};
        QTest::newRow("English lacks a listed window text")
            << QByteArray("Open\t\nNotes - %s\t\n")
            << QByteArray("Open\tÖffnen\nNotes - %s\tNotizen - %s\n") << 1
            << QStringList{"en.txt: lacks \"Window caption\", translated at forms.txt:2"};
        QTest::newRow("a language lacks a key")
            << english << QByteArray("Open\tÖffnen\nNotes - %s\tNotizen - %s\n") << 1
            << QStringList{"de.txt: lacks \"Window caption\""};
        QTest::newRow("a language leaves a key untranslated")
            << english
            << QByteArray("Open\t\nWindow caption\tFenstertitel\nNotes - %s\tNotizen - %s\n") << 1
            << QStringList{"de.txt:1: \"Open\" has no translation"};
        // A key only the other language has is refused at its line.
        QTest::newRow("a language has a key English lacks")
            << english << german + "Opne\tÖffnen\n"
            << 1 << QStringList{"de.txt:4: \"Opne\" is not a key of"};
        QTest::newRow("a language drops a placeholder")
            << english
            << QByteArray("Open\tÖffnen\nWindow caption\tFenstertitel\nNotes - %s\tNotizen\n") << 1
            << QStringList{"de.txt:3: the translation's placeholders (none) differ"};
    }
    void checksTheSourcesAgainstTheCode() {
        QFETCH(QByteArray, english);
        QFETCH(QByteArray, german);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("src/app"));
        writeFile(dir.filePath(QStringLiteral("src/a.cpp")),
                  "// Opens.\nvoid open() { show(core::translate(QStringLiteral(\"Open\"))); }\n");
        writeFile(dir.filePath(QStringLiteral("src/app/b.h")),
                  "inline QString notes() { return translate(\"Notes - %s\"); }\n");
        writeFile(dir.filePath(QStringLiteral("forms.txt")), "# captions\nWindow caption\n");
        writeFile(dir.filePath(QStringLiteral("en.txt")), english);
        writeFile(dir.filePath(QStringLiteral("de.txt")), german);
        QVERIFY(QDir::setCurrent(dir.path()));
        const Run run = runLangbuild({QStringLiteral("--check"), QStringLiteral("src"),
                                      QStringLiteral("forms.txt"), QStringLiteral("en.txt"),
                                      QStringLiteral("de.txt")});
        QCOMPARE(run.exitCode, exitCode);
        for (const QString& line : said)
            QVERIFY2(run.errors.contains(line), qPrintable(run.errors));
        // With nothing expected, even a warning on standard error fails the row.
        if (said.isEmpty())
            QCOMPARE(run.errors, QString());
    }

    // English lists every text the other languages translate, and translates none itself: a key
    // only another language has is most likely mistyped and never found.
    void shippedSourcesAgree() {
        QTemporaryDir dir;
        QMap<QString, fixture::Entries> tables;
        for (const QString& language :
             QDir(QStringLiteral(LANG_SOURCE_DIR)).entryList({"?????.txt"}, QDir::Files)) {
            const QString name = QFileInfo(language).completeBaseName();
            const Run run = runLangbuild({QDir(QStringLiteral(LANG_SOURCE_DIR)).filePath(language),
                                          dir.filePath(name + QStringLiteral(".dat"))});
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
            tables.insert(name, fixture::readTable(dir.path(), name + QStringLiteral(".dat")));
        }
        // Both tables are required so the comparison below cannot pass on an empty set.
        QVERIFY(tables.contains(QStringLiteral("engli")));
        QVERIFY(tables.contains(QStringLiteral("germa")));
        QStringList english;
        for (const auto& [key, other] : tables.value(QStringLiteral("engli"))) {
            QVERIFY2(other.isEmpty(), qPrintable(key));
            english << key;
        }
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            QStringList keys;
            for (const auto& entry : it.value()) keys << entry.first;
            QCOMPARE(keys, english);
        }
    }
};

QTEST_GUILESS_MAIN(TestLangBuild)
#include "tst_langbuild.moc"
