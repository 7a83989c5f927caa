#include "base/consolehost.h"

#include "base/charset.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int TConsoleHost::messageBox(const char* text, const char*, TMessageStyle style) {
    std::string line = windowsToUtf8(text);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (style == TMessageStyle::QuestionYesNoCancel)
        return IDCANCEL;
    return style == TMessageStyle::QuestionYesNo ? IDNO : IDOK;
}

void TConsoleHost::setClipboardText(const char* text, size_t length) {
    // Converted a piece at a time, so that a large export needs no second
    // copy of itself.
    constexpr size_t kPiece = 1 << 16;
    static char utf8[kPiece * 3];
    for (size_t done = 0; done < length; done += kPiece) {
        size_t n = length - done < kPiece ? length - done : kPiece;
        char* end = encodeUtf8(text + done, n, utf8);
        std::fwrite(utf8, 1, static_cast<size_t>(end - utf8), stdout);
    }
    std::fflush(stdout);
}

void TConsoleHost::exitProgram(int status) {
    std::fflush(stdout);
    std::exit(status);
}
