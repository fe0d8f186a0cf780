#pragma once

// The names of the files a claim pack holds.

#include "claims/claim.h"

#include <QDate>
#include <QString>

namespace claims {

// The pack's name for the date: "Claim 2024-06-12".
QString packName(const QDate& date);

// A name any common file system takes: characters that name folders or devices, control
// characters and leading or trailing dots and blanks replaced or dropped, at most 80 characters;
// "_" when nothing is left.
QString safeFileName(const QString& name);

// Gives every document of the items its place in the pack, "documents/<item>/<file>": the item's
// folder named after the item, the file after the item, the kind and the caption (the original
// file's name when it has no caption) with the original extension. Names that would clash, even
// in letter case alone, are numbered "Name (2)". kindName gives the kind's name in the pack.
void placeDocuments(QList<ClaimItem>& items,
                    const std::function<QString(documents::Kind)>& kindName);

}  // namespace claims
