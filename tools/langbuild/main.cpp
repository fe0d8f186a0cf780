// langbuild <source.txt> <output.dat>: builds a language table from its text source (see
// langsource.h), replacing the output whole or not at all.
//
// langbuild --check [--untranslated <list>] <code folder> <text list> <english.txt>
// [<language.txt>...]: fails unless every text the code translates (see textscan.h) is a key of
// the English source, every other source translates exactly the English keys, none left empty,
// every literal text the code shows is translated or listed as English by design, and every
// literal a user error carries is listed as English by design. Placeholders
// are checked as the sources are read. Every fault is listed before the exit.

#include "langsource.h"
#include "textscan.h"

#include "core/translation.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QSet>

#include <cstdio>
#include <filesystem>

namespace {

void say(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stderr);
}

void removeTable(const QString& datPath) {
    QFile::remove(datPath);
    QFile::remove(datPath + QStringLiteral("-journal"));
}

// Writes the table under a temporary name beside the output and renames it over the output at
// the end, so that an interrupted build never leaves a partial table behind.
void writeTable(const QString& output, const std::vector<langbuild::Entry>& entries) {
    const QFileInfo out(output);
    const QString folder = out.absolutePath();
    const QString stem = out.fileName() + QStringLiteral(".partial");
    const QString temp = QDir(folder).filePath(stem + QStringLiteral(".dat"));
    removeTable(temp);
    try {
        table::files::create(folder, stem, core::LangTableDef());
        table::Table lang;
        lang.setDatabaseName(folder);
        lang.setTableName(stem);
        lang.open();
        lang.startTransaction();
        const QString key = QString::fromLatin1(core::kLangKeyField);
        const QString text = QString::fromLatin1(core::kLangTextField);
        for (const langbuild::Entry& e : entries) {
            lang.insert();
            lang.setValue(key, e.english);
            lang.setValue(text, e.other);
            lang.post();
        }
        lang.commit();
        lang.close();
        std::error_code failed;
        std::filesystem::rename(
            std::filesystem::path(QFile::encodeName(temp).toStdString()),
            std::filesystem::path(QFile::encodeName(out.absoluteFilePath()).toStdString()), failed);
        if (failed)
            throw table::Error(QStringLiteral("%1 cannot be written: %2")
                                   .arg(QDir::toNativeSeparators(output),
                                        QString::fromLocal8Bit(failed.message())));
    } catch (...) {
        removeTable(temp);
        throw;
    }
}

