/*
 * Shows an item's documents as a grid of icons with buttons beside it, and adds, opens, copies,
 * edits and removes them through the store the host gives. The grid is rebuilt from the store by
 * reload, and only when the page is visible; row i of the grid is m_documents[i], which selection
 * and thumbnail updates rely on. Each icon starts as a drawn file page and is swapped for a
 * thumbnail when the Thumbnails worker answers; icons are cached per hash in m_icons. Documents
 * are opened or read as pictures through copies named after the original file, in a temporary
 * folder made on first use.
 */
#include "documents/ui/documentspage.h"

#include "core/translation.h"
#include "documents/thumbnails.h"
#include "pictures/scanning.h"
#include "platform/imaging/formats.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/shell.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>

namespace documents {

namespace {

// Both the icon size and the edge thumbnails are made at; the 112-pixel grid cells leave room
// below for the two-line caption and kind.
constexpr int kThumbnailEdge = 72;

// The helpers below pass Latin-1 source text to core::translate.
QString tr(const char* text) {
    return core::translate(QString::fromLatin1(text));
}

// A file name that stays one name in a folder: no folder part, no control characters, no
// leading dot; "document" when nothing is left.
QString safeFileName(const QString& name) {
    // Backslashes become slashes first, so QFileInfo drops a Windows folder part too: ..\dir\a.pdf
    // gives "a.pdf".
    QString s = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Control characters and colons are removed; then the leading run of dots is stripped, so
    // ".profile" becomes "profile" and "..." becomes empty.
    s.removeIf([](QChar c) { return c.unicode() < 0x20 || c == QLatin1Char(':'); });
    while (s.startsWith(QLatin1Char('.'))) s.remove(0, 1);
    // Trimming comes last, so a name made only of spaces also falls back to "document".
    return s.trimmed().isEmpty() ? QStringLiteral("document") : s.trimmed();
}

// What a new document is called and of which kind, from its file's name.
Kind kindFor(const QString& fileName) {
    // This is the same test isPicture makes: a name the format registry recognises, or any .bmp
    // name, gives Photo, and anything else gives Other.
    return imaging::FormatRegistry::instance().findForFile(fileName) ||
                   QFileInfo(fileName).suffix().compare(QLatin1String("bmp"),
                                                        Qt::CaseInsensitive) == 0
               ? Kind::Photo
               : Kind::Other;
}

// Copies `from` to `to` whole or not at all.
void copyFile(const QString& from, const QString& to) {
    // Each failure throws Error with the native path and Qt's reason, for the caller to report.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(tr("The file %1 cannot be read: %2.")
                        .arg(QDir::toNativeSeparators(from), in.errorString()));
    // QSaveFile writes beside the target and replaces it only at commit, so when an exception
    // leaves this function the unfinished copy is discarded and the target stays as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(tr("The file %1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(to), out.errorString()));
    // Reading in 1 MiB blocks means a large document is never held in memory whole.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw Error(tr("The file %1 cannot be read: %2.")
                            .arg(QDir::toNativeSeparators(from), in.errorString()));
        // A read of zero bytes means the end of the file.
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            throw Error(tr("The file %1 cannot be written: %2.")
                            .arg(QDir::toNativeSeparators(to), out.errorString()));
    }
    if (!out.commit())
        throw Error(tr("The file %1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(to), out.errorString()));
}

// The icon of a file that shows no thumbnail: a page with its extension written on it.
QIcon fileIcon(const QString& fileName) {
    QImage image(kThumbnailEdge, kThumbnailEdge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At edge 72 the sheet is 47 x 63, inset by 12.5 and 4.5; the half-pixel offsets put the
    // 1-pixel pen on pixel centres, so the outline stays sharp.
    const QRectF sheet(12.5, 4.5, kThumbnailEdge - 25, kThumbnailEdge - 9);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // At most five letters of the suffix after the last dot are kept, so "backup" shows as
    // "BACKU"; a name without a suffix gets a blank sheet.
    const QString suffix = QFileInfo(fileName).suffix().left(5).toUpper();
    if (!suffix.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x00, 0x00, 0x80));
        p.drawText(sheet, Qt::AlignCenter, suffix);
    }
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon thumbnailIcon(const QImage& thumbnail) {
    // Centred on a square, so that the grid's cells line up whatever the picture's shape.
    QImage square(kThumbnailEdge, kThumbnailEdge, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter p(&square);
    // Thumbnails made at this edge already fit; a larger one is scaled down, and a smaller one is
    // never enlarged.
    const QImage fitted = thumbnail.width() > kThumbnailEdge || thumbnail.height() > kThumbnailEdge
                              ? thumbnail.scaled(kThumbnailEdge, kThumbnailEdge,
                                                 Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : thumbnail;
    // For example, a 72 x 40 thumbnail is drawn at (0, 16), centred vertically.
    const QPoint at((kThumbnailEdge - fitted.width()) / 2, (kThumbnailEdge - fitted.height()) / 2);
    p.drawImage(at, fitted);
    // A thin frame, so that a white page shows where it ends.
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    // The rectangle is shrunk by one because drawRect with a 1-pixel pen covers one pixel beyond
    // the width and height; this way the frame falls on the picture's own outer pixels.
    p.drawRect(QRect(at, fitted.size()).adjusted(0, 0, -1, -1));
    p.end();
    return QIcon(QPixmap::fromImage(square));
}

QString kindText(Kind kind) {
    // kindName gives the untranslated name, which is shown in the user's language in the grid and
    // in the details dialog.
    return core::translate(kindName(kind));
}

// The caption and kind of a document, as the user edits them.
bool editDetails(QWidget* owner, QString& caption, Kind& kind) {
    // When the user cancels, this returns false and leaves caption and kind untouched.
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("DocumentDetailsDialog"));
    dialog.setWindowTitle(tr("Document Details"));
    auto* form = new QFormLayout(&dialog);
    auto* captionEdit = new QLineEdit(caption, &dialog);
    captionEdit->setObjectName(QStringLiteral("edCaption"));
    // The caption is capped at 200 characters as typed, and the result is trimmed only on OK.
    captionEdit->setMaxLength(200);
    auto* kindBox = new QComboBox(&dialog);
    kindBox->setObjectName(QStringLiteral("cbKind"));
    // Each entry carries its kind's value as data, so the choice is read back with currentData
    // rather than by position.
    for (Kind k : kKinds) kindBox->addItem(kindText(k), int(k));
    kindBox->setCurrentIndex(kindBox->findData(int(kind)));
    form->addRow(tr("&Caption:"), captionEdit);
    form->addRow(tr("&Kind:"), kindBox);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The width is fixed at 360, and the height is whatever the form needs.
    dialog.resize(360, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    caption = captionEdit->text().trimmed();
    kind = Kind(kindBox->currentData().toInt());
    return true;
}

}  // namespace

DocumentsPage::DocumentsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgDocuments"));
    setAcceptDrops(true);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblDocuments"));
    // Geometry is fixed in pixels throughout; the grid's Adjust mode still lays its icons out
    // again if the grid is resized.
    m_title->setGeometry(10, 4, 593, 22);

    m_grid = new QListWidget(this);
    m_grid->setObjectName(QStringLiteral("lvDocuments"));
    m_grid->setGeometry(10, 30, 415, 218);
    // Icon mode with static movement: icons cannot be dragged about, and uniform sizes keep every
    // cell 112 x 112.
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setIconSize(QSize(kThumbnailEdge, kThumbnailEdge));
    m_grid->setGridSize(QSize(112, 112));
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setWordWrap(true);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid refuses drops, so drops over it reach this page's dragEnterEvent and dropEvent.
    m_grid->setAcceptDrops(false);
    // Key presses on the grid pass through eventFilter first, for Paste and Delete.
    m_grid->installEventFilter(this);
    connect(m_grid, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // Activating an entry opens it, as the Open button does.
    connect(m_grid, &QListWidget::itemActivated, this,
            [this] { ui::guarded([this] { OpenClick(); }); });

    // The table has one row per button, in the top-to-bottom order they are laid out; each row
    // names the member pointer that receives its button.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        void (DocumentsPage::*handler)();
    } buttons[] = {
        {&m_add, "btAddDocument", "&Add...", &DocumentsPage::AddClick},
        {&m_scan, "btScanDocument", "S&can...", &DocumentsPage::ScanClick},
        {&m_open, "btOpenDocument", "&Open", &DocumentsPage::OpenClick},
        {&m_saveCopy, "btSaveDocument", "Save a Cop&y As...", &DocumentsPage::SaveCopyClick},
        {&m_details, "btDocumentDetails", "Capt&ion and Kind...", &DocumentsPage::DetailsClick},
        {&m_remove, "btRemoveDocument", "&Remove", &DocumentsPage::RemoveClick},
        {&m_usePicture, "btUseAsPicture", "&Use as the Item's Picture",
         &DocumentsPage::UsePictureClick},
    };
    // Buttons start level with the grid and step down by 31 pixels, so the seventh sits at y 216.
    int y = 30;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(433, y, 172, 25);
        y += 31;
        // The member-function pointer is copied into the lambda because the table and b exist only
        // while the constructor runs.
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
        *b.button = button;
    }
    m_add->setToolTip(QStringLiteral(
        "Add files to the item's documents; you can also drop files here or paste a picture"));
    // This call must come after the loop, because updateButtons dereferences every button pointer
    // the table fills in.
    updateButtons();
}

