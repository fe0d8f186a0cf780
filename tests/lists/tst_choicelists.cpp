/*
 * Exercises the choice-list functions in lists/choicelists.h: where each kind's list file lives
 * and what its editor is titled, how a list file is read into a QStringList or an editable
 * QComboBox, how a typed value is remembered, and how whole or placeholder lists are written and
 * failures reported. Every test uses one file, CLOCAT.TXT, in a temporary folder that lives as
 * long as the test object, so init removes that file before each function. Data-driven tests pair
 * a `_data` slot that builds rows with the slot of the same name that fetches them.
 */
#include "lists/choicelists.h"
#include "platform/system/folders.h"
#include "support/listfiles.h"
#include "unprivileged.h"

#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers inventory::Kind with the meta-type system so it can be a QTest column type and be read
// back with QFETCH.
Q_DECLARE_METATYPE(inventory::Kind)

namespace {

// True when the folder can still be written although it is read-only.
bool writableAnyway(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    // Opening for writing creates the probe file, so success shows the permission is not enforced
    // here; the probe is removed again to leave the folder as it was.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// A NUL cannot be written inside a string literal without ending it, so the expected text is
// joined around a QChar holding it.
QString withNul(const QString& before, const QString& after) {
    return before + QChar(u'\0') + after;
}

}  // namespace

class TestChoiceLists : public QObject {
    Q_OBJECT

private:
    // Shared by every test function, so files made by one function remain for the next unless init
    // or the function itself removes them.
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // QFile::remove only deletes files, which is why nothingToLoad removes its own folder named
    // CLOCAT.TXT.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("CLOCAT.TXT"));
        QFile::remove(m_path);
    }
    // Undoes what placeholder and paths set, so a later function neither reads German text nor
    // resolves paths into this test's folder.
    void cleanup() {
        uninstallTranslation();
        sys::setExeFolder(QString());
    }

