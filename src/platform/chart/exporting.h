#pragma once

#include "platform/error/usererror.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <stdexcept>

class QPainter;

namespace chart {

// A chart that cannot be saved, carrying the text shown to the user.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// Paints a chart laid out for `size` logical pixels at the painter's origin; fonts are in
// pixels, so the painter's transform alone decides how big it comes out.
using Renderer = std::function<void(QPainter& painter, const QSize& size)>;

// Paints the chart centred in `target`, scaled to fit it with its proportions kept.
void renderFitted(QPainter& painter, const QRectF& target, const QSize& size,
                  const Renderer& render);

// Write the chart as a PNG picture of `size` pixels, or as a one-page PDF document of that size
// (at 96 pixels per inch, text kept as text). The file is replaced only once it is complete;
// a failure throws Error naming the file.
void savePng(const QString& path, const QSize& size, const Renderer& render);
void savePdf(const QString& path, const QSize& size, const Renderer& render);

// Asks for a file through the save dialog and writes the chart as PNG or PDF by its ending (a
// name ending in neither gets ".png"). False when the user cancelled; throws Error on failure.
bool saveChartAs(const QSize& size, const Renderer& render);

// Shows the chart, fitted to the page, in the print preview. True when it was printed.
bool printChart(const QSize& size, const Renderer& render);

}  // namespace chart
