#pragma once

// The picture printer: prints one picture on one page into a rectangle chosen by a size mode,
// with its top-left corner at that of the printable area.

#include "platform/imaging/picture.h"

#include <QRectF>
#include <QString>

#include <memory>

class QPrinter;

namespace imaging {

// The numbers are those the Print Options dialog returns.
enum class PrintSize : int {
    Original = 0,        // by the picture's resolution, scaled down evenly to fit
    FullPage = 1,        // the printable width or height, proportions kept
    Width = 2,           // the given width, proportions kept
    Height = 3,          // the given height, proportions kept
    WidthAndHeight = 4,  // the given width and height
    Stretch = 5,         // the whole printable area
};

// A picture without a resolution (from the clipboard, so every item picture) counts as a
// picture shown on the screen at this many dots per inch when printed at its original size.
inline constexpr int kAssumedPictureDpi = 96;

// What a print rectangle depends on, in device pixels and dots per inch.
struct PrintArea {
    double width = 0;   // printable width
    double height = 0;  // printable height
    double xDpi = 0;    // printer dots per inch across
    double yDpi = 0;    // and down
};

// The rectangle, relative to the printable area's top-left corner, that a picture of the given
// size and resolution is printed into. Width and height are in inches and matter only for the
// modes that name them.
QRectF printRect(PrintSize mode, int pictureWidth, int pictureHeight, int pictureXDpi,
                 int pictureYDpi, double widthInches, double heightInches, const PrintArea& area);

class PicturePrinter {
public:
    PicturePrinter();
    ~PicturePrinter();
    PicturePrinter(const PicturePrinter&) = delete;
    PicturePrinter& operator=(const PicturePrinter&) = delete;

    // The printer the pictures go to; Print Setup changes it, and it keeps those choices for
    // the printer's lifetime.
    QPrinter& printer() { return *m_printer; }

    void setSizeMode(PrintSize mode) { m_mode = mode; }
    PrintSize sizeMode() const { return m_mode; }
    void setWidthInches(double inches) { m_width = inches; }
    void setHeightInches(double inches) { m_height = inches; }

    // Prints the picture as one job of one page, named by the title. Returns the rectangle the
    // picture was drawn into, in device pixels from the printable area's top-left corner.
    // Throws ImagingError for an empty picture or a printer that cannot start the job.
    QRectF print(const Picture& picture, const QString& jobTitle);

private:
    std::unique_ptr<QPrinter> m_printer;
    PrintSize m_mode = PrintSize::FullPage;
    double m_width = 5;
    double m_height = 3;
};

}  // namespace imaging