    void paths_data() {
        QTest::addColumn<inventory::Kind>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("category") << inventory::Kind::Category << "CCATEG.TXT"
                                  << "Default Categories";
        QTest::newRow("purchase method") << inventory::Kind::PurchaseMethod << "CPURCH.TXT"
                                         << "Default Methods of Purchase";
        QTest::newRow("location") << inventory::Kind::Location << "CLOCAT.TXT"
                                  << "Default Locations";
        QTest::newRow("purchase location") << inventory::Kind::PurchaseLocation << "CPAT.TXT"
                                           << "Default Purchase Locations";
        QTest::newRow("owner") << inventory::Kind::Owner << "COWNER.TXT"
                               << "Default Owners";
        QTest::newRow("heir") << inventory::Kind::Heir << "CHEIR.TXT"
                              << "Default Heirs";
        QTest::newRow("condition") << inventory::Kind::Condition << "CCOND.TXT"
                                   << "Default Condition";
        QTest::newRow("appraiser") << inventory::Kind::Appraiser << "CAPPR.TXT"
                                   << "Default Appraisers";
    }
    void paths() {
        QFETCH(inventory::Kind, kind);
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        // Points the executable folder at the temporary folder, so the expected path is that
        // folder, a '/', and the kind's fixed file name.
        sys::setExeFolder(m_dir.path());
        QCOMPARE(lists::ChoiceListPath(kind), m_dir.path() + u'/' + fileName);
        QCOMPARE(lists::EditorTitle(kind), title);
    }

    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // CR LF, LF and CR each end a line, and a break at the end of the file adds no empty last
        // line.
        QTest::newRow("CR LF") << QByteArray("Kitchen\r\nattic\r\n")
                               << QStringList{"Kitchen", "attic"};
        QTest::newRow("LF") << QByteArray("Kitchen\nattic\n") << QStringList{"Kitchen", "attic"};
        QTest::newRow("CR") << QByteArray("Kitchen\rattic\r") << QStringList{"Kitchen", "attic"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("single line, no break") << QByteArray("Garage") << QStringList{"Garage"};
        QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        // LF followed by CR is not taken as one break: the CR starts a second, empty line.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // The first CR ends "a" and the following CR LF then ends an empty line.
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        // A file holding only a break gives one empty choice, unlike a zero-byte file, which loads
        // nothing.
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("blanks and tabs kept")
            << QByteArray("  Hall \r\n\tDen\r\n") << QStringList{"  Hall ", "\tDen"};
        // Hex escapes swallow any following hex digits, so the literal is split where a letter
        // would otherwise become part of an escape.
        QTest::newRow("UTF-8") << QByteArray(
                                      "K\xc3\xbc"
                                      "che\r\n\xd0\x9b\xd0\xb0\xd0\xbc\xd0\xbf\xd0\xb0\r\n")
                               << QStringList{QStringLiteral("Küche"), QStringLiteral("Лампа")};
        QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbfKitchen\r\n") << QStringList{"Kitchen"};
        // A mark with nothing after it still counts as content: the list is cleared, while a
        // zero-byte file leaves the old choices in place.
        QTest::newRow("byte order mark only") << QByteArray("\xef\xbb\xbf") << QStringList{};
        // Not UTF-8: Windows-1252, where every byte is a character.
        QTest::newRow("Windows-1252")
            << QByteArray("Gr\xfcn\r\nCaf\xe9\r\n")
            << QStringList{QStringLiteral("Grün"), QStringLiteral("Café")};
        QTest::newRow("Windows-1252 punctuation")
            << QByteArray("\x84Salon\x93 \x80 \x85 \x99\r\n")
            << QStringList{QStringLiteral("\u201eSalon\u201c \u20ac \u2026 \u2122")};
        // Bytes these rows treat as unassigned map to the control character of the same code
        // rather than failing the read.
        QTest::newRow("unassigned bytes are C1 controls")
            << QByteArray("\x81\x8d\x8f\x90\x9d\r\n")
            << QStringList{QStringLiteral("\u0081\u008d\u008f\u0090\u009d")};
        // Decoded as Windows-1252 because the bytes are not valid UTF-8, with the NUL kept inside
        // the line instead of ending it.
        QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\0a\x80\r\nz", 8)
                                       << QStringList{withNul(QStringLiteral("ÿþ"), "a€"), "z"};
        // An incomplete UTF-8 sequence counts as invalid UTF-8, so the whole file falls back to
        // Windows-1252 and the lead byte becomes a letter of its own.
        QTest::newRow("cut sequence before a break")
            << QByteArray("b\xc3\r\nc") << QStringList{QStringLiteral("bÃ"), "c"};
        QTest::newRow("cut sequence at the end")
            << QByteArray("b\r\nc\xc3") << QStringList{"b", QStringLiteral("cÃ")};
        // A file is in one encoding: one byte that is not UTF-8 makes all of it Windows-1252.
        QTest::newRow("UTF-8 beside a Windows-1252 byte")
            << QByteArray("\xc3\xa9\r\n\xe9\r\n")
            << QStringList{QStringLiteral("Ã©"), QStringLiteral("é")};
        // The mark alone does not force UTF-8: it is dropped, and the invalid byte after it still
        // makes the rest Windows-1252.
        QTest::newRow("byte order mark, then Windows-1252")
            << QByteArray("\xef\xbb\xbfPr\xe9\r\n") << QStringList{QStringLiteral("Pré")};
        // The placeholder text is read back as an ordinary choice, not treated as an empty list.
        QTest::newRow("placeholder only") << QByteArray("<empty>\r\n") << QStringList{"<empty>"};
        // Shows that no line length limit applies: 102400 bytes come back as one choice.
        const QByteArray longLine(100 * 1024, 'x');
        QTest::newRow("100 KB line")
            << longLine + "\r\nend" << QStringList{QString::fromLatin1(longLine), "end"};
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        writeBytes(m_path, bytes);
        // Starts with a stale entry so each row shows that loading replaces the list instead of
        // appending to it.
        QStringList choices{"stale"};
        lists::LoadChoiceList(choices, m_path);
        QCOMPARE(choices, lines);
    }

