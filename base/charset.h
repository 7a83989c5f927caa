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
// The UTF-8 length of a text, and its UTF-8 form written at out (room for
// utf8Length bytes, at most three per character); returns the end.
size_t utf8Length(const char* text, size_t length);
char* encodeUtf8(const char* text, size_t length, char* out);
std::string windowsToUtf8(const char* text);
// Invalid UTF-8 sequences become '?'.
std::string utf8ToWindows(const std::string& utf8);
