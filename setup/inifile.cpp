// Reading an INI file into sections and keys.
#include "setup/inifile.h"

#include "base/textreader.h"

namespace {

// Only the letters A to Z are folded, by plain arithmetic, so the result does not depend on the
// locale; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

int TIniFile::parse(std::string_view text, const std::string& path, TFailure* failure) {
    sections_.clear();
    TTextReader reader(text.data(), text.size());
    // One character more than a line may hold tells a line that is too long
    // from one that just fits.
    char buffer[kMaxLine + 2];
    size_t length = 0;
    int number = 0;
    TSection* current = nullptr;
    while (reader.readLine(buffer, kMaxLine + 1, &length)) {
        ++number;
        std::string_view raw(buffer, length);
        if (length > kMaxLine || raw.find('\0') != std::string_view::npos) {
            TFailure f;
            f.step = "read";
            f.path = path;
            f.detail =
                "line " + std::to_string(number) +
                (length > kMaxLine ? " is longer than " + std::to_string(kMaxLine) + " characters"
                                   : " holds a NUL character");
            // Sections gathered before the bad line are dropped too, so after a refusal find()
            // gives null for any name.
            sections_.clear();
            return fail(failure, f);
        }
        // Blanks go first, so an indented ";" or "[" is recognised as well.
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Text after the bracket is ignored, and without one the rest of the line is the name:
            // "[Files] x" and "[Files" both give "Files".
            size_t close = line.find(']');
            std::string_view name =
                trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            sections_.push_back({std::string(name), {}});
            // The pointer holds only until the next push_back, which may move the sections, so it
            // is taken anew after each one.
            current = &sections_.back();
            continue;
        }
        size_t eq = line.find('=');
        // A line before the first section, or one without "=", is skipped and does not refuse the
        // file.
        if (!current || eq == std::string_view::npos)
            continue;
        // Splitting at the first "=" makes "a = b=c" the key "a" with the value "b=c".
        current->entries.push_back(
            {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
    }
    return 1;
}

int TIniFile::read(const std::string& path, TFailure* failure) {
    // A script is a few kilobytes; a file of more than a megabyte is not one.
    std::string text;
    if (!readWholeFile(path.c_str(), kMaxFile, text, failure))
        return 0;
    return parse(text, path, failure);
}

// The result points into sections_, so it is good only until the next parse().
const std::string* TIniFile::find(std::string_view section, std::string_view key) const {
    for (const TSection& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        for (const TEntry& e : s.entries) {
            if (sameName(e.key, key))
                return &e.value;
        }
        // The first section of that name ends the search even when it lacks the key.
        return nullptr;
    }
    return nullptr;
}
