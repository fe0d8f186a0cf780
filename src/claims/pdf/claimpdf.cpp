#include "claims/pdf/claimpdf.h"

#include "core/translation.h"
#include "documents/thumbnails.h"
#include "platform/imaging/graphic.h"
#include "platform/richtext/rtf.h"
#include "platform/system/formatsettings.h"
#include "views/depreciation.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace claims {

namespace {

// Every length is laid out in dots of this resolution.
constexpr int kDpi = 600;
constexpr double kMargin = 15;    // mm on every side
constexpr double kFooter = 9;     // mm above the bottom margin kept for the page footer
constexpr double kGap = 2.5;      // mm between blocks of an item's page
constexpr double kCellPad = 1.2;  // mm inside a summary cell
constexpr int kMaxCellLines = 3;  // a longer value in the summary is cut, the rest elided
constexpr int kPictureDpi = 150;  // a picture's pixels are kept at most this dense on paper
constexpr int kPdfDpi = 150;      // a PDF document's pages are rendered at this resolution
constexpr int kPdfEdge = 2200;    // and no page longer than this many pixels
// A picture document declaring more pixels than this is not decoded (JPEG is decoded at a
// fraction of its size and is not held to it): four bytes a pixel of it would be 256 MB.
constexpr qint64 kMaxDecodedPixels = qint64(64) * 1024 * 1024;
// How long a writer on a worker thread waits for the interface thread to translate its texts.
constexpr int kTranslationWaitMs = 10000;

double dots(double mm) {
    return mm * kDpi / 25.4;
}

// The texts of the document, in the user's language.
struct Texts {
    QString title, claimant, address, policy, insurer, lossDate, prepared, itemCount, originalTotal,
        claimedTotal, basisLabel, basis;
    QString summary, name, model, serial, location, category, purchased, originalCost, claimedValue,
        documentCount, broughtForward, pageTotal, carriedForward, grandTotal;
    QString itemOf, notes, appraisalNotes, picture, pictureUnreadable, pictureTooLarge,
        documentUnreadable, pdfUnreadable, pdfPage, fileName, size, bytes, sha256, page,
        policyFooter, noDocumentsNote;
    QString notWritten, pdfNotWritten;
    std::array<QString, documents::kKinds.size()> kinds;
};

// The texts in the user's language, or in English.
Texts makeTexts(Basis basis, bool english) {
    const auto tx = [english](const QString& text) {
        return english ? text : core::translate(text);
    };
    Texts t;
    t.title = tx(QStringLiteral("Insurance Claim"));
    t.claimant = tx(QStringLiteral("Claimant"));
    t.address = tx(QStringLiteral("Address"));
    t.policy = tx(QStringLiteral("Policy number"));
    t.insurer = tx(QStringLiteral("Insurer"));
    t.lossDate = tx(QStringLiteral("Date of loss"));
    t.prepared = tx(QStringLiteral("Date prepared"));
    t.itemCount = tx(QStringLiteral("Number of items"));
    t.originalTotal = tx(QStringLiteral("Total original cost"));
    t.claimedTotal = tx(QStringLiteral("Total claimed"));
    t.basisLabel = tx(QStringLiteral("Value claimed"));
    switch (basis) {
        case Basis::OriginalCost:
            t.basis = tx(QStringLiteral("Original cost"));
            break;
        case Basis::ReplacementCost:
            t.basis = tx(QStringLiteral("Replacement cost"));
            break;
        case Basis::AppraisedValue:
            t.basis = tx(QStringLiteral("Appraised value"));
            break;
        case Basis::DepreciatedDoubleDecliningBalance:
            t.basis = tx(QStringLiteral("Depreciated value, double declining balance"));
            break;
        case Basis::DepreciatedStraightLine:
            t.basis = tx(QStringLiteral("Depreciated value, straight line"));
            break;
        case Basis::DepreciatedSumOfYears:
            t.basis = tx(QStringLiteral("Depreciated value, sum of the years' digits"));
            break;
    }
    t.summary = tx(QStringLiteral("Summary of Items"));
    t.name = tx(QStringLiteral("Item"));
    t.model = tx(QStringLiteral("Model"));
    t.serial = tx(QStringLiteral("Serial number"));
    t.location = tx(QStringLiteral("Location"));
    t.category = tx(QStringLiteral("Category"));
    t.purchased = tx(QStringLiteral("Purchased"));
    t.originalCost = tx(QStringLiteral("Original cost"));
    t.claimedValue = tx(QStringLiteral("Claimed value"));
    t.documentCount = tx(QStringLiteral("Docs"));
    t.broughtForward = tx(QStringLiteral("Brought forward"));
    t.pageTotal = tx(QStringLiteral("Page total"));
    t.carriedForward = tx(QStringLiteral("Carried forward"));
    t.grandTotal = tx(QStringLiteral("Grand total"));
    t.itemOf = tx(QStringLiteral("Item %1 of %2"));
    t.notes = tx(QStringLiteral("Notes"));
    t.appraisalNotes = tx(QStringLiteral("Appraisal notes"));
    t.picture = tx(QStringLiteral("Picture"));
    t.pictureUnreadable = tx(QStringLiteral("The picture could not be read."));
    t.pictureTooLarge = tx(QStringLiteral("The picture is too large to be printed."));
    t.documentUnreadable = tx(QStringLiteral("The document could not be read."));
    t.pdfUnreadable = tx(QStringLiteral("The PDF document could not be read."));
    t.pdfPage = tx(QStringLiteral("page %1 of %2"));
    t.fileName = tx(QStringLiteral("File name"));
    t.size = tx(QStringLiteral("Size"));
    t.bytes = tx(QStringLiteral("%1 bytes"));
    t.sha256 = tx(QStringLiteral("SHA-256"));
    t.page = tx(QStringLiteral("Page %1"));
    t.policyFooter = tx(QStringLiteral("Claim of %1, policy %2"));
    t.noDocumentsNote = tx(QStringLiteral("Documents and pictures are not included."));
    t.notWritten = tx(QStringLiteral("The file %1 could not be written: %2"));
    t.pdfNotWritten = tx(QStringLiteral("The PDF file could not be written."));
    for (std::size_t i = 0; i < documents::kKinds.size(); ++i)
        t.kinds[i] = tx(documents::kindName(documents::kKinds[i]));
    return t;
}

// The translation table is read on the interface thread only: a writer on a worker thread has its
// texts translated there. It waits for that thread a while; one that does not answer (it waits for
// the writer itself) leaves the texts English rather than the two threads waiting for each other.
Texts texts(Basis basis) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return makeTexts(basis, false);
    struct Answer {
        QMutex mutex;
        std::optional<Texts> texts;
        QSemaphore done;
    };
    const auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        app,
        [answer, basis] {
            Texts t = makeTexts(basis, false);
            const QMutexLocker lock(&answer->mutex);
            answer->texts = std::move(t);
            answer->done.release();
        },
        Qt::QueuedConnection);
    if (answer->done.tryAcquire(1, kTranslationWaitMs)) {
        const QMutexLocker lock(&answer->mutex);
        return *answer->texts;
    }
    return makeTexts(basis, true);
}

