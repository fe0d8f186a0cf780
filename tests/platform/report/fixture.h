#pragma once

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

inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, as pdftotext -layout gives it.
inline QStringList pdfPages(const QString& path) {
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A word on a page, its box in millimetres from the paper's top-left corner.
struct Word {
    int page = 0;  // 1-based
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    QString text;
};

inline QList<Word> pdfWords(const QString& path) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<Word> words;
    QXmlStreamReader xml(html);
    int page = 0;
    constexpr double mm = 25.4 / 72.0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            Word w;
            w.page = page;
            w.left = a.value(QLatin1String("xMin")).toDouble() * mm;
            w.top = a.value(QLatin1String("yMin")).toDouble() * mm;
            w.right = a.value(QLatin1String("xMax")).toDouble() * mm;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * mm;
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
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