QString quoted(const QString& text) {
    QString shown = text;
    shown.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + shown + u'"';
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw langbuild::SourceError(0,
                                     QStringLiteral("%1: cannot be read: %2")
                                         .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

int check(QStringList args) {
    QString englishByDesign;
    if (args.size() >= 2 && args.first() == QLatin1String("--untranslated")) {
        englishByDesign = args.at(1);
        args = args.mid(2);
    }
    if (args.size() < 3) {
        say(
            QStringLiteral("langbuild --check: the code folder, the text list and the English "
                           "source are needed"));
        return 2;
    }
    const QString codeFolder = args.at(0);
    const QString listFile = args.at(1);
    const QStringList sources = args.mid(2);
    int faults = 0;
    auto fault = [&faults](const QString& text) {
        say(text);
        ++faults;
    };

    // What the code needs, with the first place that needs it.
    std::vector<langbuild::FoundText> needed;
    QHash<QString, QString> neededAt;
    langbuild::Scan code;
    QHash<QString, QString> untranslated;  // text -> where it is listed
    QString readingList = listFile;
    try {
        code = langbuild::scanCodeFolder(codeFolder);
        needed = code.translated;
        const auto listed =
            langbuild::readTextList(readAll(listFile), QDir::toNativeSeparators(listFile));
        needed.insert(needed.end(), listed.begin(), listed.end());
        if (!englishByDesign.isEmpty()) {
            readingList = englishByDesign;
            for (const auto& f : langbuild::readTextList(readAll(englishByDesign),
                                                         QDir::toNativeSeparators(englishByDesign)))
                untranslated.insert(f.text, f.where);
        }
    } catch (const langbuild::SourceError& e) {
        say(e.line() ? QStringLiteral("%1:%2: %3").arg(readingList).arg(e.line()).arg(e.message())
                     : e.message());
        return 1;
    }
    for (const auto& f : needed)
        if (!neededAt.contains(f.text))
            neededAt.insert(f.text, f.where);

    QList<std::vector<langbuild::Entry>> tables;
    for (const QString& source : sources) {
        const QString shown = QDir::toNativeSeparators(source);
        try {
            tables << langbuild::parseSource(readAll(source));
        } catch (const langbuild::SourceError& e) {
            fault(e.line() ? QStringLiteral("%1:%2: %3").arg(shown).arg(e.line()).arg(e.message())
                           : e.message());
            tables << std::vector<langbuild::Entry>{};
        }
    }
    if (faults)
        return 1;

    const QString englishName = QDir::toNativeSeparators(sources.first());
    QSet<QString> english;
    for (const auto& e : tables.first()) english.insert(e.english);
    QSet<QString> reported;
    for (const auto& f : needed) {
        if (english.contains(f.text) || reported.contains(f.text))
            continue;
        reported.insert(f.text);
        fault(QStringLiteral("%1: lacks %2, translated at %3")
                  .arg(englishName, quoted(f.text), f.where));
    }
    // Kept, since a text may come back; but said, so that a stale key can be noticed.
    for (const auto& e : tables.first())
        if (!neededAt.contains(e.english))
            say(QStringLiteral("%1:%2: warning: %3 is not translated anywhere in the code")
                    .arg(englishName)
                    .arg(e.line)
                    .arg(quoted(e.english)));

    // A literal put on the screen as it is: a fault unless it is translated elsewhere (a window
    // text that translateForm reaches) or English by design.
    QSet<QString> shownTexts;
    for (const auto& f : code.shown) {
        shownTexts.insert(f.text);
        if (!neededAt.contains(f.text) && !untranslated.contains(f.text))
            fault(QStringLiteral("%1: %2 is shown untranslated; pass it through translate, or "
                                 "list it as English by design")
                      .arg(f.where, quoted(f.text)));
    }
    // A literal a user error carries as it is: the guard shows an error's text unchanged, so
    // only a text English by design may stand there, even one translated elsewhere.
    for (const auto& f : code.thrown) {
        shownTexts.insert(f.text);
        if (!untranslated.contains(f.text))
            fault(QStringLiteral("%1: %2 is thrown untranslated in a user error; pass it through "
                                 "translate, or list it as English by design")
                      .arg(f.where, quoted(f.text)));
    }
    for (auto it = untranslated.cbegin(); it != untranslated.cend(); ++it)
        if (!shownTexts.contains(it.key()))
            say(QStringLiteral("%1: warning: %2 is not shown as it is anywhere in the code")
                    .arg(it.value(), quoted(it.key())));

    for (int t = 1; t < tables.size(); ++t) {
        const QString name = QDir::toNativeSeparators(sources.at(t));
        QSet<QString> keys;
        for (const auto& e : tables.at(t)) {
            keys.insert(e.english);
            if (!english.contains(e.english))
                fault(QStringLiteral("%1:%2: %3 is not a key of %4")
                          .arg(name)
                          .arg(e.line)
                          .arg(quoted(e.english), englishName));
            else if (e.other.isEmpty())
                fault(QStringLiteral("%1:%2: %3 has no translation")
                          .arg(name)
                          .arg(e.line)
                          .arg(quoted(e.english)));
        }
        for (const auto& e : tables.first())
            if (!keys.contains(e.english))
                fault(QStringLiteral("%1: lacks %2").arg(name, quoted(e.english)));
    }
    if (faults)
        say(QStringLiteral("langbuild: %1 fault(s) in the language sources").arg(faults));
    return faults ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && QByteArray(argv[1]) == "--check") {
        QStringList args;
        for (int i = 2; i < argc; ++i) args << QFile::decodeName(argv[i]);
        return check(args);
    }
    if (argc != 3) {
        say(
            QStringLiteral("usage: langbuild <source.txt> <output.dat>\n"
                           "       langbuild --check [--untranslated <list>] <code folder> "
                           "<text list> <english.txt> [<language.txt>...]"));
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString output = QFile::decodeName(argv[2]);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("%1: cannot be read: %2")
                .arg(QDir::toNativeSeparators(source), file.errorString()));
        return 1;
    }
    try {
        writeTable(output, langbuild::parseSource(file.readAll()));
    } catch (const langbuild::SourceError& e) {
        say(QStringLiteral("%1:%2: %3")
                .arg(QDir::toNativeSeparators(source))
                .arg(e.line())
                .arg(e.message()));
        return 1;
    } catch (const table::Error& e) {
        say(QStringLiteral("langbuild: %1").arg(e.text()));
        return 1;
    }
    return 0;
}
