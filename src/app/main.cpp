// The program block: title, splash window, main window, report selection window, message loop.

#include "app/Cfinvm.h"
#include "app/artwork/artwork.h"
#include "app/splash.h"
#include "platform/ui/helpwindow.h"
#include "reports/Invrep.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belongo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Belongo"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(artwork::appIcon());

    ui::HelpWindow help;
    ui::setHelpViewer(&help);

    auto* splash = new TfrmSplash;
    splash->show();
    QApplication::processEvents();

    TfrmMain frmMain;
    frmMain.setSplash(splash);
    TFrmReport FrmReport(&frmMain);
    frmMain.setReportWindow(&FrmReport);
    QObject::connect(&frmMain, &TfrmMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);

    frmMain.show();
    return QApplication::exec();
}
