/*
 * Implements the editor's scanner commands on top of a SANE session. Select Scanner lists the
 * devices and stores the chosen name in the settings store. Scan and ScanPages open a
 * TScannerDialog on the chosen device and send each delivered picture either to the host or into a
 * multi-page TIFF writer. Each command opens its own session and stops with a message when no
 * device is found. The device and dialog live in an inner scope with the window disabled, so both
 * are destroyed and the window enabled again before the writer is closed or an exception leaves
 * the function.
 */
#include "pictures/scanning.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "pictures/scandialog.h"
#include "platform/imaging/scanner.h"
#include "platform/imaging/tiff.h"
#include "platform/settings/reginifile.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pictures {

namespace {

void noScanner() {
    ui::dialogs().messageBox(
        ui::MessageKind::Plain,
        core::translate(QStringLiteral("A scanner is not configured on your computer")),
        ui::Buttons::Ok);
}

// The stored device when SANE still finds it, else the first one found.
QString deviceToUse(const std::vector<imaging::ScanDevice>& devices) {
    // Falls back to the first device when the stored name is not among those found. The caller
    // must pass a non-empty list, and every caller checks devices.empty() first.
    const QString chosen = ChosenScanner();
    for (const imaging::ScanDevice& d : devices)
        if (d.name == chosen)
            return chosen;
    return devices.front().name;
}

// Disables the window for as long as it lives.
class Disabled {
public:
    explicit Disabled(QWidget* window) : m_window(window) {
        if (m_window)
            m_window->setEnabled(false);
    }
    ~Disabled() {
        if (m_window)
            m_window->setEnabled(true);
    }
    // Copying is deleted, so only one object enables the window again.
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    QPointer<QWidget> m_window;
};

}  // namespace

QString ChosenScanner() {
    // Reads from the settings file at core::RegKeyPath(), with an empty default when nothing is
    // stored.
    return settings::RegIniFile(core::RegKeyPath())
        .readString(kScannerSection, kScannerValue, QString());
}

void SelectScannerMenuClick(QWidget* owner) {
    imaging::SaneSession session;
    const std::vector<imaging::ScanDevice> devices = session.devices();
    if (devices.empty()) {
        noScanner();
        return;
    }
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("SelectScannerDialog"));
    dialog.setWindowTitle(core::translate(QStringLiteral("Select Scanner")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(core::translate(QStringLiteral("&Scanners")), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ScannerList"));
    caption->setBuddy(list);
    // Preselects the stored device, or the first device when the stored one is gone.
    const QString current = deviceToUse(devices);
    for (const imaging::ScanDevice& d : devices) {
        auto* item = new QListWidgetItem(d.label(), list);
        // The list shows each device's label but keeps its name in UserRole; the name is what gets
        // stored.
        item->setData(Qt::UserRole, d.name);
        if (d.name == current)
            list->setCurrentItem(item);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok =
        buttons->addButton(core::translate(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(core::translate(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click accepts the dialog with the clicked item current.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(360, 240);
    // Nothing is stored when the user cancels or no item is current.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return;
    settings::RegIniFile(core::RegKeyPath())
        .writeString(kScannerSection, kScannerValue,
                     list->currentItem()->data(Qt::UserRole).toString());
}

namespace {

// The scanner's callback, once per image: a page of a multi-page scan is added to its file and
// shown as saved; a single scan's image replaces the current picture as a change.
void ScanImageReceived(ScanHost& host, imaging::TiffWriter* pages,
                       const imaging::Picture& picture) {
    if (pages) {
        pages->addPage(picture);
        // False because the page is already saved in the file.
        host.ShowScannedPicture(picture, false);
        // Lets the view show each page as it arrives.
        QCoreApplication::processEvents();
    } else {
        // True because the scan replaces the picture with unsaved content.
        host.ShowScannedPicture(picture, true);
    }
}

}  // namespace

void ScanMenuClick(ScanHost& host) {
    // Asks about unsaved changes first, because a scan replaces the current picture.
    if (!host.AskToSave())
        return;
    imaging::SaneSession session;
    const std::vector<imaging::ScanDevice> devices = session.devices();
    if (devices.empty()) {
        noScanner();
        return;
    }
    const ui::Button answer = ui::dialogs().messageBox(
        ui::MessageKind::Confirmation, core::translate(QStringLiteral("Multi-page scan ?")),
        ui::Buttons::YesNoCancel);
    if (answer == ui::Button::Cancel)
        return;

    QString fileName;
    std::unique_ptr<imaging::TiffWriter> writer;
    // Yes means a multi-page scan, which needs the output file name before scanning. An empty name
    // means the user cancelled, and the command stops.
    if (answer == ui::Button::Yes) {
        ui::FileRequest request;
        request.caption = core::translate(QStringLiteral("Output file name"));
        request.filter = core::translate(QStringLiteral("TIFF picture (*.tif *.tiff)"));
        request.defaultSuffix = QStringLiteral("tif");
        request.confirmOverwrite = false;
        fileName = ui::dialogs().saveFileName(request);
        if (fileName.isEmpty())
            return;
        writer = std::make_unique<imaging::TiffWriter>(fileName);
    }

    {
        // At the closing brace, the dialog and device are destroyed and the window is enabled
        // again. This happens before the writer is closed, and also when exec throws.
        Disabled disabled(host.scanWindow());
        imaging::ScannerDevice device(session, deviceToUse(devices));
        // Captures host and writer by reference; writer.get() is null for a single scan.
        TScannerDialog dialog(device, [&](const imaging::Picture& picture) {
            ScanImageReceived(host, writer.get(), picture);
        });
        // The result is ignored; a failure rethrown by exec leaves ScanMenuClick from here.
        dialog.exec();
    }

    if (writer) {
        writer->close();
        // Opens the file only if at least one page went into it.
        if (writer->pages() > 0)
            host.OpenImageFile(fileName);
    }
}

int ScanPages(QWidget* window, const QString& path) {
    imaging::SaneSession session;
    const std::vector<imaging::ScanDevice> devices = session.devices();
    if (devices.empty()) {
        noScanner();
        return 0;
    }
    int pages = 0;
    {
        // The writer has its own scope, so the file is closed and the writer gone before it may be
        // removed below.
        imaging::TiffWriter writer(path);
        {
            Disabled disabled(window);
            imaging::ScannerDevice device(session, deviceToUse(devices));
            TScannerDialog dialog(device, [&](const imaging::Picture& picture) {
                writer.addPage(picture);
                // Handles pending events between pages, as the editor's own multi-page path does.
                QCoreApplication::processEvents();
            });
            dialog.exec();
        }
        writer.close();
        pages = writer.pages();
    }
    // No page taken, so the file is removed and 0 is returned.
    if (pages == 0)
        QFile::remove(path);
    return pages;
}

}  // namespace pictures
