/*
 * Keeps one installed Dialogs pointer; dialogs() falls back to a Qt implementation built on first
 * use.
 */
#include "dialogs.h"

#include "qtdialogs.h"

namespace ui {

namespace {

Dialogs* installed = nullptr;

Dialogs& qtDialogs() {
    static QtDialogs real;
    return real;
}

}  // namespace

// The print defaults answer false, so doubles without a preview count as not printed.
bool Dialogs::printPreview(const PrintJob&) {
    return false;
}

bool Dialogs::printer(QPrinter&) {
    return false;
}

Dialogs& dialogs() {
    return installed ? *installed : qtDialogs();
}

Dialogs* setDialogs(Dialogs* dialogs) {
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

}  // namespace ui
