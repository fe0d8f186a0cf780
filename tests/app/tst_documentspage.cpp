// The item page "Documents" as a user works it: adding through the open dialog, the bytes kept
// across a restart, a backup and a restore after the item was renamed; removing, caption and
// kind, opening through the shell, saving a copy, a picture document made the item's picture,
// pasting, dropping, and files that cannot be added.

#include "support/app.h"
#include "support/bytes.h"
#include "support/items.h"
#include "support/modal.h"

#include "documents/documentstore.h"
#include "documents/ui/documentspage.h"
#include "pictures/scandialog.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/graphic.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"
#include "platform/ui/shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <sys/stat.h>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::items;
using fixture::noise;
using fixture::press;
using ui::Button;
using ui::MessageKind;

namespace {

// A fixed clock handed to each AppEnvironment, so runs do not depend on the real time.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
// ScriptedDialogs matches each expected dialog by this caption.
const QString kAddCaption = QStringLiteral("Add Documents");

// Hex SHA-256 of the file's bytes. An unreadable file gives an empty result, which never equals a
// real hash.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Aborts the whole run, since no test can go on without its source files.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A uniform 64x48 picture; photoBecomesTheItemsPicture checks this size and the colour of its
// middle pixel.
QString writeJpeg(const QString& path, QColor color) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path, "JPEG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The PDF is finished when the painter and writer are destroyed at return, before the caller uses
// the path.
QString writePdf(const QString& path) {
    QPdfWriter pdf(path);
    QPainter p(&pdf);
    p.drawText(QPointF(100, 100), QStringLiteral("Receipt"));
    return path;
}

documents::DocumentsPage& page(const QObject& window) {
    return *child<documents::DocumentsPage>(window, "pgDocuments");
}

// The documents page is the last tab; choosing it must make the page visible.
void showPage(QWidget& window) {
    auto* tabs = child<QTabBar>(window, "TabSet1");
    tabs->setCurrentIndex(tabs->count() - 1);
    QVERIFY(page(window).isVisible());
}

// Each entry's lines are joined with " | ", so a name over a kind reads like "front | Photo".
QStringList shownEntries(const QObject& window) {
    QStringList out;
    auto* grid = child<QListWidget>(window, "lvDocuments");
    for (int i = 0; i < grid->count(); ++i)
        out << grid->item(i)->text().replace(QLatin1Char('\n'), QLatin1String(" | "));
    return out;
}

// Sets the current row and also marks that item selected.
void select(const QObject& window, int row) {
    auto* grid = child<QListWidget>(window, "lvDocuments");
    grid->setCurrentRow(row);
    grid->item(row)->setSelected(true);
}

// The shell as the tests see it: the addresses it was asked to open.
class RecordingShell : public ui::Shell {
public:
    // Every URL the page asked to open, in call order.
    QList<QUrl> opened;
    // Returned from openUrl; false acts as if no program could open the file.
    bool answer = true;
    bool openUrl(const QUrl& url) override {
        opened << url;
        return answer;
    }
};

}  // namespace

