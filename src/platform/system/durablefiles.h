#pragma once

// File operations that a write meant to survive a crash needs, and that Qt does not offer: reading
// a file only when it is a regular one, flushing a file and a folder to the disk, and renaming
// without replacing what is there.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QtGlobal>

class QFileDevice;

namespace sys {

// A file opened for reading only when it is a regular file: opening never waits on a FIFO or a
// device, and what is not a regular file is refused before a byte is read.
class RegularFileReader {
public:
    enum class Result { Opened, Missing, NotRegular, Failed };

    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    Result open(const QString& path);
    // The size the file had when it was opened.
    qint64 size() const { return m_size; }
    // Up to max bytes; 0 at the end of the file, -1 on a failure (errorString says which).
    qint64 read(char* data, qint64 max);
    QString errorString() const { return m_error; }
    void close();

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};

// Flushes what was written to the open file to the disk.
bool syncFile(QFileDevice& file);
// Flushes the folder's entries (names made, renamed or removed in it) to the disk.
bool syncFolder(const QString& path);
// Flushes everything written to the file system that holds the path (a file or a folder) to the
// disk: one call for many files written at once, where flushing each would cost a wait apiece.
bool syncFileSystem(const QString& path);

// What tells the file or folder at the path apart from what was there before without reading
// it: its device, inode, size and the times of its last change and of its content's last change,
// as text; "-" when nothing is there. A name renamed over, a write and a change of its entries
// all give another stamp.
QByteArray fileStamp(const QString& path);
// Waits until the file system's clock has passed the times of the files' last changes, so that
// any change to them from now on gives them another stamp even where the clock ticks coarsely
// (several milliseconds). False when that does not come within a tenth of a second: the files'
// times lie ahead of the clock, and their stamps cannot be relied on.
bool waitPastLastChanges(const QStringList& paths);

enum class RenameResult { Renamed, TargetExists, Failed };
// Renames from to to unless something is at to already, in any form.
RenameResult renameWithoutReplacing(const QString& from, const QString& to);

}  // namespace sys
