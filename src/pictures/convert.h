#pragma once

// Reading the numbers typed into the editor's fields and dialogs, failing as a conversion does:
// with the text that was not a number.

#include "platform/error/usererror.h"

#include <QString>

namespace pictures {

// A failure of a picture command, with the text for the user.
class PictureError : public error::UserError {
public:
    using error::UserError::UserError;
};

// A whole number, blanks around it allowed. Throws PictureError otherwise.
int StrToInt(const QString& text);
// A finite decimal number with a point or the locale's decimal separator, blanks around it
// allowed. Throws PictureError otherwise.
double StrToFloat(const QString& text);

}  // namespace pictures