// init gives every test a fresh environment and cleanup drops it. m_sources holds the files to
// add, outside the data folder.
class TestDocumentsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<AppEnvironment> m_env;
    QTemporaryDir m_sources;
    QString folder() const { return m_env->path(); }
    QString source(const QString& name) const { return m_sources.filePath(name); }

    // "file name sha256" of the item's documents, the hash read from the stored bytes.
    static QStringList stored(const QString& folder, const QString& itemName) {
        // Opens the items table in the data folder directly and finds the item by its name key. It
        // then reads that record's documents through a Store keyed by the table's id.
        table::Table t;
        t.setDatabaseName(folder);
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        // A missing item yields one readable entry, so the comparison fails showing the name.
        if (!t.findKey({itemName}))
            return {QStringLiteral("no item %1").arg(itemName)};
        documents::Store store(folder, t.tableId());
        QStringList out;
        // Hashes the stored copy, not the source file.
        for (const documents::Document& d : store.documentsOf(t.recordId()))
            out << d.fileName + QLatin1Char(' ') + QString::fromLatin1(fileHash(store.filePath(d)));
        return out;
    }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() { m_env.reset(); }

    // A photo, a PDF and a 30 MB file through the page; a restart, a rename, a backup, every
    // file lost, a restore: the three are back on the renamed item, byte for byte.
    void documentsSurviveRestartBackupAndRestore() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Camera")}});
        // 30 << 20 is 31,457,280 bytes of generated data.
        const QStringList files{writeJpeg(source(QStringLiteral("front.jpg")), Qt::red),
                                writePdf(source(QStringLiteral("receipt.pdf"))),
                                writeFile(source(QStringLiteral("video.mp4")), noise(30 << 20, 3))};
        // Written in the same "name hash" form as stored(), in the order the files are added.
        QStringList originals;
        for (const QString& f : files)
            originals << QFileInfo(f).fileName() + QLatin1Char(' ') +
                             QString::fromLatin1(fileHash(f));
        const QString backups = m_sources.filePath(QStringLiteral("backups"));
        QDir().mkpath(backups);
        const QString archive = backups + QStringLiteral("/itemback.zip");
        {
            // Each braced block is one program run; destroying the window at the block's end makes
            // the next block a restart.
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            showPage(app.w);
            QCOMPARE(shownEntries(app.w), QStringList());
            dialogs.expectOpenFiles(kAddCaption, files);
            press(app.w, "btAddDocument");
            // Names are shown without their extension; only the JPEG is classed as a Photo.
            QCOMPARE(shownEntries(app.w),
                     (QStringList{"front | Photo", "receipt | Other", "video | Other"}));
        }
        // Checked after the first window has closed.
        QCOMPARE(stored(folder(), QStringLiteral("Camera")), originals);
        {
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            showPage(app.w);
            QCOMPARE(shownEntries(app.w).size(), 3);
            // The item is renamed and saved before the backup, so the restore has to bring the
            // documents back under the new name.
            items(app.w).edit();
            items(app.w).setValue(QStringLiteral("ItemName"), QStringLiteral("Old camera"));
            press(app.w, "btSave");
            QCOMPARE(items(app.w).asString(QStringLiteral("ItemName")),
                     QStringLiteral("Old camera"));

            // The backup first asks for a folder, then reports the full path of the archive.
            dialogs.expectFolder(QStringLiteral("Select a folder to store the zip file"), backups);
            dialogs.expectMessage(
                MessageKind::Information,
                QStringLiteral("Backup complete ... zipfile stored in \"%1\"").arg(archive));
            press(app.w, "Create1");
        }
        // Every file of the household lost.
        for (const QFileInfo& f :
             QDir(folder()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            f.isDir() ? void(QDir(f.filePath()).removeRecursively())
                      : void(QFile::remove(f.filePath()));
        // Called again because the wipe removed every entry of the data folder.
        m_env->prepareQuietStart();
        {
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            // The restore asks for confirmation (answered Yes), then for the archive, then reports
            // completion.
            dialogs.expectMessage(MessageKind::Confirmation,
                                  QStringLiteral("Really restore data from backup?  This will "
                                                 "overwrite ALL your existing data!"),
                                  Button::Yes);
            dialogs.expectOpenFile(QStringLiteral("Restore backup file"), archive);
            dialogs.expectMessage(MessageKind::Information, QStringLiteral("Restore complete"));
            press(app.w, "RestoreData1");
            showPage(app.w);
            QCOMPARE(shownEntries(app.w).size(), 3);
        }
        // All three documents are back on the renamed item, byte for byte.
        QCOMPARE(stored(folder(), QStringLiteral("Old camera")), originals);
    }

    // Caption and kind, a copy saved, opening through the shell, removing after the question.
    void workingTheDocuments() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Lamp")}});
        const QString pdf = writePdf(source(QStringLiteral("manual.pdf")));
        RecordingShell shell;
        // setShell returns the shell it replaces; it is put back after the window closes.
        ui::Shell* before = ui::setShell(&shell);
        {
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            showPage(app.w);
            dialogs.expectOpenFiles(kAddCaption, {pdf});
            press(app.w, "btAddDocument");
            // Removing stays disabled until a document is selected.
            QVERIFY(!child<QPushButton>(app.w, "btRemoveDocument")->isEnabled());
            select(app.w, 0);
            // A PDF cannot become the item's picture even when selected.
            QVERIFY(!child<QPushButton>(app.w, "btUseAsPicture")->isEnabled());

            // Registers a handler that runs when the details dialog appears: it sets caption and
            // kind, then confirms.
            fixture::whenShown(QStringLiteral("DocumentDetailsDialog"), [](QWidget* w) {
                w->findChild<QLineEdit*>(QStringLiteral("edCaption"))
                    ->setText(QStringLiteral("Lamp manual"));
                auto* kind = w->findChild<QComboBox*>(QStringLiteral("cbKind"));
                kind->setCurrentIndex(kind->findText(QStringLiteral("Manual")));
                w->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            });
            press(app.w, "btDocumentDetails");
            // The entry now shows the caption instead of the file name.
            QCOMPARE(shownEntries(app.w), QStringList{"Lamp manual | Manual"});

            select(app.w, 0);
            const QString copy = m_sources.filePath(QStringLiteral("copy.pdf"));
            dialogs.expectSaveFile(QStringLiteral("Save a Copy As"), copy);
            press(app.w, "btSaveDocument");
            // The saved copy holds the same bytes as the file that was added.
            QCOMPARE(fileHash(copy), fileHash(pdf));

            press(app.w, "btOpenDocument");
            QCOMPARE(shell.opened.size(), 1);
            const QString opened = shell.opened.first().toLocalFile();
            QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("manual.pdf"));
            QCOMPARE(fileHash(opened), fileHash(pdf));
            // The page opens a copy placed outside the data folder under the original file name,
            // never the stored file itself.
            QVERIFY(!opened.startsWith(folder()));
            // Private to the user.
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(QFileInfo(opened).path()).constData(), &st), 0);
            // The folder holding the opened copy has no group or other permission bits.
            QCOMPARE(st.st_mode & 077, 0u);

            // When the shell reports failure, the page warns and names the file.
            shell.answer = false;
            dialogs.expectMessage(
                MessageKind::Warning,
                QStringLiteral("No program could be started to open manual.pdf."));
            press(app.w, "btOpenDocument");

            dialogs.expectMessage(
                MessageKind::Confirmation,
                QStringLiteral("Remove the document \"Lamp manual\" from this item?"), Button::No);
            // Answering No keeps the document.
            press(app.w, "btRemoveDocument");
            QCOMPARE(shownEntries(app.w).size(), 1);
            select(app.w, 0);
            dialogs.expectMessage(
                MessageKind::Confirmation,
                QStringLiteral("Remove the document \"Lamp manual\" from this item?"), Button::Yes);
            press(app.w, "btRemoveDocument");
            // Answering Yes removes it from the list.
            QCOMPARE(shownEntries(app.w), QStringList());
        }
        ui::setShell(before);
        // After the window closes, nothing is stored for the item.
        QCOMPARE(stored(folder(), QStringLiteral("Lamp")), QStringList());
    }

    // A photo among the documents becomes the item's picture, in the stored form.
    void photoBecomesTheItemsPicture() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Vase")}});
        const QString photo = writeJpeg(source(QStringLiteral("vase.jpg")), Qt::blue);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        showPage(app.w);
        dialogs.expectOpenFiles(kAddCaption, {photo});
        press(app.w, "btAddDocument");
        select(app.w, 0);
        // Enabled for the JPEG, unlike the PDF in workingTheDocuments.
        QVERIFY(child<QPushButton>(app.w, "btUseAsPicture")->isEnabled());
        press(app.w, "btUseAsPicture");
        // The picture reaches the record's Graphic field only after saving.
        press(app.w, "btSave");
        // Decodes the stored bytes. The thresholds allow for JPEG compression changing the exact
        // blue.
        const QImage picture =
            imaging::decodeStoredImage(items(app.w).asBlob(QStringLiteral("Graphic")));
        QCOMPARE(picture.size(), QSize(64, 48));
        const QColor middle = picture.pixelColor(32, 24);
        QVERIFY2(middle.blue() > 200 && middle.red() < 60, qPrintable(middle.name()));
    }

    // Pasting a picture, dropping files; a new item not yet saved takes none.
    void pastingAndDropping() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Desk")}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        showPage(app.w);
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The picture on the clipboard is pasted with the standard paste keys on the list.
        QApplication::clipboard()->setImage(image);
        auto* grid = child<QListWidget>(app.w, "lvDocuments");
        QTest::keySequence(grid, QKeySequence::Paste);
        QCOMPARE(shownEntries(app.w).size(), 1);
        QVERIFY(shownEntries(app.w).first().endsWith(QLatin1String("| Photo")));

        const QString manual = writeFile(source(QStringLiteral("manual.txt")), "Turn it on.");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(manual)});
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the page, as a drag from another program ends there.
        static_cast<QObject&>(page(app.w)).event(&drop);
        QCOMPARE(shownEntries(app.w).size(), 2);
        QCOMPARE(shownEntries(app.w).last(), QStringLiteral("manual | Other"));

        // btAdd starts a new record, leaving the table in Insert state.
        press(app.w, "btAdd");
        QCOMPARE(items(app.w).state(), table::State::Insert);
        showPage(app.w);
        // An unsaved item refuses documents with an information message instead of the open
        // dialog.
        dialogs.expectMessage(
            MessageKind::Information,
            QStringLiteral("Save the item first: documents are kept with a saved item."));
        press(app.w, "btAddDocument");
    }

    // A scan of two pages becomes one document: a TIFF file holding both.
    void scanningAddsOneDocumentOfEveryPage() {
        // A private config folder for the scanner library, listing only its test backend with a
        // single device.
        const QString config = m_sources.filePath(QStringLiteral("sane"));
        QDir().mkpath(config);
        writeFile(config + QStringLiteral("/dll.conf"), "test\n");
        writeFile(config + QStringLiteral("/test.conf"),
                  "number_of_devices 1\nresolution 25\nbr_x 40.0\nbr_y 50.0\n");
        // Only this folder: no trailing separator, so the system's backends stay out.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config));
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Clock")}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        showPage(app.w);
        // Scans twice, then closes the dialog, so two pages are gathered.
        fixture::whenShown(QStringLiteral("ScannerDialog"), [](QWidget* w) {
            auto* d = static_cast<TScannerDialog*>(w);
            d->ScanBtn->click();
            d->ScanBtn->click();
            d->CloseBtn->click();
        });
        press(app.w, "btScanDocument");
        // Removed once the dialog has closed, so later tests see the usual configuration.
        qunsetenv("SANE_CONFIG_DIR");
        const QStringList shown = shownEntries(app.w);
        // Both pages become a single entry, named with a scan- prefix and classed as a Photo.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QLatin1String("scan-")) &&
                     shown.first().endsWith(QLatin1String("| Photo")),
                 qPrintable(shown.first()));
        const QString copy = m_sources.filePath(QStringLiteral("scan.tif"));
        select(app.w, 0);
        dialogs.expectSaveFile(QStringLiteral("Save a Copy As"), copy);
        press(app.w, "btSaveDocument");
        // The saved copy holds two images, one per scanned page.
        QCOMPARE(imaging::imageCount(copy), 2);
    }

    // Edit > Add Documents... brings the page up and asks for the files.
    void menuEntryShowsThePageAndAsks() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Radio")}});
        const QString card = writeFile(source(QStringLiteral("card.txt")), "two years");
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        // Another tab is showing at start, so the menu entry has to switch to the page itself.
        QVERIFY(!page(app.w).isVisible());
        dialogs.expectOpenFiles(kAddCaption, {card});
        // The Edit menu's Add Documents entry.
        press(app.w, "AddDocuments1");
        QVERIFY(page(app.w).isVisible());
        QCOMPARE(shownEntries(app.w), QStringList{"card | Other"});
    }

    // Files the store refuses are told, one message each, and the others still come in.
    void filesThatCannotBeAdded() {
        fixture::addItem(folder(), {{QStringLiteral("ItemName"), QStringLiteral("Bike")}});
        const QString good = writeFile(source(QStringLiteral("good.txt")), "serial 42");
        // A file of zero bytes.
        const QString empty = writeFile(source(QStringLiteral("empty.txt")), {});
        const QString fifo = source(QStringLiteral("pipe"));
        // A named pipe with mode 0600: it exists but is not a regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Never created, so it does not exist when added.
        const QString missing = source(QStringLiteral("gone.pdf"));
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        showPage(app.w);
        // good comes first and again last; the second copy must be refused as a duplicate.
        dialogs.expectOpenFiles(kAddCaption, {good, empty, fifo, missing, good});
        // The messages show paths with the platform's separators.
        const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
        // The messages are expected in the order of the files: one warning each for the empty
        // file, the pipe and the missing file, then a notice for the duplicate.
        dialogs.expectMessage(
            MessageKind::Warning,
            QStringLiteral("The file %1 is empty and cannot be added.").arg(native(empty)));
        dialogs.expectMessage(
            MessageKind::Warning,
            QStringLiteral("%1 is not a regular file and cannot be added.").arg(native(fifo)));
        dialogs.expectMessage(MessageKind::Warning,
                              QStringLiteral("The file %1 does not exist.").arg(native(missing)));
        // A duplicate is only information, and it names the document already held, "good".
        dialogs.expectMessage(
            MessageKind::Information,
            QStringLiteral("The file %1 is among the item's documents already, as \"good\"; it was "
                           "not added again.")
                .arg(QDir::toNativeSeparators(good)));
        press(app.w, "btAddDocument");
        // Only the first good.txt was added, despite four refusals.
        QCOMPARE(shownEntries(app.w), QStringList{"good | Other"});
    }
};

// Uses a full QApplication, since the tests build windows, dialogs and use the clipboard.
QTEST_MAIN(TestDocumentsPage)
#include "tst_documentspage.moc"
