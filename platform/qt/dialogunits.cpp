// Dialog units from a font's metrics.
#include "platform/qt/dialogunits.h"

#include <QFontMetrics>

TDialogUnits TDialogUnits::fromFont(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    TDialogUnits units;
    // The average of the 52 letters, rounded to the nearest pixel.
    units.baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    units.baseY = metrics.height();
    if (units.baseX < 1) {
        units.baseX = 1;
    }
    if (units.baseY < 1) {
        units.baseY = 1;
    }
    return units;
}

namespace {
// units * base / divisor, rounded to the nearest pixel.
int scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}
} // namespace

int TDialogUnits::toPixelsX(int units) const {
    return scale(units, baseX, 4);
}
int TDialogUnits::toPixelsY(int units) const {
    return scale(units, baseY, 8);
}

QRect TDialogUnits::toPixels(int x, int y, int cx, int cy) const {
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
}

QFont dialogFont(const char* family, int pointSize) {
    // Qt asks the font configuration for the family; a family the system
    // lacks comes back as its closest substitute, and the style hint makes
    // that a sans-serif face, as dialog fonts are.
    QFont font(QString::fromLatin1(family ? family : ""), pointSize > 0 ? pointSize : 10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
