// The main window's status line.
#include "shell/statusline.h"

#include "base/numbertext.h"

// The window keeps the width of its picture: a long folder is cut in the
// bar, and the whole text is its tool tip and accessible name.
TStatusLine::TStatusLine(TWindow& window) : bar_(window) {}

std::string TStatusLine::recordsText(int records) {
    return records == 1 ? "1 record" : formatCount(records) + " records";
}

std::string TStatusLine::folderText(const std::string& folder) {
    return "Data folder: " + folder;
}

std::string TStatusLine::schemeText(int scheme) {
    return scheme == 1 ? "NACA regions" : "Tourbook regions";
}

std::string TStatusLine::copiedText(int count) {
    return recordsText(count) + " copied to the clipboard";
}

std::string TStatusLine::exportedText(int count, const std::string& path) {
    return "Exported " + recordsText(count) + " to " + path;
}

std::string TStatusLine::searchAgainText(int count) {
    return "Last search run again: " + recordsText(count);
}

void TStatusLine::showTotals(int records, const std::string& folder, int scheme) {
    totals_ = recordsText(records) + " \xc2\xb7 " + schemeText(scheme);
    folder_ = folderText(folder);
    refresh();
}

void TStatusLine::showCopied(int count) {
    copied_ = count < 0 ? std::string() : copiedText(count);
    refresh();
}

void TStatusLine::showNotice(const std::string& text) {
    copied_ = text;
    refresh();
}

std::string TStatusLine::text() const {
    // One part a line, so that the narrow window shows each whole.
    std::string line = totals_ + "\n" + folder_;
    return copied_.empty() ? line : line + "\n" + copied_;
}

void TStatusLine::refresh() {
    bar_.SetText(text());
}
