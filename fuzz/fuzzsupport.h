// What the fuzz targets share: a scratch data directory for the process,
// a host that never blocks, and checks that a reader kept every text
// inside its field.
#pragma once

#include "base/host.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reports a broken promise of a reader and crashes, so that libFuzzer
// keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// True when a text field of that width holds a NUL within it.
template <size_t N> bool fitsField(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// Message boxes are answered at once, the clipboard text is dropped. The
// targets always provide every reference file, so ending the program is
// itself a fault.
class TFuzzHost : public THost {
  public:
    void alertSound(TSound) override {}
    int messageBox(const char*, const char*, TMessageStyle style) override {
        ++messages;
        return style == TMessageStyle::QuestionYesNo ? IDYES : IDOK;
    }
    void setClipboardText(const char*, size_t length) override { clipboardLength = length; }
    [[noreturn]] void exitProgram(int status) override {
        std::fprintf(stderr, "the program was ended with status %d\n", status);
        std::abort();
    }
    int showWaitCursor() override { return 0; }
    void restoreCursor(int) override {}

    int messages = 0;
    size_t clipboardLength = 0;
};

// A directory of the process, in memory where the system offers it (the
// database writer flushes every file to disk), removed at exit. It becomes
// the data directory.
const std::string& scratchDirectory();

void writeFile(const std::string& path, const void* data, size_t size);
void writeFile(const std::string& path, const std::string& bytes);

// Writes the shipped reference tables of both schemes into the scratch
// directory and loads those of scheme 0.
void installShippedTables();
