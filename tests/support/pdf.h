#pragma once

// What a PDF holds, as poppler's pdftotext reads it: the text, the text of each page, and each
// word with its box in millimetres.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace fixture {

// What one of poppler's tools (pdftotext, pdftoppm, pdfinfo, pdfimages; the setup installs them)
// writes to its output. A tool that does not start, fails or runs for over a minute fails the
// running test, which then reads an empty text: a check is never passed or skipped for want of
// the tool.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = !finished ? process.errorString()
                                      : QString::fromLocal8Bit(process.readAllStandardError());
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ") + why), __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the whole file in reading order, as pdftotext gives it without -layout.
inline QString pdfText(const QString& path) {
    return run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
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

}  // namespace fixture
