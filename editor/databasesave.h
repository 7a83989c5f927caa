// Writing the records changed in this run to the database file, as CLOSE in
// the editor and leaving the program do it: a question when another program
// changed the file since it was read or written, the wait cursor while it is
// written, and an error box with the file's name and the system's reason
// when it cannot be.
#pragma once

// Returns 1 when nothing was left unsaved or the records were written, 0
// when they were not (the user kept the other program's file, or the write
// failed); the records stay in memory and the mark stays set then.
int saveDatabaseChanges();

// Asked when the program is left while records changed in this run are not
// yet in the file.
inline constexpr const char* kSaveChangesQuestion = "Save changes to the database?";
// The question asked before replacing a file that another program changed.
inline constexpr const char* kReplaceChangedFileQuestion =
    "The database file was changed by another program since Tourbook last read or saved "
    "it.\nReplace it with the records of this session?";
// The first line of the box shown when the file cannot be written.
inline constexpr const char* kSaveFailedMessage = "Could not save the database.";
