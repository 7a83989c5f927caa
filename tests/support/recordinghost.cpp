// The host that records what the core asked of the system.
#include "support/recordinghost.h"

// Queued answers are used up front to back, one per box; the message is recorded whichever way the
// answer comes about.
int TRecordingHost::messageBox(const char* text, const char* caption, TMessageStyle style) {
    messages.push_back({text, caption, style});
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    return style == TMessageStyle::QuestionYesNo ? IDYES : IDOK;
}

void TRecordingHost::setClipboardText(const char* text, size_t length) {
    clipboard.assign(text, length);
    clipboardHtml.clear();
    ++clipboardWrites;
}

void TRecordingHost::setClipboardTable(const char* text, size_t length, const char* html,
                                       size_t htmlLength) {
    // This must come first, since it empties clipboardHtml; the pair counts as one write.
    setClipboardText(text, length);
    clipboardHtml.assign(html, htmlLength);
}

int TRecordingHost::showWaitCursor() {
    ++waitCursorShown;
    // Returns the depth before the increment, so nested calls give 0, then 1, and restoring 1,
    // then 0, unwinds them.
    return waitCursorDepth++;
}

void TRecordingHost::restoreCursor(int previous) {
    waitCursorDepth = previous;
}
