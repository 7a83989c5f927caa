// The Windows character set against UTF-8, both ways.
#include "base/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CharsetCase {
    const char* name;
    std::string windows;
    std::string utf8;
};

TEST(Charset, WindowsTextToUtf8AndBack) {
    const CharsetCase cases[] = {
        {"plain ASCII", "Blue Room, Dover", "Blue Room, Dover"},
        {"Latin-1 letters", "Caf\xe9 J\xfcrgen \xff", "Caf\xc3\xa9 J\xc3\xbcrgen \xc3\xbf"},
        {"euro and quotes of 0x80-0x9F", "\x80 \x93x\x94 \x85",
         "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d \xe2\x80\xa6"},
        {"unassigned positions map to C1 controls", "\x81\x8d", "\xc2\x81\xc2\x8d"},
        {"line ends", "a\r\nb\t", "a\r\nb\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowsToUtf8(c.windows.data(), c.windows.size()), c.utf8) << c.name;
        EXPECT_EQ(utf8ToWindows(c.utf8), c.windows) << c.name;
    }
    // Every character of the set survives the round trip.
    std::string all;
    // Zero is left out, so the string holds 255 characters, 0x01 to 0xFF, the unassigned positions
    // among them.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(utf8ToWindows(windowsToUtf8(all.data(), all.size())), all);
}

TEST(Charset, WhatTheSetCannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(utf8ToWindows("\xe6\x97\xa5 x"), "? x"); // a CJK character
    // Two stray bytes give two marks, while the whole four-byte sequence below gives one.
    EXPECT_EQ(utf8ToWindows("\xff\xfe"), "??");        // not UTF-8
    EXPECT_EQ(utf8ToWindows("ab\xc3"), "ab?");         // cut sequence
    EXPECT_EQ(utf8ToWindows("\xf0\x9f\x8e\xb8"), "?"); // outside the BMP
}

} // namespace
