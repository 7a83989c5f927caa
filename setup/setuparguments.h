// The command line of tourbook-setup:
//
//   tourbook-setup                       the dialogs, from the script in the
//                                        working folder
//   tourbook-setup --destination DIR [--source-disk N=DIR ...] [--menu|--no-menu]
//                                        the same without questions
//   tourbook-setup --uninstall DIR       undoes the installation in DIR
//   tourbook-setup --help | --version    says how to call it, or its version
#pragma once

#include <map>
#include <string>

struct TSetupArguments {
    enum class TMode { Dialogs, Unattended, Uninstall, Help, Version };
    TMode mode = TMode::Dialogs;
    std::string destination; // Unattended: where; Uninstall: what
    std::map<int, std::string> diskFolders;
    bool menu = true;
};

// The usage text, for --help and after a wrong command line.
extern const char* const kSetupUsage;

// Reads the arguments after the program's name; 1, or 0 with the reason in
// error.
int parseSetupArguments(int argc, const char* const* argv, TSetupArguments& out,
                        std::string& error);
