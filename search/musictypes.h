// The seventeen music types by name, as the music types panel labels its
// boxes: the name of each bit and the set that a list of names gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMusicTypeCount = 17;

// The name of music type bit (0 to 16), in the Windows character set; ""
// for any other bit.
const char* musicTypeName(int bit);

// The bit of a music type name, compared without regard to case and to
// blanks around it; -1 when no type has that name.
int musicTypeBit(std::string_view name);

// The names of the types of a set, in bit order, joined by "; ". Bits 17
// to 31 have no name and are left out.
std::string musicTypeNames(int32_t set);

// The set that names separated by semicolons give. Empty names are
// skipped. Returns false, with the first name that is no music type in
// unknown, when a name is not one of the seventeen.
bool parseMusicTypeNames(std::string_view text, int32_t& set, std::string* unknown = nullptr);
