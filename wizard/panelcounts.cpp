// Record counts as the search panels show them.
#include "wizard/panelcounts.h"

#include "datastore/record.h"
#include "platform/qt/dialog.h"

#include <utility>

namespace {
// Zero is a valid held total, so only a negative value means there is none.
int32_t searchTotal = -1;
} // namespace

std::string shortCount(int64_t count) {
    if (count < 1000)
        return std::to_string(count);
    const char* units[] = {"k", "M", "G"};
    int64_t scale = 1000;
    int unit = 0;
    // Moves up a unit while four digits would remain: 999,999 stays "999k", 1,000,000 becomes
    // "1.0M". The bound on unit keeps it inside the array.
    while (count / scale >= 1000 && unit < 2) {
        scale *= 1000;
        ++unit;
    }
    const int64_t whole = count / scale;
    if (whole >= 10)
        return std::to_string(whole) + units[unit];
    // Integer division cuts the rest off: 1,290 gives 12900 / 1000 = 12, whose last digit makes
    // "1.2k".
    const int64_t tenth = count * 10 / scale % 10;
    return std::to_string(whole) + "." + std::to_string(tenth) + units[unit];
}

std::string countLineText(int64_t selected, int64_t all) {
    return formatCount(selected) + " of " + formatCount(all) + " records";
}

int32_t allRecordsCount() {
    if (searchTotal >= 0)
        return searchTotal;
    // The result isn't stored, so each call walks the whole list until setSearchRecordTotal
    // supplies a total.
    int32_t count = 0;
    for (const rec* r = recordList; r; r = r->next)
        ++count;
    return count;
}

void setSearchRecordTotal(int32_t total) {
    searchTotal = total;
}

TTextLine addCountLine(TDialog& panel, const std::string& text) {
    TTextLine line = panel.addLineBelow("recordCounts");
    setCountLine(line, text);
    return line;
}

void setCountLine(TTextLine& line, const std::string& text) {
    line.SetText(text);
}

TEntryCounts::TEntryCounts(TIndexCounts counts, int16_t (*indexOf)(const char*))
    : index_(std::move(counts)), indexOf_(indexOf) {}

// indexOf_ stays null here, so byText_ must be tested before it is called.
TEntryCounts::TEntryCounts(TTextCounts counts) : text_(std::move(counts)), byText_(true) {}

int32_t TEntryCounts::of(std::string_view entry) const {
    if (byText_)
        return text_.of(entry);
    // A string_view need not end in a null character; the temporary string supplies one and lasts
    // through the call.
    return index_.of(indexOf_(std::string(entry).c_str()));
}

int32_t TEntryCounts::total() const {
    return byText_ ? text_.total() : index_.total;
}
