// The installer's dialogs from start to end: the start dialog, a progress
// window while each disk is copied, the question for each further disk,
// the end of the installation and the question about the application menu.
#pragma once

#include <string>

class TInstaller;

// Runs the dialogs over an installer made from the first disk's script;
// 0 when everything was installed, 1 when the user left or a step failed
// (the user has then been told why). Needs the program's templates.
int installWithDialogs(TInstaller& installer);

// The windowed program: reads the script in source, which holds the first
// disk, and runs the dialogs; the status of the program.
int runSetupDialogs(int argc, char** argv, const std::string& source);

// The folder proposed for disk n after the folder of the disk before it: a
// number at the end of its name becomes n ("disk1" → "disk2"); otherwise
// the same folder.
std::string proposedDiskFolder(const std::string& previous, int n);
