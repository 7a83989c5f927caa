// Ending the program with the message of a failure it cannot go on from.
#include "shell/fatalerror.h"

#include "base/charset.h"
#include "base/host.h"

#include <cstdio>

void endProgramWith(const TFailure& failure) {
    // Standard error too: a program started from a terminal or a script
    // leaves the reason where its output is read.
    std::fprintf(stderr, "tourbook: %s\n", failure.text().c_str());
    std::fflush(stderr);
    alertSound(TSound::Asterisk);
    messageBox(utf8ToWindows(failure.text()).c_str(), TMessageStyle::ExclamationOk);
    exitProgram(1);
}
