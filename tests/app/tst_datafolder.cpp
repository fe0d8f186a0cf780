/*
 * Tests how the program picks and fills its data folder, both through the library calls and by
 * running a probe program from a temporary prefix. The first tests call parseCommandLine,
 * chooseDataFolder and prepareDataFolder directly. startsUp instead copies the probe into
 * prefix/bin, seeds the folders and runs it under a HOME the test sets. It then checks the folder
 * printed on stdout and whose seed files landed there. writeSeeds marks every seed file with its
 * origin, so a read shows which source was copied. OtherUser must own or lock folders before the
 * run and unlock them afterwards, so the temporary directory can be removed.
 */
#include "app/datafolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the parent folders first, so nested names such as lang/germa.dat can be written. Returns
// false if opening fails or fewer bytes are written than given.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file reads as "<missing>" rather than as empty bytes, so a failed comparison shows
// plainly that the file was absent.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files of a first start, each holding the name of the place it came from.
void writeSeeds(const QString& folder, const QByteArray& origin) {
    // One of the four names sits in the lang subfolder, so copying has to handle nested paths as
    // well.
    for (const char* name : {"lang.dat", "lang/germa.dat", "belongo.hlp", "CCATEG.TXT"})
        QVERIFY(writeFile(folder + u'/' + QLatin1String(name), origin));
}

// Runs a command as another user, so that permission bits stop writes even when the tests run as
// root; as any other user the bits alone do.
struct OtherUser {
    // The user and group id the command runs under when the tests run as root; both chown and
    // setpriv use it.
    static constexpr uid_t kId = 65534;
    // Decided once from the effective uid; every member below branches on it.
    bool asRoot = ::geteuid() == 0;

    // A folder the command may not write to.
    void lock(const QString& folder) const {
        // As an ordinary user, the command runs as the folder's owner, so dropping the owner's
        // write bit is what stops it. As root, nothing changes here, and the command can write
        // only to folders that own() handed over.
        if (!asRoot)
            QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    // A folder the command owns.
    void own(const QString& folder) const {
        // As root, the folder is handed to kId so the command can write there. As any other user,
        // the command already runs as the owner.
        if (asRoot)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), kId, kId), 0);
    }
    // Sets mode 0755. It lets the other user pass through the temporary root, and it restores
    // locked folders so they can be cleaned up.
    void unlock(const QString& folder) const {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    }
    void start(QProcess& process, const QString& program, const QStringList& arguments) const {
        // Without root, the command runs as this user and the permission bits set by lock() are
        // enough.
        if (!asRoot) {
            process.start(program, arguments);
            return;
        }
        // Searched on PATH; an empty result fails the test with the message below.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed to run as another user");
        // The child gets kId as its real and effective user and group ids and no supplementary
        // groups. The program and its own arguments follow the setpriv options.
        process.start(setpriv, QStringList{QStringLiteral("--reuid=%1").arg(kId),
                                           QStringLiteral("--regid=%1").arg(kId),
                                           QStringLiteral("--clear-groups"), program} +
                                   arguments);
    }
};

}  // namespace