DocumentsPage::~DocumentsPage() = default;

void DocumentsPage::setItemName(const QString& name) {
    // Only the first "%s" is replaced, by position, so a name that contains "%1" or "%s" is shown
    // as typed; a translation without "%s" shows no name.
    QString text = tr("Documents - %s");
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    m_title->setText(text);
}

void DocumentsPage::refresh() {
    // The mark is set first, so a hidden page reloads only when showEvent finds it, and several
    // changes made while hidden cost one reload.
    m_stale = true;
    if (isVisible())
        reload();
}

void DocumentsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        ui::guarded([this] { reload(); });
}

void DocumentsPage::reload() {
    m_stale = false;
    // The selection is remembered by document id before the list is cleared, and restored below if
    // that document is still listed.
    const qint64 currentId = selected() ? selected()->id : 0;
    m_documents.clear();
    // Thumbnail requests for the old list are dropped; icons already made stay in m_icons.
    if (m_thumbnails)
        m_thumbnails->cancelPending();
    Store* store = openStore();
    const std::optional<qint64> item = m_host ? m_host->currentItem() : std::nullopt;
    if (store && item)
        m_documents = store->documentsOf(*item);
    // The thumbnail worker is made only once there are documents to show.
    if (store && !m_documents.isEmpty())
        ensureThumbnails(*store);

    // Updates are held off while the grid is refilled, so it repaints once.
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    for (const Document& d : m_documents) {
        auto* entry =
            new QListWidgetItem(iconFor(d), d.caption + QLatin1Char('\n') + kindText(d.kind));
        entry->setData(Qt::UserRole, d.id);
        entry->setToolTip(d.fileName);
        m_grid->addItem(entry);
        if (d.id == currentId)
            m_grid->setCurrentItem(entry);
    }
    m_grid->setUpdatesEnabled(true);
    updateButtons();
}

