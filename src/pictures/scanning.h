#pragma once

// The picture editor's scanner commands: Select Scanner (the SANE devices, the choice kept in the
// settings store) and Scan (one picture at a time, or every page into a multi-page TIFF file).

#include <QString>

class QWidget;

namespace imaging {
class Picture;
}

namespace pictures {

// What scanning needs of the picture editor.
class ScanHost {
public:
    virtual ~ScanHost() = default;
    // The window disabled while the scanner runs.
    virtual QWidget* scanWindow() = 0;
    // The unsaved-changes question; false when the user cancelled the command.
    virtual bool AskToSave() = 0;
    // A scanned image becomes the current picture (a copy of it): Modified as given, FileName
    // emptied, the zoom box applied. No undo copy is made.
    virtual void ShowScannedPicture(const imaging::Picture& picture, bool modified) = 0;
    // Opens the multi-page file just written, as the editor opens any file.
    virtual void OpenImageFile(const QString& name) = 0;
};

// Where the chosen device is kept in the settings store.
inline const QString kScannerSection = QStringLiteral("Scanner");
inline const QString kScannerValue = QStringLiteral("Device");

// The device name last chosen in Select Scanner; empty when none was.
QString ChosenScanner();

// Select Scanner: a list of the devices SANE finds, the chosen one preselected; OK keeps the
// choice. Without a device, the message that no scanner is configured.
void SelectScannerMenuClick(QWidget* owner);

// Scan, as the editor runs it. The window is enabled again on every path; failures are thrown
// for the command guard to show.
void ScanMenuClick(ScanHost& host);

// Scans every page the user takes in the scanner dialog into one multi-page TIFF file at `path`,
// with the window disabled meanwhile; returns the number of pages (0: the file is not left).
// Without a device, the message that no scanner is configured.
int ScanPages(QWidget* window, const QString& path);

}  // namespace pictures