    void nothingToLoad_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing") << "missing";
        QTest::newRow("zero bytes") << "empty";
        QTest::newRow("a folder of that name") << "folder";
    }
    void nothingToLoad() {
        QFETCH(QString, what);
        // Each row makes a different kind of nothing: no file at all, a zero-byte file, or a
        // folder with the list's name.
        if (what == u"empty")
            writeBytes(m_path, {});
        if (what == u"folder")
            QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("CLOCAT.TXT")));
        // All three count as missing or empty, and both LoadChoiceList overloads then keep what
        // the list or drop-down already held.
        QVERIFY(lists::FileMissingOrEmpty(m_path));
        QStringList choices{"Old"};
        lists::LoadChoiceList(choices, m_path);
        QCOMPARE(choices, QStringList{"Old"});
        QComboBox dropdown;
        dropdown.setEditable(true);
        dropdown.addItem(QStringLiteral("Old"));
        lists::LoadChoiceList(&dropdown, m_path);
        QCOMPARE(dropdown.count(), 1);
        // Removed here because init cannot delete a folder, and the next function would otherwise
        // find a folder at the file's path.
        if (what == u"folder")
            QDir(m_dir.path()).rmdir(QStringLiteral("CLOCAT.TXT"));
    }

    // The drop-down's text is the item's field value: loading choices must not change it nor
    // report a change of it.
    void loadKeepsText_data() {
        // before are the drop-down's items before loading and text its edit text; the file always
        // loads Kitchen, attic and Bedroom.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty drop-down, no text") << QStringList{} << "";
        QTest::newRow("empty drop-down, typed text") << QStringList{} << "Lamp";
        QTest::newRow("old choices, typed text") << QStringList{"Old", "Lamp"} << "Lamp";
        QTest::newRow("text is a choice") << QStringList{"Old"} << "attic";
        // The text is kept as typed even when an item differs from it only in case, so loading
        // does not select or normalise a matching item.
        QTest::newRow("text is a choice in other case") << QStringList{"Old"} << "ATTIC";
    }
    void loadKeepsText() {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        writeBytes(m_path, "Kitchen\r\nattic\r\nBedroom\r\n");
        QComboBox dropdown;
        dropdown.setEditable(true);
        dropdown.addItems(before);
        dropdown.setEditText(text);
        // Both spies must stay at zero: loading may neither change the edit text nor emit a change
        // signal for it.
        QSignalSpy textChanged(&dropdown, &QComboBox::currentTextChanged);
        QSignalSpy edited(&dropdown, &QComboBox::editTextChanged);

        lists::LoadChoiceList(&dropdown, m_path);

        QStringList choices;
        for (int i = 0; i < dropdown.count(); ++i) choices.append(dropdown.itemText(i));
        QCOMPARE(choices, (QStringList{"Kitchen", "attic", "Bedroom"}));
        QCOMPARE(dropdown.currentText(), text);
        QCOMPARE(textChanged.count(), 0);
        QCOMPARE(edited.count(), 0);
    }

    void remember_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QByteArray>("file");
        // The file is pre-filled with this line, so rows expecting it show that nothing was
        // written when the typed value was not added.
        const QByteArray untouched("untouched\r\n");
        // When a value is added, the file is rewritten from the drop-down's items, which is why
        // "untouched" is gone from the expected bytes.
        QTest::newRow("new value goes last") << QStringList{"Kitchen", "attic"} << "Garage"
                                             << QStringList{"Kitchen", "attic", "Garage"}
                                             << QByteArray("Kitchen\r\nattic\r\nGarage\r\n");
        QTest::newRow("first choice")
            << QStringList{} << "Garage" << QStringList{"Garage"} << QByteArray("Garage\r\n");
        // Matching ignores case, including Cyrillic letters, so a value already present in another
        // case is neither added nor written.
        QTest::newRow("same value other case") << QStringList{"Kitchen", "Garage"} << "garage"
                                               << QStringList{"Kitchen", "Garage"} << untouched;
        QTest::newRow("Cyrillic other case")
            << QStringList{QStringLiteral("Лампа")} << QStringLiteral("ЛАМПА")
            << QStringList{QStringLiteral("Лампа")} << untouched;
        // Case folding does not remove accents: "Cafe" and "CAFÉ" are different values, and the
        // new one is written as UTF-8.
        QTest::newRow("accent makes another value")
            << QStringList{"Cafe"} << QStringLiteral("CAFÉ")
            << QStringList{"Cafe", QStringLiteral("CAFÉ")} << QByteArray("Cafe\r\nCAF\xc3\x89\r\n");
        // Empty text is never remembered, but a single blank is kept as a value of its own.
        QTest::newRow("empty text")
            << QStringList{"Kitchen"} << "" << QStringList{"Kitchen"} << untouched;
        QTest::newRow("one blank is a character")
            << QStringList{"Kitchen"} << " " << QStringList{"Kitchen", " "}
            << QByteArray("Kitchen\r\n \r\n");
    }
    void remember() {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        QFETCH(QByteArray, file);
        writeBytes(m_path, "untouched\r\n");
        QComboBox dropdown;
        dropdown.setEditable(true);
        dropdown.addItems(before);
        dropdown.setEditText(typed);
        QSignalSpy textChanged(&dropdown, &QComboBox::currentTextChanged);

        // After the call the drop-down holds after, the file holds file, and the edit text is
        // still typed with no change signal.
        lists::RememberChoice(&dropdown, m_path);

        QStringList choices;
        for (int i = 0; i < dropdown.count(); ++i) choices.append(dropdown.itemText(i));
        QCOMPARE(choices, after);
        QCOMPARE(readBytes(m_path), file);
        QCOMPARE(dropdown.currentText(), typed);
        QCOMPARE(textChanged.count(), 0);
    }

    // A list an older installation wrote in Windows-1252 keeps its accented letters: reading
    // leaves the file as it is, a value already there is recognised, and a new value writes the
    // whole list back as UTF-8.
    void windows1252File() {
        // The fixture is a list stored in Windows-1252; startsWith below checks that it arrived as
        // such and not as UTF-8.
        QVERIFY(QFile::copy(QStringLiteral(BELONGO_LIST_FIXTURES_DIR "/CLOCAT-1252.TXT"), m_path));
        // Made owner-writable so the later RememberChoice can replace the copy.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray old = readBytes(m_path);
        QVERIFY(old.startsWith("K\xfc"));
        const QStringList lines{QStringLiteral("Küche"), QStringLiteral("Büro"),
                                QStringLiteral("Café"), QStringLiteral("\u201eSalon\u201c €"),
                                QStringLiteral("Straße")};
        QComboBox dropdown;
        dropdown.setEditable(true);
        lists::LoadChoiceList(&dropdown, m_path);
        QStringList choices;
        for (int i = 0; i < dropdown.count(); ++i) choices.append(dropdown.itemText(i));
        QCOMPARE(choices, lines);
        // Loading only reads: the Windows-1252 bytes are still there afterwards.
        QCOMPARE(readBytes(m_path), old);

        // Matches "Küche" ignoring case, so nothing is added and the old bytes stay on disk.
        dropdown.setEditText(QStringLiteral("KÜCHE"));
        lists::RememberChoice(&dropdown, m_path);
        QCOMPARE(dropdown.count(), lines.size());
        QCOMPARE(readBytes(m_path), old);

        // A new value makes RememberChoice write every item back, now encoded as UTF-8 with CR LF
        // after each line.
        dropdown.setEditText(QStringLiteral("Garage"));
        lists::RememberChoice(&dropdown, m_path);
        QByteArray utf8;
        for (const QString& line : lines + QStringList{"Garage"}) utf8 += line.toUtf8() + "\r\n";
        QCOMPARE(readBytes(m_path), utf8);
        QStringList back;
        lists::LoadChoiceList(back, m_path);
        QCOMPARE(back, lines + QStringList{"Garage"});
    }

    void placeholder_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("English") << false << QByteArray("<empty>\r\n");
        QTest::newRow("translated") << true << QByteArray("<leer>\r\n");
    }
    void placeholder() {
        QFETCH(bool, german);
        QFETCH(QByteArray, file);
        // Installs a translation with one entry, so the placeholder is written in its translated
        // form.
        if (german)
            installGerman({{"<empty>", "<leer>"}});
        writeBytes(m_path, "Kitchen\r\nattic\r\n");
        // Replaces whatever the file held with the single placeholder line followed by CR LF.
        lists::CreatePlaceholderList(m_path);
        QCOMPARE(readBytes(m_path), file);
    }

    void writeFormat_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QByteArray>("file");
        // An empty list writes a zero-byte file; reading it back leaves back empty, so the round
        // trip still matches.
        QTest::newRow("none") << QStringList{} << QByteArray();
        QTest::newRow("CR LF after every line")
            << QStringList{"attic", "Bedroom"} << QByteArray("attic\r\nBedroom\r\n");
        // Choices are written unchanged: empty lines and surrounding blanks survive, and text is
        // encoded as UTF-8.
        QTest::newRow("as they stand") << QStringList{QStringLiteral("Küche"), "", "  Den "}
                                       << QByteArray(
                                              "K\xc3\xbc"
                                              "che\r\n\r\n  Den \r\n");
    }
    void writeFormat() {
        QFETCH(QStringList, choices);
        QFETCH(QByteArray, file);
        lists::WriteChoiceList(m_path, choices);
        QCOMPARE(readBytes(m_path), file);
        QStringList back;
        lists::LoadChoiceList(back, m_path);
        QCOMPARE(back, choices);
    }

    void readOnlyFolder() {
        BELONGO_RUN_UNPRIVILEGED();  // the superuser writes into any folder
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/CLOCAT.TXT");
        writeBytes(path, "attic\r\n");
        // Read and execute only, so the file inside can be read but the folder cannot take new
        // entries.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Gives write permission back when the function ends, so the temporary folder can be
        // deleted later.
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // On file systems that ignore folder permissions the test would be meaningless, so it
        // fails early with that explanation.
        QVERIFY2(!writableAnyway(folder), "the read-only folder can be written");

        try {
            lists::WriteChoiceList(path, {"attic", "Bedroom"});
            QFAIL("writing into a read-only folder succeeded");
        } catch (const lists::Error& e) {
            // The error text must name the file with native separators; it is also printed if the
            // check fails.
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
        }
        // The failed write leaves the existing list byte for byte.
        QCOMPARE(readBytes(path), QByteArray("attic\r\n"));
    }

    void unreadableFile() {
        BELONGO_RUN_UNPRIVILEGED();  // the superuser reads any file
        writeBytes(m_path, "attic\r\n");
        // Write-only, so opening for reading fails for an unprivileged user, as the next check
        // confirms.
        QFile::setPermissions(m_path, QFile::WriteOwner);
        const auto restore = qScopeGuard(
            [&] { QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner); });
        QVERIFY2(!QFile(m_path).open(QIODevice::ReadOnly), "the unreadable file can be read");

        // Not taken for an empty list: an unreadable list is reported.
        QVERIFY(!lists::FileMissingOrEmpty(m_path));
        QStringList choices;
        // Loading such a file throws lists::Error instead of leaving the list unchanged.
        QVERIFY_THROWS_EXCEPTION(lists::Error, lists::LoadChoiceList(choices, m_path));
    }

    // A write that fails half-way (here the file size limit, which binds root as well) leaves
    // the old list whole and no temporary file behind.
    void failedWriteKeepsOldList() {
#ifdef Q_OS_LINUX
        const QByteArray old("attic\r\nBedroom\r\n");
        writeBytes(m_path, old);
        QStringList longer;
        // One hundred lines of about fifteen bytes each exceed the 64-byte limit, while the old
        // list fits under it.
        for (int i = 0; i < 100; ++i) longer.append(QStringLiteral("Room number %1").arg(i));

        bool threw = false;
        {
            // The limit lasts only for this inner block, so the checks after it read and list
            // files without it.
            FileSizeLimit limit(64);
            QVERIFY(limit.active());
            try {
                lists::WriteChoiceList(m_path, longer);
            } catch (const lists::Error& e) {
                // Counts as a failure report only when the error carries text.
                threw = !e.text().isEmpty();
            }
        }
        QVERIFY(threw);
        QCOMPARE(readBytes(m_path), old);
        // Hidden files are listed too, so a temporary file left beside the list would make this
        // comparison fail.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"CLOCAT.TXT"});
#else
        // Elsewhere the function reports a skip instead of passing without testing anything.
        QSKIP("needs the Linux file size limit");
#endif
    }
};

QTEST_MAIN(TestChoiceLists)
#include "tst_choicelists.moc"