void DocumentsPage::ensureThumbnails(Store& store) {
    // A store in another folder gets its own worker and its own folder of kept thumbnails; the
    // same folder keeps the existing worker.
    const QString folder = store.folder() + QStringLiteral("/.thumbnails");
    if (m_thumbnails && m_thumbnailFolder == folder)
        return;
    // Replacing the old worker destroys it, which drops its requests not yet started and waits for
    // the one running.
    m_thumbnails = std::make_unique<Thumbnails>(folder, kThumbnailEdge);
    m_thumbnailFolder = folder;
    // Icons are cached by hash, and a new folder may answer differently, so the old icons go.
    m_icons.clear();
    connect(m_thumbnails.get(), &Thumbnails::ready, this,
            [this](const QString& sha256, const QImage& image) { thumbnailReady(sha256, image); });
}

QIcon DocumentsPage::iconFor(const Document& d) {
    // Lookup order is the page's own icons, then the worker's memory cache, then a request; only
    // the worker touches the disk.
    if (const auto it = m_icons.constFind(d.sha256); it != m_icons.constEnd())
        return *it;
    if (m_thumbnails) {
        if (const std::optional<QImage> known = m_thumbnails->cached(d.sha256)) {
            // A null image means the document is known to have no thumbnail, so it keeps the file
            // icon from then on.
            const QIcon icon = known->isNull() ? fileIcon(d.fileName) : thumbnailIcon(*known);
            m_icons.insert(d.sha256, icon);
            return icon;
        }
        Store* store = openStore();
        // request ignores a hash that has been asked for and not yet answered, so calling this on
        // every reload does not queue duplicates.
        if (store)
            m_thumbnails->request(d.sha256, store->filePath(d));
    }
    // The file icon stands in until the worker answers, and for good when there is no worker.
    return fileIcon(d.fileName);
}

