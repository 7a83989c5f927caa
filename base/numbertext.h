// Numbers as every message of the program writes them, in the panels, the
// status line and the command-line tools alike.
#pragma once

#include <cstdint>
#include <string>

// A count with its thousands separated by commas: "1,234,567".
std::string formatCount(int64_t count);
