// A temporary data directory per test, with small reference tables and a
// database written from plain lines, and the globals reset around it.
#pragma once

#include <string>
#include <vector>

class TDataDir {
  public:
    // Creates the directory, makes it the data directory and writes the
    // standard small reference tables of both schemes.
    TDataDir();
    ~TDataDir();
    TDataDir(const TDataDir&) = delete;
    TDataDir& operator=(const TDataDir&) = delete;

    const std::string& path() const { return dir_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    // Writes a file as given (bytes unchanged).
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    void remove(const std::string& name) const;
    // Writes data.tbk from unscrambled record lines, joined by CR LF, with
    // no line break after the last.
    void writeDatabase(const std::vector<std::string>& lines) const;
    // Loads the reference tables of scheme 0 and the database.
    void load() const;

  private:
    std::string dir_;
};

// Resets every global of the core to its start-up state.
void resetCoreGlobals();

// The unscrambled line of a record with the given type, name, city, state
// and music types and every other field empty.
std::string recordLine(int type, const std::string& name, const std::string& city, int state,
                       long music);

// Scrambles or unscrambles a text with the database's offset.
std::string scramble(const std::string& plain);
std::string unscramble(const std::string& scrambled);

// The fixture's reference tables: 5 business types, 4 regions (scheme 0),
// 3 regions (scheme 1) and 51 states named "State00" to "State50" with
// abbreviations "A0".."A9","B0".. ; state i lies in region i % 4 in scheme
// 0 and i % 3 in scheme 1. State 50 is "Wyoming" ("WY").
extern const char* const kFixtureTypes;
