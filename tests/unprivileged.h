#pragma once

// Runs a test case as an unprivileged user, so that permission bits bind it even where the suite
// runs as root (file modes do not stop the superuser). As root, the running case is started
// again in a child process of this test executable under the user "nobody" (setpriv, else
// runuser), and its outcome becomes the case's outcome here; as any other user it runs in place.
//
//     void readOnlyFolder() {
//         BELONGO_RUN_UNPRIVILEGED();
//         ... the case itself ...
//     }

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace testing {

enum class Unprivileged { RunHere, RanInChild, Unavailable };

struct UnprivilegedRun {
    Unprivileged outcome = Unprivileged::RunHere;
    QString failure;  // the child's report when it failed, or why no child could run
};

inline UnprivilegedRun runUnprivileged() {
    UnprivilegedRun run;
    if (geteuid() != 0)
        return run;
    // The uid and gid of "nobody" on Debian; no group keeps the superuser's rights either.
    const QString uid = QStringLiteral("65534");
    QString program;
    QStringList prefix;
    if (const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        !setpriv.isEmpty()) {
        program = setpriv;
        prefix = {QStringLiteral("--reuid=") + uid, QStringLiteral("--regid=") + uid,
                  QStringLiteral("--clear-groups"), QStringLiteral("--")};
    } else if (const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
               !runuser.isEmpty()) {
        program = runuser;
        prefix = {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    } else {
        run.outcome = Unprivileged::Unavailable;
        run.failure = QStringLiteral(
            "running as root and neither setpriv nor runuser is installed to drop the rights");
        return run;
    }

    // The child needs a home and temporary folder of its own: root's are closed to it.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/unprivileged-XXXXXX"));
    if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), 65534, 65534) != 0) {
        run.outcome = Unprivileged::Unavailable;
        run.failure = QStringLiteral("no folder can be handed to the unprivileged user");
        return run;
    }
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        testCase += QLatin1Char(':') + QString::fromUtf8(tag);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, prefix + QStringList{QCoreApplication::applicationFilePath(), testCase});
    if (!child.waitForStarted() || !child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        run.outcome = Unprivileged::RanInChild;
        run.failure = QStringLiteral("the unprivileged run of %1 did not finish: %2")
                          .arg(testCase, child.errorString());
        return run;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    run.outcome = Unprivileged::RanInChild;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        run.failure =
            QStringLiteral("the unprivileged run of %1 failed:\n%2").arg(testCase, output);
    else if (output.contains(QLatin1String("SKIP   :")))
        run.failure =
            QStringLiteral("the unprivileged run of %1 skipped:\n%2").arg(testCase, output);
    else if (!output.contains(QLatin1String("Totals: ")) ||
             output.contains(QLatin1String("Totals: 0 passed")))
        run.failure =
            QStringLiteral("the unprivileged run of %1 ran nothing:\n%2").arg(testCase, output);
    return run;
}

}  // namespace testing

// As root: the case runs in the unprivileged child, and here only its outcome is reported.
#define BELONGO_RUN_UNPRIVILEGED()                                                    \
    do {                                                                              \
        const testing::UnprivilegedRun unprivilegedRun_ = testing::runUnprivileged(); \
        if (unprivilegedRun_.outcome == testing::Unprivileged::Unavailable)           \
            QSKIP(qPrintable(unprivilegedRun_.failure));                              \
        if (unprivilegedRun_.outcome == testing::Unprivileged::RanInChild) {          \
            if (!unprivilegedRun_.failure.isEmpty())                                  \
                QFAIL(qPrintable(unprivilegedRun_.failure));                          \
            return;                                                                   \
        }                                                                             \
    } while (false)
