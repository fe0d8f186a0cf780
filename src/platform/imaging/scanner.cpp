/*
 * Drives scanners through SANE. A SaneSession wraps the library's init and exit and allows only
 * one at a time; a ScannerDevice opens one device under it, reads and writes its options by name,
 * and scans. A scan starts the device, gathers each frame whole into ScanFrames (one gray or
 * interleaved buffer, or three channel buffers), and scannedPicture then turns those bytes into a
 * true-colour, 256-gray or black-and-white Picture. Every size the device announces is checked
 * against the picture limit before the bytes are held. start notes which threads sane_start
 * created, so that readImage can let them finish before it takes a frame's last byte.
 */
#include "platform/imaging/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace imaging {

namespace {

SANE_Handle handleOf(void* handle) {
    return static_cast<SANE_Handle>(handle);
}

QString statusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

// The message is the given text followed by SANE's own description of the status.
[[noreturn]] void fail(const QString& what, SANE_Status status) {
    throw ScannerError(QStringLiteral("%1: %2").arg(what, statusText(status)));
}

// Fixed words are SANE's 16.16 fixed point, so 0x18000 reads as 1.5; integer words are taken as
// they are.
double fromWord(SANE_Value_Type type, SANE_Word word) {
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

SANE_Word toWord(SANE_Value_Type type, double value) {
    return type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(qRound(value));
}

// A 16-bit sample keeps only its high byte (0x12AB gives 0x12) and is read with memcpy, so it
// needs no alignment. A 1-bit sample is taken most significant bit first: index 10 is bit 5 of
// byte 1.
int sample(const uchar* row, int index, int depth) {
    if (depth == 16) {
        quint16 v;
        std::memcpy(&v, row + index * 2, 2);
        return v >> 8;
    }
    if (depth == 1)
        return (row[index / 8] >> (7 - index % 8)) & 1;
    // Every other depth is read one byte per sample; checkLine admits only 1, 8 and 16 before this
    // point.
    return row[index];
}

[[noreturn]] void unreadable() {
    throw ScannerError(QCoreApplication::translate(
        "imaging", "The scanner delivers a picture this program cannot read."));
}

// A line of `samples` samples per pixel must fit in the bytes per line the device announced:
// the conversion reads that much of every line.
void checkLine(int pixelsPerLine, int bytesPerLine, int depth, int samples) {
    if (pixelsPerLine <= 0 || bytesPerLine <= 0 || (depth != 1 && depth != 8 && depth != 16))
        unreadable();
    // For example, 100 pixels of 3 samples at 16 bits make 4800 bits, so at least 600 bytes per
    // line are needed and 599 is refused. The 64-bit product cannot overflow.
    const std::int64_t bits = std::int64_t(pixelsPerLine) * samples * depth;
    if (bytesPerLine < (bits + 7) / 8)
        unreadable();
}

// Any frame type other than these five gives nothing, and the callers treat that as unreadable.
std::optional<ScanFrames::Format> formatOf(SANE_Frame frame) {
    switch (frame) {
        case SANE_FRAME_GRAY:
            return ScanFrames::Format::Gray;
        case SANE_FRAME_RGB:
            return ScanFrames::Format::Rgb;
        case SANE_FRAME_RED:
            return ScanFrames::Format::Red;
        case SANE_FRAME_GREEN:
            return ScanFrames::Format::Green;
        case SANE_FRAME_BLUE:
            return ScanFrames::Format::Blue;
        default:
            return std::nullopt;
    }
}

// A frame is held whole before its picture is made. Its bytes may come to twice what a held
// picture may take (16-bit colour sends 6 bytes for the 4 of a held pixel), no more: a device
// announcing huge lines cannot make it hold without end.
void checkFrame(const SANE_Parameters& p, std::int64_t lines) {
    // Pixels are counted at 32 bits, as the RGB32 image will hold them. Line bytes are counted at
    // 4 bits per byte, so the raw frame may reach twice the picture limit: 2^31 bytes, for example
    // 65536 bytes per line over 32768 lines.
    checkDimensions(p.pixels_per_line, lines, 32);
    checkDimensions(p.bytes_per_line, lines, 4);
}

}  // namespace

Picture scannedPicture(const ScanFrames& f, int xDpi, int yDpi) {
    const int width = f.pixelsPerLine;
    const int bpl = f.bytesPerLine;
    const int depth = f.depth;
    // Only interleaved RGB carries three samples per pixel; a separate channel frame carries one.
    checkLine(width, bpl, depth, !f.separate && f.format == ScanFrames::Format::Rgb ? 3 : 1);
    // Only whole lines, and as many as every frame has.
    qsizetype whole = f.separate ? f.channel[0].size() : f.gray.size();
    if (f.separate)
        for (const QByteArray& c : f.channel) whole = std::min(whole, c.size());
    whole /= bpl;
    if (whole <= 0)
        throw ScannerError(
            QCoreApplication::translate("imaging", "The scanner delivered an empty picture."));
    // The dimensions are checked again with the line count that actually arrived.
    checkDimensions(width, whole, 32);
    const int lines = int(whole);
    if (f.separate) {
        // The red, green and blue frames (channels 0, 1 and 2) are joined pixel by pixel, and a
        // 1-bit sample becomes 0 or 255.
        QImage image = newImage(width, lines, QImage::Format_RGB32);
        for (int y = 0; y < lines; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uchar* rows[3];
            for (int c = 0; c < 3; ++c)
                rows[c] =
                    reinterpret_cast<const uchar*>(f.channel[c].constData()) + qsizetype(y) * bpl;
            for (int x = 0; x < width; ++x) {
                int v[3];
                for (int c = 0; c < 3; ++c) {
                    v[c] = sample(rows[c], x, depth);
                    if (depth == 1)
                        v[c] = v[c] ? 255 : 0;
                }
                out[x] = qRgb(v[0], v[1], v[2]);
            }
        }
        return Picture(image, ColorFormat::TrueColor, xDpi, yDpi);
    }
    const auto* data = reinterpret_cast<const uchar*>(f.gray.constData());
    if (f.format == ScanFrames::Format::Rgb) {
        QImage image = newImage(width, lines, QImage::Format_RGB32);
        for (int y = 0; y < lines; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uchar* row = data + qsizetype(y) * bpl;
            for (int x = 0; x < width; ++x) {
                int v[3];
                for (int c = 0; c < 3; ++c) {
                    // Interleaved samples sit at x × 3 + c, which for 16 bits is byte (x × 3 + c)
                    // × 2.
                    v[c] = sample(row, x * 3 + c, depth);
                    if (depth == 1)
                        v[c] = v[c] ? 255 : 0;
                }
                out[x] = qRgb(v[0], v[1], v[2]);
            }
        }
        return Picture(image, ColorFormat::TrueColor, xDpi, yDpi);
    }
    QImage image = newImage(width, lines, QImage::Format_Indexed8);
    if (depth == 1) {
        // Line art: a set bit is black.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < lines; ++y) {
            uchar* out = image.scanLine(y);
            const uchar* row = data + qsizetype(y) * bpl;
            for (int x = 0; x < width; ++x) out[x] = sample(row, x, 1) ? 0 : 1;
        }
        return Picture(image, ColorFormat::BlackWhite, xDpi, yDpi);
    }
    // An identity gray table lets each 8-bit sample, or the high byte of a 16-bit one, serve
    // directly as the shade's index.
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
    image.setColorTable(table);
    for (int y = 0; y < lines; ++y) {
        uchar* out = image.scanLine(y);
        const uchar* row = data + qsizetype(y) * bpl;
        for (int x = 0; x < width; ++x) out[x] = uchar(sample(row, x, depth));
    }
    return Picture(image, ColorFormat::Gray256, xDpi, yDpi);
}

