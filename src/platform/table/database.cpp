/*
 * Opens a table kept as SQLite files (a data file, plus a catalogue file attached as "cat" for the
 * split layout and a blobs file attached as "blb"), checks that they belong together, and reads
 * and writes its records. acquire shares one Database per data file across the process through a
 * registry of weak pointers. Opening runs openFiles, then openChecked, which reads the catalogue
 * into a Schema, checks the records table against it and takes an exclusive lock. Values pass
 * through convertValue on the way in, bindField into SQL, and RawRows on the way out. Writes go
 * through statements cached by SQL text or by changed-field mask, inside a WriteScope that commits
 * or rolls back.
 */
#include "database.h"

#include "platform/system/clock.h"
#include "platform/system/formatsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <map>
#include <variant>

namespace table {

namespace {

// The catalogue format this code writes: openChecked refuses files above it, and files below it
// unless the caller allows an older format.
constexpr int kFormatVersion = 1;
// The stored forms: a date is 10 characters and a time 12, the exact widths the fast paths below
// check for.
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss.zzz");

// A function-local static, built on first use. It holds weak pointers so the registry never keeps
// a Database alive; expired entries are pruned by the destructor, or overwritten by acquire.
std::map<QString, std::weak_ptr<Database>>& registry() {
    static std::map<QString, std::weak_ptr<Database>> map;
    return map;
}

// canonicalFilePath resolves links and "..", so two spellings of one file share a key. It is empty
// for a file that does not exist, and then the absolute path is used.
QString registryKey(const Paths& p) {
    const QFileInfo info(p.dat);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The message starts with "The table ", as does the one from inUse. attach lets such errors
// through unchanged and rewrites any other Error, so these texts must keep that start.
[[noreturn]] void cannotOpen(const Paths& p, const QString& why) {
    throw Error(QCoreApplication::translate("table", "The table %1 in %2 cannot be opened: %3.")
                    .arg(p.label, QDir::toNativeSeparators(p.folder), why));
}

// Thrown as LockedError rather than through cannotOpen, so that a caller can tell files held by
// another program apart from damaged ones.
[[noreturn]] void inUse(const Paths& p) {
    throw LockedError(
        QCoreApplication::translate("table", "The table %1 in %2 is in use by another program.")
            .arg(p.label, QDir::toNativeSeparators(p.folder)));
}

// A journal that is not its file's own is renamed, never deleted: it may be the only copy of
// another table's unfinished write. When one journal of the table is foreign, the others came
// with it (a commit across the files journals each of them), so all go aside together.
void setAsideForeignJournals(const Paths& p) {
    // The role is what each file's journal is checked against. The catalogue and blobs files are
    // absent in some layouts, and isRegularFile skips them.
    const QPair<QString, QString> files[] = {{p.dat, QStringLiteral("data")},
                                             {p.idx, QStringLiteral("catalogue")},
                                             {p.blb, QStringLiteral("blobs")}};
    // hot gathers every hot journal, foreign or not, because one foreign journal means the others
    // go too. why keeps only the first foreign reason found.
    QStringList hot;
    QString why;
    for (const auto& [path, role] : files) {
        if (!sql::isRegularFile(path))
            continue;
        const sql::JournalCheck check = sql::checkJournal(path, role);
        if (!check.hot)
            continue;
        // The journal's name is its file's path with "-journal" appended, the rollback-journal
        // naming SQLite uses.
        hot << path + QStringLiteral("-journal");
        if (why.isEmpty() && !check.foreign.isEmpty())
            why = QStringLiteral("%1: %2").arg(
                QFileInfo(path).fileName() + QStringLiteral("-journal"), check.foreign);
    }
    // When no journal is foreign, hot journals stay where they are, for SQLite to roll back into
    // their own files when they are opened.
    if (why.isEmpty())
        return;
    // The stamp has one-second resolution, so two set-asides within a second can produce the same
    // name.
    const QString stamp = sys::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString& journal : hot) {
        QString target = journal + QStringLiteral(".foreign-") + stamp;
        // The counter starts at 2 for a taken name: the first clash gives
        // "…-journal.foreign-<stamp>-2", the next "-3".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = journal + QStringLiteral(".foreign-%1-%2").arg(stamp).arg(n);
        // A foreign journal cannot stay beside the file, since SQLite plays a hot journal back
        // into the file it sits next to. If it cannot be renamed, the open stops.
        if (!QFile::rename(journal, target))
            cannotOpen(
                p, QCoreApplication::translate(
                       "table", "the journal %1 does not belong to it and cannot be moved aside")
                       .arg(QFileInfo(journal).fileName()));
        // Each move records the journal's old and new names and the reason. The list lasts for the
        // whole process.
        movedJournalList().append({journal, target, why});
    }
}

// Run once the files are open and locked: every hot journal has been rolled back or set aside
// by then, so no journal still names a super-journal.
void removeStaleSuperJournals(const Paths& p) {
    // Matches the files superJournals finds, named after the data file with "-mj".
    for (const QString& path : superJournals(p)) QFile::remove(path);
}

// Reads exactly n ASCII digits: "0930" with n 4 gives 930. Any non-digit gives -1, so a QDate or
// QTime built from the result is invalid rather than wrong.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The stored forms are written by this engine, so they are read without a general parser.
QDate parseIsoDate(QByteArrayView b) {
    // The fast path applies only to the exact "yyyy-MM-dd" shape, with dashes at 4 and 7. Any
    // other text goes to QDate::fromString with the same form, which decides whether it is valid.
    if (b.size() != 10 || b[4] != '-' || b[7] != '-')
        return QDate::fromString(QString::fromLatin1(b), kDateForm);
    return QDate(digits(b.constData(), 4), digits(b.constData() + 5, 2),
                 digits(b.constData() + 8, 2));
}

// The same for "HH:mm:ss.zzz": 12 characters, with separators at 2, 5 and 8.
QTime parseIsoTime(QByteArrayView b) {
    if (b.size() != 12 || b[2] != ':' || b[5] != ':' || b[8] != '.')
        return QTime::fromString(QString::fromLatin1(b), kTimeForm);
    return QTime(digits(b.constData(), 2), digits(b.constData() + 3, 2),
                 digits(b.constData() + 6, 2), digits(b.constData() + 9, 3));
}

// Writes the last n digits of v from the right, zero-padded: v 7 with n 2 gives "07". Higher
// digits are lost, so callers keep v in range.
void putDigits(char* p, int v, int n) {
    for (int i = n - 1; i >= 0; --i, v /= 10) p[i] = char('0' + v % 10);
}

// The stored forms, written without a general formatter: they are written for every stamp.
QByteArray isoDate(const QDate& d) {
    // Years outside 1 to 9999 do not fit four digits. An invalid date's year falls outside that
    // range too, so it also takes QDate's own formatter.
    if (d.year() < 1 || d.year() > 9999)
        return d.toString(kDateForm).toUtf8();
    // Pre-filled with '-', so positions 4 and 7 keep the dashes that putDigits does not overwrite.
    QByteArray b(10, '-');
    putDigits(b.data(), d.year(), 4);
    putDigits(b.data() + 5, d.month(), 2);
    putDigits(b.data() + 8, d.day(), 2);
    return b;
}

// The components of an invalid time would not fit the fixed form, so such a time goes to QTime's
// formatter.
QByteArray isoTime(const QTime& t) {
    if (!t.isValid())
        return t.toString(kTimeForm).toUtf8();
    // Pre-filled with ':', which leaves the colons at 2 and 5. Position 8 then gets the point
    // before the milliseconds.
    QByteArray b(12, ':');
    putDigits(b.data(), t.hour(), 2);
    putDigits(b.data() + 3, t.minute(), 2);
    putDigits(b.data() + 6, t.second(), 2);
    b[8] = '.';
    putDigits(b.data() + 9, t.msec(), 3);
    return b;
}

}  // namespace

// The name is trimmed and a ".dat" suffix of any case is dropped, so "Parts.DAT" and " Parts "
// both give the stem "Parts" and the files Parts.dat, Parts.idx and Parts.blb in folder.
Paths pathsFor(const QString& folder, const QString& tableName) {
    Paths p;
    p.folder = folder;
    QString stem = tableName.trimmed();
    if (stem.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        stem.chop(4);
    p.stem = stem;
    const QDir dir(folder);
    p.dat = dir.filePath(stem + QStringLiteral(".dat"));
    p.idx = dir.filePath(stem + QStringLiteral(".idx"));
    p.blb = dir.filePath(stem + QStringLiteral(".blb"));
    p.label = stem + QStringLiteral(".dat");
    return p;
}

// Process-wide. setAsideForeignJournals appends to it, and nothing in this file clears it.
QVector<files::MovedJournal>& movedJournalList() {
    static QVector<files::MovedJournal> moved;
    return moved;
}

// QDir name filters match regardless of case unless told otherwise, so startsWith checks the exact
// prefix again. Hidden is passed so that hidden files are listed too.
QStringList superJournals(const Paths& p) {
    QStringList out;
    const QDir dir(p.folder);
    const QString prefix = QFileInfo(p.dat).fileName() + QStringLiteral("-mj");
    for (const QFileInfo& fi :
         dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (fi.fileName().startsWith(prefix) && sql::isRegularFile(fi.filePath()))
            out << fi.filePath();
    return out;
}

// The column that holds the folded copy of a text field in a case-insensitive index, e.g. "Name"
// gives "_ci_Name". It cannot clash with a field, because validate requires field names to start
// with a letter.
QString foldColumn(const QString& field) {
    return QStringLiteral("_ci_") + field;
}

// Returns the first primary index, or -1 when there is none. validate allows at most one.
int Schema::primaryIndex() const {
    for (int i = 0; i < def.indexes.size(); ++i)
        if (def.indexes[i].primary)
            return i;
    return -1;
}

// An empty name means the primary index, whatever it is called. Other names match regardless of
// case; an unknown name gives -1.
int Schema::indexByName(const QString& name) const {
    if (name.isEmpty())
        return primaryIndex();
    for (int i = 0; i < def.indexes.size(); ++i)
        if (def.indexes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Throws Error with a readable message at the first rule broken. readCatalogue wraps that message
// as a damaged catalogue.
void validate(const TableDef& def) {
    // A letter first, then letters, digits and underscores. This keeps names safe to build into
    // SQL and apart from the "_ci_" fold columns.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (def.fields.isEmpty())
        throw Error(QCoreApplication::translate("table", "A table needs at least one field."));
    // Field masks hold field i in bit i of a quint64, so 64 fields is the limit; a shift by 64
    // would be undefined.
    if (def.fields.size() > 64)
        throw Error(QCoreApplication::translate("table", "A table can have at most 64 fields."));
    QSet<QString> names;
    bool blobs = false;
    for (const FieldDef& f : def.fields) {
        if (!identifier.match(f.name).hasMatch())
            throw Error(QCoreApplication::translate("table", "\"%1\" is not a valid field name.")
                            .arg(f.name));
        // Names are compared lower-cased, so "Name" and "NAME" clash, just as byName and index
        // lookups ignore case.
        if (names.contains(f.name.toLower()))
            throw Error(
                QCoreApplication::translate("table", "The field %1 is defined twice.").arg(f.name));
        names.insert(f.name.toLower());
        if (f.type == FieldType::String && f.size <= 0)
            throw Error(QCoreApplication::translate("table", "The text field %1 needs a size.")
                            .arg(f.name));
        if (isBlobType(f.type))
            blobs = true;
        // The result is discarded: the call only makes a default the field's type cannot hold
        // throw the same Error as a bad value would.
        if (f.defaultValue.isValid() && !f.defaultValue.isNull())
            convertValue(f, f.defaultValue);
    }
    // A single-file table has no blobs file to attach.
    if (def.singleFile && blobs)
        throw Error(QCoreApplication::translate(
            "table", "A single-file table cannot hold memo or graphic fields."));
    int primaries = 0;
    QSet<QString> indexNames;
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary)
            ++primaries;
        // The primary index is exempt from the name rule, since it is found by the empty name. Its
        // name still counts toward duplicates.
        if (!ix.primary && !identifier.match(ix.name).hasMatch())
            throw Error(QCoreApplication::translate("table", "\"%1\" is not a valid index name.")
                            .arg(ix.name));
        if (indexNames.contains(ix.name.toLower()))
            throw Error(QCoreApplication::translate("table", "The index %1 is defined twice.")
                            .arg(ix.name));
        indexNames.insert(ix.name.toLower());
        if (ix.fields.isEmpty())
            throw Error(
                QCoreApplication::translate("table", "The index %1 has no fields.").arg(ix.name));
        for (const QString& name : ix.fields) {
            // Index fields are matched to fields regardless of case.
            auto it = std::find_if(def.fields.begin(), def.fields.end(), [&](const FieldDef& f) {
                return f.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == def.fields.end())
                throw Error(
                    QCoreApplication::translate("table", "The index %1 names the unknown field %2.")
                        .arg(ix.name, name));
            // Memo and graphic fields are not columns of main.records but of blb.blobs, so no
            // index over records can cover them.
            if (isBlobType(it->type))
                throw Error(QCoreApplication::translate(
                                "table", "The memo or graphic field %1 cannot be indexed.")
                                .arg(name));
        }
    }
    // Counted across the whole loop, so the error appears only after every index has passed the
    // per-index checks.
    if (primaries > 1)
        throw Error(
            QCoreApplication::translate("table", "A table can have only one primary index."));
}

// Case-sensitive: it compares raw UTF-16 units, unlike byName, which holds lower-cased keys.
int Schema::exactField(const QString& name) const {
    const qsizetype size = name.size();
    for (int i = 0; i < def.fields.size(); ++i) {
        const QString& field = def.fields[i].name;
        if (field.size() == size && std::memcmp(field.constData(), name.constData(),
                                                std::size_t(size) * sizeof(QChar)) == 0)
            return i;
    }
    return -1;
}

// Splits the fields into data fields, in order, which are the columns of main.records, and blob
// fields. For fields Name (String), Photo (Graphic) and Qty (Integer), this gives dataFields [0,
// 2], blobFields [1], loadColumn [0, -1, 1] and a dataMask of 0b101. folded marks String fields in
// any case-insensitive index.
Schema makeSchema(const TableDef& def) {
    Schema s;
    s.def = def;
    const int n = int(def.fields.size());
    s.loadColumn.fill(-1, n);
    s.folded.fill(false, n);
    for (int i = 0; i < n; ++i) {
        s.byName.insert(def.fields[i].name.toLower(), i);
        if (isBlobType(def.fields[i].type)) {
            s.blobFields.append(i);
        } else {
            // loadColumn maps a field to its position among the data columns. That is also its
            // column in m_loadSql's result, and -1 for a blob field.
            s.loadColumn[i] = int(s.dataFields.size());
            s.dataFields.append(i);
            s.dataMask |= quint64(1) << i;
        }
    }
    s.nullValues.resize(n);
    for (const IndexDef& ix : def.indexes) {
        if (!ix.caseInsensitive)
            continue;
        for (const QString& name : ix.fields) {
            // Index field names are looked up lower-cased. A non-text field in a case-insensitive
            // index gets no fold column.
            const int f = s.byName.value(name.toLower(), -1);
            if (f >= 0 && def.fields[f].type == FieldType::String)
                s.folded[f] = true;
        }
    }
    return s;
}

// Returns a null QVariant for "no value" (invalid, null, empty text, or an empty date or time),
// otherwise a value of the field's own type. It throws Error when the value cannot be read as that
// type.
QVariant convertValue(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    // An invalid date or time is how Qt spells an empty one.
    if ((value.typeId() == QMetaType::QDate && !value.toDate().isValid()) ||
        (value.typeId() == QMetaType::QTime && !value.toTime().isValid()) ||
        (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid()))
        return {};
    // Declared to return QVariant only so that "return bad();" compiles in each branch; it always
    // throws.
    const auto bad = [&]() -> QVariant {
        throw Error(
            QCoreApplication::translate("table", "'%1' is not a valid value for the field %2.")
                .arg(value.toString(), field.name));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    // Empty text means no value for every type, so clearing a number field with "" gives null
    // instead of an error.
    if (isText && text.isEmpty())
        return {};
    switch (field.type) {
        case FieldType::String: {
            QString s = value.toString();
            if (s.isEmpty())
                return {};
            // Example: size 3 with "ab" plus a character outside the basic plane is 4 units. keep
            // is 3, unit 2 is a high surrogate and unit 3 a low one, so keep drops to 2 and "ab"
            // remains. s.size() > field.size guarantees that s.at(keep) exists.
            if (s.size() > field.size) {
                // The size counts UTF-16 units, as the edit boxes do; a character outside the basic
                // plane that would be split goes whole, since half of it is no text at all.
                qsizetype keep = field.size;
                if (keep > 0 && s.at(keep - 1).isHighSurrogate() && s.at(keep).isLowSurrogate())
                    --keep;
                s.truncate(keep);
            }
            return s;
        }
        case FieldType::Integer: {
            bool ok = false;
            qlonglong v = 0;
            if (isText) {
                // Trimmed text parsed in base 10; "12x" fails.
                v = text.trimmed().toLongLong(&ok);
            } else if (value.typeId() == QMetaType::Double) {
                const double d = value.toDouble();
                // The range is checked before rounding, since llround of an out-of-range value has
                // no defined result. NaN fails both comparisons. llround rounds halves away from
                // zero: 2.5 gives 3 and -2.5 gives -3.
                ok = d >= -2147483648.0 && d <= 2147483647.0;
                v = qlonglong(std::llround(d));
            } else {
                v = value.toLongLong(&ok);
            }
            // The stored value must fit an int: text "3000000000" parses as a qlonglong but is
            // rejected here.
            if (!ok || v < INT_MIN || v > INT_MAX)
                return bad();
            return int(v);
        }
        case FieldType::Float:
        case FieldType::Currency: {
            double d = 0;
            bool ok = false;
            // parseFloat accepts the formats' decimal separator or a point. Infinities and NaN are
            // rejected in either path.
            if (isText)
                ok = sys::parseFloat(text, &d);
            else
                d = value.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return bad();
            return d;
        }
        case FieldType::Boolean: {
            if (isText) {
                const QString t = text.trimmed();
                if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    return true;
                if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    return false;
                return bad();
            }
            if (value.typeId() == QMetaType::Bool)
                return value.toBool();
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                return bad();
            return d != 0;
        }
        // Text is tried in the stored form first, then in the user's short date format. Any other
        // type, such as an int, leaves d invalid and is rejected.
        case FieldType::Date: {
            QDate d;
            if (value.typeId() == QMetaType::QDate)
                d = value.toDate();
            else if (value.typeId() == QMetaType::QDateTime)
                d = value.toDateTime().date();
            else if (isText) {
                d = QDate::fromString(text.trimmed(), kDateForm);
                if (!d.isValid())
                    d = sys::parseShortDate(text);
            }
            if (!d.isValid())
                return bad();
            return d;
        }
        // As for dates: the stored "HH:mm:ss.zzz" form first, then the user's long time format.
        case FieldType::Time: {
            QTime t;
            if (value.typeId() == QMetaType::QTime)
                t = value.toTime();
            else if (value.typeId() == QMetaType::QDateTime)
                t = value.toDateTime().time();
            else if (isText) {
                t = QTime::fromString(text.trimmed(), kTimeForm);
                if (!t.isValid())
                    t = sys::parseLongTime(text);
            }
            if (!t.isValid())
                return bad();
            return t;
        }
        // Text is kept as its UTF-8 bytes, which displayText decodes back. An empty result is
        // stored as no value.
        case FieldType::Memo:
        case FieldType::Graphic: {
            QByteArray b = isText ? text.toUtf8() : value.toByteArray();
            if (b.isEmpty())
                return {};
            return b;
        }
    }
    // Reached only for a type value outside the cases above.
    return bad();
}

namespace {

// The same words convertValue reads back, ignoring case.
QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

// Text for a converted value in the user's formats: up to 15 significant digits, the short date
// and the long time. RawRows::text gives the same strings straight from stored cells.
QString displayText(const FieldDef& field, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (field.type) {
        case FieldType::String:
            return v.toString();
        case FieldType::Integer:
            return QString::number(v.toInt());
        case FieldType::Float:
        case FieldType::Currency:
            return sys::formatFloat(v.toDouble());
        case FieldType::Boolean:
            return booleanText(v.toBool());
        case FieldType::Date:
            return sys::formatShortDate(v.toDate());
        case FieldType::Time:
            return sys::formatLongTime(v.toTime());
        case FieldType::Memo:
        case FieldType::Graphic:
            return QString::fromUtf8(v.toByteArray());
    }
    return {};
}

// The existence check comes first, so the key is normally the canonical path. A live Database for
// the same file is shared; otherwise a new one is opened, refusing older formats, and registered.
// The last shared_ptr holder closes the files.
std::shared_ptr<Database> Database::acquire(const QString& folder, const QString& tableName) {
    const Paths p = pathsFor(folder, tableName);
    if (!QFileInfo::exists(p.dat))
        cannotOpen(p, QCoreApplication::translate("table", "the file does not exist"));
    const QString key = registryKey(p);
    auto& map = registry();
    if (auto it = map.find(key); it != map.end())
        if (auto db = it->second.lock())
            return db;
    std::shared_ptr<Database> db(openPrivate(p, false).release());
    map[key] = db;
    return db;
}

// Only looks the file up and never opens it; null when it is not open or its Database has gone.
std::shared_ptr<Database> Database::openInProcess(const Paths& paths) {
    auto& map = registry();
    auto it = map.find(registryKey(paths));
    return it == map.end() ? nullptr : it->second.lock();
}

bool Database::isOpenInProcess(const Paths& paths) {
    return openInProcess(paths) != nullptr;
}

// Not registered: the caller owns it alone. allowOlderFormat lets a catalogue below kFormatVersion
// open, e.g. so that it can be upgraded.
std::unique_ptr<Database> Database::openPrivate(const Paths& paths, bool allowOlderFormat) {
    std::unique_ptr<Database> db(new Database);
    db->m_paths = paths;
    db->openFiles(allowOlderFormat);
    return db;
}

// Every statement is finalised before sqlite3_close_v2, which otherwise leaves the connection open
// until they are. While this destructor runs, the object's own weak pointer has already expired,
// so pruning also drops its own registry entry.
Database::~Database() {
    m_updatePlans.clear();
    for (auto& c : m_commands) c.reset();
    m_loadStatement.reset();
    m_batchStatement.reset();
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    auto& map = registry();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.expired())
            it = map.erase(it);
        else
            ++it;
    }
}

// schema is "main", "cat" or "blb". It is placed in the SQL text, while the key is bound. A
// missing key gives an empty string.
QString Database::meta(const QString& schema, const QString& key) {
    sql::Statement s(m_db,
                     QStringLiteral("SELECT value FROM %1.table_meta WHERE key = ?").arg(schema));
    s.bind(1, key.toUtf8());
    return s.step() ? s.columnText(0) : QString();
}

// The order matters. Files are checked and tested for another process's lock before any journal is
// touched, so a live writer's journal is never moved. Foreign journals are moved aside before
// SQLite can play them back. Super-journals are removed only after a successful open.
void Database::openFiles(bool allowOlderFormat) {
    const Paths& p = m_paths;
    if (const QString why = sql::checkFile(p.dat); !why.isEmpty())
        cannotOpen(p, why);
    if (const QString why = sql::checkJournalFile(p.dat); !why.isEmpty())
        cannotOpen(p, why);
    // The catalogue and blobs files may not exist; isRegularFile skips them.
    const QStringList all{p.dat, p.idx, p.blb};
    for (const QString& path : all)
        if (sql::isRegularFile(path) && sql::lockedByOther(path))
            inUse(p);
    setAsideForeignJournals(p);
    try {
        openChecked(allowOlderFormat);
    } catch (const sql::Failure& f) {
        if (f.locked())
            inUse(p);
        throw;
    }
    removeStaleSuperJournals(p);
}

void Database::openChecked(bool allowOlderFormat) {
    const Paths& p = m_paths;
    const QByteArray datPath = QFile::encodeName(p.dat);
    // No SQLITE_OPEN_CREATE, so a file that has gone fails rather than being created empty. m_db
    // can be set even on failure, so it is closed and nulled before throwing.
    if (sqlite3_open_v2(datPath.constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite leaves the handle null only when it could not allocate one.
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        cannotOpen(p, why);
    }
    // Only another process can hold the files, and then only briefly unless it is another copy
    // of the program, which keeps its lock: waiting long would only delay the message.
    sqlite3_busy_timeout(m_db, 500);
    sql::registerFolding(m_db);
    QString tableId, layout, blobs;
    try {
        // A failure other than a lock while reading meta means the file is not a SQLite database
        // or has no table_meta table.
        sql::exec(m_db, QStringLiteral("PRAGMA main.synchronous = FULL"));
        tableId = meta(QStringLiteral("main"), QStringLiteral("table_id"));
        layout = meta(QStringLiteral("main"), QStringLiteral("layout"));
        blobs = meta(QStringLiteral("main"), QStringLiteral("blobs"));
    } catch (const sql::Failure& f) {
        if (f.locked())
            throw;
        cannotOpen(
            p, QCoreApplication::translate("table", "the file is not a table file or is damaged"));
    }
    // The data file must say it is one, so a catalogue or blobs file renamed to .dat is refused.
    if (tableId.isEmpty() ||
        meta(QStringLiteral("main"), QStringLiteral("file_role")) != QLatin1String("data"))
        cannotOpen(p, QCoreApplication::translate("table", "the file is not a table file"));
    // "split" keeps the catalogue in the .idx file, attached as "cat". "single" leaves m_catalogue
    // as it was, and readCatalogue treats "main" as single-file.
    if (layout == QLatin1String("split")) {
        attach(p.idx, QStringLiteral("cat"), QStringLiteral("catalogue"), tableId);
        m_catalogue = QStringLiteral("cat");
    } else if (layout != QLatin1String("single")) {
        cannotOpen(p, QCoreApplication::translate("table", "the file's layout is unknown"));
    }
    // Each attached file must carry the same table_id as the data file, so files of two tables are
    // never mixed.
    if (blobs == QLatin1String("1"))
        attach(p.blb, QStringLiteral("blb"), QStringLiteral("blobs"), tableId);
    m_tableId = tableId;

    try {
        // toInt gives 0 for a missing or non-numeric value, which the check below reports as a
        // damaged catalogue.
        m_formatVersion = meta(m_catalogue, QStringLiteral("format_version")).toInt();
        readCatalogue();
    } catch (const sql::Failure& f) {
        if (f.locked())
            throw;
        cannotOpen(
            p, QCoreApplication::translate("table", "its catalogue is damaged (%1)").arg(f.detail));
    }
    if (m_formatVersion > kFormatVersion)
        cannotOpen(p, QCoreApplication::translate(
                          "table", "it was written by a newer version of the program"));
    if (m_formatVersion < 1)
        cannotOpen(p, QCoreApplication::translate("table", "its catalogue is damaged"));
    if (m_formatVersion < kFormatVersion && !allowOlderFormat)
        cannotOpen(p, QCoreApplication::translate("table", "it must be upgraded first"));
    // Must follow readCatalogue, since it checks main.records against m_schema.
    checkColumns();
    // A negative cache_size counts KiB: -16384 is 16 MiB.
    sql::exec(m_db, QStringLiteral("PRAGMA main.cache_size = -16384"));
    // The program is the only user of its files: holding the lock saves a lock, a journal check
    // and a cache check on every read. It is taken whole now, so that a second copy of the
    // program is told at its start that the files are in use rather than failing at its first
    // write, and so that nothing else writes a journal beside the files while they are open.
    sql::exec(m_db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // The empty transaction writes nothing. Under locking_mode EXCLUSIVE, the lock it takes stays
    // held after COMMIT. If another process holds the files, this fails as locked, and openFiles
    // turns that into inUse.
    sql::exec(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
    sql::exec(m_db, QStringLiteral("COMMIT"));
    // Reading pages through a memory map spares a copy per page; writes still go through the
    // journal, so crash safety is unchanged.
    sql::exec(m_db, QStringLiteral("PRAGMA mmap_size = 268435456"));
}

// The same file and journal checks as for the data file run before ATTACH. The path is bound and
// the alias placed in the SQL. The attached file must carry tableId and the given role.
void Database::attach(const QString& path, const QString& alias, const QString& role,
                      const QString& tableId) {
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        cannotOpen(m_paths,
                   QCoreApplication::translate("table", "its file %1 is missing").arg(name));
    if (const QString why = sql::checkFile(path); !why.isEmpty())
        cannotOpen(
            m_paths,
            QCoreApplication::translate("table", "its file %1 is damaged (%2)").arg(name, why));
    if (const QString why = sql::checkJournalFile(path); !why.isEmpty())
        cannotOpen(m_paths, why);
    try {
        sql::Statement s(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias));
        s.bind(1, QFile::encodeName(path));
        s.exec();
        // Each attached schema has its own synchronous setting, so FULL is set again for it, as
        // for main.
        sql::exec(m_db, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(alias));
        if (meta(alias, QStringLiteral("table_id")) != tableId ||
            meta(alias, QStringLiteral("file_role")) != role)
            cannotOpen(m_paths,
                       QCoreApplication::translate("table", "its file %1 belongs to another table")
                           .arg(name));
    } catch (const sql::Failure& f) {
        // A lock passes through for openFiles to report as in use. Any other SQLite failure makes
        // this file "not a table file or damaged".
        if (f.locked())
            throw;
        cannotOpen(m_paths, QCoreApplication::translate(
                                "table", "its file %1 is not a table file or is damaged")
                                .arg(name));
    } catch (const Error& e) {
        // The "belongs to another table" error from cannotOpen above passes unchanged. Any other
        // Error is reported as damage to this file.
        if (e.text().startsWith(QLatin1String("The table ")))
            throw;
        cannotOpen(m_paths, QCoreApplication::translate(
                                "table", "its file %1 is not a table file or is damaged")
                                .arg(name));
    }
}

// Builds a TableDef from the catalogue's rows, in their "no" order, and installs it only after
// validate accepts it.
void Database::readCatalogue() {
    TableDef def;
    def.singleFile = m_catalogue == QLatin1String("main");
    {
        sql::Statement s(m_db, QStringLiteral("SELECT name, type, size, required, default_value "
                                              "FROM %1.catalogue_fields ORDER BY no")
                                   .arg(m_catalogue));
        while (s.step()) {
            FieldDef f;
            f.name = s.columnText(0);
            const QString type = s.columnText(1);
            bool known = false;
            for (FieldType t : {FieldType::String, FieldType::Integer, FieldType::Float,
                                FieldType::Currency, FieldType::Boolean, FieldType::Date,
                                FieldType::Time, FieldType::Memo, FieldType::Graphic}) {
                // Type names are matched against fieldTypeName of each known type. An unknown name
                // stops the open.
                if (fieldTypeName(t) == type) {
                    f.type = t;
                    known = true;
                }
            }
            if (!known)
                cannotOpen(
                    m_paths,
                    QCoreApplication::translate("table", "the field type %1 is unknown").arg(type));
            f.size = int(s.columnInt(2));
            f.required = s.columnInt(3) != 0;
            // A NULL default leaves the field with no default. Text is converted as if typed, e.g.
            // "12" for an Integer field gives int 12.
            if (s.columnType(4) != SQLITE_NULL)
                f.defaultValue = convertValue(f, s.columnText(4));
            def.fields.append(f);
        }
    }
    {
        sql::Statement s(m_db,
                         QStringLiteral("SELECT name, fields, is_primary, is_unique, "
                                        "case_insensitive, descending FROM %1.catalogue_indexes "
                                        "ORDER BY no")
                             .arg(m_catalogue));
        while (s.step()) {
            IndexDef ix;
            ix.name = s.columnText(0);
            // Index fields are stored joined by ';'; empty parts are dropped.
            ix.fields = s.columnText(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            ix.primary = s.columnInt(2) != 0;
            ix.unique = s.columnInt(3) != 0;
            ix.caseInsensitive = s.columnInt(4) != 0;
            ix.descending = s.columnInt(5) != 0;
            def.indexes.append(ix);
        }
    }
    try {
        validate(def);
    } catch (const Error& e) {
        cannotOpen(
            m_paths,
            QCoreApplication::translate("table", "its catalogue is damaged (%1)").arg(e.text()));
    }
    m_schema = makeSchema(def);
}

// main.records must have exactly the columns rid, then the data fields in catalogue order, then
// the fold columns in field order, the same order insert uses. For Name (String, case-insensitive
// index), Photo (Graphic) and Qty, that is [rid, Name, Qty, _ci_Name]. The comparison is exact in
// order and case.
void Database::checkColumns() {
    QStringList expected{QStringLiteral("rid")};
    for (int f : m_schema.dataFields) expected << m_schema.def.fields[f].name;
    for (int f = 0; f < m_schema.def.fields.size(); ++f)
        if (m_schema.folded[f])
            expected << foldColumn(m_schema.def.fields[f].name);
    QStringList actual;
    try {
        sql::Statement s(m_db,
                         QStringLiteral("SELECT name FROM pragma_table_info('records', 'main')"));
        while (s.step()) actual << s.columnText(0);
    } catch (const sql::Failure& f) {
        if (f.locked())
            throw;
        cannotOpen(m_paths, QCoreApplication::translate("table", "the file is damaged"));
    }
    if (actual != expected)
        cannotOpen(m_paths,
                   QCoreApplication::translate("table", "its records do not match its catalogue"));

    QStringList parts;
    for (int f : m_schema.dataFields) parts << sql::quoted(m_schema.def.fields[f].name);
    // Column i of this query is data field i. visitMany rewrites this text, so its shape matters
    // there.
    m_loadSql = QStringLiteral("SELECT %1 FROM main.records WHERE rid = ?")
                    .arg(parts.join(QLatin1String(", ")));
}

// Prepared once per distinct SQL text, then reused. The statement lives on the heap behind a
// shared_ptr, so the returned reference does not depend on where the hash keeps its entries.
sql::Statement& Database::statement(const QString& text) {
    auto it = m_statements.find(text);
    if (it == m_statements.end())
        it = m_statements.insert(text, std::make_shared<sql::Statement>(m_db, text));
    return **it;
}

// values gets one slot per field. Blob fields are set to null and read separately through
// loadBlob. The query has no rid column, so the one-row RawRows starts at column 0.
void Database::load(qint64 rid, QVector<QVariant>& values) {
    if (!m_loadStatement)
        m_loadStatement = std::make_unique<sql::Statement>(m_db, m_loadSql);
    sql::Use s(*m_loadStatement);
    s->bind(1, rid);
    ++stats().rowLoads;
    values.resize(m_schema.def.fields.size());
    // No row for rid means it is gone, which is reported as deletion by another user.
    if (!s->step())
        throw Error(
            QCoreApplication::translate("table", "The record has been deleted by another user."));
    RawRows row;
    row.m_columns = int(m_schema.dataFields.size());
    row.appendRow(rid, s->handle(), 0, m_schema);
    for (int i = 0; i < m_schema.dataFields.size(); ++i) {
        const int f = m_schema.dataFields[i];
        values[f] = row.value(0, i, m_schema.def.fields[f]);
    }
    for (int f : m_schema.blobFields) values[f] = QVariant();
}

// The batch query is m_loadSql with rid prepended as column 0 and "rid = ?" replaced by an IN list
// of kBatch places, prepared once. Places beyond count are bound NULL, which matches no row. Only
// the first kBatch rids are read. Rows arrive in SQLite's order, not the order of rids, and a
// repeated rid yields one row.
void Database::visitMany(const qint64* rids, int count,
                         const std::function<void(qint64, sql::Statement&)>& row) {
    if (!m_batchStatement) {
        QStringList marks;
        for (int i = 0; i < kBatch; ++i) marks << QStringLiteral("?");
        QString text = m_loadSql;
        text.replace(QLatin1String("SELECT "), QLatin1String("SELECT rid, "));
        text.replace(QLatin1String("rid = ?"),
                     QStringLiteral("rid IN (%1)").arg(marks.join(QLatin1String(", "))));
        m_batchStatement = std::make_unique<sql::Statement>(m_db, text);
    }
    sql::Use s(*m_batchStatement);
    for (int i = 0; i < kBatch; ++i) {
        if (i < count)
            s->bind(i + 1, rids[i]);
        else
            s->bindNull(i + 1);
    }
    while (s->step()) {
        ++stats().rowLoads;
        row(s->columnInt(0), *s);
    }
}

// The 256 bytes per row is only a reservation for text. Column 1 onwards are the data fields,
// since column 0 is rid. Rows follow the order visitMany returns them in.
std::shared_ptr<const RawRows> Database::loadMany(const qint64* rids, int count) {
    auto rows = std::make_shared<RawRows>();
    const int columns = int(m_schema.dataFields.size());
    rows->m_columns = columns;
    rows->m_rids.reserve(std::size_t(count));
    rows->m_cells.reserve(std::size_t(count) * std::size_t(columns));
    rows->m_bytes.reserve(std::size_t(count) * 256);
    visitMany(rids, count, [&](qint64 rid, sql::Statement& s) {
        rows->appendRow(rid, s.handle(), 1, m_schema);
    });
    return rows;
}

// Cells are stored row by row, m_columns per row, and cell i of a row belongs to data field i.
// Integer and Boolean are kept as int64, Float and Currency as double, and all other types as text
// bytes appended to m_bytes with their offset and size.
void RawRows::appendRow(qint64 rid, sqlite3_stmt* statement, int firstColumn,
                        const Schema& schema) {
    m_rids.push_back(rid);
    for (int i = 0; i < m_columns; ++i) {
        Cell c;
        // The column's value as SQLite holds it: one call for it rather than one per question
        // asked of it. (An unprotected value, which is safe here: a connection is used by one
        // thread at a time.)
        sqlite3_value* v = sqlite3_column_value(statement, firstColumn + i);
        if (sqlite3_value_type(v) == SQLITE_NULL) {
            c.kind = Cell::Null;
            c.integer = 0;
        } else {
            switch (schema.def.fields[schema.dataFields[i]].type) {
                case FieldType::Integer:
                case FieldType::Boolean:
                    c.kind = Cell::Integer;
                    c.integer = sqlite3_value_int64(v);
                    break;
                case FieldType::Float:
                case FieldType::Currency:
                    c.kind = Cell::Real;
                    c.real = sqlite3_value_double(v);
                    break;
                default: {
                    // The text is asked for before the byte count, so the count is that of the
                    // UTF-8 form just produced.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                    const int size = sqlite3_value_bytes(v);
                    c.kind = Cell::Text;
                    c.text.offset = quint32(m_bytes.size());
                    c.text.size = quint32(size);
                    m_bytes.insert(m_bytes.end(), text, text + size);
                    break;
                }
            }
        }
        m_cells.push_back(c);
    }
}

template <typename Visit>
auto RawRows::decode(int row, int column, const FieldDef& field, const Visit& visit) const {
    // The one decoding path behind value() and text(). visit is called with a std::monostate,
    // bool, int, double, QDate, QTime or QByteArrayView, and must return the same type for each,
    // since the return type is deduced.
    const Cell& c = cell(row, column);
    switch (c.kind) {
        case Cell::Null:
            return visit(std::monostate());
        case Cell::Integer:
            if (field.type == FieldType::Boolean)
                return visit(c.integer != 0);
            return visit(int(c.integer));
        case Cell::Real:
            return visit(c.real);
        case Cell::Text:
            break;
    }
    // The view points into m_bytes, so it is valid only while this RawRows lives.
    const QByteArrayView b = bytes(c);
    switch (field.type) {
        case FieldType::Date:
            return visit(parseIsoDate(b));
        case FieldType::Time:
            return visit(parseIsoTime(b));
        default:
            return visit(b);
    }
}

namespace {

// Merges the lambdas into one visitor, with each lambda's operator() taking part in overload
// resolution.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} take its lambdas' types from the arguments.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// A text cell becomes a QString decoded from UTF-8. The generic lambda wraps every other decoded
// type as it is.
QVariant RawRows::value(int row, int column, const FieldDef& field) const {
    return decode(row, column, field,
                  Overloaded{[](std::monostate) { return QVariant(); },
                             [](QByteArrayView b) { return QVariant(QString::fromUtf8(b)); },
                             [](const auto& v) { return QVariant(v); }});
}

// Straight from the cell to its text, with no QVariant between: listings and walks ask for
// every field of every record.
QString RawRows::text(int row, int column, const FieldDef& field) const {
    // The same texts displayText gives, so listings match single values.
    return decode(
        row, column, field,
        Overloaded{[](std::monostate) { return QString(); }, [](bool v) { return booleanText(v); },
                   [](int v) { return QString::number(v); },
                   [](double v) { return sys::formatFloat(v); },
                   [](const QDate& v) { return sys::formatShortDate(v); },
                   [](const QTime& v) { return sys::formatLongTime(v); },
                   [](QByteArrayView b) { return QString::fromUtf8(b); }});
}

// Gives empty bytes when the table has no blobs, for a rid of zero or below, or when there is no
// row or the cell is NULL. field must be a blob field index; one statement is cached per field.
QByteArray Database::loadBlob(qint64 rid, int field) {
    if (!m_schema.hasBlobs() || rid <= 0)
        return {};
    ++stats().blobLoads;
    sql::Use s(statement(QStringLiteral("SELECT %1 FROM blb.blobs WHERE rid = ?")
                             .arg(sql::quoted(m_schema.def.fields[field].name))));
    s->bind(1, rid);
    if (!s->step() || s->columnType(0) == SQLITE_NULL)
        return {};
    return s->columnBytes(0);
}

// Expects a value already converted by convertValue. Dates and times are stored as text in the
// fixed forms that appendRow and decode read back, and Boolean as 0 or 1.
void Database::bindField(sql::Statement& s, int param, int field, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        s.bindNull(param);
        return;
    }
    switch (m_schema.def.fields[field].type) {
        case FieldType::String:
            s.bind(param, v.toString().toUtf8());
            break;
        case FieldType::Integer:
            s.bind(param, qint64(v.toInt()));
            break;
        case FieldType::Float:
        case FieldType::Currency:
            s.bind(param, v.toDouble());
            break;
        case FieldType::Boolean:
            s.bind(param, qint64(v.toBool() ? 1 : 0));
            break;
        case FieldType::Date:
            s.bind(param, isoDate(v.toDate()));
            break;
        case FieldType::Time:
            s.bind(param, isoTime(v.toTime()));
            break;
        case FieldType::Memo:
        case FieldType::Graphic:
            s.bindBlob(param, v.toByteArray());
            break;
    }
}

// A null value folds to an empty string rather than NULL.
void Database::bindFold(sql::Statement& s, int param, const QVariant& v) {
    s.bind(param, v.isNull() ? QByteArray("") : sql::fold(v.toString()));
}

// The columns follow the order checkColumns requires: data fields, then fold columns. The SQL text
// is the same on every call, so it is prepared once.
qint64 Database::insert(const QVector<QVariant>& values) {
    const auto& fields = m_schema.def.fields;
    QStringList cols, marks;
    for (int f : m_schema.dataFields) {
        cols << sql::quoted(fields[f].name);
        marks << QStringLiteral("?");
    }
    for (int f = 0; f < fields.size(); ++f) {
        if (!m_schema.folded[f])
            continue;
        cols << sql::quoted(foldColumn(fields[f].name));
        marks << QStringLiteral("?");
    }
    sql::Use s(
        statement(QStringLiteral("INSERT INTO main.records (%1) VALUES (%2)")
                      .arg(cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))));
    int p = 1;
    for (int f : m_schema.dataFields) bindField(*s, p++, f, values[f]);
    for (int f = 0; f < fields.size(); ++f)
        if (m_schema.folded[f])
            bindFold(*s, p++, values[f]);
    s->exec();
    // The rid is the rowid SQLite gave the new records row. The blobs row uses it as its key.
    const qint64 rid = sqlite3_last_insert_rowid(m_db);

    bool anyBlob = false;
    for (int f : m_schema.blobFields) anyBlob |= !values[f].isNull();
    // A blobs row is written only when some blob field has a value. INSERT OR REPLACE overwrites
    // any row already under that rid.
    if (anyBlob) {
        QStringList bcols{QStringLiteral("rid")}, bmarks{QStringLiteral("?")};
        for (int f : m_schema.blobFields) {
            bcols << sql::quoted(fields[f].name);
            bmarks << QStringLiteral("?");
        }
        sql::Use b(
            statement(QStringLiteral("INSERT OR REPLACE INTO blb.blobs (%1) VALUES (%2)")
                          .arg(bcols.join(QLatin1String(", ")), bmarks.join(QLatin1String(", ")))));
        b->bind(1, rid);
        int q = 2;
        for (int f : m_schema.blobFields) bindField(*b, q++, f, values[f]);
        b->exec();
    }
    return rid;
}

// One plan per changed-field mask, built once. With the fields Name (folded), Photo and Qty, mask
// 0b101 gives data [0, 2], folds [0], no blobs, and a records statement setting Name, Qty and
// _ci_Name, with rid as the last parameter.
Database::UpdatePlan& Database::updatePlan(quint64 changedMask) {
    auto it = m_updatePlans.find(changedMask);
    if (it != m_updatePlans.end())
        return *it;
    const auto& fields = m_schema.def.fields;
    UpdatePlan plan;
    QStringList sets;
    for (int f : m_schema.dataFields)
        if (changedMask & (quint64(1) << f)) {
            sets << sql::quoted(fields[f].name) + QStringLiteral(" = ?");
            plan.data << f;
        }
    for (int f = 0; f < fields.size(); ++f)
        if (m_schema.folded[f] && (changedMask & (quint64(1) << f))) {
            sets << sql::quoted(foldColumn(fields[f].name)) + QStringLiteral(" = ?");
            plan.folds << f;
        }
    for (int f : m_schema.blobFields)
        if (changedMask & (quint64(1) << f))
            plan.blobs << f;
    // A mask that touches only blob fields has no records statement.
    if (!sets.isEmpty())
        plan.records = std::make_shared<sql::Statement>(
            m_db, QStringLiteral("UPDATE main.records SET %1 WHERE rid = ?")
                      .arg(sets.join(QLatin1String(", "))));
    if (!plan.blobs.isEmpty()) {
        QStringList cols{QStringLiteral("rid")}, marks{QStringLiteral("?")}, updates;
        for (int f : plan.blobs) {
            const QString c = sql::quoted(fields[f].name);
            cols << c;
            marks << QStringLiteral("?");
            updates << c + QStringLiteral(" = excluded.") + c;
        }
        // An upsert: it creates the blobs row if there is none, and otherwise replaces only the
        // changed blob columns, leaving the others as they are.
        plan.blobRow = std::make_shared<sql::Statement>(
            m_db, QStringLiteral(
                      "INSERT INTO blb.blobs (%1) VALUES (%2) ON CONFLICT(rid) DO UPDATE SET %3")
                      .arg(cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")),
                           updates.join(QLatin1String(", "))));
    }
    return *m_updatePlans.insert(changedMask, plan);
}

// Parameters follow the plan: data fields, then folds, then rid. A mask naming no field does
// nothing.
void Database::update(qint64 rid, const QVector<QVariant>& values, quint64 changedMask) {
    UpdatePlan& plan = updatePlan(changedMask);
    if (plan.records) {
        sql::Use s(*plan.records);
        int p = 1;
        for (int f : plan.data) bindField(*s, p++, f, values[f]);
        for (int f : plan.folds) bindFold(*s, p++, values[f]);
        s->bind(p, rid);
        s->exec();
        // sqlite3_changes counts the rows the UPDATE just changed, so anything but 1 means the rid
        // is gone.
        if (sqlite3_changes(m_db) != 1)
            throw Error(QCoreApplication::translate(
                "table", "The record has been deleted by another user."));
    }
    if (plan.blobRow) {
        sql::Use b(*plan.blobRow);
        b->bind(1, rid);
        int q = 2;
        for (int f : plan.blobs) bindField(*b, q++, f, values[f]);
        b->exec();
    }
}

// Returns false without writing when the mask touches a blob field or no data field, or when count
// is outside 1 to kUpdateBatch; the caller then updates each record on its own. whole treats
// rids[0] to rids[count - 1] as a complete, ascending range.
bool Database::updateMany(const qint64* rids, int count, const QVector<QVariant>& values,
                          quint64 changedMask, bool whole) {
    UpdatePlan& plan = updatePlan(changedMask);
    if (!plan.blobs.isEmpty() || !plan.records || count < 1 || count > kUpdateBatch)
        return false;
    std::shared_ptr<sql::Statement>& statement = whole ? plan.range : plan.many;
    if (!statement) {
        // Built from the plan's own single-record SQL by replacing its WHERE clause. Each plan
        // prepares one range statement and one list statement, at most.
        QString text = QString::fromUtf8(sqlite3_sql(plan.records->handle()));
        QString where = QStringLiteral("WHERE rid BETWEEN ? AND ?");
        if (!whole) {
            QStringList marks;
            for (int i = 0; i < kUpdateBatch; ++i) marks << QStringLiteral("?");
            where = QStringLiteral("WHERE rid IN (%1)").arg(marks.join(QLatin1String(", ")));
        }
        text.replace(QLatin1String("WHERE rid = ?"), where);
        statement = std::make_shared<sql::Statement>(m_db, text);
    }
    sql::Use s(*statement);
    int p = 1;
    for (int f : plan.data) bindField(*s, p++, f, values[f]);
    for (int f : plan.folds) bindFold(*s, p++, values[f]);
    if (whole) {
        s->bind(p++, rids[0]);
        s->bind(p++, rids[count - 1]);
    } else {
        // Unused places repeat the first record: a record named twice is changed once.
        for (int i = 0; i < kUpdateBatch; ++i) s->bind(p++, rids[i < count ? i : 0]);
    }
    s->exec();
    // Another writer's record inside the range, or one of ours gone, fails the whole unit.
    if (sqlite3_changes(m_db) != count)
        throw Error(
            QCoreApplication::translate("table", "The record has been deleted by another user."));
    return true;
}

// The order of texts must follow the Command enum, since a command's value indexes both texts and
// m_commands. Failures come back as Error.
void Database::run(Command c) {
    static const char* const texts[] = {"BEGIN IMMEDIATE", "COMMIT",       "ROLLBACK",
                                        "SAVEPOINT post",  "RELEASE post", "ROLLBACK TO post"};
    auto& stmt = m_commands[int(c)];
    if (!stmt)
        stmt = std::make_unique<sql::Statement>(m_db, QString::fromLatin1(texts[int(c)]));
    sql::Use s(*stmt);
    try {
        s->exec();
    } catch (const sql::Failure& f) {
        throw Error(
            QCoreApplication::translate("table", "The table engine failed: %1").arg(f.detail));
    }
}

// The records row goes first, then the blobs row. A rid with no row deletes nothing and raises no
// error.
void Database::remove(qint64 rid) {
    {
        sql::Use s(statement(QStringLiteral("DELETE FROM main.records WHERE rid = ?")));
        s->bind(1, rid);
        s->exec();
    }
    if (m_schema.hasBlobs()) {
        sql::Use b(statement(QStringLiteral("DELETE FROM blb.blobs WHERE rid = ?")));
        b->bind(1, rid);
        b->exec();
    }
}

// Inside a transaction the user already holds, a savepoint nests in it; otherwise a transaction of
// its own is begun.
WriteScope::WriteScope(Database& db) : m_db(db), m_savepoint(db.userTransaction()) {
    db.run(m_savepoint ? Database::Command::Savepoint : Database::Command::Begin);
}

// Rolls back when commit never finished. ROLLBACK TO leaves the savepoint open, so it is released
// afterwards. Errors are swallowed, since a destructor must not throw.
WriteScope::~WriteScope() {
    if (m_done)
        return;
    try {
        if (m_savepoint) {
            m_db.run(Database::Command::RollbackToSavepoint);
            m_db.run(Database::Command::Release);
        } else {
            m_db.run(Database::Command::Rollback);
        }
    } catch (const Error&) {
        // SQLite has already rolled back a transaction it could not keep.
    }
}

// m_done is set only once run succeeds, so a failed commit is rolled back by the destructor. The
// version changes only after a successful commit.
void WriteScope::commit() {
    m_db.run(m_savepoint ? Database::Command::Release : Database::Command::Commit);
    m_done = true;
    m_db.bumpVersion();
}

}  // namespace table
