#pragma once

// A paint device that records what is painted on it as an SVG document: filled and stroked paths
// with solid colours and linear or radial gradients, which is what the program's icon is made
// of. Pictures and text are not drawn; painting them marks the document as incomplete.

#include <QPaintDevice>
#include <QString>

#include <memory>

namespace icons {

class SvgEngine;

class SvgDevice : public QPaintDevice {
public:
    explicit SvgDevice(int size);
    ~SvgDevice() override;

    QPaintEngine* paintEngine() const override;
    // The whole document; empty when something was painted that it cannot hold.
    QString document() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_size;
    std::unique_ptr<SvgEngine> m_engine;
};

}  // namespace icons
