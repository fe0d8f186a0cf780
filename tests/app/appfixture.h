#pragma once

// A main window on a temporary folder, with its own settings store and a pinned clock; ending
// the program is recorded instead of quitting the test.

#include "app/Cfinvm.h"
#include "core/Utility.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "reports/Invrep.h"

#include <QTemporaryDir>

#include <memory>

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
        settings::RegIniFile(core::RegKeyPath())
            .writeInteger(QStringLiteral("Options"), QStringLiteral("Days"), dayNumber(sys::today()));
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
