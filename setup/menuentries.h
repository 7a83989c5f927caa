// The script's program group as entries of the desktop's application menu,
// written the way desktops that follow the freedesktop menu rules read them: a menu
// directory entry for the group, a desktop entry per program and a merge
// file that puts the group and its programs into the application menu.
#pragma once

#include "base/failure.h"

#include <string>
#include <vector>

class TInstallRecord;
struct TProgramItem;

// One argument as the Exec key of a desktop entry writes it: quoted when it
// holds a reserved character, with the escapes the quoting and the string
// value need, and "%" doubled.
std::string desktopExecArgument(const std::string& argument);

// The name of the group's files ("tourbook-setup-<group>"), made of
// lower-case letters, digits and "-".
std::string menuFileStem(const std::string& group);

// The icon of a program's menu entry: the PNG picture beside the program
// with its name ("tourbook.png" for "tourbook", "tb.png" for "tb.sh"), else
// the desktop's icon of programs.
std::string programIcon(const std::string& program);

// Writes the group and its items under the user's data and config folders;
// each item's Exec names destination/program with the item's arguments and
// its Path is destination, its Icon that of programIcon. Texts are in the Windows character set.
// Records every file and folder it creates. A file of the user's in the way is kept as the
// destination's are (see installCopy), with a line for kept. 1 on success, 0 with the reason.
int writeMenuEntries(const std::string& group, const std::vector<TProgramItem>& items,
                     const std::string& destination, TInstallRecord& record,
                     TFailure* failure = nullptr, std::vector<std::string>* kept = nullptr);
