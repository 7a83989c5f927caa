// A line of text that a dialog adds below its template's controls
// (TDialog::addLineBelow). A handle: copies show the same line, which
// belongs to the dialog's window; an empty handle shows nothing.
#pragma once

#include <string>

class QLabel;

class TTextLine {
  public:
    TTextLine() = default;

    // Replaces the text (Windows character set).
    void SetText(const std::string& text);
    // Whether the handle shows a line.
    explicit operator bool() const { return label_ != nullptr; }

  private:
    friend class TDialog;
    explicit TTextLine(QLabel* label) : label_(label) {}
    QLabel* label_ = nullptr;
};
