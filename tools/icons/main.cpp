// Renders the program's icon to PNG files for the desktop's icon theme:
//   belongo_icons <folder>   writes <folder>/<n>x<n>/apps/belongo.png for every size the icon has,
//                            and <folder>/scalable/apps/belongo.svg drawn as the largest
#include "app/artwork/artwork.h"
#include "svgdevice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    // A build step has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: belongo_icons <folder>\n", stderr);
        return 2;
    }
    const QIcon icon = artwork::appIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString folder = QStringLiteral("%1/%2x%3/apps")
                                   .arg(QString::fromLocal8Bit(argv[1]))
                                   .arg(size.width())
                                   .arg(size.height());
        const QString file = folder + QStringLiteral("/belongo.png");
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "belongo_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    icons::SvgDevice svg(256);
    QPainter painter(&svg);
    artwork::paintAppIcon(painter, 256);
    painter.end();
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/scalable/apps");
    QFile file(folder + QStringLiteral("/belongo.svg"));
    const QByteArray document = svg.document().toUtf8();
    if (document.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(document) != document.size() || !file.flush()) {
        std::fprintf(stderr, "belongo_icons: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
