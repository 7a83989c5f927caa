// The host of the command-line tools: message boxes go to standard error,
// the clipboard text goes to standard output in UTF-8.
#pragma once

#include "base/host.h"

class TConsoleHost : public THost {
  public:
    void alertSound(TSound) override {}
    int messageBox(const char* text, const char* caption, TMessageStyle style) override;
    void setClipboardText(const char* text, size_t length) override;
    [[noreturn]] void exitProgram(int status) override;
    int showWaitCursor() override { return 0; }
    void restoreCursor(int) override {}
};