namespace {

// Whether a SANE source name stands for a document feeder.
bool isFeeder(const QString& source) {
    // The match is case-insensitive on parts of the name, so "ADF Duplex" and "Automatic Document
    // Feeder" count, and "Flatbed" does not.
    const QString s = source.toLower();
    return s.contains(QLatin1String("adf")) || s.contains(QLatin1String("feeder")) ||
           s.contains(QLatin1String("duplex"));
}

// The number of live SaneSession objects; the constructor refuses to make a second one.
int sessions = 0;

// The threads of this process now, by their system ids; nothing where the system does not tell.
std::vector<qint64> threadIds() {
    std::vector<qint64> ids;
    // Each thread has a directory under /proc/self/task named by its id. Where that directory does
    // not exist, the list is empty. The ids are sorted so they can be binary-searched.
    const QStringList names =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ids.reserve(size_t(names.size()));
    for (const QString& name : names) {
        bool ok = false;
        const qint64 id = name.toLongLong(&ok);
        if (ok)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Waits until none of `ids` runs any more, or a while has passed: a thread that outlives its
// work is no longer worth the wait.
void waitForThreadsToEnd(const std::vector<qint64>& ids) {
    if (ids.empty())
        return;
    QElapsedTimer clock;
    clock.start();
    // The threads are polled every millisecond for up to 500 ms. When the time runs out, the
    // function simply returns with threads still running.
    while (clock.elapsed() < 500) {
        const std::vector<qint64> now = threadIds();
        if (std::none_of(ids.begin(), ids.end(),
                         [&](qint64 id) { return std::binary_search(now.begin(), now.end(), id); }))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

QString ScanDevice::label() const {
    // Vendor and model are joined and trimmed. When both are empty, only the device name is shown;
    // otherwise it is "Vendor Model (name)".
    QString text = QStringLiteral("%1 %2").arg(vendor, model).trimmed();
    return text.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(text, name);
}

SaneSession::SaneSession() {
    // The check comes before sane_init, and the count rises only after a successful init, so a
    // failed start leaves no session counted.
    if (sessions > 0)
        throw ScannerError(
            QCoreApplication::translate("imaging", "The scanner is already in use."));
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        fail(QCoreApplication::translate("imaging", "The scanner interface cannot be started"),
             status);
    ++sessions;
}

SaneSession::~SaneSession() {
    sane_exit();
    --sessions;
}

std::vector<ScanDevice> SaneSession::devices() const {
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        fail(QCoreApplication::translate("imaging", "The scanners cannot be listed"), status);
    std::vector<ScanDevice> found;
    // The list ends at a null entry, and a null list gives no devices. The strings are copied into
    // QStrings here, before a later library call can free the list.
    for (; list && *list; ++list) {
        const SANE_Device* d = *list;
        found.push_back({QString::fromUtf8(d->name), QString::fromUtf8(d->vendor),
                         QString::fromUtf8(d->model), QString::fromUtf8(d->type)});
    }
    return found;
}

// The session argument is not used beyond showing that a session exists. A failed open throws
// before m_handle is set, so the destructor never runs for it.
ScannerDevice::ScannerDevice(const SaneSession&, const QString& name) : m_name(name) {
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        fail(QCoreApplication::translate("imaging", "The scanner %1 cannot be opened").arg(name),
             status);
    m_handle = handle;
}

ScannerDevice::~ScannerDevice() {
    // Any scan still running is cancelled before the handle is closed.
    sane_cancel(handleOf(m_handle));
    sane_close(handleOf(m_handle));
}

int ScannerDevice::indexOf(const QString& name) const {
    const QByteArray wanted = name.toUtf8();
    // Option 0 holds SANE's option count, so the search starts at 1 and ends at the first missing
    // descriptor. Options without a name, such as groups, are skipped, and an unknown name gives
    // -1.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!d)
            return -1;
        if (d->name && wanted == d->name)
            return i;
    }
}

std::optional<ScanOption> ScannerDevice::option(const QString& name) const {
    const int index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    ScanOption o;
    o.name = name;
    // When an option has no title, its name is used instead. Units other than millimetres and dpi
    // leave the unit text empty.
    o.title = QString::fromUtf8(d->title ? d->title : d->name);
    o.active = SANE_OPTION_IS_ACTIVE(d->cap);
    o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
    if (d->unit == SANE_UNIT_MM)
        o.unit = QStringLiteral("mm");
    else if (d->unit == SANE_UNIT_DPI)
        o.unit = QStringLiteral("dpi");
    // Booleans become flags and string lists become texts. Only single-word integer or fixed
    // options become Numbers or Range; arrays, buttons and free strings keep the default kind.
    if (d->type == SANE_TYPE_BOOL) {
        o.kind = ScanOption::Kind::Flag;
    } else if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        o.kind = ScanOption::Kind::Texts;
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            o.texts << QString::fromUtf8(*s);
    } else if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
               d->size == SANE_Int(sizeof(SANE_Word))) {
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            o.kind = ScanOption::Kind::Numbers;
            const SANE_Word* list = d->constraint.word_list;
            // The first word of a SANE word list is the number of words after it.
            for (SANE_Word i = 1; i <= list[0]; ++i) o.numbers << fromWord(d->type, list[i]);
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            o.kind = ScanOption::Kind::Range;
            o.minimum = fromWord(d->type, d->constraint.range->min);
            o.maximum = fromWord(d->type, d->constraint.range->max);
            // The step is the range's quantum, which SANE sets to 0 when any value in the range is
            // allowed.
            o.step = fromWord(d->type, d->constraint.range->quant);
        } else {
            o.kind = ScanOption::Kind::Range;
            // An unconstrained option takes the full 32-bit range, which for fixed point is about
            // ±32768.
            o.minimum = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(INT32_MIN) : double(INT32_MIN);
            o.maximum = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(INT32_MAX) : double(INT32_MAX);
        }
    }
    return o;
}

QVariant ScannerDevice::value(const QString& name) const {
    const int index = indexOf(name);
    if (index < 0)
        return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    // An inactive or zero-size option gives an invalid QVariant, the same as an unknown name.
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // The extra zero byte keeps a string that fills the option's whole size terminated. For a list
    // of numbers, only the first word is returned.
    QByteArray buffer(d->size + 1, '\0');
    const SANE_Status status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_GET_VALUE,
                                                   buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        fail(QCoreApplication::translate("imaging", "The scanner's setting %1 cannot be read")
                 .arg(name),
             status);
    SANE_Word word = 0;
    switch (d->type) {
        case SANE_TYPE_BOOL:
            std::memcpy(&word, buffer.constData(), sizeof word);
            return bool(word);
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED:
            std::memcpy(&word, buffer.constData(), sizeof word);
            return fromWord(d->type, word);
        case SANE_TYPE_STRING:
            return QString::fromUtf8(buffer.constData());
        default:
            return {};
    }
}

void ScannerDevice::setValue(const QString& name, const QVariant& value) {
    const int index = indexOf(name);
    if (index < 0)
        throw ScannerError(
            QCoreApplication::translate("imaging", "The scanner has no setting %1.").arg(name));
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), index);
    SANE_Status status = SANE_STATUS_INVAL;
    SANE_Int info = 0;
    // Strings are padded with zero bytes to at least the option's size, because the device reads
    // that many bytes: "Color" becomes 32 bytes for an option of size 32.
    if (d->type == SANE_TYPE_STRING) {
        QByteArray text = value.toString().toUtf8();
        text.resize(std::max<qsizetype>(text.size() + 1, d->size), '\0');
        status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, text.data(),
                                     &info);
    } else if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT ||
               d->type == SANE_TYPE_FIXED) {
        // Options holding a list of numbers take the value in every place.
        const int count = std::max<int>(1, d->size / int(sizeof(SANE_Word)));
        std::vector<SANE_Word> words(size_t(count),
                                     d->type == SANE_TYPE_BOOL
                                         ? SANE_Word(value.toBool() ? SANE_TRUE : SANE_FALSE)
                                         : toWord(d->type, value.toDouble()));
        status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, words.data(),
                                     &info);
    }
    // A type that is neither string nor number, such as a button or group, keeps SANE_STATUS_INVAL
    // and so fails here. The info flags are not used.
    if (status != SANE_STATUS_GOOD)
        fail(QCoreApplication::translate("imaging", "The scanner's setting %1 cannot be changed")
                 .arg(name),
             status);
}

