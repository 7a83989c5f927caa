// A host that records what the core asked of the system, for tests.
#pragma once

#include "base/host.h"

#include <deque>
#include <string>
#include <vector>

// Thrown by TRecordingHost::exitProgram so that a test can see the status.
struct TProgramExit {
    int status;
};

struct TShownMessage {
    std::string text;
    std::string caption;
    TMessageStyle style;
};

class TRecordingHost : public THost {
  public:
    TRecordingHost() { setHost(this); }
    ~TRecordingHost() override { setHost(nullptr); }

    void alertSound(TSound sound) override { sounds.push_back(sound); }
    int messageBox(const char* text, const char* caption, TMessageStyle style) override;
    void setClipboardText(const char* text, size_t length) override;
    bool takesClipboardTable() const override { return takesTable; }
    void setClipboardTable(const char* text, size_t length, const char* html,
                           size_t htmlLength) override;
    [[noreturn]] void exitProgram(int status) override { throw TProgramExit{status}; }
    int showWaitCursor() override;
    void restoreCursor(int previous) override;

    std::vector<TSound> sounds;
    std::vector<TShownMessage> messages;
    std::deque<int> answers;   // next answers of message boxes; IDOK / IDYES when empty
    std::string clipboard;     // the text last put on the clipboard
    std::string clipboardHtml; // the table put with it, empty after text alone
    bool takesTable = true;
    int clipboardWrites = 0;
    int waitCursorDepth = 0;
    int waitCursorShown = 0;
};
