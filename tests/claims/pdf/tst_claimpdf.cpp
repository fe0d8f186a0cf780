/*
 * Tests writeClaimPdf by building claims in a temporary folder, writing the PDF and reading it
 * back with qpdf, pdfinfo, pdfimages and the fixture's text extraction. Pack holds one Claim,
 * keeps its totals in step as items are added, and stores each document's bytes in a file of its
 * own. fillTwelve fills a Pack with twelve items whose documents are readable, broken, missing or
 * a pipe, and several tests share it. Amounts are read back from page text as cents and compared
 * with sums kept by the tests. Further cases cover progress reports and cancelling, leaving
 * documents out, oversized pictures, writing from a worker thread and an unwritable folder.
 */
#include "claims/pdf/claimpdf.h"

#include "platform/imaging/graphic.h"
#include "support/items.h"
#include "support/pdf.h"
#include "views/depreciation.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

using namespace claims;

namespace {

// Returns the image encoded in memory in the given format; if Qt cannot encode it, qFatal ends the
// run instead of handing empty bytes to a test.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return out;
}

// Paints a darker rectangle over the middle half so the picture is not one flat colour; for
// 800x600 that is a 400x300 rectangle at (200,150).
QImage swatch(QColor color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(width / 4, height / 4, width / 2, height / 2, color.darker(160));
    return image;
}

// A receipt of the given pages, written by Qt as a shop's would be.
QByteArray receipt(int pages) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The PDF writer renders into the in-memory buffer; p.end() below must run before returning,
    // or out would not hold the finished file.
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // A new page is started only between pages, so receipt(2) gives two pages, not three.
        if (i > 0)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("Arial"), 14));
        p.drawText(QRect(500, 500, 8000, 800), QStringLiteral("Receipt page %1").arg(i + 1));
        p.fillRect(QRect(500, 1500, 6000, 300), Qt::darkBlue);
    }
    p.end();
    return out;
}

// The amounts the PDF shows, as cents: every amount carries two decimals, so its digits are its
// cents whatever the user's currency form.
qint64 cents(const QString& money) {
    // Every non-digit is dropped, thousands separators included, so "$1,234.56" gives 123456.
    QString digits;
    for (const QChar c : money)
        if (c.isDigit())
            digits += c;
    // A minus sign anywhere, or an opening parenthesis, makes the amount negative, so "(1,234.50)"
    // gives -123450.
    const bool negative = money.contains(QLatin1Char('-')) || money.contains(QLatin1Char('('));
    return (negative ? -1 : 1) * digits.toLongLong();
}

// The amounts at the end of the first line of the page's text that starts with the label.
QList<qint64> amountsAfter(const QString& page, const QString& label) {
    // Only the first line starting with the label counts; if no line does, the result is an empty
    // list, which fails any comparison with an expected total.
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.startsWith(label))
            continue;
        QList<qint64> out;
        // An amount needs a digit and must end in a dot and two digits, with any non-space text
        // around it. "$980.00" and "1,250.00" match; a date such as 2026-03-14 has no dot and does
        // not. The expression is static, so it is compiled only once.
        static const QRegularExpression amount(QStringLiteral("\\S*\\d[\\d,.]*\\.\\d\\d\\S*"));
        for (auto it = amount.globalMatch(text.mid(label.size())); it.hasNext();)
            out.append(cents(it.next().captured()));
        return out;
    }
    return {};
}

// Bitwise CRC-32 with an all-ones start and an inverted result, as PNG requires for each chunk.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only on odd values, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that declares a picture of width x height and holds next to no pixels: what a picture bomb
// shows before it is decoded.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
    // Big-endian four bytes, most significant first; 9000 is 0x2328 and becomes 00 00 23 28.
    const auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // A chunk is its data length, then type and data, then the CRC over type and data only; the
    // length leaves out the type and the CRC.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body + be32(crc32(body));
    };
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);  // 8 bits a sample, RGB
    // The signature, IHDR, IDAT and IEND come in that order; only IHDR states the size, and the
    // IDAT data is a few bytes however large width and height are.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

// One outline entry as qpdf reports it: its title and the page it points at.
struct Outline {
    QString title;
    int page = 0;  // 1-based
};

