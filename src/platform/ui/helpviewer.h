#pragma once

class QString;

namespace ui {

// Shows a topic of the program's help file.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // An empty topic shows the help file's contents page.
    virtual void showHelp(const QString& helpFile, const QString& topic) = 0;
};

// The installed help viewer. Until the program installs its help window this is one that
// shows nothing.
HelpViewer& helpViewer();
// Installs a help viewer (nullptr: the default) and returns the one replaced. The caller keeps
// ownership.
HelpViewer* setHelpViewer(HelpViewer* viewer);

}  // namespace ui