Error writeError(const Texts& t, const QString& path, const QString& why) {
    return Error(t.notWritten.arg(QDir::toNativeSeparators(path), why));
}

QString money(qint64 cents) {
    return views::formatMoney(double(cents) / 100.0);
}

QString money(const std::optional<qint64>& cents) {
    return cents ? money(*cents) : QString();
}

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    });
}

bool renderTooLong(const QVariant& deadline) {
    return QDeadlineTimer::current().deadlineNSecs() > deadline.toLongLong();
}

// A document's bytes are read only from a regular file: a pipe or a device is never waited on.
bool regularFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// The SHA-256 of a file, read a part at a time; empty when it cannot be read.
QString fileSha256(const QString& path) {
    if (!regularFile(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A picture document read through the imaging layer at a size that prints well in a box of
// `box` pixels; null when it cannot be read or declares more pixels than may be decoded (tooLarge
// is set then).
QImage readPictureDocument(const QString& path, const QSize& box, bool* tooLarge) {
    *tooLarge = false;
    if (!regularFile(path))
        return {};
    int edge = std::max(box.width(), box.height());
    {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && reader.format() != "jpeg" &&
            qint64(size.width()) * size.height() > kMaxDecodedPixels) {
            *tooLarge = true;
            return {};
        }
        if (size.isValid() && !size.isEmpty()) {
            // A JPEG is decoded at a half, a quarter or an eighth of its size quickly, at other
            // fractions slowly: the smallest of those that still fills the box.
            const int needed = std::max(size.scaled(box, Qt::KeepAspectRatio).width(),
                                        size.scaled(box, Qt::KeepAspectRatio).height());
            int longest = std::max(size.width(), size.height());
            edge = longest;
            if (reader.format() == "jpeg")
                for (int k = 1; k <= 3 && (longest + (1 << k) - 1) >> k >= needed; ++k)
                    edge = (longest + (1 << k) - 1) >> k;
            else
                edge = std::min(longest, needed);
        }
    }
    return documents::makeThumbnail(path, edge);
}

// Draws the pages onto the PDF writer, one after another, and remembers where each item begins.
class Painter {
public:
    Painter(QPdfWriter& writer, QPainter& painter, const Claim& claim, const Texts& texts,
            const Progress& progress)
        : m_writer(writer), m_p(painter), m_claim(claim), m_t(texts), m_progress(progress) {
        m_regular = QFont(QStringLiteral("Arial"));
        m_regular.setPointSizeF(10);
        m_small = m_regular;
        m_small.setPointSizeF(8);
        m_smallBold = m_small;
        m_smallBold.setBold(true);
        m_bold = m_regular;
        m_bold.setBold(true);
        m_heading = m_regular;
        m_heading.setPointSizeF(16);
        m_heading.setBold(true);
        m_title = m_regular;
        m_title.setPointSizeF(24);
        m_title.setBold(true);
        m_mono = QFont(QStringLiteral("Courier New"));
        m_mono.setPointSizeF(9);
    }

    // The page index (0-based) each item begins on.
    const std::vector<int>& itemPages() const { return m_itemPages; }

    void cover();
    void summary();
    void item(int index);

private:
    struct Column {
        QString title;
        double width;  // mm
        bool right;
    };

    void newPage(QPageLayout::Orientation orientation);
    void footer();
    QRectF body() const { return m_body; }
    double room() const { return m_body.bottom() - m_y; }
    // Starts a new portrait page unless `height` dots fit below the current position.
    void need(double height);

    // The metrics of a font on the writer, made once: making them resolves the font anew.
    const QFontMetricsF& metrics(const QFont& font) const;
    // The text's width, or a little more: the sum of its characters' advances (kerning only
    // narrows Latin text), each measured once. Shaping every value to find that it fits its
    // column is most of the work of a long table.
    double widthAtMost(const QString& text, const QFont& font) const;
    // Sets the painter's font unless it has it already.
    void useFont(const QFont& font);
    // The text broken into lines of at most `width` dots (explicit line breaks kept); at most
    // maxLines, the last elided when more would follow.
    QStringList lines(const QString& text, const QFont& font, double width,
                      int maxLines = std::numeric_limits<int>::max()) const;
    // Draws lines from the top-left corner; returns the height they take.
    double drawLines(const QStringList& lines, const QFont& font, double x, double y,
                     double width = 0, bool right = false);
    // A paragraph at the current position, wrapped in the body's width, breaking pages between
    // lines.
    void paragraph(const QString& text, const QFont& font, double indent = 0);
    // A label and its value in two columns.
    void field(const QString& label, const QString& value, double labelWidth);
    void richText(const QString& heading, const QByteArray& stored);
    // An image scaled to fit the body's width and what is left of the page (a new page when that is
    // much less than the whole page would give); never enlarged beyond its pixels at 96 dpi.
    void image(const QImage& image, double pixelDpi, const QString& heading, bool frame = false);
    // A document's heading and why it cannot be shown.
    void unreadable(const QString& heading, const QString& why);
    void document(const PackedDocument& packed);
    void pdfDocument(const PackedDocument& packed, const QString& heading);
    void checkCancel() const {
        if (m_progress.cancelled())
            throw Cancelled();
    }

    // The summary.
    std::vector<Column> columns() const;
    struct Row {
        const QFont* font = nullptr;
        std::vector<QStringList> cells;  // each cell's lines
        double height = 0;
    };
    Row summaryRow(const std::vector<Column>& columns, const std::vector<QString>& cells,
                   const QFont& font) const;
    void paintRow(const std::vector<Column>& columns, const Row& row);
    void totalsRow(const std::vector<Column>& columns, const QString& label, qint64 original,
                   qint64 claimed, bool rule);

    QPdfWriter& m_writer;
    QPainter& m_p;
    const Claim& m_claim;
    const Texts& m_t;
    const Progress& m_progress;
    QFont m_regular, m_small, m_smallBold, m_bold, m_heading, m_title, m_mono;
    mutable std::vector<std::pair<QFont, std::unique_ptr<QFontMetricsF>>> m_metrics;
    // Per font, the advances of the characters up to U+024F; 0 where not yet measured.
    mutable std::vector<std::pair<QFont, std::vector<double>>> m_advances;
    const QFont* m_painterFont = nullptr;
    QString m_footerLeft;  // elided to the room beside the page number
    int m_page = -1;
    QRectF m_body;
    double m_y = 0;
    std::vector<int> m_itemPages;
};

const QFontMetricsF& Painter::metrics(const QFont& font) const {
    for (const auto& [known, fm] : m_metrics)
        if (&known == &font || known == font)
            return *fm;
    m_metrics.emplace_back(font, std::make_unique<QFontMetricsF>(font, &m_writer));
    return *m_metrics.back().second;
}

double Painter::widthAtMost(const QString& text, const QFont& font) const {
    constexpr char16_t kLast = 0x024F;
    std::vector<double>* advances = nullptr;
    for (auto& [known, list] : m_advances)
        if (&known == &font || known == font)
            advances = &list;
    if (!advances) {
        m_advances.emplace_back(font, std::vector<double>(kLast + 1, 0.0));
        advances = &m_advances.back().second;
    }
    const QFontMetricsF& fm = metrics(font);
    double width = 0;
    for (const QChar c : text) {
        if (c.unicode() > kLast)
            return fm.horizontalAdvance(text);
        double& advance = (*advances)[c.unicode()];
        if (advance == 0)
            advance = std::max(fm.horizontalAdvance(c), 1e-6);
        width += advance;
    }
    return width;
}

void Painter::useFont(const QFont& font) {
    if (m_painterFont == &font)
        return;
    m_p.setFont(font);
    m_painterFont = &font;
}

void Painter::newPage(QPageLayout::Orientation orientation) {
    if (m_page >= 0) {
        m_writer.setPageOrientation(orientation);
        if (!m_writer.newPage())
            throw Error(m_t.pdfNotWritten);
    }
    ++m_page;
    m_painterFont = nullptr;
    const QSizeF paper = m_writer.pageLayout().fullRectPoints().size() * (kDpi / 72.0);
    const double margin = dots(kMargin);
    m_body = QRectF(margin, margin, paper.width() - 2 * margin,
                    paper.height() - 2 * margin - dots(kFooter));
    m_y = m_body.top();
    footer();
}

void Painter::footer() {
    const QFontMetricsF& fm = metrics(m_small);
    const double baseline = m_body.bottom() + dots(kFooter) - fm.descent();
    useFont(m_small);
    m_p.setPen(Qt::darkGray);
    m_p.drawLine(QPointF(m_body.left(), m_body.bottom() + dots(kFooter / 3)),
                 QPointF(m_body.right(), m_body.bottom() + dots(kFooter / 3)));
    const QString right = m_t.page.arg(m_page + 1);
    const double rightWidth = fm.horizontalAdvance(right);
    // Room for a page number of seven digits, the same on every page.
    if (m_footerLeft.isNull())
        m_footerLeft = fm.elidedText(
            m_t.policyFooter.arg(m_claim.claimant.name, m_claim.claimant.policyNumber),
            Qt::ElideRight,
            std::min(m_body.width(), dots(186)) - fm.horizontalAdvance(m_t.page.arg(9999999)) -
                dots(5));
    m_p.drawText(QPointF(m_body.left(), baseline), m_footerLeft);
    m_p.drawText(QPointF(m_body.right() - rightWidth, baseline), right);
    m_p.setPen(Qt::black);
}

void Painter::need(double height) {
    if (m_y > m_body.top() && height > room())
        newPage(QPageLayout::Portrait);
}

QStringList Painter::lines(const QString& text, const QFont& font, double width,
                           int maxLines) const {
    QStringList out;
    if (text.isEmpty())
        return out;
    const QFontMetricsF& fm = metrics(font);
    bool cut = false;
    const auto add = [&](const QString& line) {
        if (int(out.size()) == maxLines)
            cut = true;
        else
            out.append(line);
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString paragraph = raw.trimmed();
        // Most values fit on one line: no layout for them.
        if (widthAtMost(paragraph, font) <= width) {
            add(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, &m_writer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && !cut;
             line = layout.createLine()) {
            line.setLineWidth(width);
            add(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (cut)
            break;
    }
    if (cut && !out.isEmpty())
        out.last() = fm.elidedText(out.last() + QChar(0x2026), Qt::ElideRight, width);
    return out;
}

double Painter::drawLines(const QStringList& lines, const QFont& font, double x, double y,
                          double width, bool right) {
    const QFontMetricsF& fm = metrics(font);
    useFont(font);
    double baseline = y + fm.ascent();
    for (const QString& line : lines) {
        const double at = right ? x + width - widthAtMost(line, font) : x;
        m_p.drawText(QPointF(at, baseline), line);
        baseline += fm.lineSpacing();
    }
    return double(lines.size()) * fm.lineSpacing();
}

void Painter::paragraph(const QString& text, const QFont& font, double indent) {
    const QFontMetricsF& fm = metrics(font);
    for (const QString& line : lines(text, font, m_body.width() - indent)) {
        need(fm.lineSpacing());
        m_y += drawLines({line}, font, m_body.left() + indent, m_y);
    }
}

void Painter::field(const QString& label, const QString& value, double labelWidth) {
    const QFontMetricsF& fm = metrics(m_regular);
    const QStringList labelLines = lines(label, m_bold, labelWidth - dots(3));
    const QStringList valueLines = lines(value, m_regular, m_body.width() - labelWidth);
    const qsizetype count = std::max(labelLines.size(), valueLines.size());
    // A value of a few lines is kept together; a longer one breaks between its lines.
    need(double(std::min<qsizetype>(count, 4)) * fm.lineSpacing());
    for (qsizetype i = 0; i < count; ++i) {
        need(fm.lineSpacing());
        if (i < labelLines.size())
            drawLines({labelLines[i]}, m_bold, m_body.left(), m_y);
        if (i < valueLines.size())
            drawLines({valueLines[i]}, m_regular, m_body.left() + labelWidth, m_y);
        m_y += fm.lineSpacing();
    }
}

void Painter::cover() {
    newPage(QPageLayout::Portrait);
    m_y += dots(20);
    m_y += drawLines({m_t.title}, m_title, m_body.left(), m_y);
    m_y += dots(12);
    const Claimant& c = m_claim.claimant;
    const double labelWidth = dots(55);
    qint64 original = 0;
    qint64 claimed = 0;
    for (const ClaimItem& item : m_claim.items) {
        original += item.originalCents.value_or(0);
        claimed += item.claimedCents.value_or(0);
    }
    const std::vector<std::pair<QString, QString>> rows{
        {m_t.claimant, c.name},
        {m_t.address, c.address},
        {m_t.policy, c.policyNumber},
        {m_t.insurer, c.insurer},
        {m_t.lossDate, sys::formatShortDate(m_claim.lossDate)},
        {m_t.prepared, sys::formatShortDate(m_claim.prepared)},
        {m_t.itemCount, QLocale::system().toString(qlonglong(m_claim.items.size()))},
        {m_t.basisLabel, m_t.basis},
        {m_t.originalTotal, money(original)},
    };
    for (const auto& [label, value] : rows) {
        field(label, value, labelWidth);
        m_y += dots(1.5);
    }
    m_y += dots(2);
    m_p.drawLine(QPointF(m_body.left(), m_y), QPointF(m_body.right(), m_y));
    m_y += dots(2);
    QFont big = m_bold;
    big.setPointSizeF(13);
    const double height = drawLines({m_t.claimedTotal}, big, m_body.left(), m_y);
    drawLines({money(claimed)}, big, m_body.left() + labelWidth, m_y);
    m_y += height + dots(6);
    if (!m_claim.withDocuments)
        paragraph(m_t.noDocumentsNote, m_regular);
}

std::vector<Painter::Column> Painter::columns() const {
    std::vector<Column> c{
        {m_t.name, 0, false},         {m_t.model, 28, false},       {m_t.serial, 28, false},
        {m_t.location, 28, false},    {m_t.category, 28, false},    {m_t.purchased, 21, false},
        {m_t.originalCost, 27, true}, {m_t.claimedValue, 27, true}, {m_t.documentCount, 11, true}};
    double rest = m_body.width() * 25.4 / kDpi;
    for (const Column& column : c) rest -= column.width;
    c[0].width = rest;
    return c;
}

Painter::Row Painter::summaryRow(const std::vector<Column>& columns,
                                 const std::vector<QString>& cells, const QFont& font) const {
    const double pad = dots(kCellPad);
    Row row;
    row.font = &font;
    row.cells.reserve(cells.size());
    int most = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        row.cells.push_back(lines(cells[i], font, dots(columns[i].width) - 2 * pad, kMaxCellLines));
        most = std::max(most, int(row.cells.back().size()));
    }
    row.height = most * metrics(font).lineSpacing() + 2 * pad;
    return row;
}

void Painter::paintRow(const std::vector<Column>& columns, const Row& row) {
    const double pad = dots(kCellPad);
    double x = m_body.left();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double width = dots(columns[i].width);
        drawLines(row.cells[i], *row.font, x + pad, m_y + pad, width - 2 * pad, columns[i].right);
        x += width;
    }
    m_y += row.height;
}

void Painter::totalsRow(const std::vector<Column>& columns, const QString& label, qint64 original,
                        qint64 claimed, bool rule) {
    std::vector<QString> cells(columns.size());
    cells[0] = label;
    cells[6] = money(original);
    cells[7] = money(claimed);
    if (rule)
        m_p.drawLine(QPointF(m_body.left(), m_y), QPointF(m_body.right(), m_y));
    paintRow(columns, summaryRow(columns, cells, m_smallBold));
}

void Painter::summary() {
    newPage(QPageLayout::Landscape);
    const std::vector<Column> cols = columns();
    std::vector<QString> header;
    for (const Column& column : cols) header.push_back(column.title);
    // Below the last row of a page: its total and the total carried forward.
    const Row headerRow = summaryRow(cols, header, m_smallBold);
    const double totals = 2 * headerRow.height + dots(1);
    qint64 runningOriginal = 0;
    qint64 runningClaimed = 0;
    qint64 pageOriginal = 0;
    qint64 pageClaimed = 0;
    const auto startPage = [&](bool first) {
        if (!first)
            newPage(QPageLayout::Landscape);
        if (first) {
            m_y += drawLines({m_t.summary}, m_heading, m_body.left(), m_y) + dots(3);
        }
        m_p.fillRect(QRectF(m_body.left(), m_y, m_body.width(), headerRow.height),
                     QColor(230, 230, 230));
        paintRow(cols, headerRow);
        if (!first)
            totalsRow(cols, m_t.broughtForward, runningOriginal, runningClaimed, false);
        m_p.drawLine(QPointF(m_body.left(), m_y), QPointF(m_body.right(), m_y));
        pageOriginal = pageClaimed = 0;
    };
    startPage(true);
    std::vector<QString> cells(cols.size());
    const QLocale locale = QLocale::system();
    for (qsizetype i = 0; i < m_claim.items.size(); ++i) {
        if (i % 1000 == 999)
            checkCancel();
        const ClaimItem& item = m_claim.items[i];
        cells[0] = item.name;
        cells[1] = item.model;
        cells[2] = item.serialNumber;
        cells[3] = item.location;
        cells[4] = item.category;
        cells[5] = sys::formatShortDate(item.purchased);
        cells[6] = money(item.originalCents);
        cells[7] = money(item.claimedCents);
        cells[8] = locale.toString(qlonglong(item.documents.size()));
        const Row row = summaryRow(cols, cells, m_small);
        if (row.height + totals > room() && m_y > m_body.top()) {
            totalsRow(cols, m_t.pageTotal, pageOriginal, pageClaimed, true);
            totalsRow(cols, m_t.carriedForward, runningOriginal, runningClaimed, false);
            startPage(false);
        }
        paintRow(cols, row);
        pageOriginal += item.originalCents.value_or(0);
        pageClaimed += item.claimedCents.value_or(0);
        runningOriginal += item.originalCents.value_or(0);
        runningClaimed += item.claimedCents.value_or(0);
    }
    totalsRow(cols, m_t.pageTotal, pageOriginal, pageClaimed, true);
    totalsRow(cols, m_t.grandTotal, runningOriginal, runningClaimed, false);
}

void Painter::richText(const QString& heading, const QByteArray& stored) {
    if (stored.isEmpty())
        return;
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&m_writer);
    document.setDefaultFont(m_regular);
    document.setDocumentMargin(0);
    // A note that does not read as RTF prints as the plain text it holds.
    if (!richtext::fromRtf(stored, &document))
        document.setPlainText(QString::fromUtf8(stored));
    document.setTextWidth(m_body.width());
    if (document.isEmpty())
        return;
    // Where the document may be cut between pages: below each line.
    std::vector<double> cuts;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            cuts.push_back(box.top() + line.y() + line.height());
        }
    }
    std::sort(cuts.begin(), cuts.end());
    const double total = document.size().height();
    const QFontMetricsF& fm = metrics(m_bold);
    need(fm.lineSpacing() * 3);
    m_y += drawLines({heading}, m_bold, m_body.left(), m_y) + dots(1);
    double from = 0;
    while (from < total - 1) {
        const auto after = std::upper_bound(cuts.begin(), cuts.end(), from + room());
        double cut = after == cuts.begin() ? from : *(after - 1);
        if (cut <= from + 1) {
            // Not even one more line fits: go on on the next page, or cut a line taller than a
            // page.
            if (m_y > m_body.top()) {
                newPage(QPageLayout::Portrait);
                continue;
            }
            cut = std::min(total, from + room());
        }
        m_p.save();
        m_p.translate(m_body.left(), m_y - from);
        QAbstractTextDocumentLayout::PaintContext paint;
        paint.palette.setColor(QPalette::Text, Qt::black);
        // One dot inside, so that a line ending at a cut stays out of the next slice.
        paint.clip = QRectF(0, from + 1, m_body.width(), std::max(0.0, cut - from - 2));
        layout->draw(&m_p, paint);
        m_p.restore();
        m_painterFont = nullptr;
        m_y += cut - from;
        from = cut;
        if (from < total - 1)
            newPage(QPageLayout::Portrait);
    }
    m_y += dots(kGap);
}

