// Renders the splash window, the main window, its depreciation page, the depreciation chart, the
// lookup window, the Documents page, the about and version windows, the main window in German and
// in Russian, the picture editor's dialogs and the pie charts window to PNG files, on demonstration
// folders, so the look of the program can be reviewed without a desktop:
//   belongo_screenshots <output folder>

#include "pictures.h"

#include "app/Cfinvm.h"
#include "app/splash.h"
#include "claims/claimdialog.h"
#include "core/Utility.h"
#include "core/createNew.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "net/about.h"
#include "net/version.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "reports/Invrep.h"
#include "views/Invpie.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <utility>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: belongo_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir data, settingsRoot;
    sys::setExeFolder(data.path());
    sys::setSettingsRoot(settingsRoot.path());
    // Stores today's day number as Options/Days, after the settings root has moved to the
    // temporary folder.
    settings::RegIniFile(core::RegKeyPath())
        .writeInteger(QStringLiteral("Options"), QStringLiteral("Days"),
                      core::DayNumber(sys::today()));
    core::CreateNewDataset();
    {
        table::Table t;
        t.setDatabaseName(data.path());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        t.insert();
        t.setValue(QStringLiteral("ItemName"), QStringLiteral("Floor Lamp"));
        t.setValue(QStringLiteral("Model"), QStringLiteral("Nordik 1200"));
        t.setValue(QStringLiteral("Location"), QStringLiteral("Living room"));
        t.setValue(QStringLiteral("OriginalCost"), 149.0);
        t.setValue(QStringLiteral("SalvageValue"), 15.0);
        t.setValue(QStringLiteral("Lifetime"), 10.0);
        t.setValue(QStringLiteral("DatePurchased"), QDate(2019, 3, 15));
        t.post();

        // Its documents: a photo, a PDF receipt and a file of a kind that shows no picture.
        QTemporaryDir sources;
        QImage photo(480, 640, QImage::Format_RGB32);
        {
            QPainter p(&photo);
            QLinearGradient wall(0, 0, 0, 640);
            wall.setColorAt(0, QColor(0xf3, 0xe9, 0xd2));
            wall.setColorAt(1, QColor(0xc9, 0xb8, 0x94));
            p.fillRect(photo.rect(), wall);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0x30, 0x30, 0x30));
            p.drawRect(234, 180, 12, 400);
            p.drawEllipse(QRectF(180, 570, 120, 30));
            p.setBrush(QColor(0xff, 0xf4, 0xc8));
            p.drawPolygon(QPolygonF(
                {QPointF(170, 190), QPointF(310, 190), QPointF(270, 80), QPointF(210, 80)}));
        }
        const QString photoPath = sources.filePath(QStringLiteral("lamp.jpg"));
        // Saved as JPEG at quality 90, so the documents page has a real photo to make a thumbnail
        // from.
        photo.save(photoPath, "JPEG", 90);
        const QString receiptPath = sources.filePath(QStringLiteral("receipt.pdf"));
        {
            // QPdfWriter defaults to 1200 dots per inch, so the title at (600, 1200) sits half an
            // inch from the left and an inch from the top.
            QPdfWriter pdf(receiptPath);
            QPainter p(&pdf);
            QFont font = p.font();
            font.setPointSize(28);
            p.setFont(font);
            p.drawText(QPointF(600, 1200), QStringLiteral("RECEIPT"));
            font.setPointSize(12);
            p.setFont(font);
            p.drawText(QPointF(600, 2200),
                       QStringLiteral("Floor lamp Nordik 1200 ........ 149.00"));
            p.drawText(QPointF(600, 2600), QStringLiteral("Total ........................ 149.00"));
        }
        const QString cardPath = sources.filePath(QStringLiteral("warranty.odt"));
        QFile card(cardPath);
        if (card.open(QIODevice::WriteOnly))
            card.write("a warranty card kept as a text document");
        card.close();
        // The store is bound to the data folder and the items table, and each add attaches one
        // file to the posted record with a caption and a kind.
        documents::Store store(data.path(), t.tableId());
        store.add(t.recordId(), photoPath, QStringLiteral("Front"), documents::Kind::Photo);
        store.add(t.recordId(), receiptPath, QStringLiteral("Receipt"), documents::Kind::Receipt);
        store.add(t.recordId(), cardPath, QStringLiteral("Warranty card"),
                  documents::Kind::Warranty);
    }

    // The picture dialogs are rendered before any main window exists.
    renderPictureDialogs(out);

    TfrmSplash splash;
    splash.grab().save(out + QStringLiteral("/splash.png"));

    {
        TfrmMain w;
        TFrmReport report(&w);
        w.setReportWindow(&report);
        w.show();
        // Pending layout and paint events are handled first so that the grab shows the finished
        // window.
        QApplication::processEvents();
        w.grab().save(out + QStringLiteral("/mainwindow.png"));
        w.findChild<QAction*>(QStringLiteral("DocumentsTab1"))->trigger();
        // The thumbnails are made on a worker thread.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        w.grab().save(out + QStringLiteral("/documents.png"));
        w.findChild<QAction*>(QStringLiteral("DepreciationTab1"))->trigger();
        QApplication::processEvents();
        w.grab().save(out + QStringLiteral("/depreciation.png"));
        // The timer is queued before the click because the click opens a modal window whose event
        // loop doesn't return; the timer fires inside that loop, grabs the modal window and closes
        // it, which lets the click return.
        QTimer::singleShot(0, [out] {
            if (QWidget* chart = QApplication::activeModalWidget()) {
                // Let the charts settle their axes to the window's size first.
                QApplication::processEvents();
                chart->grab().save(out + QStringLiteral("/linegraph.png"));
                chart->close();
            }
        });
        w.findChild<QPushButton*>(QStringLiteral("BtnLineGraph"))->click();
        // The same queued grab-and-close, here for the modal window opened by the ItemChart1
        // action.
        QTimer::singleShot(0, [out] {
            if (QWidget* lookup = QApplication::activeModalWidget()) {
                lookup->grab().save(out + QStringLiteral("/lookup.png"));
                lookup->close();
            }
        });
        w.findChild<QAction*>(QStringLiteral("ItemChart1"))->trigger();
        {
            // Each of these windows lives only in its own block, so only one is open at a time.
            net::TfrmAbout about(&w);
            about.show();
            QApplication::processEvents();
            about.grab().save(out + QStringLiteral("/about.png"));
        }
        {
            net::TfrmVersionCheck version(&w);
            version.show();
            QApplication::processEvents();
            version.grab().save(out + QStringLiteral("/versioncheck.png"));
        }
        {
            claims::Choices choices = claims::rememberedChoices(sys::now().date());
            choices.request.claimant = {
                QStringLiteral("The household"), QStringLiteral("1 Main Street\nTown"),
                QStringLiteral("HC-2041-77"), QStringLiteral("Home Insurance")};
            // The claim pack is given the home folder and a made-up claimant on top of the
            // remembered choices.
            choices.folder = QDir::homePath();
            claims::TFrmClaimPack pack(choices, &w);
            pack.show();
            QApplication::processEvents();
            pack.grab().save(out + QStringLiteral("/claimpack.png"));
        }
    }

    // The main window in other languages, from the tables built beside this program. One window
    // at a time: each holds the inventory's files while it lives.
    const QString tables = QCoreApplication::applicationDirPath() + QStringLiteral("/lang/");
    const QString langDat = data.filePath(QString::fromLatin1(core::kLangTable));
    for (const auto& [table, name] : {std::pair{"germa.dat", "mainwindow-de.png"},
                                      std::pair{"russi.dat", "mainwindow-ru.png"}}) {
        // QFile::copy won't overwrite an existing file, so the previous language table is removed
        // first.
        QFile::remove(langDat);
        if (!QFile::copy(tables + QString::fromLatin1(table), langDat)) {
            std::fprintf(stderr, "no language table %s in %s\n", table, qPrintable(tables));
            // A missing language table stops the run with exit code 1, after the earlier images
            // have been saved.
            return 1;
        }
        // A new main window is built for each language after the table is swapped, and it is
        // destroyed at the end of the pass.
        TfrmMain w;
        TFrmReport report(&w);
        w.setReportWindow(&report);
        w.show();
        QApplication::processEvents();
        w.grab().save(out + u'/' + QString::fromLatin1(name));
    }

    // The pie charts over a household of its own, by location.
    QTemporaryDir household;
    // The household gets its own items table, so the pie charts don't include the Floor Lamp.
    table::files::create(household.path(), QString::fromLatin1(core::kItemsTable),
                         inventory::ItemsTableDef(true));
    table::Table items;
    items.setDatabaseName(household.path());
    items.setTableName(QString::fromLatin1(core::kItemsTable));
    items.open();
    // Twelve items over seven locations; the totals come to 2450 for the Hall, 2139.99 for the
    // Living room and 0 for the Attic, whose only item, the Rug, costs nothing.
    const struct {
        const char* name;
        const char* location;
        double cost;
    } owned[] = {{"Sofa", "Living room", 1290},     {"Television", "Living room", 849.99},
                 {"Refrigerator", "Kitchen", 1149}, {"Dishwasher", "Kitchen", 629},
                 {"Bed", "Bedroom", 980},           {"Dresser", "Bedroom", 415.5},
                 {"Lawn Mower", "Garage", 389},     {"Drill", "Garage", 129.95},
                 {"Laptop", "Office", 1399},        {"Desk", "Office", 310},
                 {"Piano", "Hall", 2450},           {"Rug", "Attic", 0}};
    for (const auto& o : owned) {
        items.insert();
        items.setValue(QStringLiteral("ItemName"), QString::fromLatin1(o.name));
        items.setValue(QStringLiteral("Location"), QString::fromLatin1(o.location));
        items.setValue(QStringLiteral("OriginalCost"), o.cost);
        items.post();
    }
    // The location list names the same seven locations, one per CRLF-ended line, in alphabetical
    // order.
    QFile list(household.path() + QStringLiteral("/CLOCAT.TXT"));
    if (list.open(QIODevice::WriteOnly))
        list.write("Attic\r\nBedroom\r\nGarage\r\nHall\r\nKitchen\r\nLiving room\r\nOffice\r\n");
    list.close();
    TFrmPieChart pie(&items, household.path(), false);
    pie.show();
    QApplication::processEvents();
    pie.grab().save(out + QStringLiteral("/piechart.png"));
    // Prints the output folder once every image has been saved.
    std::printf("%s\n", qPrintable(out));
    return 0;
}