// Runs qpdf's JSON output limited to the outlines key and reads title and destpageposfrom1 from
// each entry of the outlines array. If the output is not JSON, Qt gives a null document and the
// result is empty.
QList<Outline> outlineOf(const QString& path) {
    const QByteArray json =
        fixture::run(QStringLiteral("qpdf"),
                     {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), path})
            .toUtf8();
    QList<Outline> out;
    for (const QJsonValue v : QJsonDocument::fromJson(json).object().value(u"outlines").toArray()) {
        const QJsonObject o = v.toObject();
        out.append({o.value(u"title").toString(), o.value(u"destpageposfrom1").toInt()});
    }
    return out;
}

// One claim plus the temporary folder its documents are stored in; the folder and everything in it
// go away with the Pack.
class Pack {
public:
    Pack() {
        // A failing QVERIFY here records the failure and leaves the constructor early; it cannot
        // end the test function that called it.
        QVERIFY(m_dir.isValid());
        claim.claimant = {QStringLiteral("The Household"), QStringLiteral("1 Main Street\nTown"),
                          QStringLiteral("HX-204-77"), QStringLiteral("Home Insurance")};
        claim.lossDate = QDate(2026, 3, 14);
        claim.prepared = QDate(2026, 3, 20);
        claim.basis = Basis::ReplacementCost;
    }

    // A failed open or a short write ends the run, so a document never points at a partial file.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Ids come from a counter, so every source file has its own name ("1", "2", ...). isPdf
    // depends only on a leading "%PDF" and isPicture only on the extension, so broken bytes still
    // count as a PDF or a picture; the could-not-be-read cases depend on this.
    PackedDocument document(const QString& fileName, const QByteArray& bytes, documents::Kind kind,
                            const QString& caption = {}) {
        PackedDocument d;
        d.document.id = ++m_ids;
        d.document.kind = kind;
        d.document.caption = caption;
        d.document.fileName = fileName;
        d.document.size = bytes.size();
        d.document.sha256 = sha256(bytes);
        d.sourcePath = file(QString::number(m_ids), bytes);
        d.isPdf = bytes.startsWith("%PDF");
        d.isPicture =
            fileName.endsWith(QLatin1String(".png")) || fileName.endsWith(QLatin1String(".jpg"));
        return d;
    }

    // The id counts from 1 and drives the model, serial and purchase date, which moves 40 days per
    // item. Only amounts that are present are added to the claim's totals, so an item without
    // costs adds nothing. The returned reference is good only until the next add, because
    // appending may move the list.
    ClaimItem& add(const QString& name, std::optional<qint64> original,
                   std::optional<qint64> claimed) {
        ClaimItem item;
        item.id = claim.items.size() + 1;
        item.name = name;
        item.model = QStringLiteral("M-%1").arg(item.id);
        item.serialNumber = QStringLiteral("SN%1").arg(item.id * 7919);
        item.location = QStringLiteral("Living room");
        item.category = QStringLiteral("Furniture");
        item.purchased = QDate(2015, 1, 1).addDays(item.id * 40);
        item.originalCents = original;
        item.claimedCents = claimed;
        item.fields = {{QStringLiteral("Description"), name},
                       {QStringLiteral("Model"), item.model},
                       {QStringLiteral("Quantity"), QStringLiteral("1")}};
        claim.items.append(item);
        if (original)
            claim.totalOriginalCents += *original;
        if (claimed)
            claim.totalClaimedCents += *claimed;
        return claim.items.last();
    }

    // Always writes claim.pdf in the Pack's folder and returns its path; exceptions from
    // writeClaimPdf, such as Cancelled, reach the caller.
    QString write(const Progress& progress = {}) {
        const QString path = m_dir.filePath(QStringLiteral("claim.pdf"));
        writeClaimPdf(claim, path, progress);
        return path;
    }

