// Reading one disk's installation script with the defaults of its keys.
#include "setup/setupscript.h"

#include "setup/inifile.h"

namespace {

// Turns the text of a setup.inf into a checked TSetupScript. Both the text and the file entry
// points fill a TIniFile and pass it to the readSetupScript that does the work: it resets the
// script to its defaults, then lets text, number and itemList overwrite them key by key. The first
// refused value ends the reading, with a failure built by scriptFailure. Names of items, of the
// unpack program and of menu programs must pass isContainedPath before they are accepted.
TFailure scriptFailure(const std::string& path, std::string detail) {
    TFailure f;
    f.step = "read";
    f.path = path;
    f.detail = std::move(detail);
    return f;
}

// Reads the text value of a key into out, leaving the default when the key
// is missing; a value longer than limit is refused.
int text(const TIniFile& ini, const char* section, const std::string& key, size_t limit,
         std::string& out, const std::string& path, TFailure* failure) {
    // Only a missing key keeps the default; a value that is present but empty replaces it.
    const std::string* value = ini.find(section, key);
    if (!value)
        return 1;
    if (value->size() > limit) {
        return fail(failure, scriptFailure(path, "[" + std::string(section) + "] " + key +
                                                     " is longer than " + std::to_string(limit) +
                                                     " characters"));
    }
    out = *value;
    return 1;
}

// Reads a whole number the way profile numbers are read: an optional sign
// and the digits that follow, a value without digits being 0. A number
// outside [low, high] is refused.
template <class N>
int number(const TIniFile& ini, const char* section, const char* key, long low, long high, N& out,
           const std::string& path, TFailure* failure) {
    // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0. That 0 must still lie in the range: an nDisks without digits is refused, as its range
    // starts at 1.
    const std::string* value = ini.find(section, key);
    if (!value)
        return 1;
    size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+'))
        negative = (*value)[i++] == '-';
    long n = 0;
    bool inRange = true;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        // Checked before multiplying, so n reaches at most 1000000009, which fits even a long of
        // 32 bits.
        if (n > 100000000L) {
            inRange = false;
            break;
        }
        n = n * 10 + ((*value)[i] - '0');
    }
    if (negative)
        n = -n;
    if (!inRange || n < low || n > high) {
        return fail(failure,
                    scriptFailure(path, "[" + std::string(section) + "] " + key +
                                            " is not a number from " + std::to_string(low) +
                                            " to " + std::to_string(high)));
    }
    out = static_cast<N>(n);
    return 1;
}

// Names of items written with backslashes between their folders name the
// same places with slashes.
std::string withSlashes(std::string name) {
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    return name;
}

// The widest range for keys without limits of their own; both ends fit an int of 32 bits, so the
// cast in number loses nothing.
constexpr long kAnyLow = -999999999L;
constexpr long kAnyHigh = 999999999L;

int itemList(const TIniFile& ini, const char* section, std::vector<std::string>& out,
             const std::string& path, TFailure* failure) {
    out.clear();
    // The list ends at the first missing or empty key, so with file1, file2 and file4 the last is
    // not read. Keys beyond kMaxFiles are not looked at.
    for (int i = 1; i <= kMaxFiles; ++i) {
        std::string key = "file" + std::to_string(i);
        std::string value;
        if (!text(ini, section, key, 84, value, path, failure))
            return 0;
        if (value.empty())
            break;
        // Checked as written; isContainedPath knows both kinds of slash, so changing them
        // afterwards does not alter the answer.
        if (!isContainedPath(value)) {
            return fail(failure,
                        scriptFailure(path, "[" + std::string(section) + "] " + key + " \"" +
                                                value + "\" is not a name inside the disk"));
        }
        out.push_back(withSlashes(value));
    }
    return 1;
}

} // namespace

bool isContainedPath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    // A drive letter makes a name absolute where such names are read.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // Compares whole components: "a/../b" is refused even though it would end inside the folder,
    // while "a/..b" passes. Only the name is judged, not what exists on the disk.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: "say ""hi""" becomes the single
                // argument say "hi". A quote that is never closed runs to the end of the line.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else {
                arg += c;
            }
        }
        // Added even when empty, so a pair of quotes alone counts as an argument. A line of blanks
        // never gets here and yields no arguments.
        args.push_back(arg);
    }
    return args;
}