bool ScannerDevice::feedsDocuments() const {
    const QVariant source = value(scanopt::kSource);
    // A device without a source setting is treated as having no feeder.
    return source.isValid() && isFeeder(source.toString());
}

int ScannerDevice::start() {
    // The ids taken before and after sane_start differ by the backend's new reader threads; where
    // no ids can be read, there are none. The status is returned untouched so the callers can tell
    // "no documents" apart from an error.
    const std::vector<qint64> before = threadIds();
    const SANE_Status status = sane_start(handleOf(m_handle));
    m_readers.clear();
    for (qint64 id : threadIds())
        if (!std::binary_search(before.begin(), before.end(), id))
            m_readers.push_back(id);
    return status;
}

Picture ScannerDevice::readImage() {
    ScanFrames frames;
    SANE_Handle h = handleOf(m_handle);
    for (;;) {
        SANE_Parameters p{};
        SANE_Status status = sane_get_parameters(h, &p);
        if (status != SANE_STATUS_GOOD)
            fail(QCoreApplication::translate("imaging", "The scanner gives no picture"), status);
        const std::optional<ScanFrames::Format> format = formatOf(p.format);
        if (!format)
            unreadable();
        checkLine(p.pixels_per_line, p.bytes_per_line, p.depth,
                  *format == ScanFrames::Format::Rgb ? 3 : 1);
        // A lines value of zero or below means the length is not known, as with a hand scanner, so
        // one line is checked now and the frame is checked again as bytes arrive.
        checkFrame(p, std::max(p.lines, 1));
        const bool separate = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN ||
                              p.format == SANE_FRAME_BLUE;
        frames.format = *format;
        frames.pixelsPerLine = p.pixels_per_line;
        frames.bytesPerLine = p.bytes_per_line;
        frames.depth = p.depth;
        // Once any frame is a single channel, the whole scan counts as separate channels.
        frames.separate = frames.separate || separate;
        QByteArray* target = &frames.gray;
        if (separate)
            target = &frames.channel[p.format == SANE_FRAME_RED     ? 0
                                     : p.format == SANE_FRAME_GREEN ? 1
                                                                    : 2];
        // The buffer is emptied, so a frame that is sent again replaces the earlier one.
        target->clear();
        if (p.lines > 0)
            target->reserve(qsizetype(p.lines) * p.bytes_per_line);
        QByteArray chunk(64 * 1024, '\0');
        // With no known frame length, frameBytes is 0 and nothing is held back.
        const qsizetype frameBytes = p.lines > 0 ? qsizetype(p.lines) * p.bytes_per_line : 0;
        for (;;) {
            // The read that takes a frame's last byte ends the frame, and backends built on
            // SANE's reader threads (the test backend among them) then cancel their reader at
            // once, asynchronously. A reader cancelled while it frees its buffer or ends leaves
            // the allocator locked and the program hangs. So all but the last byte is read
            // first, and the reader, whose work is then done, is given time to end by itself. (A
            // hand scanner does not say where its frame ends, so there is no such moment.)
            qsizetype want = chunk.size();
            if (frameBytes > 0) {
                const qsizetype remaining = frameBytes - target->size();
                // For example, with a frame of 1000 bytes and 990 held, 9 are asked for. The next
                // read finds 1 remaining, waits for the readers, and then reads normally. When no
                // readers were noted, the last byte is read at once.
                if (remaining > 1)
                    want = std::min(want, remaining - 1);
                else if (remaining == 1 && !m_readers.empty()) {
                    waitForThreadsToEnd(m_readers);
                    m_readers.clear();
                }
            }
            SANE_Int got = 0;
            status = sane_read(h, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(want), &got);
            // End of data ends this frame; any other status ends the scan with an error.
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                fail(QCoreApplication::translate("imaging", "The scan failed"), status);
            // A count outside the room given would append bytes from outside the chunk.
            if (got < 0 || got > want)
                unreadable();
            target->append(chunk.constData(), got);
            // Hand scanners do not say how many lines come.
            checkFrame(p, target->size() / p.bytes_per_line + 1);
        }
        if (p.last_frame)
            break;
        // A three-pass colour scan starts each following channel frame with another start call.
        status = SANE_Status(start());
        if (status != SANE_STATUS_GOOD)
            fail(QCoreApplication::translate("imaging", "The scan failed"), status);
    }
    int xDpi = 0;
    int yDpi = 0;
    const QVariant x = value(QStringLiteral("x-resolution"));
    const QVariant y = value(QStringLiteral("y-resolution"));
    const QVariant both = value(scanopt::kResolution);
    xDpi = qRound(x.isValid() ? x.toDouble() : both.toDouble());
    yDpi = qRound(y.isValid() ? y.toDouble() : both.toDouble());
    return scannedPicture(frames, xDpi, yDpi);
}

