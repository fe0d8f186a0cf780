#pragma once

// Dialogs for benchmarks and tools: every box is answered with Yes/OK at once, so nothing waits for
// a person; its text goes to standard error.

#include "core/Utility.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/ui/dialogs.h"

#include <QTemporaryDir>

#include <cstdio>

namespace fixture {

class QuietDialogs : public ui::Dialogs {
public:
    ui::Button messageBox(ui::MessageKind, const QString& text, ui::Buttons buttons) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return buttons == ui::Buttons::Ok || buttons == ui::Buttons::OkCancel ? ui::Button::Ok
                                                                              : ui::Button::Yes;
    }
    void beep(ui::BeepKind) override {}
    QString inputBox(const QString&, const QString&, const QString&, bool* ok) override {
        if (ok)
            *ok = false;
        return {};
    }
    QString openFileName(const ui::FileRequest&) override { return {}; }
    QString saveFileName(const ui::FileRequest&) override { return {}; }
    QString existingFolder(const QString&, const QString&) override { return {}; }
    ui::FontChoice font(const ui::FontChoice& initial, bool* ok) override {
        if (ok)
            *ok = false;
        return initial;
    }
};

// The main window's surroundings for a benchmark: the data folder as the executable's, a
// settings store of its own with a recent version check, and answering dialogs.
class QuietStart {
public:
    explicit QuietStart(const QString& dataFolder) {
        sys::setSettingsRoot(m_settingsRoot.path());
        sys::setExeFolder(dataFolder);
        settings::RegIniFile(core::RegKeyPath())
            .writeInteger(QStringLiteral("Options"), QStringLiteral("Days"),
                          core::DayNumber(sys::today()));
        m_previous = ui::setDialogs(&m_dialogs);
    }
    ~QuietStart() { ui::setDialogs(m_previous); }

private:
    QTemporaryDir m_settingsRoot;
    QuietDialogs m_dialogs;
    ui::Dialogs* m_previous = nullptr;
};

}  // namespace fixture
