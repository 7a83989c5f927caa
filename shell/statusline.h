// The status line below the main window's picture: how many records are
// loaded, the folder of the data files and the region scheme in use, and
// after a search how many records went to the clipboard.
#pragma once

#include "platform/qt/statusbar.h"

#include <string>

class TWindow;

class TStatusLine {
  public:
    // Adds the line at the bottom of window, under its client area, and
    // grows the window by its height.
    explicit TStatusLine(TWindow& window);

    // The standing part: records loaded, data folder, region scheme
    // (0 the program's own, 1 NACA's).
    void showTotals(int records, const std::string& folder, int scheme);
    // The part that follows a search; a negative count clears it.
    void showCopied(int count);
    // A notice in the same place ("Merged with the changes made elsewhere").
    void showNotice(const std::string& text);

    // The whole text, as a person reads it: one part a line.
    std::string text() const;

    // The texts of the parts, for the tests and the status line itself.
    static std::string recordsText(int records);
    static std::string folderText(const std::string& folder);
    static std::string schemeText(int scheme);
    static std::string copiedText(int count);
    // "Exported 357 records to /home/ann/clubs.csv".
    static std::string exportedText(int count, const std::string& path);
    // The last search run again on changed records, and what it keeps.
    static std::string searchAgainText(int count);

  private:
    void refresh();
    TStatusBar bar_;
    std::string totals_;
    std::string folder_;
    std::string copied_;
};
