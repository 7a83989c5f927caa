// Inside the layer: the keyboard rules of a dialog. Enter clicks the focused
// push button, else the default push button, else command 1; a disabled
// button takes no click. Escape clicks control 2 when the template has one
// and does nothing otherwise. ExecDialog, the modal run, is in dialog.h.
#pragma once

class QWidget;
class TControlMap;
class TDialog;

// The id that the Enter key clicks, or kNoId when it clicks nothing.
int enterCommand(const TControlMap& widgets, const QWidget* focus, int defaultId);
// The id that the Escape key clicks, or kNoId when it clicks nothing.
int escapeCommand(const TDialog& dialog);
