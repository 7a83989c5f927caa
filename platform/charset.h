// Conversion between the Windows character set (code page 1252), in which
// the records and every text of the panels are held, and UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Unicode code point of one character of the Windows character set.
char32_t windowsToUnicode(unsigned char c);
// The character of the Windows character set for a code point, or '?' when
// the set has none.
unsigned char unicodeToWindows(char32_t cp);

std::string windowsToUtf8(const char* text, size_t length);
std::string windowsToUtf8(const char* text);
// Invalid UTF-8 sequences become '?'.
std::string utf8ToWindows(const std::string& utf8);
