// Writes each of the ten reports over a small sample inventory to a PDF file, for the page
// images under docs/screenshots/reports (make_images.sh turns the first pages into PNG files):
//   belongo_reportpages <output folder>

#include "core/createNew.h"
#include "platform/imaging/graphic.h"
#include "platform/report/pages.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "reports/Invrep.h"
#include "reports/criteria.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Draws a fixed 300 by 200 picture: a pale background, a blue rectangle and an orange circle of
// radius 30 centred at (150, 45), used as the stored graphic of some sample items.
QImage samplePicture() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(230, 236, 245));
    QPainter p(&image);
    p.setBrush(QColor(70, 110, 170));
    p.drawRect(40, 60, 220, 110);
    p.setBrush(QColor(200, 150, 60));
    p.drawEllipse(QPoint(150, 45), 30, 30);
    return image;
}

// Appends one record per sample, eight in all, each between insert and post, so that every report
// has rows to lay out; the index i varies the dates and weights and decides which records get the
// optional fields.
void fill(table::Table& t) {
    struct Sample {
        const char* name;
        const char* model;
        const char* location;
        const char* category;
        const char* condition;
        double cost;
    };
    const Sample samples[] = {
        {"Armchair", "AC-20", "Living room", "Furniture", "Good", 320.0},
        {"Bookcase", "BK-5", "Study", "Furniture", "Fair", 145.5},
        {"Ceiling Lamp", "L-300", "Kitchen", "Lighting", "Excellent", 89.99},
        {"Coffee Maker", "CM-8", "Kitchen", "Appliances", "Good", 59.0},
        {"Desk", "D-140", "Study", "Furniture", "Good", 410.0},
        {"Floor Lamp", "Nordik 1200", "Living room", "Lighting", "Fair", 149.0},
        {"Radio", "R-7", "", "Electronics", "Worn", 35.0},
        {"Television", "TV-55", "Living room", "Electronics", "Excellent", 899.0},
    };
    // Purchase dates step 37 days from this one, so i = 1 gives 2019-05-19 and i = 7 gives 259
    // days later.
    QDate bought(2019, 4, 12);
    int i = 0;
    for (const Sample& s : samples) {
        t.insert();
        t.setValue(QStringLiteral("ItemName"), QString::fromLatin1(s.name));
        t.setValue(QStringLiteral("Model"), QString::fromLatin1(s.model));
        // The Radio sample has an empty location, so the reports also meet an item with no
        // location.
        t.setValue(QStringLiteral("Location"), QString::fromLatin1(s.location));
        t.setValue(QStringLiteral("Category"), QString::fromLatin1(s.category));
        t.setValue(QStringLiteral("Condition"), QString::fromLatin1(s.condition));
        t.setValue(QStringLiteral("OriginalCost"), s.cost);
        // Derived costs: the Armchair at 320 gets a replacement cost of 384 and a salvage value of
        // 32.
        t.setValue(QStringLiteral("ReplaceCost"), s.cost * 1.2);
        t.setValue(QStringLiteral("SalvageValue"), s.cost * 0.1);
        t.setValue(QStringLiteral("DatePurchased"), bought.addDays(37 * i));
        t.setValue(QStringLiteral("Quantity"), 1.0);
        t.setValue(QStringLiteral("Weight"), 2.5 + i);
        t.setValue(QStringLiteral("Lifetime"), 10.0);
        t.setValue(QStringLiteral("WarrantyLife"), 12);
        t.setValue(QStringLiteral("Owner"), QStringLiteral("Household"));
        // Even indexes are insured: Armchair, Ceiling Lamp, Desk and Radio.
        t.setValue(QStringLiteral("Insured"), i % 2 == 0);
        t.setValue(QStringLiteral("Paid"), true);
        t.setValue(QStringLiteral("DateAdded"), QDate(2024, 1, 5));
        t.setValue(QStringLiteral("TimeAdded"), QTime(9, 30));
        // Notes go on i = 0, 3 and 6 (Armchair, Coffee Maker, Radio), pictures below on i = 1, 4
        // and 7 (Bookcase, Desk, Television).
        if (i % 3 == 0)
            t.setValue(QStringLiteral("Notes"),
                       QStringLiteral("Bought at the spring sale; keep the receipt with the "
                                      "warranty papers."));
        if (i % 3 == 1)
            t.setValue(QStringLiteral("Graphic"), imaging::encodeStoredImage(samplePicture()));
        // Only the Armchair and the Desk are appraised, at 256 and 328 (80 percent of 320 and
        // 410).
        if (i % 4 == 0) {
            t.setValue(QStringLiteral("AppraisedBy"), QStringLiteral("Appraisal office"));
            t.setValue(QStringLiteral("AppraisalDate"), QDate(2023, 6, 1));
            t.setValue(QStringLiteral("AppraisalValue"), s.cost * 0.8);
        }
        t.post();
        ++i;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an output folder the tool prints its usage and exits with 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: belongo_reportpages <output folder>\n");
        return 2;
    }
    // The locale and the date and time formats are fixed before any report runs, so the printed
    // dates and numbers don't depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    sys::formatSettings().shortDateFormat = QStringLiteral("M/d/yyyy");
    sys::formatSettings().longTimeFormat = QStringLiteral("h:mm:ss AP");
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The executable folder and the settings root point at these temporary folders before
    // CreateNewDataset runs; both are removed when main returns.
    QTemporaryDir data, settingsRoot;
    sys::setExeFolder(data.path());
    sys::setSettingsRoot(settingsRoot.path());
    core::CreateNewDataset();
    table::Table items;
    items.setDatabaseName(data.path());
    items.setTableName(QString::fromLatin1(core::kItemsTable));
    items.open();
    fill(items);

    TFrmReport window;
    window.setItemsTable(&items);
    window.show();
    // Rows of this list are taken to be the reports, in the same order as the file names below.
    QListWidget* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    // The array length is tied to kReportCount, and name i is the file for list row i.
    const char* const files[reports::kReportCount] = {
        "detail",  "location", "summary",  "appraisal", "notes",
        "picture", "listing",  "category", "condition", "value"};
    int failures = 0;
    for (int i = 0; i < reports::kReportCount; ++i) {
        // With the folder "/tmp/r", pass 0 writes "/tmp/r/detail.pdf".
        const QString path = QStringLiteral("%1/%2.pdf").arg(out, QString::fromLatin1(files[i]));
        // The previewer captures path by reference, so it must run during this pass; BtnPrintClick
        // below calls it before the pass ends.
        window.setPreviewer([&](report::Pages& pages, const QString&) {
            pages.writePdf(path);
            std::printf("%s\n", qPrintable(path));
        });
        window.FormShow();  // each report as from a fresh opening
        list->setCurrentRow(i);
        // setCurrentRow does not emit itemClicked, so the click is emitted by hand to select the
        // report as a user would.
        emit list->itemClicked(list->item(i));
        window.BtnPrintClick();
        // A report whose PDF did not appear counts as a failure, and any failure makes the exit
        // code 1.
        failures += !QFile::exists(path);
    }
    return failures == 0 ? 0 : 1;
}
