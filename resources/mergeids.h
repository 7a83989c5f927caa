// Control ids of the panel "MergeChangesPanel", in which the user decides
// each conflict between this session's changes and another program's file.
// The template, the panel and the tests use these names.
#pragma once

inline constexpr const char* kMergeChangesResource = "MergeChangesPanel";

// Shaded frames: the title band "MERGE CHANGES" and the frame of the table.
inline constexpr int kMergeTitleBand = 101;
inline constexpr int kMergeFrame = 102;

// The table of conflicts: "Record", "Keep" ("mine" or "theirs"),
// "Elsewhere" (the record as the other program left it, or "deleted") and
// "This session" (as this session made it, or "deleted"), each in the
// fields where the two differ.
inline constexpr int kMergeConflictTable = 111;

// Buttons: the choice for the selected conflict, then OK (writes the merged
// records, the default button) and CANCEL (writes nothing; also the Escape
// key and a close request).
inline constexpr int kMergeKeepMineButton = 121;
inline constexpr int kMergeKeepTheirsButton = 122;
inline constexpr int kMergeOkButton = 1;
inline constexpr int kMergeCancelButton = 2;
