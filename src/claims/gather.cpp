/*
 * Builds a Claim snapshot from the items table in two passes. The first pass scans the cursor's
 * shown records over non-blob columns. It stores each item at its position and reads the page
 * fields as label and value pairs. It also works out the original and claimed amounts in cents.
 * The second pass walks the positions in order, loads each item's notes and, with documents, its
 * picture and document list by record id, adds up the totals and appends the item. Field indexes
 * are looked up by name once; a field the table lacks gives no value.
 */
#include "claims/gather.h"

#include "claims/packnames.h"
#include "claims/valuation.h"
#include "core/translation.h"
#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "platform/imaging/formats.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "views/depreciation.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace claims {

namespace {

using inventory::Field;

// The fields an item's page shows, with the labels it shows them by, in field order; the notes,
// the picture and the times (shown with their dates) left out.
struct Labelled {
    Field field;
    const char* label;
    Field time = Field::ItemName;  // the time shown after a date, when not ItemName
};
// The order of this table is the order of each item's field list. Labels are translation keys that
// still carry their accelerator marks and colons.
const Labelled kLabelled[] = {
    {Field::ItemName, "Item Na&me:"},
    {Field::Model, "Model:"},
    {Field::SerialNo, "Serial No:"},
    {Field::Location, "Location:"},
    {Field::PurchaseMethod, "How Purchased:"},
    {Field::Category, "Category:"},
    {Field::DatePurchased, "Date Purchased:"},
    {Field::OriginalCost, "Original Cost:"},
    {Field::ReplaceCost, "Replacement Cost:"},
    {Field::Condition, "Condition:"},
    {Field::SalvageValue, "Salvage Value:"},
    {Field::Lifetime, "Lifetime (yrs):"},
    {Field::Paid, "Paid?"},
    {Field::Insured, "&Insured?"},
    {Field::WarrantyLife, "Warranty Life (Months):"},
    {Field::Quantity, "Qty:"},
    {Field::Weight, "Weight:"},
    {Field::Personal, "&Personal use?"},
    {Field::WherePurchased, "Purchased from:"},
    {Field::Owner, "Owner:"},
    {Field::Heir, "Heir:"},
    {Field::Marked, "M&ark item?"},
    {Field::AppraisedBy, "Appraised by:"},
    {Field::AppraisalDate, "Appraisal Date:"},
    {Field::AppraisalValue, "Appraised value:"},
    {Field::DateAdded, "Added:", Field::TimeAdded},
    {Field::DateChanged, "Changed:", Field::TimeChanged},
};

// A label as a line of text shows it: no accelerator mark, no closing colon.
QString plainLabel(const char* key) {
    // Translated before cleaning, so the marks and colon of a translated label are removed too.
    QString label = core::translate(QString::fromLatin1(key));
    // Removes an '&' that is not followed by another '&': "Item Na&me:" becomes "Item Name:", and
    // a doubled "&&" leaves a single '&'.
    label.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    label = label.trimmed();
    // Only a closing colon goes: "Lifetime (yrs):" becomes "Lifetime (yrs)", while "Paid?" keeps
    // its question mark.
    if (label.endsWith(u':'))
        label.chop(1);
    return label.trimmed();
}

// Holds one column index per field, set by gather from the table. A negative index marks a column
// the table lacks; has then reports no value.
struct Reader {
    int index[inventory::kFieldCount];
    QString yes, no;
    QString labels[inventory::kFieldCount];

    int at(Field f) const { return index[int(f)]; }
    bool has(const table::RawRecord& r, Field f) const { return at(f) >= 0 && !r.isNull(at(f)); }
    // Raw record text is read as UTF-8 bytes.
    QString text(const table::RawRecord& r, Field f) const {
        if (!has(r, f))
            return {};
        const QByteArrayView b = r.text(at(f));
        return QString::fromUtf8(b.data(), b.size());
    }
    std::optional<double> number(const table::RawRecord& r, Field f) const {
        return has(r, f) ? std::optional<double>(r.number(at(f))) : std::nullopt;
    }
    QDate date(const table::RawRecord& r, Field f) const {
        return has(r, f) ? r.date(at(f)) : QDate();
    }
    // The field as the user's forms write it; empty when it has no value.
    QString shown(const table::RawRecord& r, Field f) const {
        // Values are formatted by the field's declared type. Memo and graphic fields give empty
        // text, so they never reach an item's field list.
        if (!has(r, f))
            return {};
        const int i = at(f);
        switch (inventory::spec(f).type) {
            case table::FieldType::String:
                return text(r, f);
            case table::FieldType::Integer:
                return QString::number(r.integer(i));
            case table::FieldType::Float:
                return sys::formatFloat(r.number(i));
            case table::FieldType::Currency:
                return views::formatMoney(r.number(i));
            case table::FieldType::Boolean:
                // Any nonzero integer counts as true and shows the translated "Yes".
                return r.integer(i) != 0 ? yes : no;
            case table::FieldType::Date:
                return sys::formatShortDate(r.date(i));
            case table::FieldType::Time:
                return sys::formatLongTime(r.time(i));
            case table::FieldType::Memo:
            case table::FieldType::Graphic:
                break;
        }
        return {};
    }
};

// The suffix is compared in upper case: "scan.jpg" gives "JPG", which is checked against the image
// readers. BMP and ICO count as pictures even when no reader claims them.
bool isPicture(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    return imaging::FormatRegistry::instance().hasReader(suffix) ||
           suffix == QLatin1String("BMP") || suffix == QLatin1String("ICO");
}

}  // namespace

