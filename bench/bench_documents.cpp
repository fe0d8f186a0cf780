// Measures the documents kept for items:
//   bench_documents                     adding a 20 MB PDF: the copy into the store with its hash
//                                       and flushes, then the thumbnail of its first page; median
//                                       of seven runs, each into a fresh data folder
//   bench_documents generate <folder>   gives every item of the items table in the folder three
//                                       documents (a photo, a receipt and a manual shared by many
//                                       items), written at once and recorded in one transaction
//   bench_documents open <folder>       the documents' part of start-up: the store opened and the
//                                       documents of deleted items looked for
//   bench_documents navigate <folder>   on the main window with the Documents page showing, moves
//                                       between items without documents and items with 50 picture
//                                       documents whose thumbnails are cached; the folder's items
//                                       table gets those documents, so give it a copy
// Each figure is printed as "<name> <value> <unit>".

#include "itemsgen.h"
#include "support/objects.h"
#include "support/quietdialogs.h"

#include "app/Cfinvm.h"
#include "documents/documentstore.h"
#include "documents/thumbnails.h"
#include "documents/ui/documentspage.h"
#include "platform/table/table.h"
#include "reports/Invrep.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bench::figure;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A scanned manual: pages of photographs of noise that no compression shrinks.
void writeScannedPdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    QRandomGenerator random(7);
    for (int page = 0; page < 26; ++page) {
        if (page > 0)
            writer.newPage();
        QImage scan(1000, 700, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(scan.scanLine(y));
            for (int x = 0; x < scan.width(); ++x) line[x] = 0xFF000000u | random.generate();
        }
        painter.drawImage(QRect(0, 0, writer.width(), writer.width() * 7 / 10), scan);
    }
}

int addLargePdf() {
    QTemporaryDir sources;
    const QString pdf = sources.filePath(QStringLiteral("manual.pdf"));
    writeScannedPdf(pdf);
    figure("document_pdf_size", QFileInfo(pdf).size() / 1e6, "MB");

    std::vector<double> adds, thumbnails, totals;
    for (int run = 0; run < 7; ++run) {
        QTemporaryDir data;
        documents::Store store(data.path(), QStringLiteral("bench"));
        const double start = bench::nowMs();
        const documents::Document document =
            store.add(1, pdf, QStringLiteral("Manual"), documents::Kind::Manual);
        const double added = bench::nowMs() - start;
        const QImage thumbnail = documents::makeThumbnail(store.filePath(document), 160);
        const double total = bench::nowMs() - start;
        if (thumbnail.isNull()) {
            std::fprintf(stderr, "the PDF has no thumbnail\n");
            return 1;
        }
        adds.push_back(added);
        thumbnails.push_back(total - added);
        totals.push_back(total);
    }
    figure("document_add_20mb_copy_hash", median(adds), "ms");
    figure("document_add_20mb_thumbnail", median(thumbnails), "ms");
    figure("document_add_20mb_pdf", median(totals), "ms");
    return 0;
}

// Puts the bytes in the store's folder under their hash, as adding them would, without flushing;
// returns the document with its size and hash.
documents::Document place(const documents::Store& store, const QByteArray& bytes) {
    documents::Document d;
    d.size = bytes.size();
    d.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QFile file(store.folder() + QLatin1Char('/') + d.sha256);
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return d;
}

// The items' record ids in the order of the table's primary index, from the record at `from`.
QList<qint64> itemIds(const QString& folder, int from, int count, QString* tableId) {
    table::Table items;
    bench::openItems(items, folder);
    *tableId = items.tableId();
    QList<qint64> ids;
    items.first();
    items.moveBy(from);
    for (; !items.eof() && ids.size() < count; items.next()) ids.append(items.recordId());
    return ids;
}

// Bytes that look like a file of the kind: text lines of a till slip, which compress like one,
// or noise, which does not compress, as a photograph's bytes do not.
QByteArray receiptBytes(std::mt19937& rng, int size) {
    static const char* const lines[] = {"Subtotal", "VAT 19%", "Card payment", "Thank you",
                                        "Item",     "Qty",     "Change",       "Store 0412"};
    QByteArray out;
    out.reserve(size + 64);
    while (out.size() < size)
        out += QByteArray(lines[rng() % 8]) + ' ' + QByteArray::number(rng() % 100000) + "\r\n";
    out.truncate(size);
    return out;
}

QByteArray noiseBytes(std::mt19937& rng, int size) {
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out) c = char(rng());
    return out;
}

