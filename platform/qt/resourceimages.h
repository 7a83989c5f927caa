// The pictures of the program: bitmaps by number and icons by name, drawn by
// platform/qt/drawimages.cpp and built into the program as Qt resources.
#pragma once

#include <QIcon>
#include <QPixmap>

// Bitmap resource by number (1201, 1202, ...); a null pixmap when none.
QPixmap resourceBitmap(int number);
// Icon resource by name ("TourbookIcon"); a null icon when none.
QIcon resourceIcon(const char* name);
// The Qt resource path of a bitmap, e.g. ":/tourbook/bitmaps/1201.png".
QString resourceBitmapPath(int number);
