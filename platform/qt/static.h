// A static text control whose text the panel changes while the dialog is
// open: a file's name, a reason, how far a copy has gone.
#pragma once

#include "platform/qt/control.h"

#include <string>

class TStatic : public TControl {
  public:
    using TControl::TControl;

    // Replaces the text (Windows character set); "&" is shown as it is.
    void SetText(const std::string& text);
    // The same for a text in UTF-8 (a path, a column read from a file),
    // which may hold characters the Windows character set lacks.
    void SetUnicodeText(const std::string& utf8);
    // Shows a text in UTF-8 on one line, cut in the middle where it is wider
    // than the control; the whole text is its tool tip and accessible name.
    void SetElidedText(const std::string& utf8);
};
