#pragma once

// A main window on a temporary folder, with its own settings store and a pinned clock; ending
// the program is recorded instead of quitting the test. The window's controls are reached by
// object name.

#include "support/objects.h"

#include "app/Cfinvm.h"
#include "core/Utility.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "reports/Invrep.h"

#include <QAbstractButton>
#include <QAction>
#include <QTemporaryDir>

#include <memory>

namespace fixture {

// The main window's inventory cursor.
inline table::Table& items(const QObject& window) {
    return *child<table::Table>(window, "tblItems");
}

// The settings store's "Options"/"Days", -1 when absent.
inline int storedDays() {
    return settings::RegIniFile(core::RegKeyPath())
        .readInteger(QStringLiteral("Options"), QStringLiteral("Days"), -1);
}
inline void storeDays(int days) {
    settings::RegIniFile(core::RegKeyPath())
        .writeInteger(QStringLiteral("Options"), QStringLiteral("Days"), days);
}

// Triggers the window's menu entry of that name, or clicks its button of that name.
inline void press(const QObject& window, const char* name) {
    if (auto* entry = window.findChild<QAction*>(QString::fromLatin1(name)))
        entry->trigger();
    else
        child<QAbstractButton>(window, name)->click();
}

struct AppEnvironment {
    QTemporaryDir folder;
    QTemporaryDir settingsRoot;
    sys::ScopedClock clock;

    explicit AppEnvironment(const QDateTime& now) : clock(now) {
        sys::setExeFolder(folder.path());
        sys::setSettingsRoot(settingsRoot.path());
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
    }
    ~AppEnvironment() {
        core::setLangOpen(false);
        core::attachTranslationTable(nullptr);
    }
    QString path() const { return folder.path(); }
    // An empty inventory and a recent version check, so start-up shows no box.
    void prepareQuietStart() {
        core::CreateNewDataset();
        storeDays(core::DayNumber(sys::today()));
    }
};

struct AppWindow {
    TfrmMain w;
    TFrmReport report{&w};
    int exitCode = -1;
    AppWindow() {
        w.setReportWindow(&report);
        w.setExitHook([this](int code) { exitCode = code; });
    }
};

}  // namespace fixture
