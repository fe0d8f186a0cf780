/*
 * A frameless, always-on-top splash window: a 600 by 394 picture with a "Starting up..." caption
 * over its bottom strip, centred on the primary screen's free area when it is built.
 */
#include "splash.h"

#include "app/artwork/artwork.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Belongo - Personal Inventory Manager"));
    setFixedSize(600, 394);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(0, 0, 600, 394);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(artwork::splashPicture());
    m_label = new QLabel(QStringLiteral("Starting up..."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(19);
    m_label->setFont(f);
    m_label->setAlignment(Qt::AlignCenter);
    // The caption band starts 30 pixels above the bottom and is 26 high, leaving 4 pixels below
    // it. Its transparent background lets the picture show through.
    m_label->setGeometry(0, 394 - 30, 600, 26);
    m_label->setStyleSheet(QStringLiteral("color: #3a2a1a; background: transparent;"));
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
