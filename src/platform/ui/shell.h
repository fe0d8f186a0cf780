#pragma once

class QUrl;

namespace ui {

// The desktop's "open": web pages in the browser, mailto links in the mail program.
class Shell {
public:
    virtual ~Shell() = default;
    // False when nothing could be started for the address.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The installed shell; the desktop's unless another was installed.
Shell& shell();
// Installs a shell (nullptr: the desktop's) and returns the one replaced. The caller keeps
// ownership.
Shell* setShell(Shell* shell);

}  // namespace ui
