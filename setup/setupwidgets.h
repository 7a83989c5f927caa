// What the installer's dialogs need beyond the layer's controls: a caption
// from the script, texts changed while a dialog is open, a progress bar in
// the place of a text control, and a failure told in a message box.
#pragma once

#include <string>

class TDialog;
struct TFailure;

void setDialogCaption(TDialog& dialog, const std::string& caption);
// Sets the text of a static text control (Windows character set).
void setControlText(TDialog& dialog, int id, const std::string& text);
// Puts a progress bar in the place of the text control id, or sets the
// bar there to done of count.
void setProgress(TDialog& dialog, int id, int done, int count);

// Tells the failure in a stop message box with the caption; a message
// (such as "Incorrect disk!") comes with an exclamation icon and the reason
// on the next line.
void showFailure(const std::string& caption, const TFailure& failure);
