#include "reginifile.h"

#include "platform/system/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <limits>

namespace settings {

namespace {

QString fileForKey(const QString& keyPath) {
    QStringList names = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (!names.isEmpty() &&
        names.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        names.removeFirst();
    return QDir(sys::settingsRoot()).filePath(names.join(u'/') + QLatin1String(".ini"));
}

QString keyOf(const QString& section, const QString& name) {
    return section + u'/' + name;
}

// QString::toInt() accepts surrounding blanks and more; a stored integer must be exactly
// an optional sign and decimal digits.
bool parseInteger(const QString& text, int* value) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+')) {
        negative = text.at(0) == u'-';
        i = 1;
    }
    if (i == text.size())
        return false;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return false;
    }
    *value = int(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

RegIniFile::RegIniFile(const QString& keyPath) : m_fileName(fileForKey(keyPath)) {}

QString RegIniFile::readString(const QString& section, const QString& name,
                               const QString& defaultValue) const {
    // QSettings would not create the file either, but this keeps a missing store cheap.
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return defaultValue;
    const auto failure = [this] {
        return Error(
            QCoreApplication::translate("settings", "The settings file \"%1\" could not be read.")
                .arg(QDir::toNativeSeparators(m_fileName)));
    };
    // A pipe or a device in its place would block QSettings or feed it without end.
    if (!info.isFile())
        throw failure();
    const QSettings store(m_fileName, QSettings::IniFormat);
    if (store.status() == QSettings::AccessError)
        throw failure();
    const QString key = keyOf(section, name);
    if (!store.contains(key))
        return defaultValue;
    // QSettings turns "@Variant(...)", "@ByteArray(...)" and unquoted comma lists into other
    // types; the store holds strings only.
    const QVariant value = store.value(key);
    if (value.typeId() != QMetaType::QString)
        throw Error(
            QCoreApplication::translate(
                "settings", "The setting \"%1\" in section \"%2\" of \"%3\" is not a text value.")
                .arg(name, section, QDir::toNativeSeparators(m_fileName)));
    return value.toString();
}

int RegIniFile::readInteger(const QString& section, const QString& name, int defaultValue) const {
    int value = 0;
    return parseInteger(readString(section, name, QString()), &value) ? value : defaultValue;
}

void RegIniFile::writeString(const QString& section, const QString& name, const QString& value) {
    const auto failure = [this] {
        return Error(QCoreApplication::translate("settings",
                                                 "The settings file \"%1\" could not be written.")
                         .arg(QDir::toNativeSeparators(m_fileName)));
    };
    const QFileInfo info(m_fileName);
    if (info.exists() && !info.isFile())
        throw failure();
    QSettings store(m_fileName, QSettings::IniFormat);
    // Checked first: a failed sync leaves the unsaved value pending in QSettings' per-process
    // cache of the file, where every later QSettings on it would trip over it. isWritable()
    // also creates missing folders; the folder must take new files too, since QSettings locks
    // beside the file and replaces it by a new one.
    if (!store.isWritable() || !QFileInfo(QFileInfo(m_fileName).absolutePath()).isWritable())
        throw failure();
    store.setValue(keyOf(section, name), value);
    store.sync();
    // The status keeps its first error: a damaged line met on opening (FormatError, dropped
    // by this rewrite) would hide a failed write, which the checks above make unlikely.
    if (store.status() == QSettings::AccessError)
        throw failure();
}

void RegIniFile::writeInteger(const QString& section, const QString& name, int value) {
    writeString(section, name, QString::number(value));
}

}  // namespace settings