void Painter::image(const QImage& picture, double pixelDpi, const QString& heading, bool frame) {
    const QStringList headingLines = lines(heading, m_bold, m_body.width());
    const double headingHeight =
        headingLines.isEmpty()
            ? 0
            : double(headingLines.size()) * metrics(m_bold).lineSpacing() + dots(1);
    const QSizeF natural(picture.width() * kDpi / pixelDpi, picture.height() * kDpi / pixelDpi);
    const QSizeF page = natural.scaled(QSizeF(m_body.width(), m_body.height() - headingHeight),
                                       Qt::KeepAspectRatio);
    const QSizeF whole(std::min(natural.width(), page.width()),
                       std::min(natural.height(), page.height()));
    // On this page when most of it fits, else on the next, the heading with it.
    QSizeF size = whole.scaled(QSizeF(m_body.width(), std::max(0.0, room() - headingHeight)),
                               Qt::KeepAspectRatio);
    if (size.width() > whole.width())
        size = whole;
    if (size.height() < whole.height() * 0.6 && m_y > m_body.top()) {
        newPage(QPageLayout::Portrait);
        size = whole;
    }
    m_y += drawLines(headingLines, m_bold, m_body.left(), m_y);
    if (!headingLines.isEmpty())
        m_y += dots(1);
    // Not many more pixels than print well at that size.
    QImage drawn = picture;
    const QSize most(int(size.width() * kPictureDpi / kDpi) + 1,
                     int(size.height() * kPictureDpi / kDpi) + 1);
    if (drawn.width() > most.width() * 3 / 2 || drawn.height() > most.height() * 3 / 2)
        drawn = drawn.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (drawn.hasAlphaChannel()) {
        QImage flat(drawn.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter onWhite(&flat);
        onWhite.drawImage(0, 0, drawn);
        onWhite.end();
        drawn = flat;
    }
    const QRectF box(QPointF(m_body.left(), m_y), size);
    m_p.drawImage(box, drawn);
    if (frame) {
        m_p.setPen(QPen(Qt::gray, dots(0.2)));
        m_p.drawRect(box);
        m_p.setPen(Qt::black);
    }
    m_y += size.height() + dots(kGap);
}

void Painter::unreadable(const QString& heading, const QString& why) {
    need(metrics(m_bold).lineSpacing() * 3);
    paragraph(heading, m_bold);
    m_y += dots(1);
    paragraph(why, m_regular, dots(5));
    m_y += dots(kGap);
}

void Painter::pdfDocument(const PackedDocument& packed, const QString& heading) {
    quietPoppler();
    std::unique_ptr<Poppler::Document> pdf;
    if (regularFile(packed.sourcePath))
        pdf = Poppler::Document::load(packed.sourcePath);
    if (!pdf || pdf->isLocked() || pdf->numPages() < 1) {
        unreadable(heading, m_t.pdfUnreadable);
        return;
    }
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    const int count = pdf->numPages();
    for (int i = 0; i < count; ++i) {
        checkCancel();
        const QString pageHeading =
            count == 1 ? heading
                       : heading + QStringLiteral(", ") + m_t.pdfPage.arg(i + 1).arg(count);
        const std::unique_ptr<Poppler::Page> page(pdf->page(i));
        QImage rendered;
        double dpi = kPdfDpi;
        if (page) {
            const QSizeF points = page->pageSizeF();
            const double longest = std::max(points.width(), points.height());
            if (longest > 0) {
                dpi = std::min<double>(kPdfDpi, 72.0 * kPdfEdge / longest);
                const QDeadlineTimer deadline(documents::kMaxRenderMilliseconds);
                rendered = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0,
                                               nullptr, nullptr, renderTooLong,
                                               QVariant::fromValue(deadline.deadlineNSecs()));
                if (renderTooLong(QVariant::fromValue(deadline.deadlineNSecs())))
                    rendered = QImage();
            }
        }
        if (rendered.isNull()) {
            unreadable(pageHeading, m_t.pdfUnreadable);
            continue;
        }
        // The page at its own size, or smaller to fit; each page of a document on a page of its
        // own.
        if (i > 0)
            newPage(QPageLayout::Portrait);
        image(rendered, dpi, pageHeading, true);
    }
}

