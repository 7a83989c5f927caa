// A status bar at the bottom of a window, under its client area, with one
// text across it. A line wider than the bar is cut in its middle, and the
// whole text is the bar's tool tip and accessible name.
#pragma once

#include <string>

class QLabel;
class TWindow;

class TStatusBar {
  public:
    // Adds the bar to a window that exists and grows the window by its
    // height. The bar belongs to the window.
    explicit TStatusBar(TWindow& window);

    // Replaces the text (UTF-8, "\n" between lines), shown as plain text.
    void SetText(const std::string& utf8);

  private:
    QLabel* label_;
};
