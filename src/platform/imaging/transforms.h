#pragma once

// The transforms of the picture editor's "&Image" menu. Each takes its source picture, its
// parameters and a progress callback, and returns the result; the source is never changed, and a
// transform that refuses its parameters throws ImagingError before any work is done.
//
// Work is split into bands of rows that run on every core; each result pixel depends only on the
// source and the parameters, so the result is the same whatever the number of threads. Progress is
// reported on the calling thread: rising percentages below 100 while the work runs, then 100 once
// at the end. The callback may throw to stop the transform: the exception passes through, and the
// work done so far is dropped.
//
// Before any work a transform takes every image and table it needs. Each image is held to the
// 1 GiB rule, and all together to the memory available; a transform that cannot have them throws
// MemoryError and has changed nothing. No transform returns an empty picture for a picture.

#include "platform/imaging/picture.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>

namespace imaging {

using Progress = std::function<void(int percent)>;

// A transform whose result or temporaries would break the 1 GiB rule (tooLarge), or would need
// more memory than there is.
class MemoryError : public ImagingError {
public:
    MemoryError(const QString& text, bool tooLarge) : ImagingError(text), m_tooLarge(tooLarge) {}
    bool tooLarge() const { return m_tooLarge; }

private:
    bool m_tooLarge;
};

// The memory a transform may take: the memory the system has available (and the process may
// still map), or the limit set with setMemoryLimit (for tests; 0 goes back to the system's).
std::int64_t memoryAvailable();
void setMemoryLimit(std::int64_t bytes);
// The most one transform has held at once (its result included) since the last reset.
std::int64_t peakMemory();
void resetPeakMemory();

// Turned clockwise by `degrees`, taken modulo 360. Within 0.005 of a whole multiple of 90 the exact
// quarter turns are used (0 gives an unchanged copy); quarter turns keep the colour format. Other
// angles take the nearest source pixel, enlarge the result to the bounding box of the turned
// picture and fill the uncovered corners with white. Throws for an angle that is not finite.
Picture rotate(const Picture& source, double degrees, const Progress& progress = {});

Picture flipHorizontal(const Picture& source, const Progress& progress = {});  // left to right
Picture flipVertical(const Picture& source, const Progress& progress = {});    // top to bottom

// Every colour channel becomes 255 minus itself; palette pictures invert their palette.
Picture negative(const Picture& source, const Progress& progress = {});

// The four 3 × 3 filters. Each channel separately: the weighted sum of the pixel and its eight
// neighbours, 0 when negative, else divided (truncating) and at most 255. The outermost rows and
// columns keep their values; the result is true colour; a picture under 3 pixels wide or high is
// returned unchanged.
enum class Filter { Sharpen, Smooth, EdgeDetection, Emboss };
Picture filter(const Picture& source, Filter which, const Progress& progress = {});

// Hue-lightness-saturation lightness raised (step > 0) or lowered by `step`, kept within 0..1; the
// editor's commands use ±0.03.
Picture brightness(const Picture& source, double step, const Progress& progress = {});

// Lightness L moved half-way towards S(L) = (1 + sin((L − 0.5)·π)) / 2 (increase) or away from it
// by half the distance (decrease), kept within 0..1.
Picture contrast(const Picture& source, bool increase, const Progress& progress = {});

// `value` clamped to 0.1..7.0; each channel v becomes round(255 · (v/255)^(1/value)).
Picture gamma(const Picture& source, double value, const Progress& progress = {});

// 256 shades of gray: (299·R + 587·G + 114·B) div 1000.
Picture toGray(const Picture& source, const Progress& progress = {});

// Cuts the given number of pixels off each edge. All zeros give an unchanged copy; margins that
// are negative or leave no pixel throw "Invalid crop parameters".
Picture crop(const Picture& source, int left, int top, int right, int bottom,
             const Progress& progress = {});

// The resampling filters of interpolated resizing, numbered as the Resize dialog lists them.
enum class ResizeFilter { Triangle = 0, Hermite, Bell, BSpline, Lanczos3, Mitchell };

// Resampled with the filter to width × height. The result has `format` when given, else the
// source's own colour format (palette pictures are mapped back to their own palette). The source
// is read row by row, so memory goes with the result; an axis shrunk more than 256 times is first
// averaged down to four times the result's size, which keeps the filter's tables in proportion to
// the result as well.
Picture resize(const Picture& source, int width, int height, ResizeFilter which,
               std::optional<ColorFormat> format = std::nullopt, const Progress& progress = {});

// Stretched pixel by pixel to width × height in the source's colour format: the nearest pixel,
// except that a true-colour picture more than 1024 pixels wide or high is halftoned (each result
// pixel the average of the source pixels it covers).
Picture stretch(const Picture& source, int width, int height, const Progress& progress = {});

// Converted to `format`. For 16 and 256 colours `quantize` builds the palette from the picture's
// own colours, else a fixed palette is used (the 16 standard colours; a 6 × 6 × 6 colour cube with
// 40 grays). `dither` spreads the error of each pixel by Floyd–Steinberg; without it each pixel
// takes the nearest colour. Converting to the picture's own format gives an unchanged copy.
Picture convertFormat(const Picture& source, ColorFormat format, bool quantize, bool dither,
                      const Progress& progress = {});

// The size the editor proposes for an item's picture: each side at most 300 × 200, independently.
inline constexpr int kProposedWidth = 300;
inline constexpr int kProposedHeight = 200;
QSize proposedSize(const Picture& picture);
// True when the picture is wider or higher than the proposed size.
bool exceedsProposedSize(const Picture& picture);

}  // namespace imaging
