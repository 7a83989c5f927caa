// Notes beside the texts of check boxes: a number of records beside each
// box of a panel, in a smaller font, that clicks pass through to the box.
#pragma once

#include <string>
#include <vector>

class TCheckBox;
class TDialog;

struct TBoxNote {
    const TCheckBox* box;
    // Shown where it fits; the tool tip, and the accessible description of
    // the note and of its box (Windows character set).
    std::string full;
    // Shown where the full text does not fit.
    std::string brief;
    // The note's object name.
    std::string name;
};

// Puts each note beside the text of its box, right-aligned up to the next
// box of the notes in the same row, or up to rightMargin dialog units from
// the right edge of the client area. The boxes' texts stay as they are. The
// dialog's window must exist.
void addBoxNotes(TDialog& dialog, const std::vector<TBoxNote>& notes, int rightMargin);