void Painter::document(const PackedDocument& packed) {
    checkCancel();
    const documents::Document& d = packed.document;
    const auto kind = std::find(documents::kKinds.begin(), documents::kKinds.end(), d.kind);
    QString heading = kind == documents::kKinds.end()
                          ? m_t.kinds.back()
                          : m_t.kinds[std::size_t(kind - documents::kKinds.begin())];
    heading += QStringLiteral(": ");
    heading += d.caption.isEmpty()
                   ? d.fileName
                   : d.caption + QStringLiteral(" (") + d.fileName + QLatin1Char(')');
    if (packed.isPdf) {
        pdfDocument(packed, heading);
        return;
    }
    if (packed.isPicture) {
        bool tooLarge = false;
        const QImage picture = readPictureDocument(packed.sourcePath,
                                                   QSize(int(m_body.width() * kPictureDpi / kDpi),
                                                         int(m_body.height() * kPictureDpi / kDpi)),
                                                   &tooLarge);
        if (picture.isNull())
            unreadable(heading, tooLarge ? m_t.pictureTooLarge : m_t.documentUnreadable);
        else
            image(picture, kPictureDpi, heading);
        return;
    }
    const QString sha = fileSha256(packed.sourcePath);
    if (sha.isEmpty()) {
        unreadable(heading, m_t.documentUnreadable);
        return;
    }
    need(metrics(m_bold).lineSpacing() * 5);
    paragraph(heading, m_bold);
    m_y += dots(1);
    const QLocale locale = QLocale::system();
    const double labelWidth = dots(30);
    m_body.adjust(dots(5), 0, 0, 0);
    field(m_t.fileName, d.fileName, labelWidth);
    field(m_t.size, m_t.bytes.arg(locale.toString(QFileInfo(packed.sourcePath).size())),
          labelWidth);
    const QFontMetricsF& fm = metrics(m_mono);
    need(fm.lineSpacing());
    drawLines({m_t.sha256}, m_bold, m_body.left(), m_y);
    m_y += drawLines(lines(sha, m_mono, m_body.width() - labelWidth), m_mono,
                     m_body.left() + labelWidth, m_y);
    m_body.adjust(-dots(5), 0, 0, 0);
    m_y += dots(kGap);
}

