#include "setup/inifile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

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

enum class TLineResult { Line, End, TooLong };

// Takes the next line of text from pos, without its LF or CR LF; a line
// longer than limit is not taken.
TLineResult nextLine(std::string_view text, size_t& pos, size_t limit, std::string_view& line) {
    if (pos >= text.size())
        return TLineResult::End;
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
        end = text.size();
    size_t length = end - pos;
    if (length > 0 && text[end - 1] == '\r')
        --length;
    if (length > limit)
        return TLineResult::TooLong;
    line = text.substr(pos, length);
    pos = next;
    return TLineResult::Line;
}

} // namespace

int TIniFile::parse(std::string_view text, const std::string& path, TFailure* failure) {
    sections_.clear();
    size_t pos = 0;
    int number = 0;
    TSection* current = nullptr;
    std::string_view raw;
    for (;;) {
        TLineResult r = nextLine(text, pos, kMaxLine, raw);
        if (r == TLineResult::End)
            break;
        ++number;
        if (r == TLineResult::TooLong || raw.find('\0') != std::string_view::npos) {
            TFailure f;
            f.step = "read";
            f.path = path;
            f.detail = "line " + std::to_string(number) +
                       (r == TLineResult::TooLong
                            ? " is longer than " + std::to_string(kMaxLine) + " characters"
                            : " holds a NUL character");
            sections_.clear();
            return fail(failure, f);
        }
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name =
                trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            sections_.push_back({std::string(name), {}});
            current = &sections_.back();
            continue;
        }
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        current->entries.push_back(
            {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
    }
    return 1;
}

int TIniFile::read(const std::string& path, TFailure* failure) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return fail(failure, systemFailure("open", path, errno));
    std::string text;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, n);
        // A script is a few kilobytes; a huge file is not one.
        if (text.size() > (1u << 20)) {
            TFailure f;
            f.step = "read";
            f.path = path;
            f.detail = "the file is larger than 1 MB";
            return fail(failure, f);
        }
    }
    if (std::ferror(file.get()))
        return fail(failure, systemFailure("read", path, errno));
    return parse(text, path, failure);
}

const std::string* TIniFile::find(std::string_view section, std::string_view key) const {
    for (const TSection& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        for (const TEntry& e : s.entries) {
            if (sameName(e.key, key))
                return &e.value;
        }
        return nullptr;
    }
    return nullptr;
}
