// The program block: title, splash window, main window, report selection window, message loop.

#include "app/Cfinvm.h"
#include "app/artwork/artwork.h"
#include "app/datafolder.h"
#include "app/splash.h"
#include "core/Utility.h"
#include "platform/system/folders.h"
#include "platform/ui/helpwindow.h"
#include "reports/Invrep.h"

#include <QApplication>
#include <QFileInfo>
#include <QProxyStyle>
#include <QTimer>

#include <cstdio>

namespace {

// Hints come up as balloons after half a second.
class BalloonHintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belongo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Belongo"));

    // Qt has taken its own options out of the arguments by now.
    const QString program = QFileInfo(QApplication::arguments().value(0)).fileName();
    app::CommandLine commandLine;
    try {
        commandLine = app::parseCommandLine(QApplication::arguments().mid(1));
    } catch (const app::UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%s", qPrintable(program), qPrintable(e.text()),
                     qPrintable(app::usage(program)));
        return 2;
    }
    if (commandLine.help) {
        std::fputs(qPrintable(app::usage(program)), stdout);
        return 0;
    }
    // Everything the program keeps beside its executable is kept in the data folder.
    try {
        sys::setExeFolder(app::resolveDataFolder(commandLine, QApplication::applicationDirPath()));
    } catch (const app::DataFolderError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(e.text()));
        core::ErrorBox(e.text());
        return 1;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(artwork::appIcon());
    QApplication::setStyle(new BalloonHintStyle);
    app.setStyleSheet(QStringLiteral(
        "QToolTip { background-color: #ffffe1; color: black; border: 1px solid #808080;"
        " border-radius: 6px; padding: 4px; }"));

    ui::HelpWindow help;
    ui::setHelpViewer(&help);

    auto* splash = new TfrmSplash;
    splash->show();
    // Paint the splash now, before the main window takes its time to build; no window of ours
    // takes input yet, so nothing can re-enter.
    QApplication::processEvents();

    TfrmMain frmMain;
    frmMain.setSplash(splash);
    TFrmReport FrmReport(&frmMain);
    frmMain.setReportWindow(&FrmReport);
    QObject::connect(&frmMain, &TfrmMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);

    frmMain.show();
    return QApplication::exec();
}
