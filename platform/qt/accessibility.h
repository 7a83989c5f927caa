// Inside the layer: what accessibility tools read of a dialog's controls and
// windows. A control that shows no text of its own is named by the static
// text before it, or by its template's accessible name; a picture button
// reads as a picture, and a program's main window as a frame.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class QWidget;
struct TControlTemplate;

// The controls of a dialog in template order, each with its widget (as in
// dialogfocus.h, which this header leaves out: its template names would
// meet those of base/host.h in the files that include both).
using TBuiltControls = std::vector<std::pair<const TControlTemplate*, QWidget*>>;

// Names the controls of a dialog, built in template order.
void nameControls(const TBuiltControls& built);

// The name that a static text gives the control after it: its text without
// mnemonic marks, blanks and a final colon ("&Name:" names "Name").
QString nameFromLabel(const char* windowsText);

// Marks a widget as a picture for accessibility tools.
void markAsPicture(QWidget* widget);

// Marks a top-level window as the program's main window (a frame, not a
// dialog) for accessibility tools.
void markAsMainWindow(QWidget* window);
