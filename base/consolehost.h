// The host of the command-line tools: message boxes go to standard error,
// the clipboard text goes to standard output in UTF-8.
#pragma once

#include "base/host.h"

class TConsoleHost : public THost {
  public:
    // program names the tool at the start of every message ("tourbook-export:
    // Copied 2 records to clipboard"); none leaves the messages bare.
    explicit TConsoleHost(const char* program = nullptr) : program_(program) {}

    void alertSound(TSound) override {}
    int messageBox(const char* text, const char* caption, TMessageStyle style) override;
    void setClipboardText(const char* text, size_t length) override;
    [[noreturn]] void exitProgram(int status) override;
    int showWaitCursor() override { return 0; }
    void restoreCursor(int) override {}

    // The system's error number of the first write of clipboard text to
    // standard output that failed, its flush included; 0 while everything
    // was written. Once a write has failed, nothing more is written, and the
    // reports that follow (message boxes without an icon or with the
    // information icon) are not shown: they would announce a copy that did
    // not arrive. Warnings are still shown. The tool says what failed.
    int outputError() const { return outputError_; }

  private:
    const char* program_;
    int outputError_ = 0;
};
