// Text measured for the print layouts.
#include "formats/printtext.h"

#include <algorithm>
#include <cmath>

namespace {

// Fits text into given widths and heights, asking the painter for each measurement and keeping no
// state between calls. A result therefore holds only for the font and painter it was measured
// with, and drawing should use the same. Wrapping and cutting work on UTF-8 and move by whole
// characters, telling a character's later bytes by their top two bits, 10. Fitting and drawing
// take lines already split and never break them.
bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 character that starts at i.
size_t characterLength(std::string_view text, size_t i) {
    // The length is at least 1 even on a stray continuation byte, so the loop in wrapParagraph
    // moves on each time.
    size_t end = i + 1;
    while (end < text.size() && continuationByte(text[end]))
        ++end;
    return end - i;
}

} // namespace

double fitPointSize(const std::vector<std::string>& lines, double width, double height,
                    double start, bool bold, TPagePainter& measure) {
    if (lines.empty())
        return start;
    // Widths and line spacing grow in proportion to the size, so one
    // measure at the start size gives the size to try; it is then checked
    // and lowered by tenths until it fits.
    const TPrintFont startFont{start, bold};
    double widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, measure.textWidth(line, startFont));
    const double spacing = measure.lineSpacing(startFont);
    const double count = static_cast<double>(lines.size());
    // The tighter of the two limits wins. From 12 points, a widest line of 250 in a width of 200
    // gives 9.6, and four lines spaced 14 in a height of 42 give 9, so 9 is tried. The tests for
    // zero avoid dividing by it when all lines are blank.
    double size = start;
    if (widest > 0)
        size = std::min(size, start * width / widest);
    if (spacing > 0)
        size = std::min(size, start * height / (spacing * count));
    // At the start size the measure just made is the check.
    if (size >= start)
        return start;
    // Rounds down to a tenth, 9.67 to 9.6. The small addend keeps a 9.6 stored slightly low from
    // falling to 9.5.
    size = std::floor(size * 10 + 1e-9) / 10;
    // Each step is rounded to a whole tenth again, so that errors do not build up as they would by
    // subtracting 0.1 repeatedly.
    for (; size >= kSmallestPointSize - 1e-9; size = std::round(size * 10 - 1) / 10) {
        const TPrintFont font{size, bold};
        if (measure.lineSpacing(font) * count > height)
            continue;
        const bool narrow = std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return measure.textWidth(line, font) <= width;
        });
        if (narrow)
            return size;
    }
    return 0;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // With <= an empty text still gives one empty line. A text ending in LF also gets one more
    // pass, whose empty line is dropped below: "a\r\nb\n" gives "a" and "b".
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(at, end - at));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    // A text's last line end ends a line; it starts none.
    if (!lines.empty() && lines.back().empty() && !text.empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> wrapParagraph(std::string_view paragraph, double width,
                                       const TPrintFont& font, TPagePainter& measure) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
        size_t end = paragraph.find(' ', at);
        if (end == std::string_view::npos)
            end = paragraph.size();
        const std::string_view word = paragraph.substr(at, end - at);
        std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
        // The second test takes blanks at the start of a line, which vanish because joining them
        // leaves the line empty. Further blanks between words on one line are kept.
        if (measure.textWidth(joined, font) <= width || (line.empty() && word.empty())) {
            line = std::move(joined);
        } else {
            if (!line.empty())
                lines.push_back(std::move(line));
            // A moved-from string has no specified content, so it is cleared before it is filled
            // again.
            line.clear();
            // A word wider than the line goes on lines of its own, broken
            // between characters.
            size_t i = 0;
            // A word that fits a line by itself also comes through here and stays whole. A line
            // takes at least one character even if that is too wide, or nothing would ever be
            // placed. The last piece stays in line, so the next word can follow it.
            while (i < word.size()) {
                const size_t n = characterLength(word, i);
                std::string longer = line + std::string(word.substr(i, n));
                if (!line.empty() && measure.textWidth(longer, font) > width) {
                    lines.push_back(std::move(line));
                    line = std::string(word.substr(i, n));
                } else {
                    line = std::move(longer);
                }
                i += n;
            }
        }
        at = end + 1;
    }
    // A paragraph of blanks alone also ends as one empty line.
    if (!line.empty() || lines.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::string cutToWidth(const std::string& text, double width, const TPrintFont& font,
                       TPagePainter& measure) {
    if (measure.textWidth(text, font) <= width)
        return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string cut = text;
    // Drops one whole character a round, going back over continuation bytes to its first byte, and
    // measures again with the ellipsis. If nothing fits, the ellipsis is returned alone, even when
    // it is wider than width.
    while (!cut.empty()) {
        size_t end = cut.size() - 1;
        while (end > 0 && continuationByte(cut[end]))
            --end;
        cut.resize(end);
        if (measure.textWidth(cut + ellipsis, font) <= width)
            break;
    }
    return cut + ellipsis;
}

void drawLines(TPagePainter& painter, double x, double top, const std::vector<std::string>& lines,
               const TPrintFont& font) {
    const double ascent = painter.ascent(font);
    const double spacing = painter.lineSpacing(font);
    double baseline = top + ascent;
    for (const std::string& line : lines) {
        // An empty line is not drawn but still takes its height, so blank lines keep their place.
        if (!line.empty())
            painter.drawText(x, baseline, line, font);
        baseline += spacing;
    }
}

TFailure layoutFailure(std::string message) {
    TFailure failure;
    failure.kind = TFailureKind::NotUnderstood;
    failure.message = std::move(message);
    return failure;
}

TFailure noRecordsFailure() {
    return layoutFailure("The search found no records to print.");
}
