// Conversion between the Windows character set and UTF-8.
#include "base/charset.h"

#include <cstring>

namespace {
// 0x80 to 0x9F of code page 1252; 0 marks the five unassigned positions,
// which map to the C1 control of the same number as Windows itself does.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char32_t windowsToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0)
        return kHigh[c - 0x80];
    // The five unassigned positions arrive here too, so 0x81 gives U+0081, and unicodeToWindows
    // turns it back into 0x81.
    return c;
}

unsigned char unicodeToWindows(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    // kHigh is searched backwards, from code point to index: U+20AC is found at i = 0 and gives
    // 0x80. A zero entry stands for its own position, so U+0081 gives 0x81, but U+0080 matches
    // nothing and ends as '?', because position 0x80 is taken by U+20AC.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
        if (kHigh[i] == 0 && cp == static_cast<char32_t>(0x80 + i))
            return static_cast<unsigned char>(cp);
    }
    return '?';
}

size_t utf8Length(const char* text, size_t length) {
    size_t n = length;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // n already counts one byte per character, so only the extra bytes are added: 0xE9
        // (U+00E9) takes two in all, 0x80 (U+20AC) three. The limit 0x800 must stay the same as in
        // encodeUtf8, or windowsToUtf8 would size its string wrongly.
        if (c >= 0x80)
            n += windowsToUnicode(c) < 0x800 ? 1 : 2;
    }
    return n;
}

// Neither checks the room at out nor writes a final NUL; the caller finds the length from the
// returned end.
char* encodeUtf8(const char* text, size_t length, char* out) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        char32_t cp = windowsToUnicode(c);
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string windowsToUtf8(const char* text, size_t length) {
    std::string out(utf8Length(text, length), '\0');
    encodeUtf8(text, length, out.data());
    return out;
}

std::string windowsToUtf8(const char* text) {
    return windowsToUtf8(text, std::strlen(text));
}

TUtf8Read decodeUtf8(const char* text, size_t length, char32_t& codePoint, size_t& bytes) {
    const auto c = static_cast<unsigned char>(text[0]);
    bytes = 1;
    if (c < 0x80) {
        codePoint = c;
        return TUtf8Read::Character;
    }
    if ((c & 0xE0) == 0xC0) {
        codePoint = c & 0x1F;
        bytes = 2;
    } else if ((c & 0xF0) == 0xE0) {
        codePoint = c & 0x0F;
        bytes = 3;
    } else if ((c & 0xF8) == 0xF0) {
        codePoint = c & 0x07;
        bytes = 4;
    } else {
        return TUtf8Read::Invalid;
    }
    // Tested before the loop, which would otherwise read past the end of the text. bytes then
    // holds the length the first byte announced, which is more than length.
    if (bytes > length)
        return TUtf8Read::Cut;
    for (size_t k = 1; k < bytes; ++k) {
        const auto cc = static_cast<unsigned char>(text[k]);
        if ((cc & 0xC0) != 0x80) {
            // Back to one byte, so that a caller that skips bytes passes over the first byte alone
            // and reads the one that broke the sequence afresh.
            bytes = 1;
            return TUtf8Read::Invalid;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (cc & 0x3F);
    }
    return TUtf8Read::Character;
}

std::string utf8ToWindows(const std::string& utf8) {
    std::string out;
    // Each pass adds one byte and uses up at least one, so this room is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        size_t len = 1;
        const TUtf8Read read = decodeUtf8(utf8.data() + i, utf8.size() - i, cp, len);
        if (read == TUtf8Read::Cut) {
            out += '?';
            break;
        }
        out += read == TUtf8Read::Character ? static_cast<char>(unicodeToWindows(cp)) : '?';
        i += read == TUtf8Read::Character ? len : 1;
    }
    return out;
}
