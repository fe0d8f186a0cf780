#pragma once

// What reading a picture file may make the program allocate before the user has seen it.
//
// The rule: reading a file of N bytes (one image, or every image of it for "Load all images in
// memory?") allocates no more than those N bytes can stand for, and never more than the budget B
// (kMaxPictureBytes, 1 GiB, unless lowered through setReadBudget):
// - pixels: the images of one read declare together at most P × N pixels, and each at most P times
//   the bytes that code it, P being the most pixels one byte of its coding can give (below);
//   a file that declares more "ends too early";
// - memory: everything alive at once (the images kept so far, the one being made in its held form
//   of at most 4 bytes a pixel, and beside it a library's decoded image or decoding buffer) stays
//   within B.
// So a small file's pixels cost at most P × N × (4 + the library's bytes per decoded pixel), and
// no file's more than B (besides the file's own bytes, which the readers of our own read whole).
// Every reader admits each image to one ReadAccount per read before it allocates it.
//
// P, pixels per byte of coding at best, each derived from the coding's longest output per input:
// - uncompressed: 8 / bits per pixel (8 for one bit a pixel);
// - BMP RLE8 and RLE4: a run of at most 255 pixels in 2 bytes: 255 / 2;
// - PCX runs: at most 63 line bytes in 2 bytes: 63 × 8 / (2 × bits per pixel × planes);
// - Targa runs: at most 128 pixels in 1 + bytes per pixel;
// - PackBits: at most 128 bytes in 2: 64 × 8 / bits per pixel;
// - LZW (TIFF, GIF): a code of w bits stands for at most 2^w bytes, w ≤ 12: 4096 per 1.5 bytes,
//   so 8192 / 3 × 8 / bits per pixel (a GIF pixel is one byte);
// - Deflate (TIFF, PNG): a match of at most 258 bytes costs at least 2 bits: 1032 bytes a byte;
//   a PNG pixel takes at least one bit of it: 8256;
// - Huffman-coded JPEG: every 8 × 8 block costs at least a bit, and no sampling (factors 1 to 4)
//   gives a block more than 128 pixels (factors 4 × 1 and 1 × 4: 1024 pixels in 8 blocks): 1024;
// - CCITT fax (TIFF): a row costs at least one bit whatever its width: 8 × width;
// - ICO: its images are PNG or uncompressed bitmaps: 8256; PBM, PGM, PPM, XBM, XPM: 8;
// - a coding with no such bound (LZMA, Zstandard, WebP and the like inside TIFF, image formats of
//   Qt plug-ins the program does not name): no limit but B.

#include "platform/imaging/picture.h"

#include <QImage>

#include <cstdint>
#include <limits>

namespace imaging {

// At most `pixels` pixels per `bytes` bytes of coding.
struct Expansion {
    std::int64_t pixels;
    std::int64_t bytes;
};

namespace coding {
// Stored as it is: `bitsPerPixel` bits of file per pixel.
constexpr Expansion raw(std::int64_t bitsPerPixel) {
    return {8, bitsPerPixel};
}
inline constexpr Expansion kBmpRle{255, 2};
constexpr Expansion pcxRuns(std::int64_t bitsPerPixel, std::int64_t planes) {
    return {63 * 8, 2 * bitsPerPixel * planes};
}
constexpr Expansion targaRuns(std::int64_t bytesPerPixel) {
    return {128, 1 + bytesPerPixel};
}
constexpr Expansion packBits(std::int64_t bitsPerPixel) {
    return {64 * 8, bitsPerPixel};
}
constexpr Expansion lzw(std::int64_t bitsPerPixel) {
    return {8192 * 8, 3 * bitsPerPixel};
}
constexpr Expansion deflate(std::int64_t bitsPerPixel) {
    return {1032 * 8, bitsPerPixel};
}
inline constexpr Expansion kJpeg{1024, 1};
constexpr Expansion fax(std::int64_t width) {
    return {8 * width, 1};
}
inline constexpr Expansion kPng = deflate(1);
inline constexpr Expansion kGif = lzw(8);
inline constexpr Expansion kIco = kPng;
inline constexpr Expansion kUnbounded{std::numeric_limits<std::int64_t>::max(), 1};
}  // namespace coding

// The bytes of pixels one read may hold at once.
std::int64_t readBudget();
// Lowers the budget (fuzz targets and tests keep each input cheap with it); a value outside
// 1..kMaxPictureBytes restores kMaxPictureBytes.
void setReadBudget(std::int64_t bytes);

// The bytes an image of this size takes in this form, rows padded as QImage pads them (the size is
// checked with checkDimensions first).
std::int64_t imageBytes(std::int64_t width, std::int64_t height, QImage::Format format);

// The account of one read of a file: every image it allocates is admitted first.
class ReadAccount {
public:
    explicit ReadAccount(std::int64_t fileBytes) : m_fileBytes(fileBytes) {}

    struct Image {
        std::int64_t width = 0;
        std::int64_t height = 0;
        QImage::Format held = QImage::Format_RGB32;  // the form the read keeps
        std::int64_t codedBytes = 0;                 // the bytes of the file that code it
        Expansion coding = coding::kUnbounded;
        std::int64_t workingBytes = 0;  // allocated beside it while it is decoded
    };

    // Throws ImagingError unless the image may be allocated by the rule; else counts it as held.
    void admit(const Image& image);
    // Gives back what an image admitted earlier held (it was handed on or dropped).
    void release(std::int64_t heldBytes);
    // What the images admitted so far hold.
    std::int64_t held() const { return m_held; }
    // What may still be allocated beside them.
    std::int64_t left() const;

private:
    std::int64_t m_fileBytes;
    std::int64_t m_needed = 0;  // the least bytes that can code every image admitted
    std::int64_t m_held = 0;
};

}  // namespace imaging
