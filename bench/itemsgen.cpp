/*
 * Supplies the helpers shared by the benchmark programs: a millisecond clock, memory readings from
 * /proc/self/status, figure printing, and opening, stamping and filling the items table.
 * generateItems creates the table files, opens them through openItems, then inserts count records
 * inside one transaction. Each value comes from a Mersenne Twister seeded by the caller, so the
 * same seed and count give the same table. Pictures and notes go only on the records Extras
 * selects. The order of the random draws matters: adding, removing or reordering one draw changes
 * every later value for a given seed.
 */
#include "itemsgen.h"

#include "core/createNew.h"
#include "inventory/fields.h"
#include "platform/system/clock.h"
#include "platform/table/table.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdio>
#include <random>

namespace bench {

namespace {

// pick draws from these word lists. A list's length is the modulus, so adding an entry changes
// every later choice for a given seed.
const char* const kNames[] = {
    "Lamp",    "Sofa",       "Television", "Refrigerator", "Microwave",  "Laptop",   "Camera",
    "Bicycle", "Guitar",     "Piano",      "Desk",         "Chair",      "Bookcase", "Rug",
    "Mirror",  "Clock",      "Vase",       "Painting",     "Necklace",   "Ring",     "Watch",
    "Drill",   "Lawn Mower", "Toaster",    "Blender",      "Dishwasher", "Washer",   "Dryer",
    "Printer", "Monitor",    "Speaker",    "Headphones",   "Tablet",     "Phone",    "Coffee Maker",
    "Vacuum",  "Heater",     "Fan",        "Bed",          "Dresser"};
const char* const kBrands[] = {"Acme",    "Nordik", "Helios", "Vantage", "Orion",
                               "Kestrel", "Maple",  "Zenith", "Atlas",   "Lumen"};
const char* const kRooms[] = {"Living room", "Kitchen",  "Bedroom", "Attic",
                              "Garage",      "Basement", "Office",  "Dining room",
                              "Hall",        "Bathroom", "Nursery", "Shed"};
const char* const kCategories[] = {"Furniture",   "Electronics", "Appliances",          "Jewelry",
                                   "Tools",       "Art",         "Musical instruments", "Sports",
                                   "Kitchenware", "Books"};
const char* const kMethods[] = {"Cash", "Credit card", "Check", "Gift", "Inherited"};
const char* const kShops[] = {"Main Street Store", "Online",       "Department store",
                              "Flea market",       "Antique shop", "Outlet"};
const char* const kConditions[] = {"New", "Excellent", "Good", "Fair", "Poor"};
const char* const kPeople[] = {"Anna", "Ben", "Clara", "David", "Eva", "Frank"};

// The array reference keeps N as the list's length, so rng() % N stays in range. For example,
// kPeople has 6 entries, so a draw of 20 gives index 2, "Clara".
template <typename T, std::size_t N>
QString pick(std::mt19937& rng, T (&list)[N]) {
    return QString::fromUtf8(list[rng() % N]);
}

// Draws a flat pastel background with one random ellipse and saves it as BMP after an 8-byte
// header. At 120x90 the ellipse is 50x40, with its left edge in 0..70 and its top in 0..50.
QByteArray storedPicture(std::mt19937& rng, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(int(rng() % 360), 80, 230));
    QPainter p(&image);
    p.setBrush(QColor::fromHsv(int(rng() % 360), 200, 180));
    const QSize blob(size.width() * 5 / 12, size.height() * 4 / 9);
    // The +1 keeps the modulus above zero when the ellipse spans the whole width or height, and it
    // also lets the ellipse touch the right and bottom edges.
    p.drawEllipse(QRect(int(rng() % unsigned(size.width() - blob.width() + 1)),
                        int(rng() % unsigned(size.height() - blob.height() + 1)), blob.width(),
                        blob.height()));
    // The painter is ended before the image is saved, so all drawing is complete in the saved
    // bytes.
    p.end();
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // The header holds two little-endian 16-bit values, 1 and 0x0100, then the BMP's length as a
    // 32-bit value, and the BMP bytes follow.
    QByteArray out(8, '\0');
    qToLittleEndian<quint16>(1, out.data());
    qToLittleEndian<quint16>(0x0100, out.data() + 2);
    qToLittleEndian<qint32>(qint32(bmp.size()), out.data() + 4);
    return out + bmp;
}

}  // namespace

double nowMs() {
    // The static timer starts on the first call and is initialised exactly once, even across
    // threads; nanoseconds divided by 1e6 give milliseconds with a fractional part.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e6;
}

double peakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The status line reads in kB, such as "VmHWM: 204800 kB", which gives 200 MB. The function
    // returns 0 when the file cannot be opened or the line is missing.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak-memory mark. The function returns false if either
    // the open or the write fails.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.4f %s\n", name, value, unit);
    // Flushing after each line lets a reader on a pipe see every figure as soon as it is printed.
    std::fflush(stdout);
}

double residentMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void openItems(table::Table& t, const QString& folder) {
    // Both names must be set before open().
    t.setDatabaseName(folder);
    t.setTableName(QString::fromLatin1(core::kItemsTable));
    t.open();
}

void stamp(table::Table& t) {
    // Date and time come from a single reading, so the two parts cannot straddle midnight.
    const QDateTime now = sys::now();
    t.setValue(QStringLiteral("DateChanged"), now.date());
    t.setValue(QStringLiteral("TimeChanged"), now.time());
}

void generateItems(const QString& folder, int count, unsigned seed, const Extras& extras) {
    table::files::create(folder, QString::fromLatin1(core::kItemsTable),
                         inventory::ItemsTableDef(true));
    table::Table t;
    openItems(t, folder);
    std::mt19937 rng(seed);
    const QDate base(1995, 1, 1);
    t.startTransaction();
    for (int i = 0; i < count; ++i) {
        // The index suffix makes every ItemName distinct, such as "Lamp 0".
        const QString name = pick(rng, kNames) + QStringLiteral(" %1").arg(i);
        t.insert();
        t.setValue(QStringLiteral("ItemName"), name);
        t.setValue(QStringLiteral("Model"),
                   pick(rng, kBrands) + QStringLiteral(" %1").arg(rng() % 9000 + 1000));
        t.setValue(QStringLiteral("SerialNo"),
                   QStringLiteral("SN%1").arg(rng() % 100000000, 8, 10, QChar('0')));
        t.setValue(QStringLiteral("Location"), pick(rng, kRooms));
        t.setValue(QStringLiteral("PurchaseMethod"), pick(rng, kMethods));
        t.setValue(QStringLiteral("Category"), pick(rng, kCategories));
        const QDate bought = base.addDays(int(rng() % 11000));
        t.setValue(QStringLiteral("DatePurchased"), bought);
        // Cost runs from 1.00 to 5000.99 in cent steps, with the replacement cost at 1.2 times and
        // the salvage value at a tenth.
        const double cost = double(rng() % 500000) / 100.0 + 1.0;
        t.setValue(QStringLiteral("OriginalCost"), cost);
        t.setValue(QStringLiteral("ReplaceCost"), cost * 1.2);
        t.setValue(QStringLiteral("Condition"), pick(rng, kConditions));
        t.setValue(QStringLiteral("SalvageValue"), cost / 10);
        t.setValue(QStringLiteral("Lifetime"), double(rng() % 20 + 1));
        t.setValue(QStringLiteral("Paid"), true);
        // About a third of items are insured, while Personal is set on exactly the even indices,
        // so a filter on it keeps half the records.
        t.setValue(QStringLiteral("Insured"), rng() % 3 == 0);
        t.setValue(QStringLiteral("WarrantyLife"), int(rng() % 60));
        t.setValue(QStringLiteral("Quantity"), double(rng() % 4 + 1));
        t.setValue(QStringLiteral("Weight"), double(rng() % 5000) / 10.0);
        t.setValue(QStringLiteral("Personal"), i % 2 == 0);
        t.setValue(QStringLiteral("WherePurchased"), pick(rng, kShops));
        t.setValue(QStringLiteral("Owner"), pick(rng, kPeople));
        t.setValue(QStringLiteral("Heir"), pick(rng, kPeople));
        t.setValue(QStringLiteral("Marked"), false);
        // With the default of 5, notes go on indices 0, 5, 10 and so on; a value of zero or less
        // turns them off.
        if (extras.notesEvery > 0 && i % extras.notesEvery == 0)
            t.setValue(QStringLiteral("Notes"),
                       QStringLiteral("{\\rtf1\\ansi Bought at %1 for the %2.\\par}")
                           .arg(pick(rng, kShops), pick(rng, kRooms)));
        if (extras.pictureEvery > 0 && i % extras.pictureEvery == 0)
            t.setValue(QStringLiteral("Graphic"), storedPicture(rng, extras.pictureSize));
        // Added one day and changed two days after purchase, so both stamps always fall after the
        // purchase date.
        t.setValue(QStringLiteral("DateAdded"), bought.addDays(1));
        t.setValue(QStringLiteral("TimeAdded"), QTime(int(rng() % 24), int(rng() % 60)));
        t.setValue(QStringLiteral("DateChanged"), bought.addDays(2));
        t.setValue(QStringLiteral("TimeChanged"), QTime(int(rng() % 24), int(rng() % 60)));
        t.post();
    }
    // A single commit covers every insert since startTransaction.
    t.commit();
}

}  // namespace bench
