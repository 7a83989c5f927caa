// Starting the programs that an installation script names, without a
// shell: the command line is split into arguments (splitCommandLine) and
// the program is started directly, in a given working folder.
#pragma once

#include "base/failure.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct TCommandStart {
    std::string commandLine;
    // The working folder of the program.
    std::string workingDir;
    // Folders where a program named without a "/" is looked for, in order,
    // before the PATH. A program named with a "/" is taken relative to the
    // working folder.
    std::vector<std::string> searchDirs;
    // The script asked for a maximised window; passed on as a hint.
    bool maximised = false;
};

// Starts the command; returns the process id, or -1 with the reason when the
// command line is empty, the program is not found or cannot be started.
pid_t startCommand(const TCommandStart& command, TFailure* failure = nullptr);

// Waits for a started program to end; returns its exit status, or -1 when it
// ended by a signal (failure then says which).
int waitCommand(pid_t pid, const std::string& commandLine, TFailure* failure = nullptr);

// Starts the command and waits for it; 1 when it ended with status 0,
// 0 with the reason otherwise.
int runCommand(const TCommandStart& command, TFailure* failure = nullptr);

// Where a program would be found: the absolute path, or empty.
std::string findProgram(const std::string& program, const std::string& workingDir,
                        const std::vector<std::string>& searchDirs);
