// Dialog units: a quarter of the average character width and an eighth of
// the character height of a dialog's font, so that a dialog keeps its
// proportions at any screen density and with any substitute font.
#pragma once

#include <QFont>
#include <QRect>

struct TDialogUnits {
    int baseX = 8;  // average character width in pixels
    int baseY = 16; // character height in pixels

    // The base units of a font: the average width of the 52 Latin letters,
    // rounded, and the font's line height.
    static TDialogUnits fromFont(const QFont& font);

    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(int x, int y, int cx, int cy) const;
};

// The font of a dialog template: the named family at the given point size.
// A family the system lacks falls back to the desktop's sans-serif font.
QFont dialogFont(const char* family, int pointSize);
