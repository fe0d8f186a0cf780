// libFuzzer targets for the picture readers of our own (one target per reader, chosen by
// FUZZ_READER). Beyond surviving the input, a picture that reads must write out and read back the
// same: same colour format, resolution and pixels.

#include "platform/imaging/graphic.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/targa.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#define FUZZ_STORED 1
#define FUZZ_PCX 2
#define FUZZ_TARGA 3

namespace {

QImage rgb(const imaging::Picture& picture) {
    return picture.image().convertToFormat(QImage::Format_RGB32);
}

void same(const imaging::Picture& a, const imaging::Picture& b, bool exactTable) {
    if (a.format() != b.format() || a.xDpi() != b.xDpi() || a.yDpi() != b.yDpi())
        std::abort();
    if (exactTable ? !(a == b) : rgb(a) != rgb(b))
        std::abort();
}

// A run-length encoded BMP may declare up to 1 GiB of pixels in a few bytes, as the format allows
// (the unit tests cover that); the fuzzer passes such inputs by to keep its pace.
bool declaresHugePicture(QByteArrayView bmp) {
    if (bmp.size() < 26)
        return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bmp.data());
    auto u16 = [&](int at) { return std::int64_t(p[at] | (p[at + 1] << 8)); };
    auto i32 = [&](int at) {
        return std::int64_t(
            std::int32_t(std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16)));
    };
    const bool core = u16(14) == 12 && u16(16) == 0;
    const std::int64_t width = core ? u16(18) : i32(18), height = core ? u16(20) : i32(22);
    return std::llabs(width) * std::llabs(height) > (std::int64_t(1) << 22);
}

void roundTrip(QByteArrayView input) {
#if FUZZ_READER == FUZZ_STORED
    if (declaresHugePicture(imaging::storedBmp(input)))
        return;
    const imaging::Picture picture = imaging::readStoredPicture(input);
    same(picture, imaging::readStoredPicture(imaging::writeStoredPicture(picture)), true);
#elif FUZZ_READER == FUZZ_PCX
    if (input.size() >= 4 && input.first(4) == QByteArrayView("\xB1\x68\xDE\x3A", 4)) {
        const int pages = imaging::dcxPageCount(input);
        for (int i = 1; i <= pages; ++i) {
            try {
                imaging::readDcxPage(input, i);
            } catch (const imaging::ImagingError&) {
            }
        }
        return;
    }
    const imaging::Picture picture = imaging::readPcx(input);
    same(picture, imaging::readPcx(imaging::writePcx(picture)), false);
#elif FUZZ_READER == FUZZ_TARGA
    const imaging::Picture picture = imaging::readTarga(input);
    same(picture, imaging::readTarga(imaging::writeTarga(picture)), true);
#else
#error "FUZZ_READER names no reader"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        roundTrip(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const imaging::ImagingError& e) {
        if (e.text().isEmpty())
            std::abort();
    }
    return 0;
}
