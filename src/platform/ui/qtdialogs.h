/*
 * The Qt-backed Dialogs: each override runs a real modal dialog and blocks until the user answers.
 * Tests install ScriptedDialogs in its place through setDialogs, and it answers the same calls
 * from a queued script.
 */
#pragma once

#include "platform/ui/dialogs.h"

namespace ui {

// The real dialogs, parented to the active window.
class QtDialogs final : public Dialogs {
public:
    Button messageBox(MessageKind kind, const QString& text, Buttons buttons) override;
    void beep(BeepKind kind) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                     bool* ok) override;
    QString openFileName(const FileRequest& request) override;
    QStringList openFileNames(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingFolder(const QString& caption, const QString& startFolder) override;
    QString titledFolder(const QString& caption, const QString& title,
                         const QString& startFolder) override;
    FontChoice font(const FontChoice& initial, bool* ok) override;
    bool printPreview(const PrintJob& job) override;
    bool printer(QPrinter& printer) override;
};

}  // namespace ui
