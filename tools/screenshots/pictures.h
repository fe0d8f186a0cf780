#pragma once

#include <QString>

// Renders the picture editor's dialogs into the folder.
void renderPictureDialogs(const QString& out);
