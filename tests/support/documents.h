#pragma once

// Items with documents: a pinned item table in a temporary folder and the document store beside
// it (for targets that link belongo_documents).

#include "documents/documentstore.h"
#include "support/items.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace fixture {

class DocumentedItems : public PinnedItems {
public:
    // The store of the folder, opened (its index created) when first asked for.
    documents::Store& store() {
        if (!m_store)
            m_store = std::make_unique<documents::Store>(folder(), table.tableId());
        return *m_store;
    }

    // Adds a document of the kind to the item of that name; its bytes are its own, so that no
    // document is refused as a duplicate.
    void addDocument(const QString& item, documents::Kind kind) {
        if (!table.findKey({item}))
            qFatal("no item %s", qPrintable(item));
        const QString path = m_sources.filePath(QString::number(++m_added));
        QFile f(path);
        const QByteArray bytes = QByteArray::number(m_added) + ' ' + item.toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        f.close();
        store().add(table.recordId(), path, {}, kind);
    }

private:
    QTemporaryDir m_sources;
    std::unique_ptr<documents::Store> m_store;
    int m_added = 0;
};

}  // namespace fixture
