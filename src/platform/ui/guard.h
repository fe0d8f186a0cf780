#pragma once

// The one path of a failure to the user: every command the user starts runs through guarded(),
// which shows a UserError's text in the error box, ends quietly on an Abort and reports anything
// else as an unexpected error. The record being edited is left as it is, so nothing typed is lost.

#include <QString>

#include <functional>

namespace ui {

// The platform's error report: the error box with the text as it is.
void showError(const QString& text);

// Runs a command the user started; true when it ran to its end.
bool guarded(const std::function<void()>& command);

// How the texts of this layer (the guard's, the dialogs' own) reach the user's language; the
// translation layer installs it.
void setTextTranslator(std::function<QString(const QString&)> translator);
// The text in the user's language; English until a translator is installed.
QString tx(const QString& text);

// The busy cursor for the life of the object, restored however the scope ends. Without a
// graphical application (command-line tools, tests without widgets) it does nothing.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Gives the cursor back early, before a message is shown.
    void release();

private:
    bool m_on = false;
};

}  // namespace ui
