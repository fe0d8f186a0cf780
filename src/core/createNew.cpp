#include "createNew.h"

#include "core/translation.h"
#include "platform/system/folders.h"

#include <QDir>
#include <QFileInfo>

namespace core {

using table::FieldType;

table::TableDef ItemsTableDef(bool withDefaults) {
    struct F {
        const char* name;
        FieldType type;
        int size;
    };
    static const F fields[] = {
        {"ItemName", FieldType::String, 30},
        {"Model", FieldType::String, 30},
        {"SerialNo", FieldType::String, 30},
        {"Location", FieldType::String, 30},
        {"PurchaseMethod", FieldType::String, 20},
        {"Category", FieldType::String, 30},
        {"DatePurchased", FieldType::Date, 0},
        {"OriginalCost", FieldType::Currency, 0},
        {"ReplaceCost", FieldType::Currency, 0},
        {"Condition", FieldType::String, 30},
        {"SalvageValue", FieldType::Currency, 0},
        {"Lifetime", FieldType::Float, 0},
        {"Paid", FieldType::Boolean, 0},
        {"Insured", FieldType::Boolean, 0},
        {"WarrantyLife", FieldType::Integer, 0},
        {"Quantity", FieldType::Float, 0},
        {"Weight", FieldType::Float, 0},
        {"Personal", FieldType::Boolean, 0},
        {"WherePurchased", FieldType::String, 30},
        {"Owner", FieldType::String, 40},
        {"Heir", FieldType::String, 40},
        {"Marked", FieldType::Boolean, 0},
        {"Notes", FieldType::Memo, 0},
        {"Graphic", FieldType::Graphic, 0},
        {"AppraisedBy", FieldType::String, 40},
        {"AppraisalNotes", FieldType::Memo, 0},
        {"AppraisalDate", FieldType::Date, 0},
        {"AppraisalValue", FieldType::Currency, 0},
        {"DateAdded", FieldType::Date, 0},
        {"TimeAdded", FieldType::Time, 0},
        {"DateChanged", FieldType::Date, 0},
        {"TimeChanged", FieldType::Time, 0},
    };
    table::TableDef def;
    for (const F& f : fields) {
        table::FieldDef fd;
        fd.name = QString::fromLatin1(f.name);
        fd.type = f.type;
        fd.size = f.size;
        fd.required = fd.name == QLatin1String("ItemName");
        def.fields.append(fd);
    }
    if (withDefaults) {
        for (table::FieldDef& fd : def.fields) {
            if (fd.name == QLatin1String("Insured") || fd.name == QLatin1String("Marked"))
                fd.defaultValue = QStringLiteral("False");
            else if (fd.name == QLatin1String("Personal"))
                fd.defaultValue = QStringLiteral("True");
        }
    }
    table::IndexDef primary;
    primary.fields = QStringList{QStringLiteral("ItemName"), QStringLiteral("Model")};
    primary.primary = primary.unique = primary.caseInsensitive = true;
    table::IndexDef location;
    location.name = QStringLiteral("LocationIndex");
    location.fields = QStringList{QStringLiteral("Location")};
    location.caseInsensitive = true;
    table::IndexDef cost;
    cost.name = QStringLiteral("CostIndex");
    cost.fields = QStringList{QStringLiteral("OriginalCost")};
    cost.descending = true;
    def.indexes = {primary, location, cost};
    return def;
}

QVector<table::files::MovedFile> CreateNewDataset() {
    const QString folder = sys::exeFolder();
    const QString name = QString::fromLatin1(kItemsTable);
    // An existing data file, whole or broken, is never touched.
    if (table::files::exists(folder, name))
        return {};
    // Index and blob files without their data file still hold every note and picture.
    const QVector<table::files::MovedFile> kept = table::files::setAside(folder, name);
    try {
        table::files::create(folder, name, ItemsTableDef(false));
        table::files::restructure(folder, name, ItemsTableDef(true));
    } catch (const table::Error& e) {
        if (kept.isEmpty())
            throw;
        throw table::Error(e.text() + QStringLiteral("\n\n") + KeptFilesNote(kept));
    }
    return kept;
}

QString KeptFilesNote(const QVector<table::files::MovedFile>& kept) {
    QStringList lines;
    for (const table::files::MovedFile& f : kept)
        lines << QStringLiteral("%1  \u2192  %2")
                     .arg(QFileInfo(f.from).fileName(), QFileInfo(f.to).fileName());
    const QString folder = kept.isEmpty() ? sys::exeFolder() : QFileInfo(kept.first().from).path();
    return translate(QStringLiteral("Files of the earlier data in %1 were not replaced but kept "
                                    "under new names:\n%2\nTo get the earlier items back, "
                                    "restore a backup with File | Restore Data."))
        .arg(QDir::toNativeSeparators(folder), lines.join(QLatin1Char('\n')));
}

}  // namespace core
