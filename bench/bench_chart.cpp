// Measures the 3-D pie chart: one redraw of a pie of 1000 slices in the pie chart window's
// size, as the rotation animation asks for every 100 ms, and the first paint that lays out its
// texts. Best of several runs, since a redraw is short and the machine is shared.
//   bench_chart

#include "platform/chart/pie3d.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.4f %s\n", name, value, unit);
    std::fflush(stdout);
}

double nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    chart::Pie3D pie;
    pie.setTitle({QStringLiteral("Pie Chart Comparing Total Costs")});
    pie.setFoot(QStringLiteral("Category"));
    for (int i = 0; i < 1000; ++i)
        pie.addSlice(10 + (i * 37) % 991, QStringLiteral("Group %1").arg(i),
                     QColor::fromHsv((i * 23) % 360, 220, 230));
    pie.setRotation(360);
    const QSize size(592, 360);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);

    double start = nowMs();
    {
        QPainter painter(&canvas);
        pie.render(painter, size);
    }
    figure("pie_first_paint_1000", nowMs() - start, "ms");

    // Animation frames: turned by 4 degrees each, in 3-D, with one slice pulled out.
    pie.setExplode(0, 20);
    double best = 1e9;
    for (int frame = 0; frame < 50; ++frame) {
        pie.setRotation(std::fmod(360.0 + 4 * frame, 360.0));
        start = nowMs();
        QPainter painter(&canvas);
        pie.render(painter, size);
        painter.end();
        best = std::min(best, nowMs() - start);
    }
    figure("pie_redraw_1000", best, "ms");

    // The same through the widget's own paint, on the window system's backing store.
    pie.resize(size);
    pie.show();
    QApplication::processEvents();
    best = 1e9;
    for (int frame = 0; frame < 50; ++frame) {
        pie.setRotation(std::fmod(4.0 * frame, 360.0));
        start = nowMs();
        pie.repaint();
        best = std::min(best, nowMs() - start);
    }
    figure("pie_widget_redraw_1000", best, "ms");
    return 0;
}