std::optional<Picture> ScannerDevice::scan() {
    SANE_Handle h = handleOf(m_handle);
    const auto status = SANE_Status(start());
    // An empty feeder is not an error, so it gives no picture.
    if (status == SANE_STATUS_NO_DOCS) {
        sane_cancel(h);
        return std::nullopt;
    }
    if (status != SANE_STATUS_GOOD) {
        sane_cancel(h);
        fail(QCoreApplication::translate("imaging", "The scan cannot start"), status);
    }
    // The device is cancelled on every path, including a failed read, so it is idle when scan
    // returns.
    try {
        Picture picture = readImage();
        sane_cancel(h);
        return picture;
    } catch (...) {
        sane_cancel(h);
        throw;
    }
}

int ScannerDevice::scanAll(const std::function<void(const Picture&)>& deliver) {
    SANE_Handle h = handleOf(m_handle);
    // The feeder question is asked once, before the loop. A device without a feeder stops after
    // one picture; a feeder runs until it reports no documents.
    const bool feeder = feedsDocuments();
    int count = 0;
    try {
        for (;;) {
            const auto status = SANE_Status(start());
            if (status == SANE_STATUS_NO_DOCS)
                break;
            if (status != SANE_STATUS_GOOD)
                fail(QCoreApplication::translate("imaging", "The scan cannot start"), status);
            const Picture picture = readImage();
            ++count;
            // Each picture is handed over as soon as it is read. An exception from deliver also
            // cancels the device and passes on.
            deliver(picture);
            if (!feeder)
                break;
        }
    } catch (...) {
        sane_cancel(h);
        throw;
    }
    sane_cancel(h);
    // With an empty feeder, the count is 0.
    return count;
}