    // Lower-case hex of the SHA-256, in the form twelveItems looks for in the PDF text.
    static QString sha256(const QByteArray& bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    Claim claim;
    // The line is 32 bytes, so forty copies make 1280 bytes; twelveItems looks for that size in
    // the system locale's number form.
    QByteArray plainText = QByteArray("Serial numbers of the hi-fi set\n").repeated(40);

private:
    QTemporaryDir m_dir;
    qint64 m_ids = 0;
};

// Enough paragraphs for the note to run over several pages; twelveItems expects at least three
// pages for that item.
constexpr int kLongNoteParagraphs = 150;

// Twelve items with everything a claim may hold: pictures, receipts, a plain file, notes in
// rich text, an item without a cost, a PDF poppler refuses and a picture that cannot be read.
void fillTwelve(Pack& pack) {
    using documents::Kind;
    // twelveItems refers to items by index, so the order matters: 0 sideboard, 2 the two-page
    // invoice, 4 the appraisal, 5 the unreadable PDF, 6 the broken PNG, 7 the bad picture, 8 the
    // long note and 9 the missing file and the pipe.
    ClaimItem* item = &pack.add(QStringLiteral("Walnut Sideboard"), 125000, 98000);
    item->picture = imaging::encodeStoredImage(swatch(Qt::darkYellow, 320, 200));
    item->notes = QByteArrayLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Bought at the \\b spring fair\\b0  in "
        "Upton.\\par Second paragraph of the note.\\par}");
    item->documents = {pack.document(QStringLiteral("sideboard.png"),
                                     encoded(swatch(Qt::darkRed, 800, 600), "png"), Kind::Photo,
                                     QStringLiteral("Front view")),
                       pack.document(QStringLiteral("receipt.pdf"), receipt(1), Kind::Receipt),
                       pack.document(QStringLiteral("hifi.txt"), pack.plainText, Kind::Other)};
    item = &pack.add(QStringLiteral("Racing Bicycle"), 189999, 150001);
    item->documents = {pack.document(QStringLiteral("bike.jpg"),
                                     encoded(swatch(Qt::darkGreen, 1200, 900), "jpeg"),
                                     Kind::Photo)};
    item = &pack.add(QStringLiteral("Espresso Machine"), 45050, 39999);
    item->documents = {pack.document(QStringLiteral("invoice.pdf"), receipt(2), Kind::Receipt)};
    // No original cost and no claimed value: the item adds nothing to either total.
    pack.add(QStringLiteral("Persian Rug"), std::nullopt, std::nullopt);
    // The claimed value is above the original cost.
    item = &pack.add(QStringLiteral("Oil Painting"), 300000, 420000);
    item->appraisalNotes = QByteArrayLiteral(
        "{\\rtf1\\ansi\\f0\\fs20 Appraised by the \\i county gallery\\i0 .\\par}");
    item = &pack.add(QStringLiteral("Garden Tractor"), 250000, 200000);
    // The bytes start with %PDF, so the document counts as a PDF even though its body cannot be
    // parsed.
    item->documents = {pack.document(QStringLiteral("manual.pdf"),
                                     QByteArray("%PDF-1.4\n1 0 obj garbage\n%%EOF\n"),
                                     Kind::Manual)};
    item = &pack.add(QStringLiteral("Film Camera"), 39900, 30000);
    // The extension makes this a picture, but after the signature the bytes are not image data.
    item->documents = {pack.document(QStringLiteral("camera.png"),
                                     QByteArrayLiteral("\x89PNG\r\n\x1a\n broken"), Kind::Photo)};
    item = &pack.add(QStringLiteral("Pocket Watch"), 80000, 80000);
    // Not a stored image; twelveItems expects "The picture could not be read." once for this item.
    item->picture = QByteArray("not a bitmap");
    item = &pack.add(QStringLiteral("Dining Table"), 110000, 90000);
    // A note longer than a page, cut between lines.
    QByteArray longNote = "{\\rtf1\\ansi\\f0\\fs20 ";
    // Each paragraph is numbered, so twelveItems can check that every one appears exactly once and
    // in order.
    for (int i = 1; i <= kLongNoteParagraphs; ++i)
        longNote += "Paragraph " + QByteArray::number(i) + " of the table's history.\\par ";
    item->notes = longNote + '}';
    // Bytes gone from the store, and a pipe where a picture's file should be: neither is waited
    // on.
    item = &pack.add(QStringLiteral("Floor Lamp"), 8999, 5001);
    PackedDocument gone = pack.document(QStringLiteral("warranty.txt"), "gone", Kind::Warranty);
    // The record keeps the file's size and hash while the file itself is gone.
    QFile::remove(gone.sourcePath);
    PackedDocument pipe = pack.document(QStringLiteral("lamp.png"), "pipe", Kind::Photo);
    QFile::remove(pipe.sourcePath);
    // A FIFO sits where the file was; opening it for reading would block until a writer appears.
    // twelveItems expects two "document could not be read" lines for this item.
    QCOMPARE(mkfifo(QFile::encodeName(pipe.sourcePath).constData(), 0600), 0);
    item->documents = {gone, pipe};
    pack.add(QStringLiteral("Electric Guitar"), 99900, 87654);
    // A claimed value of one cent.
    pack.add(QStringLiteral("Drone Kit"), 65432, 1);
}

}  // namespace

