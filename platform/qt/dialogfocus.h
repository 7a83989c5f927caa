// Inside the layer: the focus rules of a dialog. The Tab key visits the
// controls in template order (the order their widgets are made in), only
// those marked as tab stops; texts and frames never take the focus. The
// first enabled, visible tab stop has the focus when the dialog opens, and
// the template's default push button (else command 1) is what Enter clicks.
#pragma once

#include "platform/qt/dialogtemplate.h"

#include <utility>
#include <vector>

class QButtonGroup;
class QWidget;

// The controls of a dialog in template order, each with its widget.
using TBuiltControls = std::vector<std::pair<const TControlTemplate*, QWidget*>>;

// Texts and frames: they send nothing and never take the focus.
bool isPassive(TControlKind kind);
// A push or picture button, not a check box or radio button.
bool isPushButton(const QWidget* w);

// The id of the template's default push button, else 1.
int defaultButtonId(const TDialogTemplate& tmpl);

// Applies a control's focus, disabled and hidden styles to its widget.
void applyControlStyle(const TControlTemplate& c, QWidget* w);
// Whether the control may have the focus when the dialog opens.
bool takesFirstFocus(const TControlTemplate& c);

// Frames stand behind the controls they hold.
void lowerFrames(const TBuiltControls& built);
// Gives each run of controls from one kGroup control to the next its own
// exclusive group of radio buttons, owned by client.
std::vector<QButtonGroup*> groupRadioButtons(const TBuiltControls& built, QWidget* client);
