// Inside the layer: where a dialog's controls and window go. Templates give
// places and sizes in dialog units of the template's font; these rules turn
// them into pixels.
#pragma once

#include "platform/qt/dialogunits.h"

#include <QRect>

class QWidget;
struct TControlTemplate;
struct TDialogTemplate;

// Places a control's widget at its template's rectangle and returns it. A
// picture button takes the size of its picture, a combo box the height of
// its field (the template's height includes the dropped-down list), and a
// static text too long for its box at a substitute font is drawn smaller.
QRect placeControl(const TControlTemplate& c, QWidget* w, const TDialogUnits& units);

// The top left corner that puts frame inside area, moving it as little as
// possible; a frame larger than the area is put at the area's top left.
QPoint keepInside(const QRect& frame, const QRect& area);

// The template's client size in pixels; a dialog grows it to hold every
// control.
QSize clientExtent(const TDialogTemplate& tmpl, const TDialogUnits& units);

// Moves the window to the template's x, y from the parent's client origin;
// a window without a parent (parentClient null) is centred on the screen.
// A window that would reach past the available area of its screen (a large
// scale factor, a small screen) is moved inside it.
void placeWindow(QWidget* window, const TDialogTemplate& tmpl, const TDialogUnits& units,
                 const QWidget* parentClient);
