/*
 * Keeps two folder overrides in function-local statics and falls back to the platform default
 * whenever an override is empty, so setting an empty folder restores the default.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace sys {

namespace {

QString& exeOverride() {
    // Built on first use, so the override exists whenever a setter or getter first runs.
    static QString folder;
    return folder;
}

QString& settingsOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString exeFolder() {
    const QString& folder = exeOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setExeFolder(const QString& folder) {
    exeOverride() = folder;
}

QString settingsRoot() {
    const QString& folder = settingsOverride();
    return folder.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               : folder;
}

void setSettingsRoot(const QString& folder) {
    settingsOverride() = folder;
}

}  // namespace sys
