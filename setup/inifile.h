// An INI file read the way such files have always been read: sections in
// brackets, "key=value" lines, names compared without regard to case, the
// value after the first "=" with the blanks around it dropped, and ";"
// starting a comment only at the start of a line, so a ";" inside a value is
// kept. Lines end in CR LF or LF; the last line needs no line end. Every line
// is bounded: a longer line refuses the whole file.
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
  public:
    // The longest line read, line end excluded.
    static constexpr size_t kMaxLine = 1024;
    // The largest file read.
    static constexpr size_t kMaxFile = 1u << 20;

    // Reads the text of a file; 1 on success, 0 with the reason when a
    // line is too long or holds a NUL byte. path only names the file in the
    // failure.
    int parse(std::string_view text, const std::string& path = {}, TFailure* failure = nullptr);
    // Reads the file at path; 1 on success, 0 with the reason.
    int read(const std::string& path, TFailure* failure = nullptr);

    // The value of key in section, or null when either is missing. The
    // first section of that name and the first key of that name in it
    // count; later ones are ignored.
    const std::string* find(std::string_view section, std::string_view key) const;

  private:
    struct TEntry {
        std::string key;
        std::string value;
    };
    struct TSection {
        std::string name;
        std::vector<TEntry> entries;
    };
    std::vector<TSection> sections_;
};
