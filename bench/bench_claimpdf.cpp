// Measures the claim pack's claim.pdf:
//   bench_claimpdf <folder> summary  every item of the items table (made by bench_table generate)
//                                    as a claim without documents: the cover and the summary
//                                    (claim_summary_pdf), and the whole PDF with a page per item
//                                    (claim_pdf_no_documents)
//   bench_claimpdf - documents       1,000 items of its own, each with a photo (JPEG, 2,400 x
//                                    1,800), a picture (PNG, 1,024 x 768) and a one-page PDF
//                                    receipt: time and peak memory
// Each mode runs in a process of its own, so that its peak memory is its own.

#include "itemsgen.h"

#include "claims/pdf/claimpdf.h"
#include "platform/table/table.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using bench::figure;

using bench::peakMb;
using bench::resetPeak;

// Fills only the claimant and the two dates that both modes share; each mode adds its own items,
// and the totals come from addTotals once the items are in.
claims::Claim newClaim() {
    claims::Claim claim;
    claim.claimant = {QStringLiteral("The Household"), QStringLiteral("1 Main Street\nTown"),
                      QStringLiteral("HX-204-77"), QStringLiteral("Home Insurance")};
    claim.lossDate = QDate(2026, 3, 14);
    claim.prepared = QDate(2026, 3, 20);
    return claim;
}

// Sums the items' cents, counting an item with no value as zero; it adds onto whatever the totals
// already hold, so it is called once, after the last item is appended.
void addTotals(claims::Claim& claim) {
    for (const claims::ClaimItem& item : claim.items) {
        claim.totalOriginalCents += item.originalCents.value_or(0);
        claim.totalClaimedCents += item.claimedCents.value_or(0);
    }
}

// Turns every row of the items table into a claim item, writes claim.pdf once, and uses the
// progress callback to split that one run into the summary, the item pages and what comes after
// them.
int summaryMode(const QString& folder) {
    table::Table items;
    bench::openItems(items, folder);
    claims::Claim claim = newClaim();
    claim.withDocuments = false;
    for (items.first(); !items.eof(); items.next()) {
        claims::ClaimItem item;
        // The id is the item's 1-based place in the claim: the first row sees an empty list and
        // gets 1.
        item.id = claim.items.size() + 1;
        item.name = items.asString(QStringLiteral("ItemName"));
        item.model = items.asString(QStringLiteral("Model"));
        item.serialNumber = items.asString(QStringLiteral("SerialNo"));
        item.location = items.asString(QStringLiteral("Location"));
        item.category = items.asString(QStringLiteral("Category"));
        item.purchased = items.asDate(QStringLiteral("DatePurchased"));
        // A null cost leaves both amounts empty, which addTotals counts as zero. Otherwise, for
        // example, 249.99 rounds to 24999 cents, and the claimed amount is 24999 * 9 / 10 = 22499
        // after integer division.
        if (!items.value(QStringLiteral("OriginalCost")).isNull()) {
            item.originalCents =
                std::llround(items.asFloat(QStringLiteral("OriginalCost")) * 100.0);
            item.claimedCents = *item.originalCents * 9 / 10;
        }
        item.fields = {{QStringLiteral("Item Name"), item.name},
                       {QStringLiteral("Model"), item.model},
                       {QStringLiteral("Location"), item.location},
                       {QStringLiteral("Category"), item.category}};
        claim.items.append(item);
    }
    addTotals(claim);
    QTemporaryDir out;
    double summaryDone = 0;
    double pagesDone = 0;
    double pagesPeak = 0;
    claims::Progress progress;
    const double start = bench::nowMs();
    // Step 1 reported is taken as the end of the summary, and step total - 1 as the end of the
    // item pages. The peak is read at that moment so that it covers the pages only; the rest of
    // the run is reported as the outline.
    progress.report = [&](qint64 done, qint64 total) {
        if (done == 1)
            summaryDone = bench::nowMs();
        if (done == total - 1) {
            pagesDone = bench::nowMs();
            pagesPeak = peakMb();
        }
    };
    claims::writeClaimPdf(claim, out.filePath(QStringLiteral("claim.pdf")), progress);
    const double end = bench::nowMs();
    // Every figure is measured from the same start, taken just before the writer is called.
    figure("claim_summary_pdf", summaryDone - start, "ms");
    figure("claim_pdf_no_documents", end - start, "ms");
    figure("claim_pdf_no_documents_pages", pagesDone - start, "ms");
    figure("claim_pdf_no_documents_pages_peak", pagesPeak, "MB");
    figure("claim_pdf_no_documents_outline", end - pagesDone, "ms");
    figure("claim_pdf_no_documents_items", double(claim.items.size()), "items");
    figure("claim_pdf_no_documents_peak", peakMb(), "MB");
    return 0;
}

