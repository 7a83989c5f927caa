// A one-line edit field. Every change of its text, by the user or by the
// program, sends EN_CHANGE synchronously inside the call that made the
// change: SetText and Insert return only after the handler has run.
#pragma once

#include "platform/qt/control.h"

#include <string>

class TEdit : public TControl {
  public:
    using TControl::TControl;

    // Copies at most maxChars - 1 characters and a final NUL into buffer
    // (maxChars counts the NUL, as the buffer's size); returns the number of
    // characters copied. maxChars <= 0 copies nothing.
    int GetText(char* buffer, int maxChars) const;
    // Characters of the text.
    int GetTextLen() const;
    // Replaces the text and sends EN_CHANGE once, also when the text is the
    // same as before.
    void SetText(const char* text);
    void Clear() { SetText(""); }
    // Selects the characters from start up to end (end -1: to the end of the
    // text); the caret goes to end.
    void SetSelection(int start, int end);
    // Replaces the selection, or inserts at the caret, with text.
    void Insert(const char* text);
    // Length of the line; a one-line field has line 0 only (-1 for the line
    // of the caret).
    int GetLineLength(int line) const;

    // The text as the user typed it, in UTF-8: the Windows character set of
    // GetText turns the characters it lacks into "?". At most maxChars
    // characters, as GetTextLen counts them (-1: all).
    std::string GetUnicodeText(int maxChars = -1) const;
    // Insert for a text in UTF-8.
    void InsertUnicode(const std::string& utf8);
};
