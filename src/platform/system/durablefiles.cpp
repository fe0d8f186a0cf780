/*
 * Wraps the POSIX calls that crash-safe writes need on Unix, with Qt fallbacks elsewhere.
 * RegularFileReader opens without blocking, checks the opened descriptor's type, then reads with
 * retries on interrupts; the sync functions push a file, a folder's entries or a whole file system
 * to the disk. waitPastLastChanges, run before fileStamp, makes any later change show as another
 * stamp. renameWithoutReplacing tries an atomic no-replace rename first, then a hard link.
 */
#include "durablefiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace sys {

namespace {

// The code is passed in because later calls may overwrite errno.
QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

RegularFileReader::~RegularFileReader() {
    close();
}

void RegularFileReader::close() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

RegularFileReader::Result RegularFileReader::open(const QString& path) {
    close();
    m_size = 0;
    m_error.clear();
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        m_error = errnoText(code);
        // A missing file and a missing folder on the path both count as Missing; any other error
        // is Failed, with its text kept.
        return code == ENOENT || code == ENOTDIR ? Result::Missing : Result::Failed;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        m_error = errnoText(errno);
        ::close(fd);
        return Result::Failed;
    }
    // The type is checked on the opened descriptor, not on the path, so a name swapped in between
    // cannot slip a FIFO or device through.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::NotRegular;
    }
    // Blocking is restored once the file is known to be regular, so read waits for data as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = qint64(st.st_size);
    return Result::Opened;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return Result::Missing;
    if (!info.isFile())
        return Result::NotRegular;
    m_error = QStringLiteral("unsupported");
    return Result::Failed;
#endif
}

qint64 RegularFileReader::read(char* data, qint64 max) {
#ifdef Q_OS_UNIX
    // A read interrupted by a signal is retried; any other error gives -1 and the error text.
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(max));
        if (n >= 0)
            return qint64(n);
        if (errno == EINTR)
            continue;
        m_error = errnoText(errno);
        return -1;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(max);
    return -1;
#endif
}

bool syncFile(QFileDevice& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    // flush only hands Qt's buffer to the system; fsync on the same handle then waits for the
    // disk.
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

bool syncFolder(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool syncFileSystem(const QString& path) {
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    // close may change errno, so the syncfs error is saved and restored.
    const int code = errno;
    ::close(fd);
    errno = code;  // for the caller's message
    return ok;
#elif defined(Q_OS_UNIX)
    Q_UNUSED(path);
    ::sync();
    return true;
#else
    Q_UNUSED(path);
    return true;
#endif
}

QByteArray fileStamp(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat stamps a symbolic link itself, not its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("-");
    char text[160];
    // Device and inode tell a renamed-over name from the old file, the nanosecond mtime catches
    // writes and the ctime catches metadata changes.
    std::snprintf(text, sizeof text, "%llu %llu %llo %lld %lld.%09ld %lld.%09ld",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(st.st_mode), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                  static_cast<long long>(st.st_ctim.tv_sec), static_cast<long>(st.st_ctim.tv_nsec));
    return QByteArray(text);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QByteArrayLiteral("-");
    return QByteArray::number(info.size()) + ' ' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
           QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch());
#endif
}

bool waitPastLastChanges(const QStringList& paths) {
#ifdef Q_OS_UNIX
    struct timespec latest {};
    const auto later = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    for (const QString& path : paths) {
        struct stat st {};
        // Unreadable paths are skipped; with none left, latest stays zero and the first check
        // returns true.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        for (const struct timespec& t : {st.st_mtim, st.st_ctim})
            if (later(t, latest))
                latest = t;
    }
    // The file systems take their times from the coarse clock.
    for (int waited = 0;; ++waited) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // The test is strictly later because a change in the same tick would get the same time;
        // there are at most 101 checks, 1 ms apart.
        if (later(now, latest))
            return true;
        if (waited == 100)
            return false;
        ::usleep(1000);
    }
#else
    Q_UNUSED(paths);
    return false;
#endif
}

RenameResult renameWithoutReplacing(const QString& from, const QString& to) {
    // exists follows links, so a dangling symbolic link is caught by isSymLink instead.
    const auto present = [](const QString& path) {
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    };
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Renamed;
    if (errno == EEXIST)
        return RenameResult::TargetExists;
    // Only errors meaning the call or flag is unsupported fall through to the link method.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return RenameResult::Failed;
#endif
    // A hard link is made only where nothing is; file systems without a rename that refuses to
    // replace mostly have links.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return RenameResult::Renamed;
    }
    // Other link failures still report TargetExists when something now occupies the name.
    if (errno == EEXIST || present(to))
        return RenameResult::TargetExists;
    return RenameResult::Failed;
#else
    if (present(to))
        return RenameResult::TargetExists;
    return QFile::rename(from, to) ? RenameResult::Renamed : RenameResult::Failed;
#endif
}

}  // namespace sys
