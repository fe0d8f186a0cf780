#include "claims/packnames.h"

#include <QFileInfo>
#include <QSet>

namespace claims {

QString packName(const QDate& date) {
    return QStringLiteral("Claim ") + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString safeFileName(const QString& name) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // Control characters and reserved characters become "_", other blanks a plain space;
        // simplified() then trims and collapses runs of them.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c))
            out += u'_';
        else if (c.isSpace())
            out += u' ';
        else
            out += c;
    }
    out = out.simplified();
    if (out.size() > 80)
        out.truncate(out.at(79).isHighSurrogate() ? 79 : 80);
    while (!out.isEmpty() && (out.front() == u'.' || out.front() == u' ')) out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u'.' || out.back() == u' ')) out.chop(1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

namespace {

// The name with " (n)" before its extension, the first one not taken yet (letter case aside).
QString unique(QSet<QString>& taken, const QString& base, const QString& extension) {
    QString name = base + extension;
    // Compared case-folded, so with "Lamp" and "Lamp (2)" taken, "LAMP" becomes "LAMP (3)".
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
        name = base + QStringLiteral(" (%1)").arg(n) + extension;
    taken.insert(name.toCaseFolded());
    return name;
}

}  // namespace

void placeDocuments(QList<ClaimItem>& items,
                    const std::function<QString(documents::Kind)>& kindName) {
    QSet<QString> folders;
    for (ClaimItem& item : items) {
        if (item.documents.isEmpty())
            continue;
        const QString folder = unique(folders, safeFileName(item.name), {});
        QSet<QString> files;
        for (PackedDocument& d : item.documents) {
            const QFileInfo original(d.document.fileName);
            // Only the last suffix is kept: "scan.tar.gz" gives ".gz".
            const QString suffix = safeFileName(original.suffix());
            const QString extension =
                original.suffix().isEmpty() ? QString() : QStringLiteral(".") + suffix;
            // A caption of only blanks counts as none.
            const QString caption = d.document.caption.trimmed().isEmpty()
                                        ? original.completeBaseName()
                                        : d.document.caption;
            const QString base =
                safeFileName(item.name + QStringLiteral(" - ") + kindName(d.document.kind) +
                             QStringLiteral(" - ") + caption);
            d.packPath =
                QStringLiteral("documents/") + folder + u'/' + unique(files, base, extension);
        }
    }
}

}  // namespace claims