Claim gather(table::Table& items, documents::Store* store, const Request& request,
             bool markedOnly) {
    Claim claim;
    claim.claimant = request.claimant;
    claim.lossDate = request.lossDate;
    claim.prepared = request.prepared;
    claim.basis = request.basis;
    claim.withDocuments = request.withDocuments;

    Reader reader;
    QVector<int> scanned;
    // Only non-blob columns that the table has go to the scan. Notes and pictures are loaded
    // later, one item at a time by id.
    for (const inventory::FieldSpec& row : inventory::kFields) {
        reader.index[int(row.field)] = items.fieldIndex(inventory::fieldName(row.field));
        if (!table::isBlobType(row.type) && reader.index[int(row.field)] >= 0)
            scanned << reader.index[int(row.field)];
    }
    reader.yes = core::translate(QStringLiteral("Yes"));
    reader.no = core::translate(QStringLiteral("No"));
    // Labels are cleaned once per gather, not once per record.
    for (const Labelled& l : kLabelled) reader.labels[int(l.field)] = plainLabel(l.label);

    std::vector<ClaimItem> byPlace;
    std::vector<bool> taken;
    // place is the record's position in the cursor's order. Storing each item at its place lets
    // the second pass return them in that order.
    items.scanShown(scanned, [&](qsizetype place, const table::RawRecord& r) {
        // A record with no Marked column, a null value or zero is skipped when only marked items
        // are wanted. Its place stays untaken.
        if (markedOnly && !(reader.has(r, Field::Marked) && r.integer(reader.at(Field::Marked))))
            return;
        // The vector grows to the larger of place+1 and double its size: size 4 with place 4
        // becomes 8, and size 8 with place 20 becomes 21. taken grows with it so the two stay the
        // same size.
        if (std::size_t(place) >= byPlace.size()) {
            const std::size_t size = std::max(std::size_t(place) + 1, byPlace.size() * 2);
            byPlace.resize(size);
            taken.resize(size);
        }
        taken[std::size_t(place)] = true;
        ClaimItem& item = byPlace[std::size_t(place)];
        item.id = r.recordId();
        item.name = reader.text(r, Field::ItemName);
        item.model = reader.text(r, Field::Model);
        item.serialNumber = reader.text(r, Field::SerialNo);
        item.location = reader.text(r, Field::Location);
        item.category = reader.text(r, Field::Category);
        item.purchased = reader.date(r, Field::DatePurchased);
        // A field with empty shown text is left out. A date carries its time after a space, but
        // only when the time has a value; a time without a date is never shown.
        for (const Labelled& l : kLabelled) {
            QString value = reader.shown(r, l.field);
            if (value.isEmpty())
                continue;
            if (l.time != Field::ItemName && reader.has(r, l.time))
                value += u' ' + reader.shown(r, l.time);
            item.fields.append({reader.labels[int(l.field)], value});
        }

        ItemValues values;
        values.original = reader.number(r, Field::OriginalCost);
        values.replacement = reader.number(r, Field::ReplaceCost);
        values.appraised = reader.number(r, Field::AppraisalValue);
        // Missing amounts count as 0 for depreciation, while the original cost itself stays absent
        // for the claim.
        values.depreciation.cost = values.original.value_or(0);
        values.depreciation.salvage = reader.number(r, Field::SalvageValue).value_or(0);
        values.depreciation.lifetime = reader.number(r, Field::Lifetime).value_or(0);
        // The year as the depreciation page reads it back from the date it shows.
        const QDate shownPurchase = sys::parseShortDate(sys::formatShortDate(item.purchased));
        // An item with no usable purchase date leaves startYear at its default.
        if (shownPurchase.isValid())
            values.depreciation.startYear = shownPurchase.year();
        // The amount in cents is present only when the original cost has a value.
        item.originalCents = values.original ? toCents(*values.original) : std::nullopt;
        // May be absent; an absent claimed value adds nothing to the total.
        item.claimedCents = claimedCents(request.basis, values, request.lossDate);
    });

    // The counts are empty without a store or without documents. That empty result also keeps
    // store from being dereferenced below, since contains is then false.
    const QHash<qint64, int> counts =
        store && request.withDocuments ? store->countsByItem() : QHash<qint64, int>();
    const int notes = reader.at(Field::Notes);
    const int appraisalNotes = reader.at(Field::AppraisalNotes);
    const int picture = reader.at(Field::Graphic);
    for (std::size_t place = 0; place < byPlace.size(); ++place) {
        if (!taken[place])
            continue;
        ClaimItem& item = byPlace[place];
        // Blob columns are read by record id and column index after the scan, so the scan itself
        // never loads large values.
        item.notes = items.loadBlob(item.id, notes);
        item.appraisalNotes = items.loadBlob(item.id, appraisalNotes);
        if (request.withDocuments) {
            item.picture = items.loadBlob(item.id, picture);
            if (counts.contains(item.id)) {
                for (const documents::Document& d : store->documentsOf(item.id)) {
                    PackedDocument packed;
                    packed.document = d;
                    packed.sourcePath = store->filePath(d);
                    packed.isPicture = isPicture(d.fileName);
                    // The ".pdf" suffix test ignores case.
                    packed.isPdf = QFileInfo(d.fileName)
                                       .suffix()
                                       .compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
                    item.documents.append(packed);
                }
            }
        }
        // The totals add only the amounts that are present.
        if (item.originalCents)
            claim.totalOriginalCents += *item.originalCents;
        if (item.claimedCents)
            claim.totalClaimedCents += *item.claimedCents;
        // The item is moved out; byPlace is not read again.
        claim.items.append(std::move(item));
    }
    // Sets each document's place in the pack, naming document kinds by their translated names.
    placeDocuments(claim.items,
                   [](documents::Kind kind) { return core::translate(documents::kindName(kind)); });
    return claim;
}

}  // namespace claims
