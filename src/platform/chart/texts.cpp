/*
 * Holds one translation function for the whole program in a function-local static. setTranslate
 * replaces it, translated runs it or, while none is installed, returns the English text unchanged.
 * texts lists every English text for the language tables.
 */
#include "texts.h"

namespace chart {

namespace {

Translate& installed() {
    // Created on first use as an empty function, so translated works before any setTranslate.
    static Translate translate;
    return translate;
}

}  // namespace

void setTranslate(Translate translate) {
    installed() = std::move(translate);
}

QString translated(const QString& english) {
    const Translate& translate = installed();
    // An empty std::function tests false, and calling it would throw std::bad_function_call.
    return translate ? translate(english) : english;
}

QStringList texts() {
    // Keep in step with the translated() calls of this folder.
    return {
        QStringLiteral("Normal"),
        QStringLiteral("Rotate"),
        QStringLiteral("Move"),
        QStringLiteral("Zoom"),
        QStringLiteral("Depth"),
        QStringLiteral("3D"),
        QStringLiteral("Print..."),
        QStringLiteral("Save..."),
        QStringLiteral("Drag a slice to pull it out of the pie"),
        QStringLiteral("Drag to rotate the chart and change its elevation"),
        QStringLiteral("Drag to move the chart"),
        QStringLiteral("Drag up or down to zoom in or out"),
        QStringLiteral("Drag up or down to change the depth"),
        QStringLiteral("Show the chart in three dimensions"),
        QStringLiteral("Print the chart"),
        QStringLiteral("Save the chart as a picture or a PDF document"),
        QStringLiteral("Rotation: %1°  Elevation: %2°"),
        QStringLiteral("Horizontal offset: %1  Vertical offset: %2"),
        QStringLiteral("Zoom: %1 %"),
        QStringLiteral("Depth: %1 %"),
        QStringLiteral("Exploded slice: %1 %"),
        QStringLiteral("Save Chart"),
        QStringLiteral("PNG picture (*.png)"),
        QStringLiteral("PDF document (*.pdf)"),
        QStringLiteral("Print Chart"),
        QStringLiteral("The chart could not be saved to %1: %2"),
    };
}

}  // namespace chart
