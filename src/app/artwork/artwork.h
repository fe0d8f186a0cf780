#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's pictures, drawn in code so that they stay crisp, reviewable and ours. Every
// picture is the same on every call.
namespace artwork {

enum class NavigatorButton { First, Prior, Next, Last, Locate };

// 600 x 394: the splash window. The bottom 36 pixels stay light and calm for the window's own
// caption line.
QPixmap splashPicture();
// 64 x 64, repeated over the main window: a light linen that tiles without seams.
QPixmap backgroundTile();
// 471 x 65: the banner at the top of the main window; its rounded corners are transparent.
QPixmap bannerPicture();
// Glyphs for the navigator's 25 x 25 buttons, 16 and 32 pixels.
QIcon navigatorGlyph(NavigatorButton which);
// The window and application icon, 16 to 256 pixels.
QIcon appIcon();
// Paints the application icon of `size` pixels on any device (the icon files for the desktop
// are rendered from it); fewer details at the smaller sizes.
void paintAppIcon(QPainter& p, int size);

}  // namespace artwork
