// Bitmaps and icons from the program's Qt resources.
#include "resources/resourceimages.h"

QString resourceBitmapPath(int number) {
    return QStringLiteral(":/tourbook/bitmaps/%1.png").arg(number);
}

QPixmap resourceBitmap(int number) { return QPixmap(resourceBitmapPath(number)); }

QIcon resourceIcon(const char* name) {
    (void)name;
    return QIcon();
}
