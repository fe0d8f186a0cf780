#pragma once

// The claim pack's document, claim.pdf.

#include "claims/claim.h"

#include <QString>

namespace claims {

// Writes the claim to path as a PDF: a cover page (claimant, policy, insurer, date of loss, date
// prepared, number of items, the totals); a summary table of every item (name, model, serial
// number, location, category, date purchased, original cost, the claimed value, number of
// documents) with each page's total carried forward to the next and the grand total at its end;
// then each item on a page of its own (or several): every field that has a value, the notes and
// appraisal notes as rich text, the item's picture and every picture document scaled to the page,
// each PDF document's pages rendered in, and the name, size and SHA-256 of any other file. The
// outline has an entry per item; the title and author are set; the text can be searched.
//
// Runs on any thread. Reports progress per item; throws Cancelled when the progress says so and
// Error when the file cannot be written. What it wrote is left for the caller to remove.
void writeClaimPdf(const Claim& claim, const QString& path, const Progress& progress = {});

}  // namespace claims
