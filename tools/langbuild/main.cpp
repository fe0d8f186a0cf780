// langbuild <source.txt> <output.dat>: builds a language table from its text source (see
// langsource.h), replacing the output whole or not at all.

#include "langsource.h"

#include "core/translation.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        say(QStringLiteral("usage: langbuild <source.txt> <output.dat>"));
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
