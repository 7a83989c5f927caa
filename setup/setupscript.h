// The installation script "setup.inf" of one disk, with the default of
// every key. Which disk's script supplies which keys is the installer's
// business (see TInstaller): the first disk's [Title] name, doccmd, docmax,
// nDisks, [destination], prerun and premax; each disk's Disk, [unpack] and
// lists of items; the last disk's [progman], run and postmax.
//
// Values are never cut: a value longer than its key allows refuses the
// script, and so does an item or program that names an absolute path or
// climbs out of its folder with "..", since either would copy from, into or
// run something other than what the disk holds.
#pragma once

#include "base/failure.h"

#include <string>
#include <string_view>
#include <vector>

class TIniFile;

struct TProgramItem {
    std::string exec;                    // command line, relative to the destination
    std::string description = "Program"; // menu title
};

struct TSetupScript {
    // [Title]
    std::string name = "Setup";
    std::string doccmd;
    int docmax = 0;
    int nDisks = 1;
    int disk = -1;
    // [destination]
    std::string destination = "c:\\program";
    long size = 0; // kilobytes needed; 0: no check
    // [postinstall]
    std::string prerun;
    int premax = 0;
    std::string run;
    int postmax = 0;
    // [unpack]
    std::string unpack;
    std::string cmd;
    // [packed] and [unpacked]: file1.. up to the first empty value.
    std::vector<std::string> packed;
    std::vector<std::string> unpacked;
    // [progman]
    std::string group = "Windows Applications";
    std::string groupfile = "windowsa.grp";
    std::vector<TProgramItem> items; // exec1.. up to the first empty exec
};

// The name of the script on every disk.
inline constexpr const char* kSetupScriptName = "setup.inf";

// Limits of the lists.
inline constexpr int kMaxFiles = 50;
inline constexpr int kMaxPrograms = 19;
// The most disks a script may ask for.
inline constexpr int kMaxDisks = 99;

// Reads a script from its text or its file. 1 on success; 0 with the
// reason (naming the section and key of a refused value) otherwise, and
// script is then left with what was read.
int parseSetupScript(std::string_view text, TSetupScript& script, const std::string& path = {},
                     TFailure* failure = nullptr);
int readSetupScript(const std::string& path, TSetupScript& script, TFailure* failure = nullptr);
int readSetupScript(const TIniFile& ini, TSetupScript& script, const std::string& path = {},
                    TFailure* failure = nullptr);

// True when a relative name stays inside its folder: not empty, not
// absolute, and no component is "..".
bool isContainedPath(std::string_view name);

// Splits a command line into its arguments: blanks separate them, double
// quotes group blanks into an argument and are removed, "" inside quotes is
// one quote. Nothing else is special (a backslash is kept).
std::vector<std::string> splitCommandLine(std::string_view line);
