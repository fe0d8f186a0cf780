/*
 * Writes the comma-delimited export of the items cursor: a header line of the exported field
 * names, then one line for each row. writeExport refuses a folder, replaces a plain file, and
 * resolves the fields' indexes and types once. It then hands the table's formatAll two callbacks:
 * the row formatter, which builds each line in one reused std::string from the stored values, and
 * write, which puts bytes into the file. Suspended keeps the display off and the wait cursor up
 * for the walk. Any failure to create or write the file becomes a table::Error naming the file and
 * the reason.
 */
#include "export.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <string>

namespace safety {

namespace {

// The export file cannot be made, replaced or written; `failure` names the file (%1) and the
// reason (%2).
[[noreturn]] void fileError(const QString& failure, const QString& path, const QString& reason) {
    // The path is shown with the platform's own separators, for example backslashes on Windows.
    throw table::Error(QString(failure).arg(QDir::toNativeSeparators(path), reason));
}

QString cannotCreate() {
    return QCoreApplication::translate("export", "The file %1 cannot be created: %2.");
}

QString cannotWrite() {
    return QCoreApplication::translate("export", "The file %1 cannot be written: %2.");
}

// Holds the display and the hourglass for the walk, and gives both back on every exit.
class Suspended {
public:
    explicit Suspended(table::Table& t) : m_table(t) { m_table.disableControls(); }
    // The members are built before the constructor's body runs, so the wait cursor is already up
    // when the controls are disabled. Here it is released first, and then the controls come back.
    ~Suspended() {
        m_cursor.release();
        m_table.enableControls();
    }

private:
    table::Table& m_table;
    ui::WaitCursor m_cursor;
};

}  // namespace

// Built on the first call and kept for the rest of the run; a field is left out when its type is a
// blob type.
const QStringList& exportFields() {
    // Every field in field-number order but the memos and the picture.
    static const QStringList fields = [] {
        QStringList names;
        for (const inventory::FieldSpec& row : inventory::kFields)
            if (!table::isBlobType(row.type))
                names << inventory::fieldName(row.field);
        return names;
    }();
    return fields;
}

// For {"a", "b c"} the line is "a","b c" (each value in quotes) followed by CR LF. An empty list
// gives CR LF alone.
QByteArray csvLine(const QStringList& values) {
    QByteArray line;
    for (const QString& v : values) {
        if (!line.isEmpty())
            line += ',';
        line += '"' + v.toUtf8() + '"';
    }
    return line + "\r\n";
}

QByteArray exportHeader() {
    return csvLine(exportFields());
}

namespace {

// Appends a text as UTF-8 without a temporary array: the export formats millions of values.
// A line is put together in a std::string, whose appends are inline, and handed over whole.
void appendUtf8(std::string& out, const QString& text) {
    static QStringEncoder encoder(QStringEncoder::Utf8);
    const std::size_t at = out.size();
    // One UTF-16 unit never needs more than three UTF-8 bytes, and a surrogate pair needs four for
    // its two units, so three bytes a unit is always room enough. "ü" reserves 3 bytes, the
    // encoder writes 2, and the string is cut back to where the encoder stopped.
    out.resize(at + std::size_t(text.size()) * 3);
    char* end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(std::size_t(end - out.data()));
}

QVector<int> fieldIndexes(const table::Record& item) {
    QVector<int> out;
    for (const QString& f : exportFields()) {
        const int i = item.fieldIndex(f);
        // A missing field throws after the header has already been written, so the file then holds
        // the header alone.
        if (i < 0)
            throw table::Error(QCoreApplication::translate(
                                   "export", "The field %1 is not found in the items table.")
                                   .arg(f));
        out << i;
    }
    return out;
}

// One field's plain text, formatted from the stored value exactly as the record's text is.
void appendStored(std::string& out, const table::RawRecord& raw, int field, table::FieldType type) {
    // A null value appends nothing, so the field shows as an empty pair of quotes.
    if (raw.isNull(field))
        return;
    switch (type) {
        case table::FieldType::String: {
            const QByteArrayView text = raw.text(field);
            out.append(text.data(), std::size_t(text.size()));
            break;
        }
        case table::FieldType::Integer: {
            // 24 bytes hold the text of any integer of up to 64 bits, sign included.
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, raw.integer(field));
            out.append(buf, std::size_t(r.ptr - buf));
            break;
        }
        case table::FieldType::Float:
        case table::FieldType::Currency: {
            const QChar separator = sys::formatSettings().decimalSeparator;
            // A separator beyond ASCII cannot stand in one byte of the line, so the whole number
            // goes through formatFloat and is encoded instead.
            if (separator.unicode() > 0x7f) {
                appendUtf8(out, sys::formatFloat(raw.number(field)));
                break;
            }
            const sys::GeneralNumber number(raw.number(field));
            const std::size_t at = out.size();
            // Only the part just appended is searched, from at onward. With a ',' separator, 12.5
            // becomes 12,5.
            out.append(number.text());
            if (separator != u'.')
                std::replace(out.begin() + std::ptrdiff_t(at), out.end(), '.',
                             char(separator.unicode()));
            break;
        }
        case table::FieldType::Boolean:
            // Any nonzero value, 2 as well as 1, is written as True.
            out += raw.integer(field) != 0 ? "True" : "False";
            break;
        case table::FieldType::Date:
            appendUtf8(out, sys::formatShortDate(raw.date(field)));
            break;
        case table::FieldType::Time:
            appendUtf8(out, sys::formatLongTime(raw.time(field)));
            break;
        // These types give no text; exportFields leaves them out in any case.
        case table::FieldType::Memo:
        case table::FieldType::Graphic:
            break;
    }
}

}  // namespace

