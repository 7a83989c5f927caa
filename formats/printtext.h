// Text measured for the print layouts: the size a block of lines fits in,
// words wrapped to a width, lines cut to a width.
#pragma once

#include "base/failure.h"
#include "formats/printlayout.h"

#include <string>
#include <string_view>
#include <vector>

// The largest size from start down to kSmallestPointSize, in steps of a
// tenth of a point, at which every line is at most width wide and all of
// them together at most height high; 0 when none is.
double fitPointSize(const std::vector<std::string>& lines, double width, double height,
                    double start, bool bold, TPagePainter& measure);

// The lines of text split at its line ends (LF or CR LF).
std::vector<std::string> splitLines(std::string_view text);

// A paragraph wrapped at blanks into lines at most width wide; a word
// longer than a line is broken between its characters. An empty paragraph
// is one empty line.
std::vector<std::string> wrapParagraph(std::string_view paragraph, double width,
                                       const TPrintFont& font, TPagePainter& measure);

// text, or as much of it as fits width followed by an ellipsis.
std::string cutToWidth(const std::string& text, double width, const TPrintFont& font,
                       TPagePainter& measure);

// Draws lines from top (the top of the first line) down at x.
void drawLines(TPagePainter& painter, double x, double top, const std::vector<std::string>& lines,
               const TPrintFont& font);

// A failure of the layout with message, which names what does not fit.
TFailure layoutFailure(std::string message);

// "The search found no records to print." for an empty selection.
TFailure noRecordsFailure();