void DocumentsPage::thumbnailReady(const QString& sha256, const QImage& image) {
    // Kept within bounds: a household browsing thousands of items keeps the recent ones.
    if (m_icons.size() > 4000)
        m_icons.clear();
    // Every listed row with this hash is updated; an answer for a hash no longer listed changes
    // nothing and is not cached.
    for (int i = 0; i < m_documents.size(); ++i) {
        const Document& d = m_documents[i];
        if (d.sha256 != sha256)
            continue;
        const QIcon icon = image.isNull() ? fileIcon(d.fileName) : thumbnailIcon(image);
        m_icons.insert(sha256, icon);
        // Row i of the grid is m_documents[i], as reload built them.
        if (QListWidgetItem* entry = m_grid->item(i))
            entry->setIcon(icon);
    }
}

Store* DocumentsPage::openStore() const {
    // Without a host there is no store, and the actions that need one stop.
    return m_host ? m_host->store(false) : nullptr;
}

std::optional<Document> DocumentsPage::selected() const {
    // The current row counts only while its entry is also selected, so a current entry left after
    // deselection enables nothing.
    const int row = m_grid ? m_grid->currentRow() : -1;
    if (row < 0 || row >= m_documents.size() || !m_grid->currentItem() ||
        !m_grid->currentItem()->isSelected())
        return std::nullopt;
    return m_documents[row];
}

void DocumentsPage::updateButtons() {
    const std::optional<Document> d = selected();
    // Open, Save a Copy, Caption and Kind, and Remove need a selection; Add and Scan stay enabled
    // and check for a saved item themselves.
    for (QPushButton* b : {m_open, m_saveCopy, m_details, m_remove}) b->setEnabled(d.has_value());
    // This button also needs a document whose file name the imaging layer recognises as a picture.
    m_usePicture->setEnabled(d && isPicture(*d));
}

bool DocumentsPage::isPicture(const Document& d) const {
    const QString suffix = QFileInfo(d.fileName).suffix();
    return imaging::FormatRegistry::instance().findForFile(d.fileName) ||
           suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
}

std::optional<qint64> DocumentsPage::itemForChange() {
    const std::optional<qint64> item = m_host ? m_host->currentItem() : std::nullopt;
    // An item that has not been saved has no id, and documents need one, so the user is told and
    // callers stop.
    if (!item)
        ui::dialogs().messageBox(ui::MessageKind::Information,
                                 tr("Save the item first: documents are kept with a saved item."),
                                 ui::Buttons::Ok);
    return item;
}

