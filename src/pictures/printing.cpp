/*
 * Runs the Print and Print Setup commands: PrintMenuClick shows the options dialog modally and,
 * after OK, passes it to PrintWithOptions, which parses both sizes, sets the printer's mode and
 * sizes, then prints.
 */
#include "pictures/printing.h"

#include "pictures/POptForm.h"
#include "pictures/convert.h"
#include "platform/imaging/printer.h"
#include "platform/ui/dialogs.h"

#include <QLineEdit>

namespace pictures {

bool PrintMenuClick(QWidget* owner, imaging::PicturePrinter& printer,
                    const imaging::Picture& picture) {
    TPrintOptionForm options(owner);
    if (options.exec() != QDialog::Accepted)
        return false;
    PrintWithOptions(options, printer, picture);
    return true;
}

void PrintWithOptions(const TPrintOptionForm& options, imaging::PicturePrinter& printer,
                      const imaging::Picture& picture) {
    // The dialog's mode number is cast straight to imaging::PrintSize.
    const auto mode = static_cast<imaging::PrintSize>(options.SelectedPrintSize());
    // Both sizes are parsed before any printer setter runs, so a bad field throws with the printer
    // left unchanged.
    const double width = StrToFloat(options.WidthFld->text());
    const double height = StrToFloat(options.HeightFld->text());
    printer.setSizeMode(mode);
    printer.setWidthInches(width);
    printer.setHeightInches(height);
    printer.print(picture, kPrintJobTitle);
}

void PrintSetupMenuClick(imaging::PicturePrinter& printer) {
    ui::dialogs().printer(printer.printer());
}

}  // namespace pictures