void Painter::item(int index) {
    checkCancel();
    const ClaimItem& item = m_claim.items[index];
    newPage(QPageLayout::Portrait);
    m_itemPages.push_back(m_page);
    m_p.setPen(Qt::darkGray);
    drawLines({m_t.itemOf.arg(index + 1).arg(m_claim.items.size())}, m_small, m_body.left(), m_y);
    m_p.setPen(Qt::black);
    m_y += metrics(m_small).lineSpacing();
    for (const QString& line : lines(item.name, m_heading, m_body.width()))
        m_y += drawLines({line}, m_heading, m_body.left(), m_y);
    m_y += dots(1);
    m_p.drawLine(QPointF(m_body.left(), m_y), QPointF(m_body.right(), m_y));
    m_y += dots(3);
    const double labelWidth = dots(50);
    field(m_t.claimedValue,
          (item.claimedCents ? money(item.claimedCents) : QStringLiteral("\u2014")) +
              QStringLiteral(" (") + m_t.basis + QLatin1Char(')'),
          labelWidth);
    m_y += dots(1.5);
    // The heading shows the name: the field that holds it is not repeated.
    bool named = false;
    for (const auto& [label, value] : item.fields) {
        if (!named && value == item.name) {
            named = true;
            continue;
        }
        field(label, value, labelWidth);
    }
    m_y += dots(kGap);
    richText(m_t.notes, item.notes);
    richText(m_t.appraisalNotes, item.appraisalNotes);
    if (!m_claim.withDocuments)
        return;
    if (!item.picture.isEmpty()) {
        const QImage picture = imaging::decodeStoredImage(item.picture);
        if (picture.isNull())
            unreadable(m_t.picture, m_t.pictureUnreadable);
        else
            image(picture, 96, m_t.picture);
    }
    for (const PackedDocument& packed : item.documents) document(packed);
}