void DocumentsPage::addOne(Store& store, qint64 item, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    try {
        // The caption is the name without its last suffix: "report.final.pdf" gives
        // "report.final".
        store.add(item, path, QFileInfo(name).completeBaseName(), kindFor(name));
    } catch (const DuplicateError& e) {
        QString caption;
        for (const Document& d : store.documentsOf(item))
            if (d.id == e.existing())
                caption = d.caption;
        ui::dialogs().messageBox(ui::MessageKind::Information,
                                 tr("The file %1 is among the item's documents already, as "
                                    "\"%2\"; it was not added again.")
                                     .arg(QDir::toNativeSeparators(path), caption),
                                 ui::Buttons::Ok);
    } catch (const Error& e) {
        // Any other store error is shown for this file alone, and addFiles still goes on to the
        // next file.
        ui::dialogs().messageBox(ui::MessageKind::Warning, e.text(), ui::Buttons::Ok);
    }
}

int DocumentsPage::addFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return 0;
    const std::optional<qint64> item = itemForChange();
    if (!item)
        return 0;
    Store* store = m_host->store(true);
    if (!store)
        return 0;
    // The count added is how much the list grew: 3 before and 5 after gives 2, so duplicates and
    // failed files are not counted.
    const int before = store->documentsOf(*item).size();
    {
        // The wait cursor covers only the adding; its scope ends before the grid reloads.
        ui::WaitCursor wait;
        for (const QString& path : paths) addOne(*store, *item, path);
    }
    const int added = store->documentsOf(*item).size() - before;
    refresh();
    return added;
}

void DocumentsPage::AddClick() {
    // Checking first means the user is not asked for files that cannot be added; addFiles checks
    // again, and a cancelled dialog gives an empty list, which adds nothing.
    if (!itemForChange())
        return;
    ui::FileRequest request;
    request.caption = tr("Add Documents");
    request.filter = tr("All files (*)");
    addFiles(ui::dialogs().openFileNames(request));
}

void DocumentsPage::ScanClick() {
    const std::optional<qint64> item = itemForChange();
    if (!item)
        return;
    // The private folder is made once and lasts as long as the page; it holds scans, pastes and
    // opened copies.
    if (!m_private)
        m_private = std::make_unique<QTemporaryDir>();
    // The time stamp, to the second, keeps the names of scans apart.
    const QString name =
        QStringLiteral("scan-%1.tif")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = m_private->filePath(name);
    const int pages = pictures::ScanPages(window(), path);
    // Only a scan of at least one page is added.
    if (pages > 0) {
        if (Store* store = m_host->store(true)) {
            addOne(*store, *item, path);
            refresh();
        }
    }
    // The scan file is removed afterwards whether or not it was added.
    QFile::remove(path);
}

