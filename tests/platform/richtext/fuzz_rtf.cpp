// libFuzzer target for the RTF reader. Beyond surviving the input, the document the reader built
// must write out and read back undamaged, to the same bytes.

#include "platform/richtext/rtf.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    richtext::fromRtf(input, &document);

    const QByteArray rtf = richtext::toRtf(document);
    for (const char c : rtf) {
        if (static_cast<unsigned char>(c) >= 0x80)
            std::abort();
    }
    QTextDocument back;
    if (!richtext::fromRtf(rtf, &back) || back.toRawText() != document.toRawText() ||
        richtext::toRtf(back) != rtf)
        std::abort();
    return 0;
}
