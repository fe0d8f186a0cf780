/*
 * Routes the desktop "open" through one replaceable shell: an installed one when set, otherwise a
 * function-local desktop shell that hands addresses to QDesktopServices.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {

namespace {

class DesktopShell final : public Shell {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

Shell* installed = nullptr;

}  // namespace

Shell& shell() {
    static DesktopShell desktop;
    return installed ? *installed : desktop;
}

Shell* setShell(Shell* shell) {
    Shell* previous = installed;
    installed = shell;
    return previous;
}

}  // namespace ui
