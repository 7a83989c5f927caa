// Failure boxes: what could not be done and why, told the same way wherever
// it happens.
#pragma once

#include "base/failure.h"

#include <string>

// A failure the user may put right before trying again: the asterisk
// sound, then an exclamation box with lead (what could not be done, "Could
// not save the search.") on its first line and the reason under it: the
// failure's message, or "Could not <step> <path>: <reason>". Without a lead
// the box holds the reason alone.
void reportFailure(const TFailure& failure, const std::string& lead = {});

// A failure that stops what the dialog under caption was doing (the
// installer's): a stop box with the failure's text, without a sound. A
// failure worded as a message ("Incorrect disk!") comes with an exclamation
// icon and, after a blank line, the step and the reason. The texts of these
// failures are in UTF-8.
void reportStop(const TFailure& failure, const std::string& caption);
