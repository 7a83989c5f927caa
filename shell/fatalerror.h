// Ending the program on a failure it cannot go on from: a reference table
// that cannot be read, at start-up or when the region scheme changes.
#pragma once

#include "base/failure.h"

// Writes the message to standard error, plays the asterisk sound, shows the failure's message with
// the exclamation icon and, once it is dismissed, ends the program with exit status 1.
[[noreturn]] void endProgramWith(const TFailure& failure);