// Function-level tests of the command line, folder choice and seeding, then process-level tests of
// the start-up decision and of rejected options.
class TestDataFolder : public QObject {
    Q_OBJECT

private slots:
    // Expected folders are absolute, with any trailing slash dropped: "/srv/inv/" gives
    // "/srv/inv", and "inv" gives the current folder plus "/inv". Arguments that are not long
    // options stay as files.
    void parsesCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("help");
        // Taken from the test's own working folder, against which a relative --data is expected to
        // resolve.
        const QString cwd = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{} << false;
        QTest::newRow("picture file kept")
            << QStringList{"scan.tif"} << QString() << QStringList{"scan.tif"} << false;
        QTest::newRow("--data DIR")
            << QStringList{"--data", "/srv/inv/"} << "/srv/inv" << QStringList{} << false;
        QTest::newRow("--data=DIR relative")
            << QStringList{"--data=inv", "a.bmp"} << cwd + "/inv" << QStringList{"a.bmp"} << false;
        QTest::newRow("single dash is plain")
            << QStringList{"-x"} << QString() << QStringList{"-x"} << false;
        // After "--", even "--data" is taken as a file name.
        QTest::newRow("after --") << QStringList{"--", "--data"} << QString()
                                  << QStringList{"--data"} << false;
        QTest::newRow("help") << QStringList{"--help"} << QString() << QStringList{} << true;
    }
    void parsesCommandLine() {
        QFETCH(QStringList, arguments);
        const app::CommandLine line = app::parseCommandLine(arguments);
        QTEST(line.dataFolder, "folder");
        QTEST(line.files, "files");
        QTEST(line.help, "help");
    }

    // Each row must throw UsageError: an unknown long option even after a file, --data with no
    // following argument, and --data= with an empty value.
    void rejectsCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--datafolder", "x"};
        QTest::newRow("unknown after a file") << QStringList{"a.tif", "--verbose"};
        QTest::newRow("--data without folder") << QStringList{"--data"};
        QTest::newRow("--data= empty") << QStringList{"--data="};
    }
    void rejectsCommandLine() {
        QFETCH(QStringList, arguments);
        // Passes only if exactly UsageError is thrown.
        QVERIFY_THROWS_EXCEPTION(app::UsageError, app::parseCommandLine(arguments));
    }

    // installed means prefix/share/belongo exists beside bin. writable is what the injected check
    // answers for the executable folder, and named is the --data folder. "exe" in expected stands
    // for the temporary bin path.
    void choosesFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << false << true << QString() << "exe";
        // Not installed, but the executable folder can't be written: the user folder passed in is
        // chosen.
        QTest::newRow("unwritable executable folder") << false << false << QString() << "user";
        // Root can write to /usr/bin; an installed program still keeps nothing there.
        QTest::newRow("installed, writable") << true << true << QString() << "user";
        // A named folder is chosen even when installed and not writable.
        QTest::newRow("named wins") << true << false << "/srv/inv"
                                    << "/srv/inv";
    }
    void choosesFolder() {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(QString, named);
        // The prefix holds bin and, for installed rows, share/belongo, which is the sign of an
        // installed program.
        QTemporaryDir prefix;
        const QString exe = prefix.filePath("bin");
        QVERIFY(QDir().mkpath(exe));
        if (installed)
            QVERIFY(QDir().mkpath(prefix.filePath("share/belongo")));
        // The lambda stands in for the writability check: it answers true only for the executable
        // folder, and only in writable rows.
        const QString chosen = app::chooseDataFolder(
            exe, named, "user", [&](const QString& f) { return f == exe && writable; });
        // The chosen path is mapped to "exe" because the temporary path changes on every run.
        QTEST(chosen == exe ? QStringLiteral("exe") : chosen, "expected");
    }

    // The first start fills the folder; a later one adds what is missing and keeps the user's
    // files.
    void placesMissingFilesOnly() {
        QTemporaryDir root;
        const QString shared = root.filePath("share");
        const QString data = root.filePath("home/data");
        writeSeeds(shared, "shared");
        // The data folder does not exist yet; the reads below show that preparing creates it along
        // with lang/.
        app::prepareDataFolder(data, shared);
        for (const char* name : {"lang.dat", "lang/germa.dat", "belongo.hlp", "CCATEG.TXT"})
            QCOMPARE(readFile(data + u'/' + QLatin1String(name)), QByteArray("shared"));

        // A user edit, a user deletion and a newly shared file, all before the second preparation.
        QVERIFY(writeFile(data + "/lang.dat", "german now"));
        QVERIFY(QFile::remove(data + "/belongo.hlp"));
        QVERIFY(writeFile(shared + "/lang/frenc.dat", "shared"));
        // lang.dat keeps the user's text, belongo.hlp is copied back, and lang/frenc.dat is newly
        // added.
        app::prepareDataFolder(data, shared);
        QCOMPARE(readFile(data + "/lang.dat"), QByteArray("german now"));
        QCOMPARE(readFile(data + "/belongo.hlp"), QByteArray("shared"));
        QCOMPARE(readFile(data + "/lang/frenc.dat"), QByteArray("shared"));
        // No file ending in .part is left at the top of the data folder.
        QVERIFY(QDir(data).entryList({"*.part"}, QDir::Files).isEmpty());
    }

    // The start-up decision as the program makes it, from an executable copied into a prefix,
    // run as a user who cannot write to what root owns.
    void startsUp_data() {
        // exeWritable decides whether the command owns prefix/bin or finds it locked. installed
        // adds prefix/share/belongo seeds marked "shared".
        QTest::addColumn<bool>("exeWritable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("data");  // the --data argument, relative to the temporary root
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("folder");     // where the data ends up, relative to the root
        QTest::addColumn<QByteArray>("origin");  // whose lang.dat it holds
        // The folder the rows expect for user data, below the HOME the test sets.
        const QString user = "home/.local/share/Belongo";
        // Not installed and the executable folder can't be written: the user folder is filled from
        // the files beside the executable.
        QTest::newRow("unwritable executable folder")
            << false << false << QString() << 0 << user << QByteArray("beside");
        // A writable executable folder keeps the data beside the executable, which already holds
        // the "beside" seeds.
        QTest::newRow("writable executable folder")
            << true << false << QString() << 0 << "prefix/bin" << QByteArray("beside");
        QTest::newRow("installed")
            << false << true << QString() << 0 << user << QByteArray("shared");
        QTest::newRow("installed, --data")
            << false << true << "mine/inv" << 0 << "mine/inv" << QByteArray("shared");
        // afile is a plain file, so afile/inv cannot be created, and the probe must exit with
        // status 1.
        QTest::newRow("uncreatable --data")
            << true << false << "afile/inv" << 1 << QString() << QByteArray();
        // The folder exists, but the command may not write into it.
        QTest::newRow("unwritable --data")
            << true << false << "locked" << 1 << QString() << QByteArray();
    }
    void startsUp() {
        QFETCH(bool, exeWritable);
        QFETCH(bool, installed);
        QFETCH(QString, data);
        QFETCH(int, status);
        QFETCH(QString, folder);
        QFETCH(QByteArray, origin);

        const OtherUser user;
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QDir root(temporary.path());
        // Lets the other user reach the folders below the temporary root.
        user.unlock(root.path());  // others may pass through
        const QString bin = root.filePath("prefix/bin");
        const QString home = root.filePath("home");
        // The probe is copied under the program's name into prefix/bin, so it judges the prefix
        // from that location.
        const QString probe = bin + "/belongo";
        // mine and locked exist beforehand; for mine only the inv subfolder has to be made by the
        // probe.
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(home) && QDir().mkpath(root.filePath("mine")) &&
                QDir().mkpath(root.filePath("locked")));
        // The probe path is a compile-time definition.
        QVERIFY(QFile::copy(QStringLiteral(BELONGO_DATAFOLDER_PROBE), probe));
        QVERIFY(writeFile(root.filePath("afile"), "not a folder"));
        // Seeds always lie beside the executable; shared seeds exist only in installed rows.
        writeSeeds(bin, "beside");
        if (installed)
            writeSeeds(root.filePath("prefix/share/belongo"), "shared");
        // The command must be able to create .local under home and inv under mine.
        user.own(home);
        user.own(root.filePath("mine"));
        if (exeWritable)
            user.own(bin);
        else
            user.lock(bin);
        user.lock(root.filePath("locked"));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these removed, the user data location depends on HOME alone.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            environment.remove(name);
        environment.insert("HOME", home);
        process.setProcessEnvironment(environment);
        const QStringList arguments =
            data.isEmpty() ? QStringList{} : QStringList{"--data", root.filePath(data)};
        user.start(process, probe, arguments);
        QVERIFY(process.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Unlocks before any check below, because a failed QVERIFY returns at once and would leave
        // folders the temporary directory cannot remove.
        user.unlock(bin);
        user.unlock(root.filePath("locked"));
        // The probe's stderr serves as the failure message.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(process.exitCode() == status, qPrintable(err));

        if (status == 0) {
            // The probe prints the folder it chose on stdout.
            QCOMPARE(out, root.filePath(folder));
            // The content of each file tells which source its seeds came from.
            QCOMPARE(readFile(root.filePath(folder + "/lang.dat")), origin);
            QCOMPARE(readFile(root.filePath(folder + "/lang/germa.dat")), origin);
            QCOMPARE(readFile(root.filePath(folder + "/CCATEG.TXT")), origin);
            QCOMPARE(readFile(root.filePath(folder + "/belongo.hlp")), origin);
        } else {
            // The message names the folder, and nothing was made anywhere.
            QVERIFY2(err.contains(root.filePath(data)), qPrintable(err));
            // On failure, not even the user folder's parent under home was created.
            QVERIFY(!QFileInfo::exists(root.filePath("home/.local")));
            QCOMPARE(QDir(root.filePath("locked"))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{});
        }
        // Nothing but its own files is ever written beside the executable.
        QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"CCATEG.TXT", "belongo", "belongo.hlp", "lang.dat"}));
    }

    // The program itself: an unknown option prints the usage and ends with status 2 before any
    // window or file is made.
    void programRejectsUnknownOption_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown") << QStringList{"--frobnicate"};
        QTest::newRow("--data without folder") << QStringList{"--data"};
    }
    void programRejectsUnknownOption() {
        QFETCH(QStringList, arguments);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the GUI program start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        // The real program, at a path given at compile time.
        process.start(QStringLiteral(BELONGO_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Status 2 marks a usage error, unlike status 1 for an unusable folder in startsUp.
        QCOMPARE(process.exitCode(), 2);
        // The message must name the rejected argument and carry the usage line.
        QVERIFY2(
            err.contains(arguments.first()) && err.contains("Usage: belongo [--data DIR] [FILE]"),
            qPrintable(err));
    }
};

// Runs with a non-GUI application object, since no test here makes a widget.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