void writeExport(table::Table& items, const QString& path) {
    // A folder is refused before anything is removed.
    if (QFileInfo(path).isDir())
        fileError(cannotCreate(), path, QCoreApplication::translate("export", "it is a folder"));
    // Replaced, never appended to. Only a plain file is deleted; a device is written as it is.
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        fileError(QCoreApplication::translate("export", "The file %1 cannot be replaced: %2."),
                  path, QCoreApplication::translate("export", "it cannot be deleted"));
    // The file was removed above when it was a plain file, so the open starts from an empty one.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fileError(cannotCreate(), path, file.errorString());
    // A short write counts as a failure and throws with the file's error text.
    auto write = [&](const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size())
            fileError(cannotWrite(), path, file.errorString());
    };
    write(exportHeader());
    {
        Suspended hold(items);
        const QVector<int> fields = fieldIndexes(items.record());
        QVector<table::FieldType> types;
        for (int f : fields) types << items.fieldDef(f).type;
        std::string row;
        items.formatAll(
            [&](const table::RawRecord& raw, QByteArray& line) {
                // Cleared for each row but never freed, so its capacity carries over from one row
                // to the next.
                row.clear();
                for (int i = 0; i < fields.size(); ++i) {
                    if (i > 0)
                        row += ',';
                    row += '"';
                    appendStored(row, raw, fields[i], types[i]);
                    row += '"';
                }
                row += "\r\n";
                line.append(row.data(), qsizetype(row.size()));
            },
            write);
    }
    // A failure in the last buffered write or in the close is reported here instead of being lost
    // when the file goes.
    if (!file.flush())
        fileError(cannotWrite(), path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        fileError(cannotWrite(), path, file.errorString());
}

void ExportData(table::Table& items) {
    ui::FileRequest request;
    request.caption = core::translate(QStringLiteral("Export Data"));
    request.folder = sys::exeFolder();
    request.fileName = QStringLiteral("ITEMS.CSV");
    request.filter =
        QStringLiteral("Comma-Delimited (*.CSV);;Comma-Delimited (*.TXT);;All Files (*.*)");
    request.defaultSuffix = QStringLiteral("CSV");
    request.confirmOverwrite = true;
    const QString path = ui::dialogs().saveFileName(request);
    // A cancelled dialog gives an empty path: nothing is written and nothing is shown.
    if (path.isEmpty())
        return;
    // When this throws, the message below is not shown and the exception passes to the caller.
    writeExport(items, path);
    core::InfoBox(core::translate(QStringLiteral("Comma-delimited file created:")) +
                  QStringLiteral("\n\n") + QFileInfo(path).absoluteFilePath());
}

}  // namespace safety
