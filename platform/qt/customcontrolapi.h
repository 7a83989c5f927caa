// The entry point table of the custom-control library, shared by the library
// and the windowing layer that loads it. The library exports one function
// with C linkage, tourbookCustomControls, that returns the table.
#pragma once

class QWidget;

inline constexpr unsigned kCustomControlsVersion = 1;
inline constexpr const char* kCustomControlsEntry = "tourbookCustomControls";

// Style flags of createControl.
enum : unsigned {
    kBwccShadeRaised = 0x0010, // "BorShade": raised band instead of the recessed group frame
};

extern "C" {

struct TCustomControlTable {
    unsigned version; // kCustomControlsVersion
    // Gives a dialog's client area the "bordlg" look.
    void (*styleDialog)(QWidget* client);
    // Creates a control of a custom class as a child of parent: "BorShade"
    // (a QFrame), "BorBtn" (a QAbstractButton showing bitmap 1000 + id,
    // sized to it) or "BorRadio" (a QRadioButton). text is UTF-8. Returns
    // null for another class.
    QWidget* (*createControl)(const char* className, QWidget* parent, int id, const char* text,
                              unsigned style);
};

using TCustomControlsEntryPoint = const TCustomControlTable* (*)();

const TCustomControlTable* tourbookCustomControls();
}
