/*
 * Serves a program without windows: messages go to standard error and clipboard text to standard
 * output, both as UTF-8, so a pipe receives the text alone.
 */
#include "platform/consolehost.h"

#include "platform/charset.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int TConsoleHost::messageBox(const char* text, const char*, TMessageStyle style) {
    std::string line = windowsToUtf8(text);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nobody is asked, so a question is answered No.
    return style == TMessageStyle::QuestionYesNo ? IDNO : IDOK;
}

void TConsoleHost::setClipboardText(const char* text, size_t length) {
    std::string utf8 = windowsToUtf8(text, length);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void TConsoleHost::exitProgram(int status) {
    std::fflush(stdout);
    std::exit(status);
}
