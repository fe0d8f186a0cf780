#pragma once

// What a claim pack holds, gathered from the inventory before anything is written: the claimant,
// the loss, and for each item the values shown and claimed and the files that go with it. The
// pack's writers (the PDF, the CSV, the manifest) read only this, never the tables, so that they
// run off the GUI thread on a snapshot.

#include "documents/documentstore.h"
#include "platform/error/usererror.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace claims {

// A failure the user should read.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

struct Claimant {
    QString name;
    QString address;  // may hold several lines
    QString policyNumber;
    QString insurer;
};

// The value claimed for each item.
enum class Basis {
    OriginalCost,
    ReplacementCost,
    AppraisedValue,
    DepreciatedDoubleDecliningBalance,
    DepreciatedStraightLine,
    DepreciatedSumOfYears
};

// A file that goes into the pack with an item.
struct PackedDocument {
    documents::Document document;  // as the store lists it
    QString sourcePath;            // the store's file holding the bytes
    QString packPath;              // where it goes in the pack, "documents/<item>/<file>"
    bool isPicture = false;        // the imaging layer reads it
    bool isPdf = false;
};

struct ClaimItem {
    qint64 id = 0;  // the item's record id
    QString name, model, serialNumber, location, category;
    QDate purchased;                      // invalid when none
    std::optional<qint64> originalCents;  // none when the item has no cost
    std::optional<qint64> claimedCents;   // none when the basis gives no value for the item
    // Every field with a value, as "label: value" pairs in field order, in the user's forms
    // (money, dates, yes/no), the notes and the picture left out.
    QList<std::pair<QString, QString>> fields;
    QByteArray notes;           // the stored rich text of Notes, empty when none
    QByteArray appraisalNotes;  // the stored rich text of AppraisalNotes, empty when none
    QByteArray picture;         // the stored Graphic field, empty when none
    QList<PackedDocument> documents;
};

struct Claim {
    Claimant claimant;
    QDate lossDate;
    QDate prepared;
    Basis basis = Basis::OriginalCost;
    bool withDocuments = true;  // documents and pictures
    QList<ClaimItem> items;
    // Sums in integer cents of the items that have a value.
    qint64 totalOriginalCents = 0;
    qint64 totalClaimedCents = 0;
};

// Progress of a long write: done out of total steps; a writer checks cancelled() between steps
// and throws Cancelled when it is set.
struct Progress {
    std::function<void(qint64 done, qint64 total)> report;  // may be empty
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled() const { return cancel && cancel->load(); }
};

class Cancelled {};

}  // namespace claims
