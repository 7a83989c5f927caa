// The custom-control library: the "bordlg" dialog look, the shaded frames
// "BorShade", the picture buttons "BorBtn" and the radio buttons "BorRadio".
// It is a shared library loaded at run time; while it is not loaded, dialogs
// use plain widgets in their place.
#pragma once

#include <QString>
#include <QStringList>

// The library's file name.
inline constexpr const char* kCustomControlsFile = "libtourbook-bwcc.so";

// Loads the library from the program's own directory or else from its
// installed library directory, never from the working directory. Returns
// true when it is loaded (also when it was loaded before).
bool loadCustomControls();
// Loads the library from that path only (tests).
bool loadCustomControlsFrom(const QString& path);
// Unloads it; dialogs made afterwards use plain widgets.
void unloadCustomControls();
bool customControlsLoaded();

// The places loadCustomControls tries, in order.
QStringList customControlsCandidates();
