#pragma once

// File operations that a write meant to survive a crash needs, and that Qt does not offer: reading
// a file only when it is a regular one, flushing a file and a folder to the disk, and renaming
// without replacing what is there.

#include <QString>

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

enum class RenameResult { Renamed, TargetExists, Failed };
// Renames from to to unless something is at to already, in any form.
RenameResult renameWithoutReplacing(const QString& from, const QString& to);

}  // namespace sys
