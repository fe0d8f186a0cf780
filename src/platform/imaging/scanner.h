#pragma once

// Scanning through SANE: the devices it finds, their main options (mode, resolution, scan area,
// source such as a document feeder) and the images they deliver, each as a picture with its
// resolution.

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace imaging {

// A SANE failure; the text is for the user.
class ScannerError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

struct ScanDevice {
    QString name;  // what the device is opened by, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;
    // "vendor model (name)", for a list of devices.
    QString label() const;
};

// Option names of the main options.
namespace scanopt {
inline const QString kMode = QStringLiteral("mode");
inline const QString kResolution = QStringLiteral("resolution");
inline const QString kSource = QStringLiteral("source");
inline const QString kPreview = QStringLiteral("preview");
inline const QString kLeft = QStringLiteral("tl-x");
inline const QString kTop = QStringLiteral("tl-y");
inline const QString kRight = QStringLiteral("br-x");
inline const QString kBottom = QStringLiteral("br-y");
}  // namespace scanopt

// What a device says of one of its options.
struct ScanOption {
    enum class Kind { Flag, Texts, Numbers, Range, Other };
    QString name;
    QString title;
    Kind kind = Kind::Other;
    QStringList texts;      // Texts: the choices
    QList<double> numbers;  // Numbers: the choices
    double minimum = 0;     // Range
    double maximum = 0;     // Range
    double step = 0;        // Range; 0 when any value goes
    QString unit;           // "mm", "dpi" or empty
    bool active = true;     // the option applies with the other options as they are
    bool settable = true;
};

// One image as a device delivers it: its frames, and the line layout the device announced for
// the last of them.
struct ScanFrames {
    enum class Format { Gray, Rgb, Red, Green, Blue };
    Format format = Format::Gray;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int depth = 8;          // bits per sample: 1, 8 or 16
    QByteArray gray;        // a gray or an interleaved RGB frame
    QByteArray channel[3];  // the red, green and blue frames of a device that sends them apart
    bool separate = false;  // the picture is made of the three channel frames
};

// The picture of the whole lines every frame holds. Throws ScannerError when a line of the
// announced bytes cannot hold the announced pixels, or when no whole line came; ImagingError
// for a picture too large to hold.
Picture scannedPicture(const ScanFrames& frames, int xDpi, int yDpi);

// SANE for as long as the object lives: one at a time in the process. Devices opened through it
// must go before it.
class SaneSession {
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    // The devices SANE finds now, in its order.
    std::vector<ScanDevice> devices() const;
};

class ScannerDevice {
public:
    // Opens the device. Throws ScannerError when it cannot.
    ScannerDevice(const SaneSession& session, const QString& name);
    ~ScannerDevice();
    ScannerDevice(const ScannerDevice&) = delete;
    ScannerDevice& operator=(const ScannerDevice&) = delete;

    QString name() const { return m_name; }

    // The option of that name; nothing when the device has none.
    std::optional<ScanOption> option(const QString& name) const;
    // A text for a text option, a double for a number (the first of a list), a bool for a flag.
    QVariant value(const QString& name) const;
    // Sets the option, which the device may round to what it can do. Throws ScannerError.
    void setValue(const QString& name, const QVariant& value);

    // Whether the chosen source feeds documents, so that one scan takes every page in it.
    bool feedsDocuments() const;

    // Scans one image at the current options; nothing when the feeder is empty. Throws
    // ScannerError, or ImagingError for an image too large to hold.
    std::optional<Picture> scan();
    // Scans every image the device has to give: every document in a feeder, else one. Each goes
    // to `deliver` as it arrives; returns how many came.
    int scanAll(const std::function<void(const Picture&)>& deliver);
    // A quick look at the whole scan area, at a low resolution where the device allows.
    Picture preview();

private:
    int indexOf(const QString& name) const;
    // Starts a frame, noting the threads the backend starts for it.
    int start();
    Picture readImage();

    QString m_name;
    void* m_handle = nullptr;
    // The threads the backend started with the frame being read.
    std::vector<qint64> m_readers;
};

}  // namespace imaging
