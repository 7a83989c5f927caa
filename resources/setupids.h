// Resource identifiers of the installer's dialogs: the templates in
// setuptemplates.cpp, the installer's dialogs and their tests use these
// names.
#pragma once

// Start dialog "SetupStart": the destination folder, the document button
// (shown only when the script names a document command) and the exit
// button; Continue is IDOK. Its caption is the script's title.
inline constexpr const char* kSetupStartResource = "SetupStart";
inline constexpr int IDC_SETUPDESTINATION = 101;
inline constexpr int IDC_SETUPVIEWDOC = 103;
inline constexpr int IDC_SETUPEXIT = 2;

// Disk dialog "SetupDisk": the question naming the disk and the folder
// that holds it; OK is IDOK, Cancel is IDC_SETUPDISKCANCEL.
inline constexpr const char* kSetupDiskResource = "SetupDisk";
inline constexpr int IDC_SETUPDISKPROMPT = 111;
inline constexpr int IDC_SETUPDISKFOLDER = 112;
inline constexpr int IDC_SETUPDISKCANCEL = 2;

// Progress window "SetupProgress": the item being copied and the place of
// the progress bar.
inline constexpr const char* kSetupProgressResource = "SetupProgress";
inline constexpr int IDC_SETUPCOPYING = 121;
inline constexpr int IDC_SETUPPROGRESSBAR = 122;
