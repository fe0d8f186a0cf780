// The program block: title, splash window, main window, report selection window, message loop.

#include "app/Cfinvm.h"
#include "app/artwork/artwork.h"
#include "app/splash.h"
#include "platform/ui/helpwindow.h"
#include "reports/Invrep.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTimer>

namespace {

// Hints come up as balloons after half a second.
class BalloonHintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 500;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belongo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Belongo"));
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
