// The names of the music types.
#include "search/musictypes.h"

#include <cctype>

namespace {

// Translates sets of music types between bits and text. A name's position in this table is its bit
// number, and both directions go through it, so reordering the entries would change what existing
// sets mean. Text from musicTypeNames can be read back by parseMusicTypeNames, since no name holds
// a semicolon and the blanks around names are trimmed.
const char* const kNames[kMusicTypeCount] = {"Pop/Top 40",
                                             "Alternative Rock",
                                             "Hard Rock/Metal",
                                             "Punk/Hardcore",
                                             "Acoustic/Folk",
                                             "Country/Bluegrass",
                                             "Blues",
                                             "Jazz",
                                             "World",
                                             "Reggae",
                                             "Ska",
                                             "Funk",
                                             "R&B",
                                             "Rap",
                                             "Techno/Indust.",
                                             "Classic Rock",
                                             "Unknown"};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values other than EOF, which
        // a plain char above 127 may become.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

const char* musicTypeName(int bit) {
    return bit >= 0 && bit < kMusicTypeCount ? kNames[bit] : "";
}

int musicTypeBit(std::string_view name) {
    name = trimmed(name);
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        if (equalFolded(name, kNames[bit]))
            return bit;
    }
    return -1;
}

std::string musicTypeNames(int32_t set) {
    std::string text;
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        // Bits beyond the table are passed over. A set of 65 has bits 0 and 6, giving "Pop/Top 40;
        // Blues".
        if (!(static_cast<uint32_t>(set) & (1u << bit)))
            continue;
        if (!text.empty())
            text += "; ";
        text += kNames[bit];
    }
    return text;
}

bool parseMusicTypeNames(std::string_view text, int32_t& set, std::string* unknown) {
    uint32_t bits = 0;
    while (true) {
        const size_t cut = text.find(';');
        const std::string_view name = trimmed(text.substr(0, cut));
        // Empty pieces are ignored, so a text that is blank or ends in a semicolon is accepted.
        if (!name.empty()) {
            const int bit = musicTypeBit(name);
            if (bit < 0) {
                if (unknown)
                    *unknown = std::string(name);
                return false;
            }
            bits |= 1u << bit;
        }
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    // Stored only once every name is known, so a failed call leaves set untouched. "jazz; Blues"
    // sets bits 7 and 6, giving 192.
    set = static_cast<int32_t>(bits);
    return true;
}
