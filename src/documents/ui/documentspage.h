#pragma once

// The item page "Documents": the current item's documents as a grid of thumbnails with caption
// and kind under each; adding by the file dialog (several at once), by dropping files, by pasting
// a picture and by scanning; opening with the desktop's viewer, saving a copy, removing, editing
// caption and kind, and making a picture document the item's own picture.
//
// The page lists the documents only while it shows: moving between items with the page hidden
// reads nothing. Thumbnails come from a cache and are made on a worker thread, so moving between
// items never decodes a picture or a PDF on the interface thread.

#include "documents/documentstore.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTemporaryDir;

namespace documents {

class Thumbnails;

// What the page needs of the main window.
class PageHost {
public:
    virtual ~PageHost() = default;
    // The record id of the item shown; nothing while no item is shown or the item shown is new
    // and not saved yet.
    virtual std::optional<qint64> currentItem() = 0;
    // The documents' store. With `create`, it is made when the household keeps none yet;
    // without, null then. Null too while no inventory is open.
    virtual Store* store(bool create) = 0;
    // Makes the image the item's own picture, as pasting it on the Picture page does; false
    // when the item cannot be edited now.
    virtual bool setItemPicture(const QImage& image) = 0;
};

class DocumentsPage : public QWidget {
    Q_OBJECT

public:
    explicit DocumentsPage(QWidget* parent = nullptr);
    ~DocumentsPage() override;

    void setHost(PageHost* host) { m_host = host; }
    // The item shown, or its documents, changed: listed again now while the page shows, else
    // when it is next shown.
    void refresh();
    // The page title with the item's name.
    void setItemName(const QString& name);

    // The commands of the page's buttons.
    void AddClick();
    void ScanClick();
    void OpenClick();
    void SaveCopyClick();
    void DetailsClick();
    void RemoveClick();
    void UsePictureClick();
    // A picture on the clipboard becomes a document of the item; false when there is none.
    bool pasteFromClipboard();
    // Adds the files as documents of the current item, telling the user of each that is not
    // added; returns how many were.
    int addFiles(const QStringList& paths);

    // The documents listed now, in the grid's order, and the thumbnails (made when the store is
    // first used; null before), for tools that watch the page.
    const QList<Document>& shown() const { return m_documents; }
    Thumbnails* thumbnails() const { return m_thumbnails.get(); }

signals:
    // A document was added from outside the page (a menu entry), so the page wants to be shown.
    void showRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void updateButtons();
    void ensureThumbnails(Store& store);
    void thumbnailReady(const QString& sha256, const QImage& image);
    QIcon iconFor(const Document& document);
    // The store as it is, none made: null while the household keeps no documents.
    Store* openStore() const;
    std::optional<Document> selected() const;
    // The item the commands work on, telling the user why there is none.
    std::optional<qint64> itemForChange();
    // A copy of the document's bytes under its own file name in the page's private folder.
    QString privateCopy(const Document& document);
    bool isPicture(const Document& document) const;
    void addOne(Store& store, qint64 item, const QString& path);

    PageHost* m_host = nullptr;
    QLabel* m_title = nullptr;
    QListWidget* m_grid = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_saveCopy = nullptr;
    QPushButton* m_details = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_usePicture = nullptr;
    QList<Document> m_documents;
    bool m_stale = true;
    std::unique_ptr<Thumbnails> m_thumbnails;
    QString m_thumbnailFolder;
    QHash<QString, QIcon> m_icons;  // by SHA-256, the thumbnails made into icons
    std::unique_ptr<QTemporaryDir> m_private;
};

}  // namespace documents
