// Bitmaps and icons from the program's Qt resources.
#include "platform/qt/resourceimages.h"

#include <QFile>

#include <cstring>

// Builds resource paths from a bitmap number or an icon size and loads the pictures found there.
QString resourceBitmapPath(int number) {
    return QStringLiteral(":/tourbook/bitmaps/%1.png").arg(number);
}

QPixmap resourceBitmap(int number) {
    return QPixmap(resourceBitmapPath(number));
}

QIcon resourceIcon(const char* name) {
    QIcon icon;
    if (!name || std::strcmp(name, "TourbookIcon") != 0) {
        return icon;
    }
    // One icon collects the sizes that exist, so Qt can choose the best fit; a missing size is
    // skipped.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/tourbook/icons/TourbookIcon-%1.png").arg(size);
        if (QFile::exists(path)) {
            icon.addFile(path, QSize(size, size));
        }
    }
    return icon;
}
