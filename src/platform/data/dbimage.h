#pragma once

#include "platform/data/datasource.h"

#include <QByteArray>
#include <QFrame>
#include <QImage>

namespace data {

// The picture of a Graphic field at its own size, centred in the box and cut off at its edges,
// never stretched or shrunk. Ctrl+C or Ctrl+Insert copies it to the clipboard; Ctrl+X or
// Shift+Delete cuts it (the field becomes empty); Ctrl+V or Shift+Insert puts the clipboard's
// picture in the field; Escape cancels the table's edit. A change goes to the record at once.
class DBImage : public QFrame, public BoundControl {
    Q_OBJECT

public:
    explicit DBImage(QWidget* parent = nullptr);

    // The picture shown (null when the field is empty or holds no readable picture).
    QImage image() const;

    void copyToClipboard() const;
    // Each returns false when the table could not be put into the edit state.
    bool cutToClipboard();
    bool pasteFromClipboard();
    // Puts the image in the field (a null image empties it).
    bool setImage(const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void decode() const;

    // The picture is read only when the box is seen: moving through records with the picture
    // page hidden reads no blobs.
    mutable QImage m_image;
    mutable bool m_stale = false;
};

}  // namespace data
