#pragma once

// File and translation set-up shared by the list tests.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include "core/translation.h"

#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <csignal>

// Limits the size of every file the process writes, root included, so that writes fail half-way
// as on a full disk. A log file is cut too while it holds: check after lift().
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }
    void lift() {
        if (m_lifted)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
        m_lifted = true;
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
    bool m_lifted = false;
};
#endif

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Turns translation on with a few German texts; anything else stays English.
inline void installGerman(const QHash<QString, QString>& table) {
    core::setTranslationLookup([table](const QString& text) -> std::optional<QString> {
        const auto found = table.find(text);
        return found == table.end() ? std::nullopt : std::optional<QString>(*found);
    });
    core::setLangOpen(true);
}

inline void uninstallTranslation() {
    core::setLangOpen(false);
    core::setTranslationLookup(nullptr);
}
