#pragma once

// The snapshot of a claim, gathered from the items table and the documents store on the
// interface thread, for the pack's writers to read on another.

#include "claims/claim.h"

namespace table {
class Table;
}
namespace documents {
class Store;
}

namespace claims {

// What the user asked for, but the items.
struct Request {
    Claimant claimant;
    QDate lossDate;
    QDate prepared;
    Basis basis = Basis::OriginalCost;
    bool withDocuments = true;
};

// The claim of every record the cursor shows (only the marked ones when markedOnly), in the
// cursor's order: the fields in the user's forms, the values, the notes and, with documents, the
// picture and the documents with their places in the pack. The store may be null (no documents
// kept). The cursor ends on its last record; a pending edit is posted first.
Claim gather(table::Table& items, documents::Store* store, const Request& request,
             bool markedOnly = false);

}  // namespace claims
