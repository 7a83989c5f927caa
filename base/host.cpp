// The host in force and the calls the core makes through it.
#include "base/host.h"

#include "base/consolehost.h"

#include <cstdlib>

namespace {
TConsoleHost consoleHost;
THost* current = &consoleHost;
} // namespace

THost& host() {
    return *current;
}

void setHost(THost* h) {
    // Keeps current from ever being null, so the shorthands call through it unchecked. An
    // installed host must outlive its use here.
    current = h ? h : &consoleHost;
}

void alertSound(TSound sound) {
    current->alertSound(sound);
}

int messageBox(const char* text, TMessageStyle style, const char* caption) {
    return current->messageBox(text, caption, style);
}

void putTextOnClipboard(const char* text, size_t length) {
    current->setClipboardText(text, length);
}

bool clipboardTakesTable() {
    return current->takesClipboardTable();
}

void putTableOnClipboard(const char* text, size_t length, const char* html, size_t htmlLength) {
    current->setClipboardTable(text, length, html, htmlLength);
}

void exitProgram(int status) {
    current->exitProgram(status);
    std::abort(); // a host whose exitProgram returned
}