int readSetupScript(const TIniFile& ini, TSetupScript& s, const std::string& path,
                    TFailure* failure) {
    // Resetting first gives missing keys their defaults and keeps nothing from an earlier script.
    // The chain of || stops at the first refusal, leaving the values read before it.
    s = TSetupScript{};
    if (!text(ini, "Title", "name", 78, s.name, path, failure) ||
        !text(ini, "Title", "doccmd", 78, s.doccmd, path, failure) ||
        !number(ini, "Title", "docmax", kAnyLow, kAnyHigh, s.docmax, path, failure) ||
        !number(ini, "Title", "nDisks", 1, kMaxDisks, s.nDisks, path, failure) ||
        !number(ini, "Title", "Disk", kAnyLow, kAnyHigh, s.disk, path, failure) ||
        !text(ini, "destination", "destination", 83, s.destination, path, failure) ||
        !number(ini, "destination", "size", 0, kAnyHigh, s.size, path, failure) ||
        !text(ini, "postinstall", "prerun", 78, s.prerun, path, failure) ||
        !number(ini, "postinstall", "premax", kAnyLow, kAnyHigh, s.premax, path, failure) ||
        !text(ini, "postinstall", "run", 79, s.run, path, failure) ||
        !number(ini, "postinstall", "postmax", kAnyLow, kAnyHigh, s.postmax, path, failure) ||
        !text(ini, "unpack", "unpack", 84, s.unpack, path, failure) ||
        !text(ini, "unpack", "cmd", 78, s.cmd, path, failure) ||
        !itemList(ini, "packed", s.packed, path, failure) ||
        !itemList(ini, "unpacked", s.unpacked, path, failure) ||
        !text(ini, "progman", "group", 127, s.group, path, failure) ||
        !text(ini, "progman", "groupfile", 127, s.groupfile, path, failure))
        return 0;
    // An empty unpack is allowed and has to be tested first, since isContainedPath refuses empty
    // names.
    if (!s.unpack.empty() && !isContainedPath(s.unpack)) {
        return fail(failure, scriptFailure(path, "[unpack] unpack \"" + s.unpack +
                                                     "\" is not a name inside the disk"));
    }
    s.unpack = withSlashes(s.unpack);
    for (int i = 1; i <= kMaxPrograms; ++i) {
        TProgramItem item;
        std::string n = std::to_string(i);
        if (!text(ini, "progman", "exec" + n, 127, item.exec, path, failure))
            return 0;
        if (item.exec.empty())
            break;
        std::vector<std::string> args = splitCommandLine(item.exec);
        // An exec of blanks alone is not empty but splits into no arguments, so it is refused here
        // instead of ending the list. The check covers the first argument, the program; exec
        // itself is stored as written.
        if (args.empty() || !isContainedPath(args[0])) {
            return fail(failure, scriptFailure(path, "[progman] exec" + n + " \"" + item.exec +
                                                         "\" does not name a program inside "
                                                         "the destination"));
        }
        // A missing description leaves the title "Program" that the item started with.
        if (!text(ini, "progman", "description" + n, 127, item.description, path, failure))
            return 0;
        s.items.push_back(item);
    }
    return 1;
}

int parseSetupScript(std::string_view textOfFile, TSetupScript& script, const std::string& path,
                     TFailure* failure) {
    TIniFile ini;
    // When the text cannot be parsed, script is left untouched, not even reset. path is passed on
    // for the failure's account.
    if (!ini.parse(textOfFile, path, failure))
        return 0;
    return readSetupScript(ini, script, path, failure);
}

int readSetupScript(const std::string& path, TSetupScript& script, TFailure* failure) {
    TIniFile ini;
    if (!ini.read(path, failure))
        return 0;
    return readSetupScript(ini, script, path, failure);
}
