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

// What decodeUtf8 found at the start of its text.
enum class TUtf8Read {
    Character, // a whole character
    Invalid,   // a byte that starts no character, or a continuation missing
    Cut,       // a character that the end of the text cuts short
};

// Decodes the UTF-8 character at the start of text (length bytes, at least
// one): its code point and its length in bytes.
TUtf8Read decodeUtf8(const char* text, size_t length, char32_t& codePoint, size_t& bytes);

// The capital of a small letter of the Windows character set ("a" to "z",
// "\xE0" to "\xFE" but the division sign, and the small s, z, oe and y
// with their marks); every other character as it is.
// Inline: the duplicate tests of an import fold every byte of every name.
inline char windowsUpperCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 0x20);
    switch (u) {
    case 0x9A: // s with caron
    case 0x9C: // oe
    case 0x9E: // z with caron
        return static_cast<char>(u - 0x10);
    case 0xFF: // y with diaeresis
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}