bool DocumentsPage::pasteFromClipboard() {
    // Returns false only when the clipboard holds no picture; true means the paste was handled,
    // even when no item could take it.
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return false;
    const std::optional<qint64> item = itemForChange();
    if (!item)
        return true;
    if (!m_private)
        m_private = std::make_unique<QTemporaryDir>();
    const QString name =
        QStringLiteral("picture-%1.png")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = m_private->filePath(name);
    QImageWriter writer(path, "png");
    // A failed write throws before anything reaches the store.
    if (!writer.write(image))
        throw Error(tr("The file %1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(path), writer.errorString()));
    if (Store* store = m_host->store(true)) {
        addOne(*store, *item, path);
        refresh();
    }
    QFile::remove(path);
    return true;
}

QString DocumentsPage::privateCopy(const Document& d) {
    if (!m_private)
        m_private = std::make_unique<QTemporaryDir>();
    // Once the temporary folder has failed, m_private keeps that state, so every later copy also
    // fails here.
    if (!m_private->isValid())
        throw Error(
            tr("No private folder can be made for the copy: %1.").arg(m_private->errorString()));
    Store* store = openStore();
    if (!store)
        throw Error(tr("The documents cannot be read."));
    // A folder per document, so that two documents of one name do not meet.
    const QString folder =
        m_private->filePath(QString::number(d.id) + QLatin1Char('-') + d.sha256.left(12));
    // The folder name is the id plus the first 12 hash characters, for example "17-3fa2b9c01d4e";
    // the folder is then limited to its owner.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser | QFileDevice::ExeUser);
    const QString target = folder + QLatin1Char('/') + safeFileName(d.fileName);
    // An existing copy is reused, since the id and hash fix its bytes, so opening a document twice
    // copies it once; the copy is made read-only for the program that opens it.
    if (!QFileInfo::exists(target)) {
        copyFile(store->filePath(d), target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    }
    return target;
}

void DocumentsPage::OpenClick() {
    const std::optional<Document> d = selected();
    if (!d)
        return;
    const QString path = privateCopy(*d);
    // The copy carries the document's own file name, so the desktop can choose a program by its
    // extension; a false result means none was started.
    if (!ui::shell().openUrl(QUrl::fromLocalFile(path)))
        ui::dialogs().messageBox(
            ui::MessageKind::Warning,
            tr("No program could be started to open %1.").arg(safeFileName(d->fileName)),
            ui::Buttons::Ok);
}

void DocumentsPage::SaveCopyClick() {
    const std::optional<Document> d = selected();
    Store* store = openStore();
    // Returns quietly without a selection or a store, and when the save dialog is cancelled.
    if (!d || !store)
        return;
    ui::FileRequest request;
    request.caption = tr("Save a Copy As");
    request.fileName = safeFileName(d->fileName);
    request.filter = tr("All files (*)");
    const QString target = ui::dialogs().saveFileName(request);
    if (target.isEmpty())
        return;
    ui::WaitCursor wait;
    // copyFile replaces an existing target only after the whole copy has been written.
    copyFile(store->filePath(*d), target);
}

void DocumentsPage::DetailsClick() {
    const std::optional<Document> d = selected();
    Store* store = openStore();
    if (!d || !store)
        return;
    QString caption = d->caption;
    Kind kind = d->kind;
    if (!editDetails(window(), caption, kind))
        return;
    // Only the fields that changed are written; the list reloads after any accepted dialog.
    if (caption != d->caption)
        store->setCaption(d->id, caption);
    if (kind != d->kind)
        store->setKind(d->id, kind);
    refresh();
}

void DocumentsPage::RemoveClick() {
    const std::optional<Document> d = selected();
    Store* store = openStore();
    if (!d || !store)
        return;
    // Any answer but Yes, including closing the box, keeps the document.
    if (ui::dialogs().messageBox(ui::MessageKind::Confirmation,
                                 tr("Remove the document \"%1\" from this item?").arg(d->caption),
                                 ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    store->remove(d->id);
    refresh();
}

void DocumentsPage::UsePictureClick() {
    const std::optional<Document> d = selected();
    if (!d || !isPicture(*d) || !m_host)
        return;
    // The imaging layer reads a picture by its file's extension, which the stored bytes lack.
    const QString path = privateCopy(*d);
    ui::WaitCursor wait;
    const imaging::Picture picture = imaging::readImage(path);
    m_host->setItemPicture(picture.toImage());
}

void DocumentsPage::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here; links that are not local files are filtered out
    // only at drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DocumentsPage::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    ui::guarded([this, paths] { addFiles(paths); });
}

bool DocumentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Paste and Delete are consumed on the grid, even when the clipboard holds no picture, so
        // the key goes no further.
        if (key->matches(QKeySequence::Paste)) {
            ui::guarded([this] { pasteFromClipboard(); });
            return true;
        }
        if (key->matches(QKeySequence::Delete)) {
            ui::guarded([this] { RemoveClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace documents
