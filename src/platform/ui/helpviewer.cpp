/*
 * Holds the installed help viewer; helpViewer() falls back to a static viewer that ignores every
 * request until setHelpViewer installs one.
 */
#include "helpviewer.h"

namespace ui {

namespace {

class NoHelpViewer final : public HelpViewer {
public:
    void showHelp(const QString&, const QString&) override {}
};

HelpViewer* installed = nullptr;

}  // namespace

HelpViewer& helpViewer() {
    static NoHelpViewer none;
    return installed ? *installed : none;
}

HelpViewer* setHelpViewer(HelpViewer* viewer) {
    HelpViewer* previous = installed;
    installed = viewer;
    return previous;
}

}  // namespace ui
