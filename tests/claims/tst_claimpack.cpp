// The claim pack's files: the CSV's column adds up to the claim's total, the manifest checks with
// sha256sum in the folder and in the unzipped zip, the documents' names are distinct and safe,
// and a cancelled pack, one that runs out of room or one whose document cannot be read leaves
// nothing behind.

#include "support/bytes.h"
#include "support/documents.h"

#include "claims/gather.h"
#include "claims/pack.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>

using claims::PackForm;

Q_DECLARE_METATYPE(claims::PackForm)

namespace {

const QDate kToday(2024, 6, 12);

// The files under the folder, relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// What is in the folder, hidden entries too.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Runs a tool in the folder; its output on failure.
void runIn(const QString& folder, const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    QVERIFY2(p.waitForFinished(60000), qPrintable(p.errorString()));
    QVERIFY2(
        p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
        qPrintable(QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())));
}

// The values of a CSV line as a spreadsheet reads them: a quoted value ends at a lone quote,
// and two quotes in it stand for one.
QStringList csvValues(const QString& line) {
    QStringList values;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"' && quoted && i + 1 < line.size() && line[i + 1] == u'"')
            current += line[++i];
        else if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            values << std::exchange(current, QString());
        else
            current += c;
    }
    values << current;
    return values;
}

// The pack's items: twelve, with pictures, a PDF receipt, a plain file, a note in rich text, an
// item without a cost, two items of one name and names no file system takes as they are.
class PackItems : public fixture::DocumentedItems {
public:
    explicit PackItems(qsizetype documentSize = 0) {
        const char* names[] = {"Piano",  "Sofa",      "TV: \"Living\" <room>",
                               "Camera", "Lamp/Desk", "Lamp",
                               "Lamp",   "Bicycle",   "Ring",
                               "Chair",  ".hidden*",  "Clock"};
        for (int i = 0; i < 12; ++i) {
            QVariantMap v{{QStringLiteral("ItemName"), QString::fromUtf8(names[i])},
                          {QStringLiteral("Model"), QStringLiteral("M%1").arg(i)},
                          {QStringLiteral("DatePurchased"), QDate(2015 + i % 8, 3, 1 + i)}};
            if (i != 9) {
                // Whole cents, and one half cent exact in binary that rounds up.
                const double cost = i == 2 ? 305.125 : 100.25 * (i + 1) + 0.01 * i;
                v.insert(QStringLiteral("OriginalCost"), cost);
                m_costs << cost;
            }
            if (i == 3)
                v.insert(QStringLiteral("Notes"),
                         QByteArray("{\\rtf1\\ansi {\\b Bought} in town.}"));
            add(v);
        }
        m_recordIds = recordIds();
        const qint64 camera = m_recordIds.value(3), lamp = m_recordIds.value(5);
        const qint64 desk = m_recordIds.value(4), piano = m_recordIds.value(0);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        addFile(camera, QStringLiteral("front.png"), png(picture), {}, documents::Kind::Photo);
        picture.fill(Qt::yellow);
        addFile(camera, QStringLiteral("back.png"), png(picture), {}, documents::Kind::Photo);
        picture.fill(Qt::red);
        addFile(camera, QStringLiteral("IMG_1.JPG"), jpeg(picture), QStringLiteral("Front"),
                documents::Kind::Photo);
        picture.fill(Qt::blue);
        addFile(camera, QStringLiteral("other.jpg"), jpeg(picture), QStringLiteral("front"),
                documents::Kind::Photo);
        addFile(piano, QStringLiteral("receipt.pdf"), pdf(), QStringLiteral("Shop: 12/3"),
                documents::Kind::Receipt);
        addFile(desk, QStringLiteral("manual"), "plain text", QStringLiteral("Manual"),
                documents::Kind::Manual);
        addFile(lamp, QStringLiteral("warranty.txt"), "lamp warranty", {},
                documents::Kind::Warranty);
        addFile(m_recordIds.value(6), QStringLiteral("warranty.txt"), "other lamp's warranty", {},
                documents::Kind::Warranty);
        if (documentSize > 0)
            for (int i = 0; i < 3; ++i)
                addFile(m_recordIds.value(7), QStringLiteral("big%1.bin").arg(i),
                        fixture::noise(documentSize, quint32(i + 1)), {}, documents::Kind::Other);
    }

