// The host of the command-line tools, on standard error and standard output.
#include "base/consolehost.h"

#include "base/charset.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The error of a failed write or flush: the system's number, or EIO when
// the C library gave none.
int writeError() {
    return errno != 0 ? errno : EIO;
}

// No one answers on the console: a question gets its cautious answer.
int defaultAnswer(TMessageStyle style) {
    if (style == TMessageStyle::QuestionYesNoCancel)
        return IDCANCEL;
    return style == TMessageStyle::QuestionYesNo ? IDNO : IDOK;
}

} // namespace

int TConsoleHost::messageBox(const char* text, const char*, TMessageStyle style) {
    const int answer = defaultAnswer(style);
    const bool report = style == TMessageStyle::Ok || style == TMessageStyle::InformationOk;
    if (outputError_ != 0 && report)
        return answer;
    std::string line;
    if (program_) {
        line = program_;
        line += ": ";
    }
    line += windowsToUtf8(text);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return answer;
}

void TConsoleHost::setClipboardText(const char* text, size_t length) {
    if (outputError_ != 0)
        return;
    // Converted a piece at a time, so that a large export needs no second
    // copy of itself.
    constexpr size_t kPiece = 1 << 16;
    static char utf8[kPiece * 3];
    for (size_t done = 0; done < length; done += kPiece) {
        size_t n = length - done < kPiece ? length - done : kPiece;
        char* end = encodeUtf8(text + done, n, utf8);
        const size_t bytes = static_cast<size_t>(end - utf8);
        errno = 0;
        if (std::fwrite(utf8, 1, bytes, stdout) != bytes) {
            outputError_ = writeError();
            return;
        }
    }
    errno = 0;
    if (std::fflush(stdout) != 0)
        outputError_ = writeError();
}

void TConsoleHost::exitProgram(int status) {
    std::fflush(stdout);
    std::exit(status);
}
