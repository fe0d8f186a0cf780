/*
 * Throws an ImagingError carrying the translated text for each common reading fault, so a reader
 * names a fault with one call that never returns. Also picks the darker entry of a two-colour
 * palette.
 */
#include "platform/imaging/bytes.h"

#include <QCoreApplication>

namespace imaging::detail {

void fail(const QString& text) {
    throw ImagingError(text);
}

void truncated() {
    fail(QCoreApplication::translate("imaging", "The picture file ends too early."));
}

void damagedPalette() {
    fail(QCoreApplication::translate("imaging", "The picture's palette is damaged."));
}

void damagedData() {
    fail(QCoreApplication::translate("imaging", "The picture's compressed data is damaged."));
}

void notA(const char* kind) {
    fail(QCoreApplication::translate("imaging", "The file is not a %1 picture.")
             .arg(QString::fromLatin1(kind)));
}

void unsupported(const char* kind) {
    fail(QCoreApplication::translate("imaging", "This kind of %1 picture cannot be read.")
             .arg(QString::fromLatin1(kind)));
}

int darkestIndex(const QImage& image) {
    const QList<QRgb> table = image.colorTable();
    // A table of zero or one entry has no choice to make, so index 0 is taken.
    if (table.size() < 2)
        return 0;
    return qGray(table[1]) < qGray(table[0]) ? 1 : 0;
}

}  // namespace imaging::detail
