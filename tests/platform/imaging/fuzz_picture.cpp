// libFuzzer targets for the picture readers of our own (one target per reader, chosen by
// FUZZ_READER). Beyond surviving the input, a picture that reads must write out and read back the
// same: same colour format, resolution and pixels.

#include "platform/imaging/budget.h"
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

constexpr std::int64_t kBudget = 256 << 10;

QImage rgb(const imaging::Picture& picture) {
    return picture.image().convertToFormat(QImage::Format_RGB32);
}

void same(const imaging::Picture& a, const imaging::Picture& b, bool exactTable) {
    if (a.format() != b.format() || a.xDpi() != b.xDpi() || a.yDpi() != b.yDpi())
        std::abort();
    if (exactTable ? !(a == b) : rgb(a) != rgb(b))
        std::abort();
}

void roundTrip(QByteArrayView input) {
#if FUZZ_READER == FUZZ_STORED
    const imaging::Picture picture = imaging::readStoredPicture(input);
    same(picture, imaging::readStoredPicture(imaging::writeStoredPicture(picture)), true);
#elif FUZZ_READER == FUZZ_PCX
    if (input.size() >= 4 && input.first(4) == QByteArrayView("\xB1\x68\xDE\x3A", 4)) {
        imaging::readDcxPages(input);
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
    // Every check is the same at any budget; a low one keeps each input cheap, so the fuzzer
    // spends its time on new paths rather than on filling large pictures.
    imaging::setReadBudget(kBudget);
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