    claims::Claim claim(claims::Basis basis = claims::Basis::OriginalCost,
                        bool withDocuments = true) {
        claims::Request request;
        request.claimant = {QStringLiteral("Household Claimant"),
                            QStringLiteral("1 Main Street\nTown"), QStringLiteral("P-77"),
                            QStringLiteral("Mutual")};
        request.lossDate = kToday.addDays(-3);
        request.prepared = kToday;
        request.basis = basis;
        request.withDocuments = withDocuments;
        return claims::gather(table, &store(), request);
    }

    // The costs given, in cents as the test rounds them.
    qint64 costCents() const {
        qint64 sum = 0;
        for (double c : m_costs) sum += qint64(std::floor(c * 100 + 0.5));
        return sum;
    }

    QList<qint64> m_recordIds;

private:
    QList<qint64> recordIds() {
        QList<qint64> ids;
        table.setIndexName({});
        // In the order added: record ids grow.
        for (table.first(); !table.eof(); table.next()) ids << table.recordId();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static QByteArray png(const QImage& image) { return encoded(image, "PNG"); }
    static QByteArray jpeg(const QImage& image) { return encoded(image, "JPG"); }
    static QByteArray encoded(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    static QByteArray pdf() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Receipt"));
        painter.end();
        return bytes;
    }
    void addFile(qint64 item, const QString& name, const QByteArray& bytes, const QString& caption,
                 documents::Kind kind) {
        QDir(m_files.path()).mkdir(QString::number(++m_count));
        const QString path = m_files.filePath(QString::number(m_count) + u'/' + name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        f.close();
        store().add(item, path, caption, kind);
    }

    QTemporaryDir m_files;
    int m_count = 0;
    QList<double> m_costs;
};

// A PDF writer that writes a small file and counts its calls; it can stop on the cancel flag.
struct CountingPdf {
    int calls = 0;
    QString path;
    claims::PdfWriter writer() {
        return [this](const claims::Claim& claim, const QString& to, const claims::Progress& p) {
            ++calls;
            path = to;
            for (qsizetype i = 0; i < claim.items.size(); ++i) {
                if (p.cancelled())
                    throw claims::Cancelled();
                if (p.report)
                    p.report(i + 1, claim.items.size());
            }
            QFile f(to);
            if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-1.4 claim\n") < 0)
                throw claims::Error(QStringLiteral("cannot write"));
        };
    }
};

// Lowers the largest file this process may write for its lifetime; writing past it fails with
// EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

}  // namespace

class TestClaimPack : public QObject {
    Q_OBJECT

private slots:
    void packChecksAndAddsUp_data() {
        QTest::addColumn<PackForm>("form");
        QTest::newRow("folder") << PackForm::Folder;
        QTest::newRow("zip") << PackForm::Zip;
    }
    void packChecksAndAddsUp() {
        QFETCH(PackForm, form);
        PackItems items;
        const claims::Claim claim = items.claim();
        QCOMPARE(claim.items.size(), 12);
        QCOMPARE(claim.totalClaimedCents, items.costCents());
        // What the PDF writer is told of each file and item.
        QStringList kinds;
        for (const claims::ClaimItem& item : claim.items) {
            QCOMPARE(item.notes.isEmpty(), item.name != QLatin1String("Camera"));
            for (const claims::PackedDocument& d : item.documents)
                kinds << d.document.fileName + (d.isPicture ? " picture" : "") +
                             (d.isPdf ? " pdf" : "");
        }
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"IMG_1.JPG picture", "back.png picture", "front.png picture",
                                     "manual", "other.jpg picture", "receipt.pdf pdf",
                                     "warranty.txt", "warranty.txt"}));

        QTemporaryDir target;
        CountingPdf pdf;
        QList<std::pair<qint64, qint64>> reports;
        claims::Progress progress;
        progress.report = [&](qint64 done, qint64 total) { reports.append({done, total}); };
        const QString pack = claims::writePack(claim, target.path(), form, pdf.writer(),
                                               claims::packTexts(), progress);

        // Only the pack is left in the target, under its name.
        const QString name = QStringLiteral("Claim 2024-06-12");
        QCOMPARE(entries(target.path()),
                 QStringList{form == PackForm::Zip ? name + QStringLiteral(".zip") : name});
        QCOMPARE(pack, target.filePath(entries(target.path()).front()));
        QCOMPARE(pdf.calls, 1);
        QVERIFY(pdf.path.endsWith(QLatin1String("/claim.pdf")));
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.back().first, reports.back().second);
        for (qsizetype i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first >= reports[i - 1].first);

        QString root = pack;
        QTemporaryDir unpacked;
        if (form == PackForm::Zip) {
            runIn(unpacked.path(), QStringLiteral("unzip"), {QStringLiteral("-q"), pack});
            QCOMPARE(entries(unpacked.path()), QStringList{name});
            root = unpacked.filePath(name);
        }
        runIn(root, QStringLiteral("sha256sum"),
              {QStringLiteral("--quiet"), QStringLiteral("-c"), QStringLiteral("manifest.sha256")});
        // The manifest names every file but itself.
        QFile manifest(root + QStringLiteral("/manifest.sha256"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        QStringList listed;
        for (const QByteArray& line : manifest.readAll().split('\n'))
            if (!line.isEmpty())
                listed << QString::fromUtf8(line.mid(66));
        listed.sort();
        QStringList files = filesUnder(root);
        files.removeOne(QStringLiteral("manifest.sha256"));
        QCOMPARE(listed, files);

        // The CSV: a header, a line per item, the claimed column adding up to the total.
        QFile csv(root + QStringLiteral("/items.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), 13);
        const int claimed = csvValues(lines.front()).indexOf(QStringLiteral("Claimed value"));
        QVERIFY(claimed >= 0);
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return csvValues(line).front() == QStringLiteral("TV: \"Living\" <room>");
        }));
        qint64 sum = 0;
        int documentsListed = 0;
        for (const QString& line : lines.mid(1)) {
            const QStringList values = csvValues(line);
            QCOMPARE(values.size(), 9);
            if (!values[claimed].isEmpty()) {
                const QStringList parts = values[claimed].split(u'.');
                QCOMPARE(parts.size(), 2);
                sum += parts[0].toLongLong() * 100 + parts[1].toLongLong();
            }
            documentsListed += values.back().toInt();
        }
        QCOMPARE(sum, items.costCents());
        QCOMPARE(documentsListed, 8);

        // The documents: one file each, distinct even ignoring case, safe on any file system,
        // with their original extensions.
        const QStringList documentFiles = filesUnder(root + QStringLiteral("/documents"));
        QCOMPARE(documentFiles.size(), 8);
        QSet<QString> folded;
        for (const QString& path : documentFiles) {
            folded.insert(path.toCaseFolded());
            for (const QString& part : path.split(u'/')) {
                QVERIFY2(!part.startsWith(u'.') && !part.endsWith(u' '), qPrintable(path));
                for (QChar c : QStringLiteral("\\:*?\"<>|"))
                    QVERIFY2(!part.contains(c), qPrintable(path));
            }
        }
        QCOMPARE(folded.size(), 8);
        for (const QString& end :
             {QStringLiteral(".png"), QStringLiteral(".JPG"), QStringLiteral(".jpg"),
              QStringLiteral(".pdf"), QStringLiteral(".txt")})
            QVERIFY2(documentFiles.filter(end).size() > 0, qPrintable(end));
        // The two lamps keep apart; the camera's captions "Front" and "front" are numbered.
        QCOMPARE(documentFiles.filter(QStringLiteral("Lamp - Warranty")).size(), 2);
        QCOMPARE(documentFiles.filter(QStringLiteral("Front (2).jpg"), Qt::CaseInsensitive).size(),
                 1);
    }

    // A second pack of the same day takes a numbered name and leaves the first as it was.
    void existingPackIsNeverReplaced() {
        PackItems items;
        const claims::Claim claim = items.claim(claims::Basis::OriginalCost, false);
        QTemporaryDir target;
        CountingPdf pdf;
        const QString first = claims::writePack(claim, target.path(), PackForm::Folder,
                                                pdf.writer(), claims::packTexts());
        QFile mark(first + QStringLiteral("/items.csv"));
        QVERIFY(mark.open(QIODevice::Append));
        mark.write("mine");
        mark.close();
        const QString second = claims::writePack(claim, target.path(), PackForm::Folder,
                                                 pdf.writer(), claims::packTexts());
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Claim 2024-06-12 (2)"));
        QVERIFY(mark.open(QIODevice::ReadOnly));
        QVERIFY(mark.readAll().endsWith("mine"));
        // A file in the way of the zip's name is kept too.
        QFile(target.filePath(QStringLiteral("Claim 2024-06-12.zip"))).open(QIODevice::WriteOnly);
        const QString zip = claims::writePack(claim, target.path(), PackForm::Zip, pdf.writer(),
                                              claims::packTexts());
        QCOMPARE(QFileInfo(zip).fileName(), QStringLiteral("Claim 2024-06-12 (2).zip"));
        QCOMPARE(QFileInfo(target.filePath(QStringLiteral("Claim 2024-06-12.zip"))).size(), 0);
    }

    // Cancelled at any point, the pack leaves nothing behind.
    void cancelLeavesNothing_data() {
        QTest::addColumn<PackForm>("form");
        QTest::addColumn<double>("at");  // the share of the work done when Cancel is pressed
        for (double at : {0.0, 0.3, 0.6, 0.95}) {
            QTest::addRow("folder at %g", at) << PackForm::Folder << at;
            QTest::addRow("zip at %g", at) << PackForm::Zip << at;
        }
    }
    void cancelLeavesNothing() {
        QFETCH(PackForm, form);
        QFETCH(double, at);
        PackItems items(64 * 1024);
        const claims::Claim claim = items.claim();
        QTemporaryDir target;
        CountingPdf pdf;
        std::atomic<bool> cancel = false;
        claims::Progress progress;
        progress.cancel = &cancel;
        progress.report = [&](qint64 done, qint64 total) {
            if (double(done) >= at * double(total))
                cancel = true;
        };
        QVERIFY_THROWS_EXCEPTION(claims::Cancelled,
                                 claims::writePack(claim, target.path(), form, pdf.writer(),
                                                   claims::packTexts(), progress));
        QCOMPARE(entries(target.path()), QStringList());
    }

    // A pack that runs out of room, or meets a document it cannot read, fails with a message and
    // leaves nothing behind.
    void failureLeavesNothing_data() {
        QTest::addColumn<PackForm>("form");
        QTest::addColumn<qsizetype>("documentSize");
        QTest::addColumn<int>("limit");  // the largest file that can be written; 0: no limit
        QTest::addColumn<bool>("lostBytes");
        // What the message names: the file by its place in the pack, never a temporary name.
        QTest::addColumn<QString>("names");
        QTest::newRow("folder out of room")
            << PackForm::Folder << qsizetype(300000) << 200000 << false
            << QStringLiteral("/Claim 2024-06-12/documents/Bicycle/Bicycle - Other - big");
        // Every file of the tree fits; the zip of them all does not.
        QTest::newRow("zip out of room") << PackForm::Zip << qsizetype(100000) << 250000 << false
                                         << QStringLiteral("/Claim 2024-06-12.zip cannot be");
        QTest::newRow("folder, document gone") << PackForm::Folder << qsizetype(0) << 0 << true
                                               << QStringLiteral("receipt.pdf of the item Piano");
        QTest::newRow("zip, document gone") << PackForm::Zip << qsizetype(0) << 0 << true
                                            << QStringLiteral("receipt.pdf of the item Piano");
    }
    void failureLeavesNothing() {
        QFETCH(PackForm, form);
        QFETCH(qsizetype, documentSize);
        QFETCH(int, limit);
        QFETCH(bool, lostBytes);
        QFETCH(QString, names);
        PackItems items(documentSize);
        const claims::Claim claim = items.claim();
        if (lostBytes)
            for (const claims::ClaimItem& item : claim.items)
                for (const claims::PackedDocument& d : item.documents)
                    if (d.document.fileName == QLatin1String("receipt.pdf"))
                        QVERIFY(QFile::remove(d.sourcePath));
        QTemporaryDir target;
        CountingPdf pdf;
        QString failure;
        {
            std::optional<FileSizeLimit> limited;
            if (limit > 0)
                limited.emplace(rlim_t(limit));
            try {
                claims::writePack(claim, target.path(), form, pdf.writer(), claims::packTexts());
            } catch (const claims::Error& e) {
                failure = e.text();
            }
        }
        QVERIFY2(failure.startsWith(QLatin1String("The claim pack cannot be made")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(names), qPrintable(failure));
        QCOMPARE(entries(target.path()), QStringList());
    }
};

QTEST_MAIN(TestClaimPack)
#include "tst_claimpack.moc"
