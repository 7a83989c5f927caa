// Control ids of the panel "DuplicatesPanel" (Edit > Find Duplicates...), in
// which the user merges groups of likely duplicates. The template, the
// panel and the tests use these names.
#pragma once

inline constexpr const char* kDuplicatesResource = "DuplicatesPanel";

// Shaded frames: the title band "DUPLICATES" and the frame of the tables.
inline constexpr int kDupTitleBand = 101;
inline constexpr int kDupFrame = 102;

// The groups: "Records" (how many), "Reasons", "Names".
inline constexpr int kDupGroupTable = 111;
// Where the panel stands: "Group 2 of 7", or what the last step did.
inline constexpr int kDupStatus = 112;
// The chosen group field by field: "Field", "From" (the record whose value
// is kept), "Merged" (the value kept), then one column per record.
inline constexpr int kDupFieldTable = 113;

// The record kept ("Record 1: Blue Note"), and the record whose value the
// selected field keeps ("Record 2", or "All records" for the music types).
inline constexpr int kDupKeepCombo = 121;
inline constexpr int kDupValueCombo = 122;
// The music types of the merged record, chosen in the music types panel.
inline constexpr int kDupMusicTypesButton = 123;

// Buttons: MERGE stores the merged record and deletes the others, NOT
// DUPLICATES dismisses the group, SKIP goes to the next group, CLOSE ends
// the panel (also the Escape key and a close request).
inline constexpr int kDupMergeButton = 131;
inline constexpr int kDupNotDuplicatesButton = 132;
inline constexpr int kDupSkipButton = 133;
inline constexpr int kDupCloseButton = 2;