// Every item gets a photo (2-6 KB of noise, its own), a receipt (2-5 KB of text, its own) and a
// manual, one of 500 (4-12 KB, half text and half noise) shared by the items of one model.
int generate(const QString& folder) {
    const double start = bench::nowMs();
    QString tableId;
    const QList<qint64> ids = itemIds(folder, 0, INT_MAX, &tableId);
    documents::Store store(folder, tableId);
    if (store.count() > 0) {
        std::fprintf(stderr, "the folder has documents already\n");
        return 1;
    }
    std::mt19937 rng(11);
    QList<documents::Document> manuals;
    for (int m = 0; m < 500; ++m) {
        const int size = 4096 + int(rng() % 8192);
        documents::Document d =
            place(store, receiptBytes(rng, size / 2) + noiseBytes(rng, size - size / 2));
        d.kind = documents::Kind::Manual;
        d.fileName = QStringLiteral("manual-%1.pdf").arg(m);
        d.caption = QStringLiteral("Manual %1").arg(m);
        manuals.append(d);
    }
    const QDateTime added(QDate(2024, 3, 1), QTime(9, 0));
    QList<documents::Document> list;
    list.reserve(ids.size() * 3);
    for (int i = 0; i < ids.size(); ++i) {
        documents::Document photo = place(store, noiseBytes(rng, 2048 + int(rng() % 4096)));
        photo.kind = documents::Kind::Photo;
        photo.fileName = QStringLiteral("photo-%1.jpg").arg(i);
        documents::Document receipt = place(store, receiptBytes(rng, 2048 + int(rng() % 3072)));
        receipt.kind = documents::Kind::Receipt;
        receipt.fileName = QStringLiteral("receipt-%1.txt").arg(i);
        receipt.caption = QStringLiteral("Receipt");
        for (documents::Document d : {photo, receipt, manuals[int(rng() % 500)]}) {
            d.item = ids[i];
            d.added = added.addSecs(i);
            list.append(d);
        }
    }
    const double written = bench::nowMs();
    store.importPlaced(list);
    const double done = bench::nowMs();
    figure("documents_generate_bytes", written - start, "ms");
    figure("documents_generate_index", done - written, "ms");
    figure("documents_generated", double(list.size()), "count");
    figure("documents_files",
           double(QDir(store.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).size()),
           "count");
    return 0;
}

// The documents' part of start-up, as the main window does it: the store opened on the folder,
// the items table's files watched. After a clean close it opens settled and that is all (best of
// three); otherwise (a crash, a change by hand or by an older copy; here the mark taken away) it
// collects what a crash left, reading the index and listing the folder, and the documents of
// items that no longer exist are looked for, asking the items table for each item that has any.
int openStore(const QString& folder) {
    table::Table items;
    bench::openItems(items, folder);
    const QStringList watched = table::files::fileNames(folder, items.tableName());
    double settled = 1e300, collecting = 0, orphans = 0;
    bool wasSettled = true;
    for (int run = 0; run < 4; ++run) {
        if (run == 0)
            QFile::remove(QDir(folder).filePath(documents::kSettledFile));
        const double start = bench::nowMs();
        documents::Store store(folder, items.tableId(), watched);
        const double opened = bench::nowMs();
        if (!store.settled())
            store.removeOrphans([&](qint64 item) { return items.gotoRecordId(item); });
        const double done = bench::nowMs();
        if (run == 0) {
            collecting = opened - start;
            orphans = done - opened;
        } else {
            wasSettled = wasSettled && store.settled();
            settled = std::min(settled, done - start);
        }
    }
    if (!wasSettled)
        qWarning("the store did not open settled after a clean close");
    figure("documents_store_open_settled", settled, "ms");
    figure("documents_store_open_collecting", collecting, "ms");
    figure("documents_remove_orphans", orphans, "ms");
    return 0;
}

// Small pictures, JPEG and PNG in turn, each its own.
QList<QByteArray> pictures(int count) {
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 360 / count, 90, 220));
        QPainter p(&image);
        p.setBrush(QColor::fromHsv((i * 137) % 360, 200, 160));
        p.drawEllipse(QRect(20 + i % 7 * 20, 20 + i % 5 * 20, 140, 110));
        p.drawText(QRect(0, 200, 320, 40), Qt::AlignCenter, QStringLiteral("Picture %1").arg(i));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, i % 2 ? "PNG" : "JPEG", 85);
        out.append(bytes);
    }
    return out;
}

