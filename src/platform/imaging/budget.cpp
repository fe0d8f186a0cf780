/*
 * Keeps the read budget, one atomic value shared by every read, and checks each image a read wants
 * to allocate. Each ReadAccount totals, for its own file, the least coded bytes and the held bytes
 * of the images admitted so far. admit refuses the next image when either total would pass its
 * limit. Arithmetic on sizes from files saturates at the largest int64, so an overflow becomes a
 * refusal instead of a small wrapped number.
 */
#include "platform/imaging/budget.h"

#include "platform/imaging/bytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>

namespace imaging {

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

std::atomic<std::int64_t> g_budget{kMaxPictureBytes};

std::int64_t times(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMost : product;
}

std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMost : sum;
}

}  // namespace

std::int64_t readBudget() {
    return g_budget.load(std::memory_order_relaxed);
}

void setReadBudget(std::int64_t bytes) {
    g_budget.store(bytes < 1 || bytes > kMaxPictureBytes ? kMaxPictureBytes : bytes,
                   std::memory_order_relaxed);
}

std::int64_t imageBytes(std::int64_t width, std::int64_t height, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    checkDimensions(width, height, depth);
    // Rows pad to whole 32-bit words, so 3 pixels at 8 bits take (24 + 31) / 32 × 4 = 4 bytes a
    // row.
    return (width * depth + 31) / 32 * 4 * height;
}

void ReadAccount::admit(const Image& image) {
    const std::int64_t bytes = imageBytes(image.width, image.height, image.held);
    const std::int64_t pixels = image.width * image.height;
    const Expansion coding = image.coding;
    const std::int64_t product = times(pixels, coding.bytes);
    // Rounded up: 10000 pixels of BMP RLE ({255, 2}) give 20000 / 255 = 78 remainder 110, so 79
    // bytes; raw 8-bit ({8, 8}) needs 10000.
    const std::int64_t needed = product / coding.pixels + (product % coding.pixels != 0);
    if (needed > image.codedBytes || plus(m_needed, needed) > m_fileBytes)
        detail::truncated();
    if (plus(plus(m_held, bytes), std::max<std::int64_t>(image.workingBytes, 0)) > readBudget()) {
        // When nothing is held yet, this image alone is too big, so the message names its size.
        if (m_held == 0)
            detail::fail(
                QCoreApplication::translate("imaging", "The picture is too large: %1 × %2 pixels.")
                    .arg(image.width)
                    .arg(image.height));
        detail::fail(QCoreApplication::translate(
            "imaging", "The file's images are too large to be held in memory together."));
    }
    m_needed += needed;
    m_held += bytes;
}

void ReadAccount::release(std::int64_t heldBytes) {
    m_held = std::max<std::int64_t>(m_held - heldBytes, 0);
}

std::int64_t ReadAccount::left() const {
    return std::max<std::int64_t>(readBudget() - m_held, 0);
}

}  // namespace imaging
