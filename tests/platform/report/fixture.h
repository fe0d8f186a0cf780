#pragma once

#include "support/pdf.h"

#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <initializer_list>
#include <utility>

namespace fixture {

// A small table of things: a name that orders the rows, a grouping text, the value kinds a
// report prints, a note and a picture.
class Things {
public:
    Things() {
        using table::FieldType;
        table::TableDef def;
        const auto add = [&](const char* name, FieldType type, int size = 0) {
            table::FieldDef f;
            f.name = QString::fromLatin1(name);
            f.type = type;
            f.size = size;
            def.fields.append(f);
        };
        add("Name", FieldType::String, 40);
        add("Grp", FieldType::String, 20);
        add("Cost", FieldType::Currency);
        add("Qty", FieldType::Float);
        add("Months", FieldType::Integer);
        add("Flag", FieldType::Boolean);
        add("Day", FieldType::Date);
        add("At", FieldType::Time);
        add("Notes", FieldType::Memo);
        add("Graphic", FieldType::Graphic);
        table::IndexDef primary;
        primary.fields = {QStringLiteral("Name")};
        primary.primary = primary.unique = true;
        def.indexes = {primary};
        table::files::create(m_dir.path(), QStringLiteral("things"), def);
        m_table.setDatabaseName(m_dir.path());
        m_table.setTableName(QStringLiteral("things"));
        m_table.open();
    }

    void add(std::initializer_list<std::pair<const char*, QVariant>> values) {
        m_table.insert();
        for (const auto& [name, value] : values) m_table.setValue(QString::fromLatin1(name), value);
        m_table.post();
    }
    // Rows "Item 0001" ... in order, each with the values the function gives.
    template <typename F>
    void addMany(int count, F values) {
        m_table.startTransaction();
        for (int i = 1; i <= count; ++i) {
            m_table.insert();
            m_table.setValue(QStringLiteral("Name"),
                             QStringLiteral("Item %1").arg(i, 4, 10, QChar('0')));
            values(m_table, i);
            m_table.post();
        }
        m_table.commit();
        m_table.first();
    }

    table::Table& table() { return m_table; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    table::Table m_table;
};

// Formats as the tests expect them, whatever the machine's locale.
inline void useUsFormats() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    sys::formatSettings().shortDateFormat = QStringLiteral("M/d/yyyy");
    sys::formatSettings().longTimeFormat = QStringLiteral("h:mm:ss AP");
    sys::formatSettings().decimalSeparator = QLatin1Char('.');
}

inline QList<Word> wordsOf(const QList<Word>& words, const QString& text) {
    QList<Word> out;
    for (const Word& w : words)
        if (w.text == text)
            out.append(w);
    return out;
}

// Writes the report over the table's rows to a PDF and returns its path.
inline QString writePdf(report::Report& layout, table::Table& rows, const QString& path) {
    report::TableSource source(rows);
    report::Pages pages(layout, source);
    pages.writePdf(path);
    return path;
}

}  // namespace fixture
