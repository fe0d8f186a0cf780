#pragma once

// The picture editor's Print and Print Setup commands.

#include <QString>

class QWidget;
class TPrintOptionForm;

namespace imaging {
class Picture;
class PicturePrinter;
}  // namespace imaging

namespace pictures {

// The title of every print job.
inline const QString kPrintJobTitle = QStringLiteral("Belongo");

// Print: the Print Options dialog over the owner; after OK the picture is printed on one page
// as the dialog says. Returns whether it was printed. A width or height that is not a number
// throws PictureError before anything is printed.
bool PrintMenuClick(QWidget* owner, imaging::PicturePrinter& printer,
                    const imaging::Picture& picture);
// Prints as a Print Options dialog closed with OK says; both sizes are read whatever the mode.
void PrintWithOptions(const TPrintOptionForm& options, imaging::PicturePrinter& printer,
                      const imaging::Picture& picture);
// Print Setup: the platform's printer dialog, whose choices the printer keeps.
void PrintSetupMenuClick(imaging::PicturePrinter& printer);

}  // namespace pictures
