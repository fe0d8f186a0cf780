#pragma once

// Writing a claim pack: the folder "Claim YYYY-MM-DD" (or one zip file of the same tree) holding
// claim.pdf, items.csv, the documents under documents/<item>/ and manifest.sha256, which lists
// every other file in the form `sha256sum -c` checks.
//
// The pack is written under a temporary name in the target folder and takes its name only when
// it is whole; a pack of that name already there is never replaced, the new one is numbered
// ("Claim 2024-06-12 (2)"). Cancel or any failure removes everything written.

#include "claims/claim.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace claims {

// Writes claim.pdf; the pack passes claims::writeClaimPdf, tests their own.
using PdfWriter = std::function<void(const Claim&, const QString& path, const Progress&)>;

enum class PackForm { Folder, Zip };

// The texts a pack's files and failures carry, made on the interface thread (the translation
// table is read there only) for a writer running on another.
struct PackTexts {
    QStringList columns;   // the CSV's header: the summary table's columns
    QString cannotCreate;  // %1 the file or folder, %2 the reason
    QString cannotWrite;   // %1, %2 the same
    QString cannotRead;    // %1 the document's file name, %2 the item, %3 the reason
    QString cannotRename;  // %1 the temporary name, %2 the pack's name, %3 the reason
};
// The texts in the language in force; call on the interface thread.
PackTexts packTexts();

// The summary table as the CSV holds it: the header, then one line per item with its name, model,
// serial number, location, category, date purchased (short date form), original cost and claimed
// value (in units with two decimals and the formats' decimal separator, so that a spreadsheet
// totals them; empty where there is none) and number of documents in the pack.
QByteArray itemsCsv(const Claim& claim, const PackTexts& texts);

// Writes the pack into the target folder and returns the path of the folder or zip file made.
// Runs on any thread; reports progress over the whole pack and throws Cancelled when asked to
// stop, Error on a failure; either way nothing of the pack is left.
QString writePack(const Claim& claim, const QString& targetFolder, PackForm form,
                  const PdfWriter& writePdf, const PackTexts& texts, const Progress& progress = {});

}  // namespace claims
