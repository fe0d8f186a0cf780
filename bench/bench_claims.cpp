// Measures the claim pack:
//   bench_claims <folder> summary  the claim of every item of the table (made by bench_table
//                                  generate) without documents: gathered, then written as a
//                                  folder with claim.pdf by the program's writer
//   bench_claims - documents       1,000 items of its own with three documents each (two photos
//                                  and a PDF of two pages): the pack as a folder, then as a zip
// Each mode runs in a process of its own, so that its peak memory is its own.

#include "itemsgen.h"

#include "claims/gather.h"
#include "claims/pack.h"
#include "claims/pdf/claimpdf.h"
#include "documents/documentstore.h"
#include "platform/table/table.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::figure;

using bench::peakMb;
using bench::resetPeak;

claims::Request request() {
    claims::Request r;
    r.claimant = {QStringLiteral("Household Claimant"), QStringLiteral("1 Main Street, Town"),
                  QStringLiteral("P-77"), QStringLiteral("Mutual")};
    r.lossDate = QDate(2024, 6, 1);
    r.prepared = QDate(2024, 6, 12);
    r.basis = claims::Basis::DepreciatedStraightLine;
    return r;
}

// Writes the pack and prints its time and peak memory under the name.
void pack(const claims::Claim& claim, claims::PackForm form, const char* name) {
    QTemporaryDir target;
    resetPeak();
    const double start = bench::nowMs();
    claims::writePack(claim, target.path(), form, claims::writeClaimPdf, claims::packTexts());
    figure(name, bench::nowMs() - start, "ms");
    figure((QByteArray(name) + "_peak").constData(), peakMb(), "MB");
}

void summary(const QString& folder) {
    table::Table items;
    bench::openItems(items, folder);
    const double start = bench::nowMs();
    const claims::Claim claim = claims::gather(items, nullptr, [] {
        claims::Request r = request();
        r.withDocuments = false;
        return r;
    }());
    figure("claims_gather_all", bench::nowMs() - start, "ms");
    figure("claims_items", double(claim.items.size()), "items");
    pack(claim, claims::PackForm::Folder, "claims_pack_summary");
}

QByteArray photo(int variant) {
    QImage image(1200, 900, QImage::Format_RGB32);
    QRandomGenerator random(quint32(variant + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + variant * 13) % 256, (y * 2) % 256, int(random.bounded(64)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

QByteArray receipt(int variant) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    QPainter painter(&pdf);
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            pdf.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 200 + line * 200,
                             QStringLiteral("Receipt %1, line %2: 1 x article %3.99")
                                 .arg(variant)
                                 .arg(line)
                                 .arg(line * 7));
    }
    painter.end();
    return bytes;
}

void withDocuments() {
    QTemporaryDir folder;
    bench::generateItems(folder.path(), 1000);
    table::Table items;
    bench::openItems(items, folder.path());
    documents::Store store(folder.path(), items.tableId());

    // Ten variants of each kind, shared by the items in turn: the bytes are placed under their
    // hash and the index filled at once.
    struct Bytes {
        QString hash;
        qint64 size;
    };
    QList<Bytes> files[3];
    for (int v = 0; v < 10; ++v) {
        const QByteArray contents[3] = {photo(v), photo(v + 100), receipt(v)};
        for (int kind = 0; kind < 3; ++kind) {
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(contents[kind], QCryptographicHash::Sha256).toHex());
            QFile f(store.folder() + u'/' + hash);
            if (!f.open(QIODevice::WriteOnly) || f.write(contents[kind]) != contents[kind].size())
                qFatal("cannot write %s", qPrintable(f.fileName()));
            files[kind].append({hash, contents[kind].size()});
        }
    }
    QList<documents::Document> placed;
    int n = 0;
    for (items.first(); !items.eof(); items.next(), ++n) {
        const char* names[] = {"front.jpg", "back.jpg", "receipt.pdf"};
        const documents::Kind kinds[] = {documents::Kind::Photo, documents::Kind::Photo,
                                         documents::Kind::Receipt};
        for (int kind = 0; kind < 3; ++kind) {
            documents::Document d;
            d.item = items.recordId();
            d.kind = kinds[kind];
            d.fileName = QString::fromLatin1(names[kind]);
            d.size = files[kind][n % 10].size;
            d.sha256 = files[kind][n % 10].hash;
            d.added = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
            placed.append(d);
        }
    }
    store.importPlaced(placed);

    const double start = bench::nowMs();
    const claims::Claim claim = claims::gather(items, &store, request());
    figure("claims_gather_1000_documents", bench::nowMs() - start, "ms");
    pack(claim, claims::PackForm::Folder, "claims_pack_1000_documents");
    pack(claim, claims::PackForm::Zip, "claims_zip_1000_documents");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[2], "summary") == 0) {
        summary(QString::fromLocal8Bit(argv[1]));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[2], "documents") == 0) {
        withDocuments();
        return 0;
    }
    std::fprintf(stderr, "usage: bench_claims <folder> summary | bench_claims - documents\n");
    return 2;
}
