// Message boxes of the program: no owner window, a caption, a text and one of
// the styles of base/host.h with its icon. The only way the program
// shows a message.
#pragma once

#include "base/host.h"

// Shows the box and waits for the answer: IDOK, IDYES or IDNO. text and
// caption are in the Windows character set; "\n" breaks the line. A box with
// Yes and No cannot be closed without an answer; closing a box with OK alone
// answers IDOK.
int showMessageBox(const char* text, const char* caption, TMessageStyle style);
