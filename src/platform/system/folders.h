#pragma once

#include <QString>

namespace sys {

// The folder the program keeps its data files in: the executable's folder unless set otherwise
// (tests run the program on a temporary folder). No trailing separator unless one was set.
QString exeFolder();
// An empty folder returns to the executable's folder.
void setExeFolder(const QString& folder);

// The folder under which the settings store keeps its files: the user's configuration folder
// (e.g. ~/.config) unless set otherwise. An empty folder returns to that default.
QString settingsRoot();
void setSettingsRoot(const QString& folder);

}  // namespace sys