// The offset the file's last cross-reference section starts at, from its "startxref" line.
qint64 lastXref(QFile& file) {
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail))
        return -1;
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok ? offset : -1;
}

std::string reference(const QPDFObjGen& id) {
    return std::to_string(id.getObj()) + ' ' + std::to_string(id.getGen()) + " R";
}

// A dictionary written again with some keys added or replaced.
std::string dictionaryWith(QPDFObjectHandle dictionary,
                           const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string out = "<<";
    for (const std::string& key : dictionary.getKeys()) {
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const auto& change) { return change.first == key; });
        if (!changed)
            out += ' ' + QPDFObjectHandle::newName(key).unparse() + ' ' +
                   dictionary.getKey(key).unparse();
    }
    for (const auto& [key, value] : changes) out += ' ' + key + ' ' + value;
    return out + " >>";
}

// Adds the outline, an entry per item pointing at its first page, and the author, which Qt's
// writer does not write, as an update appended to the file: the catalog and the document
// information written again under their numbers, the outline's objects after the last one, and a
// cross-reference section for them that points back to Qt's. qpdf reads the file's structure
// (its cross-reference table, catalog, page tree and information) and spells the objects, so
// names and strings are written as PDF wants them; nothing of the pages is read or copied.
void addOutline(const QString& path, const Claim& claim, const std::vector<int>& itemPages) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    const QByteArray name = QFile::encodeName(path);
    pdf.processFile(name.constData());
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle root = pdf.getRoot();
    // Qt writes every page as a kid of one page tree node; another tree is walked.
    std::vector<QPDFObjGen> pages;
    QPDFObjectHandle tree = root.getKey("/Pages");
    QPDFObjectHandle kids = tree.getKey("/Kids");
    if (kids.isArray() && tree.getKey("/Count").isInteger() &&
        tree.getKey("/Count").getIntValue() == kids.getArrayNItems()) {
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            pages.push_back(kids.getArrayItem(i).getObjGen());
    } else {
        for (const QPDFObjectHandle& page : pdf.getAllPages()) pages.push_back(page.getObjGen());
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error(file.errorString().toStdString());
    const qint64 previous = lastXref(file);
    if (previous < 0 || !trailer.getKey("/Size").isInteger())
        throw std::runtime_error("no cross-reference table");
    int next = int(trailer.getKey("/Size").getIntValue());
    qint64 at = file.size();
    if (!file.seek(at))
        throw std::runtime_error(file.errorString().toStdString());
    std::vector<std::pair<int, qint64>> offsets;  // object number and where it starts
    std::string text;
    const auto object = [&](const QPDFObjGen& id, const std::string& body) {
        offsets.emplace_back(id.getObj(), at + qint64(text.size()));
        text += std::to_string(id.getObj()) + ' ' + std::to_string(id.getGen()) + " obj\n" + body +
                "\nendobj\n";
        // Written a part at a time: an outline of many items is long.
        if (text.size() > (1 << 20)) {
            if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
                throw std::runtime_error(file.errorString().toStdString());
            at += qint64(text.size());
            text.clear();
        }
    };

    std::vector<std::pair<std::size_t, int>> entries;  // item and its page, in the items' order
    for (std::size_t i = 0; i < itemPages.size(); ++i)
        if (itemPages[i] >= 0 && std::size_t(itemPages[i]) < pages.size())
            entries.emplace_back(i, itemPages[i]);
    std::vector<std::pair<std::string, std::string>> rootChanges;
    if (!entries.empty()) {
        const QPDFObjGen outlines(next++, 0);
        const int first = next;
        next += int(entries.size());
        const auto entryId = [&](std::size_t k) { return QPDFObjGen(first + int(k), 0); };
        object(outlines, "<< /Type /Outlines /First " + reference(entryId(0)) + " /Last " +
                             reference(entryId(entries.size() - 1)) + " /Count " +
                             std::to_string(entries.size()) + " >>");
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const auto& [item, page] = entries[k];
            QString title = claim.items[qsizetype(item)].name.simplified();
            if (title.isEmpty())
                title = QString::number(item + 1);
            std::string body = "<< /Title " +
                               QPDFObjectHandle::newUnicodeString(title.toStdString()).unparse() +
                               " /Parent " + reference(outlines) + " /Dest [" +
                               reference(pages[std::size_t(page)]) + " /Fit]";
            if (k > 0)
                body += " /Prev " + reference(entryId(k - 1));
            if (k + 1 < entries.size())
                body += " /Next " + reference(entryId(k + 1));
            object(entryId(k), body + " >>");
        }
        rootChanges = {{"/Outlines", reference(outlines)}, {"/PageMode", "/UseOutlines"}};
        object(root.getObjGen(), dictionaryWith(root, rootChanges));
    }
    const std::string author =
        QPDFObjectHandle::newUnicodeString(claim.claimant.name.toStdString()).unparse();
    QPDFObjectHandle info = trailer.getKey("/Info");
    QPDFObjGen infoId;
    if (info.isIndirect() && info.isDictionary()) {
        infoId = info.getObjGen();
        object(infoId, dictionaryWith(info, {{"/Author", author}}));
    } else {
        infoId = QPDFObjGen(next++, 0);
        object(infoId, "<< /Author " + author + " >>");
    }

    // The cross-reference section: a subsection per run of consecutive numbers.
    std::sort(offsets.begin(), offsets.end());
    const qint64 xref = at + qint64(text.size());
    text += "xref\n";
    for (std::size_t i = 0; i < offsets.size();) {
        std::size_t j = i + 1;
        while (j < offsets.size() && offsets[j].first == offsets[j - 1].first + 1) ++j;
        text += std::to_string(offsets[i].first) + ' ' + std::to_string(j - i) + '\n';
        for (; i < j; ++i) {
            char line[21];
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", offsets[i].second);
            text += line;
        }
    }
    text += "trailer\n<< /Size " + std::to_string(next) + " /Root " + reference(root.getObjGen()) +
            " /Info " + reference(infoId) + " /Prev " + std::to_string(previous);
    if (trailer.hasKey("/ID"))
        text += " /ID " + trailer.getKey("/ID").unparse();
    text += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
}

}  // namespace

