#pragma once

#include "platform/error/usererror.h"

#include <QString>

#include <stdexcept>

namespace settings {

// A settings store failure, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The ini-style settings store: sections holding named values, every value a string.
//
// A registry key path maps to one ini file under sys::settingsRoot(): a leading "Software\" is
// dropped, the remaining backslash-separated names become folders and the last one the file,
// so "Software\Tarvelle Corporation\Belongo\1.0" is
// <settingsRoot>/Tarvelle Corporation/Belongo/1.0.ini. A section is an ini group, a value a key.
//
// Every call opens the file, acts and closes it again, so a read sees the latest write, whoever
// made it. Reading never creates a file or folder; writing creates what is missing and is on
// disk when the call returns. Section and value names are plain names: no '/' or '\'.
class RegIniFile {
public:
    explicit RegIniFile(const QString& keyPath);

    // The ini file the key path maps to.
    QString fileName() const { return m_fileName; }

    // The stored text, or the default when the section or value is missing. Throws Error when
    // the stored value is not a plain string or the file cannot be read.
    QString readString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    // The stored decimal text as a number; the default when it is missing or is not exactly an
    // optional sign and digits within the int range ("", " 12", "12abc", "99999999999").
    int readInteger(const QString& section, const QString& name, int defaultValue) const;

    // Throw Error when the file cannot be written.
    void writeString(const QString& section, const QString& name, const QString& value);
    void writeInteger(const QString& section, const QString& name, int value);

private:
    QString m_fileName;
};

}  // namespace settings
