#pragma once

// The one base of the failures a user reads. Every layer throws its own kind, derived from
// UserError; the program's command guard catches the base and shows text() as it is.

#include <QString>

#include <exception>
#include <stdexcept>

namespace error {

class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    // The complete text for the user, already translated where the thrower could.
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A command ended quietly on purpose (the user has been told, or declined); callers catch it and
// show nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};

}  // namespace error