void writeClaimPdf(const Claim& claim, const QString& path, const Progress& progress) {
    const Texts t = texts(claim.basis);
    const qint64 steps = qint64(claim.items.size()) + 2;
    qint64 done = 0;
    const auto step = [&] {
        ++done;
        if (progress.report)
            progress.report(done, steps);
    };
    if (progress.report)
        progress.report(0, steps);
    if (progress.cancelled())
        throw Cancelled();

    std::vector<int> itemPages;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw writeError(t, path, file.errorString());
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("Belongo"));
        writer.setTitle(t.title + QStringLiteral(": ") + claim.claimant.name);
        QPainter painter;
        if (!painter.begin(&writer))
            throw writeError(t, path, file.errorString());
        Painter pages(writer, painter, claim, t, progress);
        pages.cover();
        pages.summary();
        step();
        for (qsizetype i = 0; i < claim.items.size(); ++i) {
            pages.item(int(i));
            step();
        }
        itemPages = pages.itemPages();
        painter.end();
        if (!file.flush() || file.error() != QFileDevice::NoError)
            throw writeError(t, path, file.errorString());
    }
    if (progress.cancelled())
        throw Cancelled();
    try {
        addOutline(path, claim, itemPages);
    } catch (const std::exception& e) {
        throw writeError(t, path, QString::fromLocal8Bit(e.what()));
    }
    step();
}

}  // namespace claims