class TestClaimPdf : public QObject {
    Q_OBJECT

private slots:
    // With yyyy-MM-dd dates the cover shows the loss date as 2026-03-14. Every progress report is
    // collected so its order and count can be checked at the end.
    void twelveItems() {
        fixture::Formats formats(QStringLiteral("yyyy-MM-dd"));
        Pack pack;
        fillTwelve(pack);
        QList<std::pair<qint64, qint64>> reports;
        Progress progress;
        progress.report = [&](qint64 done, qint64 total) { reports.append({done, total}); };
        const QString path = pack.write(progress);
        // Setting BELONGO_KEEP_CLAIM_PDF to a path keeps a copy of the written PDF there for
        // inspection.
        if (qEnvironmentVariableIsSet("BELONGO_KEEP_CLAIM_PDF"))
            QFile::copy(path, qEnvironmentVariable("BELONGO_KEEP_CLAIM_PDF"));

        QVERIFY(fixture::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path})
                    .contains(QLatin1String("No syntax or stream encoding errors")));
        const QString info = fixture::run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+The Household"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+\\S.*The Household"))),
                 qPrintable(info));

        // Each item once in the summary and once on its own page, which its outline entry
        // points at.
        const QStringList pages = fixture::pdfPages(path);
        const QList<Outline> outline = outlineOf(path);
        QCOMPARE(outline.size(), pack.claim.items.size());
        for (qsizetype i = 0; i < pack.claim.items.size(); ++i) {
            const QString name = pack.claim.items[i].name;
            QCOMPARE(outline[i].title, name);
            // Page 1 is the cover and page 2 the summary, so item pages start at page 3 and each
            // outline entry points at or after it.
            QVERIFY(outline[i].page > 2 && outline[i].page <= pages.size());
            QCOMPARE(pages[outline[i].page - 1].count(name), 1);
            QCOMPARE(pages[1].count(name), 1);
            // Each name is counted exactly twice in the whole text: once in the summary and once
            // on the item's page. All twelve items fit on the one summary page.
            QCOMPARE(pages.join(QString()).count(name), 2);
            if (i > 0)
                QVERIFY(outline[i].page > outline[i - 1].page);
        }

        // The totals on the cover and at the end of the summary are the items' sums.
        qint64 original = 0;
        qint64 claimed = 0;
        for (const ClaimItem& item : pack.claim.items) {
            // A missing amount counts as zero. For fillTwelve the sums are 1314280 cents original
            // (13,142.80) and 1200656 cents claimed (12,006.56).
            original += item.originalCents.value_or(0);
            claimed += item.claimedCents.value_or(0);
        }
        QCOMPARE(amountsAfter(pages[0], QStringLiteral("Total claimed")), QList<qint64>{claimed});
        QCOMPARE(amountsAfter(pages[0], QStringLiteral("Total original cost")),
                 QList<qint64>{original});
        // The summary's grand total line holds both amounts, original first, then claimed; each
        // cover line holds only its own.
        QCOMPARE(amountsAfter(pages[1], QStringLiteral("Grand total")),
                 (QList<qint64>{original, claimed}));
        QVERIFY(pages[0].contains(QLatin1String("2026-03-14")));
        QVERIFY(pages[0].contains(QLatin1String("Home Insurance")));
        QVERIFY(pages[0].contains(QLatin1String("Town")));

        // What each item's pages hold, up to the next item's.
        const auto itemText = [&](int index) {
            const int last =
                index + 1 < outline.size() ? outline[index + 1].page - 1 : int(pages.size());
            return pages.mid(outline[index].page - 1, last - outline[index].page + 1)
                .join(QString())
                .simplified();
        };
        const QString sideboard = itemText(0);
        QVERIFY(sideboard.contains(QLatin1String("Bought at the spring fair in Upton.")));
        QVERIFY(sideboard.contains(QLatin1String("Second paragraph of the note.")));
        QVERIFY(sideboard.contains(QLatin1String("hifi.txt")));
        QVERIFY(sideboard.contains(Pack::sha256(pack.plainText)));
        // 1280 bytes in the system locale's form, for example "1,280" in an English locale.
        QVERIFY(sideboard.contains(QLocale::system().toString(pack.plainText.size())));
        QVERIFY(itemText(4).contains(QLatin1String("Appraised by the county gallery.")));
        // The long note goes on over pages, each line on one of them once.
        const QString table = itemText(8);
        QVERIFY(outline[9].page - outline[8].page >= 3);
        qsizetype at = 0;
        // Each paragraph must be found once and further on than the last, so a page break neither
        // drops nor repeats a line.
        for (int i = 1; i <= kLongNoteParagraphs; ++i) {
            const QString paragraph = QStringLiteral("Paragraph %1 of the table's history.").arg(i);
            QCOMPARE(table.count(paragraph), 1);
            const qsizetype next = table.indexOf(paragraph);
            QVERIFY(next > at);
            at = next;
        }
        // The two-page invoice is rendered a page each, after the item's page.
        QCOMPARE(outline[3].page - outline[2].page, 2);
        // Item index, the line expected on that item's pages and how often it appears there.
        const struct {
            int item;
            const char* line;
            int count;
        } unreadable[] = {{5, "The PDF document could not be read.", 1},
                          {6, "The document could not be read.", 1},
                          {7, "The picture could not be read.", 1},
                          {9, "The document could not be read.", 2}};
        for (const auto& [item, line, count] : unreadable)
            QVERIFY2(itemText(item).count(QLatin1String(line)) == count, line);
        // 1 + 1 + 1 + 2 from the table above; a count of five overall also shows that no other
        // item has such a line.
        QCOMPARE(pages.join(QString()).count(QLatin1String("could not be read")), 5);

        // The pictures are drawn: the item's picture, the photos and a page of each receipt.
        const QString images =
            fixture::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        // pdfimages -list prints two header lines before one line per image. The six images are
        // the sideboard's picture, its photo, the bicycle photo, the one-page receipt and the two
        // invoice pages.
        QCOMPARE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, 6);

        // The first report is (0, total) and the last has done equal to total; every report must
        // use the same total as the last.
        QCOMPARE(reports.first(), std::make_pair(qint64(0), reports.last().second));
        QCOMPARE(reports.last().first, reports.last().second);
        QCOMPARE(reports.size(), pack.claim.items.size() + 3);
    }

    // Over several summary pages each page's total is its rows' sum, the total carried forward is
    // brought to the next page, and the grand total is the sum of every row.
    void totalsCarriedForward() {
        Pack pack;
        qint64 claimed = 0;
        qint64 original = 0;
        for (int i = 0; i < 130; ++i) {
            const std::optional<qint64> cost =
                i % 9 == 4 ? std::nullopt : std::optional<qint64>(1000 + i * 997 % 250000);
            const std::optional<qint64> value =
                cost ? std::optional<qint64>(*cost * 3 / 4 + i % 7) : std::nullopt;
            pack.add(QStringLiteral("Thing %1").arg(i, 3, 10, QLatin1Char('0')), cost, value);
            original += cost.value_or(0);
            claimed += value.value_or(0);
        }
        const QStringList pages = fixture::pdfPages(pack.write());
        qint64 runningOriginal = 0;
        qint64 runningClaimed = 0;
        int summaryPages = 0;
        // Starts after the cover and stops at the first page without a "Page total", which is
        // where the item pages begin.
        for (qsizetype p = 1; p < pages.size(); ++p) {
            const QString& page = pages[p];
            if (!page.contains(QLatin1String("Page total")))
                break;
            ++summaryPages;
            // Every summary page after the first must open with the running totals of the pages
            // before it.
            if (p > 1)
                QCOMPARE(amountsAfter(page, QStringLiteral("Brought forward")),
                         (QList<qint64>{runningOriginal, runningClaimed}));
            qint64 pageOriginal = 0;
            qint64 pageClaimed = 0;
            for (const QString& line : page.split(QLatin1Char('\n'))) {
                const QString text = line.trimmed();
                if (!text.startsWith(QLatin1String("Thing ")))
                    continue;
                const int i = text.mid(6, 3).toInt();
                pageOriginal += pack.claim.items[i].originalCents.value_or(0);
                pageClaimed += pack.claim.items[i].claimedCents.value_or(0);
            }
            QCOMPARE(amountsAfter(page, QStringLiteral("Page total")),
                     (QList<qint64>{pageOriginal, pageClaimed}));
            runningOriginal += pageOriginal;
            runningClaimed += pageClaimed;
            // Only the last summary page has the grand total; every other page must carry forward
            // the running totals, which include the page itself.
            if (page.contains(QLatin1String("Grand total")))
                QCOMPARE(amountsAfter(page, QStringLiteral("Grand total")),
                         (QList<qint64>{runningOriginal, runningClaimed}));
            else
                QCOMPARE(amountsAfter(page, QStringLiteral("Carried forward")),
                         (QList<qint64>{runningOriginal, runningClaimed}));
        }
        QVERIFY(summaryPages >= 3);
        QCOMPARE(runningOriginal, original);
        QCOMPARE(runningClaimed, claimed);
    }

    // Cancel stops the writer between items.
    void cancel() {
        Pack pack;
        fillTwelve(pack);
        std::atomic<bool> cancelled{false};
        Progress progress;
        progress.cancel = &cancelled;
        qint64 last = 0;
        progress.report = [&](qint64 done, qint64) {
            last = done;
            if (done == 4)
                cancelled = true;
        };
        QVERIFY_THROWS_EXCEPTION(Cancelled, pack.write(progress));
        QCOMPARE(last, 4);
    }

    // A claim without documents and pictures shows neither and says so on its cover.
    void withoutDocuments() {
        Pack pack;
        fillTwelve(pack);
        pack.claim.withDocuments = false;
        const QString path = pack.write();
        const QStringList pages = fixture::pdfPages(path);
        QVERIFY(pages[0].contains(QLatin1String("Documents and pictures are not included.")));
        const QString text = pages.join(QString());
        for (const char* shown : {"Front view", "hifi.txt", "Receipt:", "Picture"})
            QVERIFY2(!text.contains(QLatin1String(shown)), shown);
        QVERIFY(text.contains(QLatin1String("Bought at the spring fair")));
        QCOMPARE(pages.size(), 2 + pack.claim.items.size() + 2);
        const QString images =
            fixture::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        QCOMPARE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    }

    // A picture document declaring far more pixels than it may be decoded to gets its line.
    void pictureBomb() {
        Pack pack;
        ClaimItem& item = pack.add(QStringLiteral("Wall Clock"), 100, 100);
        item.documents = {pack.document(QStringLiteral("huge.png"), pngHeaderOnly(9000, 9000),
                                        documents::Kind::Photo)};
        const QString text = fixture::pdfText(pack.write());
        QVERIFY(text.contains(QLatin1String("The picture is too large to be printed.")));
    }

    // On a worker thread the texts are still translated through the interface thread, which
    // goes on with its events meanwhile.
    void onWorkerThread() {
        fixture::Formats formats(QStringLiteral("dd.MM.yyyy"));
        Pack pack;
        fillTwelve(pack);
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("worker-claim.pdf"));
        QString failure;
        // Exceptions are caught inside the thread and kept in failure, which is read only after
        // the thread has finished.
        QThread* worker = QThread::create([&] {
            try {
                writeClaimPdf(pack.claim, path);
            } catch (const std::exception& e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 120000);
        delete worker;
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString text = fixture::pdfText(path);
        QFile::remove(path);
        QVERIFY(text.contains(QLatin1String("Summary of Items")));
        QVERIFY(text.contains(QLatin1String("14.03.2026")));
    }

    // An interface thread that waits for the writer without handling its events does not keep
    // the writer waiting for its texts for ever.
    void interfaceThreadBlocked() {
        Pack pack;
        pack.add(QStringLiteral("Sewing Machine"), 45000, 30000);
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("blocked-claim.pdf"));
        QString failure;
        QThread* worker = QThread::create([&] {
            try {
                writeClaimPdf(pack.claim, path);
            } catch (const std::exception& e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        });
        worker->start();
        // wait() blocks the interface thread without handling events, so the writer can finish
        // only if it stops waiting for translations; the test requires only that it finishes
        // within 120 s and names the item.
        const bool finished = worker->wait(QDeadlineTimer(120000));
        QVERIFY(finished);
        delete worker;
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString text = fixture::pdfText(path);
        QFile::remove(path);
        QVERIFY(text.contains(QLatin1String("Sewing Machine")));
    }

    // A path in a folder that does not exist must make writeClaimPdf throw Error.
    void unwritableFolder() {
        Pack pack;
        pack.add(QStringLiteral("Lamp"), 100, 100);
        QVERIFY_THROWS_EXCEPTION(
            Error, writeClaimPdf(pack.claim, QStringLiteral("/nonexistent-folder/claim.pdf")));
    }
};

QTEST_MAIN(TestClaimPdf)
#include "tst_claimpdf.moc"
