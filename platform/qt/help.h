// Help: the help document that ships with the program, shown in a help
// window of its own beside the program's windows. The window goes back and
// forward (Alt+Left, Alt+Right), finds text (Ctrl+F, F3), prints to a
// printer or a PDF file (Ctrl+P), and closes with Escape or Ctrl+W.
#pragma once

#include <QString>

class QWidget;
class TWindow;

inline constexpr unsigned HELP_QUIT = 0x0002;     // close the help window
inline constexpr unsigned HELP_INDEX = 0x0003;    // show the contents
inline constexpr unsigned HELP_CONTENTS = 0x0003; // the same

// Acts on the help window for the help file (e.g. "tourbook.hlp"): HELP_INDEX
// opens it (or brings it forward) at the contents of the document; HELP_QUIT
// closes it. owner and data are not used. Returns true.
bool WinHelp(TWindow* owner, const char* file, unsigned command, unsigned long data);

// The help document of a help file name: "tourbook.hlp" is the document
// "tourbook-help.html" found beside the installed data files or, in the
// build tree, in the source's data directory. Empty when none is found.
QString helpDocumentPath(const char* file);

// The help window, or null when none is open.
QWidget* helpWindow();
