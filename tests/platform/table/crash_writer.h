#pragma once

// What the crash writer stores for a record in its version v: every field follows from the name
// and the version, so a half-written record shows at once.

#include "platform/table/table.h"

#include <QCryptographicHash>

namespace crash {

inline QByteArray digest(const QString& name, int v) {
    return QCryptographicHash::hash((name + QLatin1Char('/') + QString::number(v)).toUtf8(),
                                    QCryptographicHash::Sha1);
}

inline QString location(const QString& name, int v) {
    return QString::fromLatin1(digest(name, v).toHex().left(30));
}

inline QByteArray picture(const QString& name, int v) {
    const QByteArray d = digest(name, v);
    const int size = 1000 + (quint8(d[0]) << 6);  // up to about 17 KB
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i) out[i] = d[i % d.size()] ^ char(i);
    return out;
}

inline QString notes(const QString& name, int v) {
    return QString(name + QLatin1Char(' ')).repeated(1 + v % 7);
}

inline void fill(table::Table& t, const QString& name, int v) {
    t.setValue(QStringLiteral("Model"), QStringLiteral("m"));
    t.setValue(QStringLiteral("Location"), location(name, v));
    t.setValue(QStringLiteral("Cost"), v * 1.5);
    t.setValue(QStringLiteral("Qty"), v);
    t.setValue(QStringLiteral("Warranty"), v % 1000);
    t.setValue(QStringLiteral("Notes"), notes(name, v));
    t.setValue(QStringLiteral("Graphic"), picture(name, v));
}

// Empty when the current record is whole, else what is wrong with it.
inline QString check(const table::Table& t) {
    const QString name = t.asString(QStringLiteral("ItemName"));
    const int v = int(t.asFloat(QStringLiteral("Qty")));
    if (t.asString(QStringLiteral("Model")) != QLatin1String("m"))
        return name + QStringLiteral(": model");
    if (t.asString(QStringLiteral("Location")) != location(name, v))
        return name + QStringLiteral(": location");
    if (t.asFloat(QStringLiteral("Cost")) != v * 1.5)
        return name + QStringLiteral(": cost");
    if (t.asInteger(QStringLiteral("Warranty")) != v % 1000)
        return name + QStringLiteral(": warranty");
    if (t.asString(QStringLiteral("Notes")) != notes(name, v))
        return name + QStringLiteral(": notes");
    if (t.asBlob(QStringLiteral("Graphic")) != picture(name, v))
        return name + QStringLiteral(": picture");
    return {};
}

}  // namespace crash
