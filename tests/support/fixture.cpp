// The temporary data directory of a test and the reset of the core's globals.
#include "support/fixture.h"

#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/referencetables.h"
#include "datastore/sessionchanges.h"
#include "search/searchparameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

// Gives a test a throwaway data directory with small reference tables and clears the core's global
// state around it. The constructor resets the globals, points the core at the new directory and
// writes the tables; the destructor resets again and then deletes the files. Because the globals
// and the state folder's variable belong to the whole process, a second TDataDir made meanwhile
// would take them from the first.
const char* const kFixtureTypes = "Agency\r\nClub\r\nLabel\r\nRadio Station\r\nPromoter\r\n";

namespace {
// Writes two lines a state, the name and then region and abbreviation. With four regions, state 13
// becomes "State13" and "1 B3", as 13 % 4 is 1.
std::string statesFile(int regionsInScheme) {
    std::string s;
    for (int i = 0; i < kNumStates; ++i) {
        char name[32], line[32];
        if (i == kNumStates - 1) {
            std::snprintf(name, sizeof name, "Wyoming");
            std::snprintf(line, sizeof line, "%d WY", i % regionsInScheme);
        } else {
            std::snprintf(name, sizeof name, "State%02d", i);
            std::snprintf(line, sizeof line, "%d %c%d", i % regionsInScheme, 'A' + i / 10, i % 10);
        }
        s += name;
        s += "\r\n";
        s += line;
        if (i != kNumStates - 1)
            s += "\r\n";
    }
    return s;
}
} // namespace

void resetCoreGlobals() {
    freeAllRecords();
    clearReferenceTables();
    freeNameList(searchParameters.cityList);
    freeNameList(searchParameters.nameList);
    // Only after the lists are freed, since the zeros wipe out the pointers to them.
    std::memset(&searchParameters, 0, sizeof searchParameters);
    setDataDirectory("");
    closeSessionJournal();
}

TDataDir::TDataDir() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char tmpl[] = "/tmp/tourbook-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    resetCoreGlobals();
    // Must follow the reset, which empties the data directory's name.
    setDataDirectory(dir_);
    // The journals of edits of a program run in the test stay in the test's
    // own state folder, beside the data folder (whose permissions tests
    // change) and open to the other user a test may take on.
    const std::string state = dir_ + "-state";
    ::mkdir(state.c_str(), 0700);
    ::chmod(state.c_str(), 01777);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    write("types.tbk", kFixtureTypes);
    write("regions.tbk", "North\r\nSouth\r\nEast\r\nWest\r\n");
    write("naca_rgs.tbk", "Pacific\r\nCentral\r\nAtlantic\r\n");
    write("states.tbk", statesFile(4));
    write("naca_sts.tbk", statesFile(3));
}

TDataDir::~TDataDir() {
    // Lets go of the records and closes the journal before the files under them are deleted.
    resetCoreGlobals();
    std::error_code ec;
    // A test may have taken rights away from the folder, and without them its content could not be
    // deleted. The error code keeps these calls from throwing out of the destructor.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::remove_all(dir_ + "-state", ec);
}

void TDataDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

std::string TDataDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TDataDir::remove(const std::string& name) const {
    std::remove(file(name).c_str());
}

void TDataDir::writeDatabase(const std::vector<std::string>& lines) const {
    std::string bytes;
    // The line breaks are added between the scrambled lines and stay plain themselves.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            bytes += "\r\n";
        bytes += scramble(lines[i]);
    }
    write("data.tbk", bytes);
}

void TDataDir::load() const {
    TFailure failure;
    if (!loadReferenceTables(&failure))
        ADD_FAILURE() << failure.describe();
    readDatabase();
}

std::string recordLine(int type, const std::string& name, const std::string& city, int state,
                       long music) {
    // Two fields stay empty between name and city, and eight between state and music, so the stars
    // must match the layout of kRecordLines.
    return std::to_string(type) + "*" + name + "***" + city + "*" + std::to_string(state) +
           "*********" + std::to_string(music) + "*";
}

// Shifts each byte and lets it wrap at 256, so unscramble restores every byte value exactly.
std::string scramble(const std::string& plain) {
    std::string s = plain;
    for (char& c : s)
        c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
    return s;
}

std::string unscramble(const std::string& scrambled) {
    std::string s = scrambled;
    for (char& c : s)
        c = static_cast<char>(static_cast<unsigned char>(c) - scrambleOffset);
    return s;
}
