// Measures adding a 20 MB PDF as a document: the copy into the store with its hash and flushes,
// then the thumbnail of its first page. Median of seven runs, each into a fresh data folder.
//   bench_documents

#include "documents/documentstore.h"
#include "documents/thumbnails.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir sources;
    const QString pdf = sources.filePath(QStringLiteral("manual.pdf"));
    writeScannedPdf(pdf);
    figure("document_pdf_size", QFileInfo(pdf).size() / 1e6, "MB");

    std::vector<double> adds, thumbnails, totals;
    for (int run = 0; run < 7; ++run) {
        QTemporaryDir data;
        documents::Store store(data.path(), QStringLiteral("bench"));
        QElapsedTimer clock;
        clock.start();
        const documents::Document document =
            store.add(1, pdf, QStringLiteral("Manual"), documents::Kind::Manual);
        const double added = clock.nsecsElapsed() / 1e6;
        const QImage thumbnail = documents::makeThumbnail(store.filePath(document), 160);
        const double total = clock.nsecsElapsed() / 1e6;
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