// 41 items from the middle on, in the window's order: those at odd places get 50 pictures each
// (of 60, the same bytes on several items), those at even places none. The thumbnails are made
// once, item by item; then moves from each item to the next are timed, over and over.
int navigate(const QString& folder) {
    constexpr int kItems = 41, kPerItem = 50, kPictures = 60, kRounds = 15;
    fixture::QuietStart quiet(folder);
    int middle = 0;
    {
        table::Table items;
        bench::openItems(items, folder);
        middle = items.recordCount() / 2;
    }
    QString tableId;
    const QList<qint64> ids = itemIds(folder, middle, kItems, &tableId);
    if (ids.size() != kItems) {
        std::fprintf(stderr, "the table has too few items\n");
        return 1;
    }
    {
        documents::Store store(folder, tableId);
        QList<documents::Document> placed;
        const QList<QByteArray> bytes = pictures(kPictures);
        for (int i = 0; i < kPictures; ++i) {
            documents::Document d = place(store, bytes[i]);
            d.kind = documents::Kind::Photo;
            d.fileName = QStringLiteral("picture-%1.%2").arg(i).arg(i % 2 ? "png" : "jpg");
            d.added = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
            placed.append(d);
        }
        QList<documents::Document> list;
        for (int i = 1; i < kItems; i += 2)
            for (int k = 0; k < kPerItem; ++k) {
                documents::Document d = placed[(i * 7 + k) % kPictures];
                d.item = ids[i];
                d.caption = QStringLiteral("Photo %1").arg(k + 1);
                list.append(d);
            }
        store.importPlaced(list);
    }

    TfrmMain w;
    TFrmReport report(&w);
    w.setReportWindow(&report);
    w.show();
    QApplication::processEvents();
    fixture::child<QAction>(w, "DocumentsTab1")->trigger();
    QApplication::processEvents();
    auto* page = fixture::child<documents::DocumentsPage>(w, "pgDocuments");
    auto* items = fixture::child<table::Table>(w, "tblItems");
    QAction* nextItem = fixture::child<QAction>(w, "NextItem1");
    const auto toFirst = [&] {
        items->first();
        items->moveBy(middle);
        QApplication::processEvents();
        if (items->recordId() != ids[0])
            qFatal("the window shows the items in another order");
    };

    // The thumbnails: each item's made while it is shown, since moving on drops the requests
    // not yet started.
    toFirst();
    const double warmStart = bench::nowMs();
    for (int i = 1; i < kItems; ++i) {
        nextItem->trigger();
        const int expected = i % 2 ? kPerItem : 0;
        if (page->shown().size() != expected)
            qFatal("item %d shows %d documents, not %d", i, int(page->shown().size()), expected);
        const auto allCached = [&] {
            for (const documents::Document& d : page->shown())
                if (!page->thumbnails() || !page->thumbnails()->cached(d.sha256))
                    return false;
            return true;
        };
        while (!allCached()) {
            if (bench::nowMs() - warmStart > 120000)
                qFatal("the thumbnails were not made within two minutes");
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    QApplication::processEvents();
    figure("documents_thumbnails_made", bench::nowMs() - warmStart, "ms");

    // Each move is timed twice: the action alone, and with the events it posted (the grid's
    // layout and the paint) handled, which is when the user sees the item.
    std::vector<double> intoDocuments, intoNone, intoDocumentsShown, intoNoneShown;
    for (int round = 0; round < kRounds; ++round) {
        toFirst();
        for (int i = 1; i < kItems; ++i) {
            const double start = bench::nowMs();
            nextItem->trigger();
            const double moved = bench::nowMs();
            QApplication::processEvents();
            const double shown = bench::nowMs();
            (i % 2 ? intoDocuments : intoNone).push_back(moved - start);
            (i % 2 ? intoDocumentsShown : intoNoneShown).push_back(shown - start);
        }
    }
    figure("documents_next_into_50", median(intoDocuments), "ms");
    figure("documents_next_into_none", median(intoNone), "ms");
    figure("documents_next_into_50_shown", median(intoDocumentsShown), "ms");
    figure("documents_next_into_none_shown", median(intoNoneShown), "ms");
    figure("documents_next_moves", double(intoDocuments.size() + intoNone.size()), "count");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Generating needs no display.
    if (argc == 3 && std::strcmp(argv[1], "generate") == 0) {
        QCoreApplication app(argc, argv);
        return generate(app.arguments()[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        QCoreApplication app(argc, argv);
        return openStore(app.arguments()[2]);
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 1)
        return addLargePdf();
    if (args.size() == 3 && args[1] == QLatin1String("navigate"))
        return navigate(args[2]);
    std::fprintf(stderr, "usage: bench_documents [generate|open|navigate <folder>]\n");
    return 2;
}
