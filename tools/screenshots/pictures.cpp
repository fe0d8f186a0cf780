// The picture editor's option dialogs and the scanner dialog, rendered to PNG files. The scanner
// dialog shows SANE's test device, set up in a temporary folder, with a preview taken.

#include "pictures.h"

#include "pictures/CropForm.h"
#include "pictures/FrmtForm.h"
#include "pictures/ImageDriver.h"
#include "pictures/POptForm.h"
#include "pictures/ReszForm.h"
#include "pictures/scandialog.h"
#include "platform/imaging/scanner.h"

#include <QCheckBox>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Shows the widget, grabs it and hides it again, so each dialog is laid out for the grab and isn't
// left open.
void save(QWidget& w, const QString& file) {
    w.show();
    w.grab().save(file);
    w.hide();
}

}  // namespace

void renderPictureDialogs(const QString& out) {
    {
        // The editor on a small drawn picture, a sunset over hills.
        QImage image(420, 260, QImage::Format_RGB32);
        // The sun and two hills are painted over the sky; the hills' centres at y = 300 and y =
        // 320 lie below the 260-pixel image, so only their tops show.
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 180);
        sky.setColorAt(0, QColor(70, 110, 200));
        sky.setColorAt(1, QColor(250, 190, 120));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(255, 220, 90));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(290, 150), 45, 45);
        painter.setBrush(QColor(60, 120, 60));
        painter.drawEllipse(QPoint(100, 300), 260, 130);
        painter.setBrush(QColor(40, 95, 50));
        painter.drawEllipse(QPoint(380, 320), 220, 130);
        // The painter is ended before the image is handed to the editor.
        painter.end();
        pictures::TfrmImageCapture editor;
        editor.LoadItemPicture(imaging::Picture(image, imaging::ColorFormat::TrueColor));
        save(editor, out + QStringLiteral("/editor.png"));
    }

    TCropForm crop;
    save(crop, out + QStringLiteral("/crop.png"));

    TResizeForm resize;
    // The resize dialog is opened as for a 640 by 480 true-colour picture.
    resize.Propose(640, 480, imaging::ColorFormat::TrueColor);
    save(resize, out + QStringLiteral("/resize.png"));

    TFormatConversionForm format;
    format.DisableCurrentFormat(5);
    format.Gray256RB->setChecked(true);
    format.DitherCB->setChecked(true);
    save(format, out + QStringLiteral("/formatconversion.png"));

    TPrintOptionForm print;
    print.SpecificWidthRB->setChecked(true);
    save(print, out + QStringLiteral("/printoptions.png"));

    // A SANE configuration folder whose dll.conf names the test backend and whose test.conf sets a
    // colour pattern at 75 dpi.
    QTemporaryDir sane;
    QFile dll(sane.filePath(QStringLiteral("dll.conf")));
    QFile conf(sane.filePath(QStringLiteral("test.conf")));
    // If either file can't be written, no scanner image is made, and the other dialogs have
    // already been saved.
    if (!dll.open(QIODevice::WriteOnly) || !conf.open(QIODevice::WriteOnly))
        return;
    dll.write("test\n");
    dll.close();
    conf.write(
        "mode Color\nresolution 75\ntest-picture \"Color pattern\"\nbr_x 150.0\nbr_y 180.0\n");
    conf.close();
    // The variable is set before the SANE session is created, so the session reads this folder.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane.path()));
    try {
        imaging::SaneSession session;
        const auto devices = session.devices();
        // If SANE lists no device, the scanner image is skipped.
        if (devices.empty())
            return;
        imaging::ScannerDevice device(session, devices.front().name);
        // The dialog's picture callback does nothing, since only the preview is wanted.
        TScannerDialog dialog(device, [](const imaging::Picture&) {});
        dialog.show();
        dialog.PreviewBtnClick();
        dialog.grab().save(out + QStringLiteral("/scanner.png"));
        dialog.hide();
    } catch (const imaging::ImagingError& e) {
        std::fprintf(stderr, "scanner dialog: %s\n", qPrintable(e.text()));
    }
}