// Stops the process on a failed open or a short write. It returns the path so that the caller can
// initialise a const with it.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A picture with the detail of a photograph: gradients and shapes, so that it compresses as a
// photograph does rather than as a flat colour.
QByteArray picture(int width, int height, int seed, const char* format) {
    // The hues depend on the seed, and the ellipse centres are taken modulo the size so they stay
    // inside the image. For example, with seed 1 the first centre is at (131, 71) on a 2,400 x
    // 1,800 image.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 80, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv((seed * 17 + i * 29) % 360, 150, 60 + i * 3));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF((i * 977 + seed * 131) % width, (i * 613 + seed * 71) % height),
                      width / 12.0 + i % 7 * 9, height / 14.0 + i % 5 * 11);
    }
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The quality value 85 is passed to the encoder of whichever format is asked for.
    image.save(&buffer, format, 85);
    return out;
}

// One page, since newPage is never called: 30 lines at y = 800, 1050 and so on up to 8050, in the
// writer's device units.
QByteArray receipt() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    p.setFont(QFont(QStringLiteral("Arial"), 11));
    for (int line = 0; line < 30; ++line)
        p.drawText(QPointF(600, 800 + line * 250),
                   QStringLiteral("Line %1   Household article, model %2   %3.99")
                       .arg(line + 1)
                       .arg(line * 37 + 100)
                       .arg(line * 13 + 5));
    p.end();
    return out;
}

// The three files are written once, and all 1,000 items point at the same paths, so the time
// measured is the writer's handling of the documents and not the making of them.
int documentsMode() {
    QTemporaryDir dir;
    const QString photo =
        writeFile(dir.filePath(QStringLiteral("photo")), picture(2400, 1800, 1, "jpeg"));
    const QString png =
        writeFile(dir.filePath(QStringLiteral("picture")), picture(1024, 768, 2, "png"));
    const QString pdf = writeFile(dir.filePath(QStringLiteral("receipt")), receipt());
    claims::Claim claim = newClaim();
    for (int i = 0; i < 1000; ++i) {
        claims::ClaimItem item;
        item.id = i + 1;
        item.name = QStringLiteral("Household item %1").arg(i + 1);
        item.model = QStringLiteral("Model %1").arg(i % 97);
        item.serialNumber = QStringLiteral("SN-%1").arg(i * 7919);
        item.location = QStringLiteral("Living room");
        item.category = QStringLiteral("Furniture");
        item.purchased = QDate(2015, 1, 1).addDays(i);
        // The % binds before the +: for i = 300, 299100 % 250000 = 49100, giving 50100 cents, of
        // which three quarters (37575) is claimed.
        item.originalCents = 1000 + i * 997 % 250000;
        item.claimedCents = *item.originalCents * 3 / 4;
        item.fields = {{QStringLiteral("Item Name"), item.name},
                       {QStringLiteral("Model"), item.model}};
        // The size is read from the file on disk; the picture and PDF flags come from the caller
        // and are not worked out from the file.
        const auto add = [&](const QString& path, const QString& name, documents::Kind kind,
                             bool isPicture, bool isPdf) {
            claims::PackedDocument d;
            d.document.kind = kind;
            d.document.fileName = name;
            d.document.size = QFileInfo(path).size();
            d.sourcePath = path;
            d.isPicture = isPicture;
            d.isPdf = isPdf;
            item.documents.append(d);
        };
        add(photo, QStringLiteral("photo.jpg"), documents::Kind::Photo, true, false);
        add(png, QStringLiteral("picture.png"), documents::Kind::Photo, true, false);
        add(pdf, QStringLiteral("receipt.pdf"), documents::Kind::Receipt, false, true);
        claim.items.append(item);
    }
    addTotals(claim);
    // The peak is reset after the pictures are made so that only the writing counts. If the reset
    // fails, the run goes on and the peak may include that setup.
    if (!resetPeak())
        std::fprintf(stderr, "the peak memory could not be reset\n");
    const double start = bench::nowMs();
    const QString out = dir.filePath(QStringLiteral("claim.pdf"));
    claims::writeClaimPdf(claim, out);
    figure("claim_pdf_1000x3", bench::nowMs() - start, "ms");
    figure("claim_pdf_1000x3_peak", peakMb(), "MB");
    figure("claim_pdf_1000x3_bytes", double(QFileInfo(out).size()), "bytes");
    return 0;
}

}  // namespace

// The mode is chosen by the third argument. The documents mode ignores the folder argument, and
// any other form prints the usage and returns 2.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[2] == QLatin1String("summary"))
        return summaryMode(args[1]);
    if (args.size() == 3 && args[2] == QLatin1String("documents"))
        return documentsMode();
    std::fprintf(stderr, "usage: bench_claimpdf <folder> summary | bench_claimpdf - documents\n");
    return 2;
}