Picture ScannerDevice::preview() {
    // Settings changed for the look are put back afterwards, whatever happens.
    struct Saved {
        QString name;
        QVariant value;
    };
    std::vector<Saved> saved;
    // Only settings that exist, are active and can be set are changed, and each one's old value is
    // saved before it is changed.
    auto change = [&](const QString& name, const QVariant& to) {
        const std::optional<ScanOption> o = option(name);
        if (!o || !o->active || !o->settable)
            return;
        saved.push_back({name, value(name)});
        setValue(name, to);
    };
    auto restore = [&] {
        // Settings are put back in reverse order, so the last change is undone first.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) try {
                setValue(it->name, it->value);
            } catch (const ScannerError&) {
                // A setting the device no longer takes keeps what it has.
            }
    };
    try {
        change(scanopt::kPreview, true);
        if (const std::optional<ScanOption> r = option(scanopt::kResolution)) {
            double low = 0;
            if (r->kind == ScanOption::Kind::Range)
                low = std::clamp(50.0, r->minimum, r->maximum);
            else if (r->kind == ScanOption::Kind::Numbers && !r->numbers.isEmpty())
                low = *std::min_element(r->numbers.begin(), r->numbers.end());
            // When there is no usable resolution, it is left as it is.
            if (low > 0)
                change(scanopt::kResolution, low);
        }
        // The scan area is opened to the whole bed: left and top go to their minimum, right and
        // bottom to their maximum.
        for (const QString& edge :
             {scanopt::kLeft, scanopt::kTop, scanopt::kRight, scanopt::kBottom}) {
            const std::optional<ScanOption> o = option(edge);
            if (o && o->kind == ScanOption::Kind::Range)
                change(edge,
                       edge == scanopt::kLeft || edge == scanopt::kTop ? o->minimum : o->maximum);
        }
        std::optional<Picture> picture = scan();
        restore();
        // A device that reports no documents gives an empty Picture.
        return picture ? *picture : Picture();
    } catch (...) {
        restore();
        throw;
    }
}

}  // namespace imaging
