#include "support/modal.h"

#include "core/Utility.h"
#include "pictures/scandialog.h"
#include "pictures/scanning.h"
#include "platform/imaging/picture.h"
#include "platform/imaging/scanner.h"
#include "platform/settings/reginifile.h"
#include "platform/system/folders.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <tiffio.h>

#include <functional>

using imaging::ColorFormat;
using imaging::Picture;
using ui::Button;
using ui::MessageKind;

namespace {

// The editor as scanning sees it: a window, the answer to the unsaved-changes question, and a
// record of what scanning hands it.
class Host : public pictures::ScanHost {
public:
    QWidget window;
    bool proceed = true;
    QList<Picture> shown;
    QList<bool> modified;
    QList<bool> enabledWhenShown;
    QStringList opened;

    QWidget* scanWindow() override { return &window; }
    bool AskToSave() override { return proceed; }
    void ShowScannedPicture(const Picture& picture, bool isModified) override {
        shown << picture;
        modified << isModified;
        enabledWhenShown << window.isEnabled();
    }
    void OpenImageFile(const QString& name) override { opened << name; }
};

using fixture::whenShown;

// In the scanner dialog: choose a mode and a source when given, press Scan `presses` times,
// then Close. Records the device shown.
void scanInDialog(int presses, const QString& mode = {}, const QString& source = {},
                  QString* device = nullptr) {
    whenShown(QStringLiteral("ScannerDialog"), [=](QWidget* w) {
        auto* d = static_cast<TScannerDialog*>(w);
        if (device)
            *device = d->DeviceLbl->text();
        auto choose = [](QComboBox* box, const QString& text) {
            if (text.isEmpty())
                return;
            const int i = box->findText(text);
            QVERIFY2(i >= 0, qPrintable(text));
            box->setCurrentIndex(i);
            emit box->activated(i);
        };
        choose(d->ModeCB, mode);
        choose(d->SourceCB, source);
        for (int i = 0; i < presses && d->isVisible(); ++i) d->ScanBtn->click();
        if (d->isVisible())
            d->CloseBtn->click();
    });
}

struct TiffPage {
    int compression = 0;
    int width = 0;
};

QList<TiffPage> tiffPages(const QString& path) {
    QList<TiffPage> pages;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return pages;
    do {
        uint16_t compression = 0;
        uint32_t width = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        pages << TiffPage{compression, int(width)};
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

}  // namespace

class TestScanning : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_config;

    // SANE's test backend with these settings, or no backend at all.
    void configure(const QStringList& testSettings, bool withDevice = true) {
        QDir(m_config).removeRecursively();
        QDir().mkpath(m_config);
        QFile dll(m_config + QStringLiteral("/dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        if (withDevice)
            dll.write("test\n");
        dll.close();
        QFile conf(m_config + QStringLiteral("/test.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write((QStringList{QStringLiteral("resolution 25"), QStringLiteral("br_x 40.0"),
                                QStringLiteral("br_y 50.0")} +
                    testSettings)
                       .join(QLatin1Char('\n'))
                       .toUtf8() +
                   "\n");
        conf.close();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        m_config = m_dir.filePath(QStringLiteral("sane"));
        // Only this folder: no trailing separator, so the system's backends stay out.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_config));
        sys::setSettingsRoot(m_dir.filePath(QStringLiteral("settings")));
    }
    void init() { configure({}); }

    // No device: the message, nothing else; the window stays enabled.
    void noDevice() {
        configure({}, false);
        Host host;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Plain,
                                  QStringLiteral("A scanner is not configured on your computer"));
            pictures::ScanMenuClick(host);
        }
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Plain,
                                  QStringLiteral("A scanner is not configured on your computer"));
            pictures::SelectScannerMenuClick(&host.window);
        }
        QVERIFY(host.shown.isEmpty());
        QVERIFY(host.window.isEnabled());
    }

    // Cancel at the unsaved-changes question or at "Multi-page scan ?" ends the command at once.
    void cancelledBeforeScanning() {
        Host host;
        host.proceed = false;
        {
            ui::ScriptedDialogs dialogs;  // nothing asked
            pictures::ScanMenuClick(host);
        }
        host.proceed = true;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::Cancel);
            pictures::ScanMenuClick(host);
        }
        QVERIFY(host.shown.isEmpty());
        QVERIFY(host.window.isEnabled());
    }

    // A single scan in which three images arrive: each replaces the one before, marked as changed,
    // while the window is disabled; the window is enabled again afterwards.
    void singleScanOfThreeImages() {
        Host host;
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                              Button::No);
        scanInDialog(3);
        pictures::ScanMenuClick(host);
        QCOMPARE(host.shown.size(), 3);
        QCOMPARE(host.modified, (QList<bool>{true, true, true}));
        QCOMPARE(host.enabledWhenShown, (QList<bool>{false, false, false}));
        QVERIFY(host.window.isEnabled());
        QVERIFY(host.opened.isEmpty());
        // 40 × 50 mm at 25 dpi, 256 shades of gray as the test device is set up.
        const Picture& last = host.shown.last();
        QCOMPARE(last.format(), ColorFormat::Gray256);
        QVERIFY(qAbs(last.width() - 39) <= 1);
        QVERIFY(qAbs(last.height() - 49) <= 1);
        QCOMPARE(last.xDpi(), 25);
        QCOMPARE(last.yDpi(), 25);
    }

    // Multi-page scans: every page goes into the file with the compression of its colour
    // format; the file is opened when at least one page was written.
    void multiPageScan_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("mode");    // chosen in the dialog
        QTest::addColumn<QString>("source");  // chosen in the dialog
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("format");
        QTest::newRow("one page, 256 grays")
            << QStringList() << QString() << QString() << 1 << 1 << int(COMPRESSION_PACKBITS) << 2;
        QTest::newRow("three pages, colour") << QStringList() << QStringLiteral("Color")
                                             << QString() << 3 << 3 << int(COMPRESSION_JPEG) << 5;
        QTest::newRow("two pages, black and white")
            << QStringList{QStringLiteral("depth 1")} << QString() << QString() << 2 << 2
            << int(COMPRESSION_CCITTFAX4) << 0;
        // One press empties the feeder: the test device holds ten sheets.
        QTest::newRow("document feeder")
            << QStringList() << QString() << QStringLiteral("Automatic Document Feeder") << 1 << 10
            << int(COMPRESSION_PACKBITS) << 2;
    }
    void multiPageScan() {
        QFETCH(QStringList, settings);
        QFETCH(QString, mode);
        QFETCH(QString, source);
        QFETCH(int, presses);
        QFETCH(int, pages);
        QFETCH(int, compression);
        QFETCH(int, format);
        configure(settings);
        const QString file = path(QStringLiteral("pages.tif"));
        QFile::remove(file);
        Host host;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::Yes);
            dialogs.expectSaveFile(QStringLiteral("Output file name"), file);
            scanInDialog(presses, mode, source);
            pictures::ScanMenuClick(host);
        }
        QCOMPARE(host.shown.size(), pages);
        QCOMPARE(host.modified, QList<bool>(pages, false));
        QCOMPARE(host.shown.last().format(), ColorFormat(format));
        QCOMPARE(host.opened, QStringList{file});
        QVERIFY(host.window.isEnabled());
        const QList<TiffPage> written = tiffPages(file);
        QCOMPARE(written.size(), pages);
        for (const TiffPage& p : written) {
            QCOMPARE(p.compression, compression);
            QCOMPARE(p.width, host.shown.first().width());
        }
    }

    // The save dialog's Cancel scans nothing; a scan that delivers no page leaves an empty file
    // (created at once, replacing what was there) and opens nothing.
    void multiPageScanWithoutPages() {
        Host host;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::Yes);
            dialogs.expectSaveFile(QStringLiteral("Output file name"), QString());
            pictures::ScanMenuClick(host);
        }
        QVERIFY(host.shown.isEmpty());
        const QString file = path(QStringLiteral("empty.tif"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
        old.close();
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::Yes);
            dialogs.expectSaveFile(QStringLiteral("Output file name"), file);
            scanInDialog(0);
            pictures::ScanMenuClick(host);
        }
        QVERIFY(host.shown.isEmpty());
        QVERIFY(host.opened.isEmpty());
        QVERIFY(QFileInfo(file).size() < 10000);
        QVERIFY(host.window.isEnabled());
    }

    // A failing device ends the command with its error, the window enabled again; a multi-page
    // file already created stays.
    void failedScanEnablesTheWindow() {
        configure({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
        const QString file = path(QStringLiteral("failed.tif"));
        Host host;
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                              Button::Yes);
        dialogs.expectSaveFile(QStringLiteral("Output file name"), file);
        scanInDialog(1);
        QVERIFY_THROWS_EXCEPTION(imaging::ScannerError, pictures::ScanMenuClick(host));
        QVERIFY(host.window.isEnabled());
        QVERIFY(host.shown.isEmpty());
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(host.opened.isEmpty());
    }

    // Select Scanner keeps the choice in the settings store; Scan then uses that device.
    void selectedScannerIsUsed() {
        configure({QStringLiteral("number_of_devices 2")});
        Host host;
        whenShown(QStringLiteral("SelectScannerDialog"), [](QWidget* w) {
            auto* list = w->findChild<QListWidget*>(QStringLiteral("ScannerList"));
            QCOMPARE(list->count(), 2);
            list->setCurrentRow(1);
            w->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        {
            ui::ScriptedDialogs dialogs;
            pictures::SelectScannerMenuClick(&host.window);
        }
        QCOMPARE(pictures::ChosenScanner(), QStringLiteral("test:1"));
        QString device;
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::No);
            scanInDialog(1, {}, {}, &device);
            pictures::ScanMenuClick(host);
        }
        QCOMPARE(device, QStringLiteral("test:1"));
        // Cancel keeps the earlier choice; a device that has gone gives way to the first found.
        whenShown(QStringLiteral("SelectScannerDialog"), [](QWidget* w) {
            w->findChild<QListWidget*>(QStringLiteral("ScannerList"))->setCurrentRow(0);
            w->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        {
            ui::ScriptedDialogs dialogs;
            pictures::SelectScannerMenuClick(&host.window);
        }
        QCOMPARE(pictures::ChosenScanner(), QStringLiteral("test:1"));
        configure({QStringLiteral("number_of_devices 1")});
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                                  Button::No);
            scanInDialog(1, {}, {}, &device);
            pictures::ScanMenuClick(host);
        }
        QCOMPARE(device, QStringLiteral("test:0"));
    }

    // The preview shows the whole area and leaves the chosen settings as they were.
    void previewKeepsTheSettings() {
        Host host;
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Multi-page scan ?"),
                              Button::No);
        whenShown(QStringLiteral("ScannerDialog"), [](QWidget* w) {
            auto* d = static_cast<TScannerDialog*>(w);
            const QString resolution = d->ResolutionCB->currentText();
            const double right = d->RightFld->value();
            d->PreviewBtn->click();
            QVERIFY(!d->PreviewBox->pixmap().isNull());
            QCOMPARE(d->ResolutionCB->currentText(), resolution);
            QCOMPARE(d->RightFld->value(), right);
            d->ScanBtn->click();
            d->CloseBtn->click();
        });
        pictures::ScanMenuClick(host);
        QCOMPARE(host.shown.size(), 1);
        QCOMPARE(host.shown.first().xDpi(), 25);
        QVERIFY(qAbs(host.shown.first().width() - 39) <= 1);
    }
};

QTEST_MAIN(TestScanning)
#include "tst_scanning.moc"
