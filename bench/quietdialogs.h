#pragma once

// Dialogs for benchmarks: every box is answered with Yes/OK at once, so nothing waits for a
// person; its text goes to standard error.

#include "platform/ui/dialogs.h"

#include <cstdio>

namespace bench {

class QuietDialogs : public ui::Dialogs {
public:
    ui::Button messageBox(ui::MessageKind, const QString& text, ui::Buttons buttons) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return buttons == ui::Buttons::Ok || buttons == ui::Buttons::OkCancel ? ui::Button::Ok : ui::Button::Yes;
    }
    void beep(ui::BeepKind) override {}
    QString inputBox(const QString&, const QString&, const QString&, bool* ok) override {
        if (ok) *ok = false;
        return {};
    }
    QString openFileName(const ui::FileRequest&) override { return {}; }
    QString saveFileName(const ui::FileRequest&) override { return {}; }
    QString existingFolder(const QString&, const QString&) override { return {}; }
    ui::FontChoice font(const ui::FontChoice& initial, bool* ok) override {
        if (ok) *ok = false;
        return initial;
    }
};

}  // namespace bench
