// What failed and why. Functions that can fail on the system (open, read,
// write, flush, rename, parse) fill a TFailure for their caller, which
// decides what to show and whether to end the program; nothing beneath the
// program ends it.
#pragma once

#include <string>

// What kind of failure it is, for a caller that acts on it (an exit
// status, a message of its own) without reading the texts.
enum class TFailureKind {
    System,         // a call on the system failed (error tells which)
    MissingFile,    // a file the program needs is not there
    ReadOnly,       // the file may not be written
    FolderReadOnly, // the file's folder may not be written, so it cannot be replaced
    NotUnderstood,  // an outside file that cannot be taken as it is (CSV columns, a header)
    NoMemory,       // what was asked for does not fit in memory
};

struct TFailure {
    TFailureKind kind = TFailureKind::System;
    // What the user is told; describe() when it is empty. Every text of a
    // failure is UTF-8 (paths are the file system's); a message box
    // converts it.
    std::string message;
    // The step that failed, in words that fit "could not ...": "open the
    // temporary file", "write", "commit", "read".
    std::string step;
    // The file concerned.
    std::string path;
    // The system's error number, 0 when the failure is not the system's.
    int error = 0;
    // What was wrong when it is not the system's error ("the file is
    // read-only"); empty to use the system's error text.
    std::string detail;

    // The system's error text, or detail.
    std::string reason() const;
    // "Could not <step> <path>: <reason>".
    std::string describe() const;
    // message, or describe() when there is none.
    std::string text() const;
};

// A failure of step on path with the system's error number.
TFailure systemFailure(std::string step, std::string path, int error);

// Stores failure where the caller asked for it (out may be null) and
// returns 0, the result of a failed operation.
int fail(TFailure* out, TFailure failure);
