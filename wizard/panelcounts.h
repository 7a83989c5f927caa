// What the search panels show of record counts: the numbers as the user
// reads them ("12,345"), the panel's line ("12,345 of 250,000 records"),
// the number of all records a search starts from, and the counts of a list
// picker's entries, looked up by an entry's text.
#pragma once

#include "base/numbertext.h"
#include "platform/qt/textline.h"
#include "search/recordcounts.h"

#include <cstdint>
#include <string>
#include <string_view>

class TDialog;

// A count in at most four characters where a narrow place needs it:
// "999", "1.2k", "12k", "1.2M"; rounded down, so that it never says more.
std::string shortCount(int64_t count);

// "12,345 of 250,000 records".
std::string countLineText(int64_t selected, int64_t all);

// The number of all records. The business types panel, which every search
// starts from, counts them once and holds the number while it is open; the
// panels above it read it from there. A panel opened by itself counts them.
int32_t allRecordsCount();
void setSearchRecordTotal(int32_t total); // -1: none held

// Adds the panel's count line below its controls and gives it the text.
TTextLine addCountLine(TDialog& panel, const std::string& text);
void setCountLine(TTextLine& line, const std::string& text);

// The counts of a list picker's entries: a histogram of the selected
// records by the panel's field, and how an entry's text finds its place in
// it.
class TEntryCounts {
  public:
    // A histogram by a small index (business type, region, state) that
    // indexOf gives for an entry's text (-1 for none).
    TEntryCounts(TIndexCounts counts, int16_t (*indexOf)(const char*));
    // A histogram by the entry's text itself (cities, names).
    explicit TEntryCounts(TTextCounts counts);

    // The records the entry would keep; 0 for an entry not counted.
    int32_t of(std::string_view entry) const;
    // The selected records counted.
    int32_t total() const;
    // Whether every record counted has a text of its own (cities, names):
    // the entries of every distinct text then keep them all.
    bool byText() const { return byText_; }
    // The counts by text, none for counts by index.
    const TTextCounts* texts() const { return byText_ ? &text_ : nullptr; }

  private:
    TIndexCounts index_;
    int16_t (*indexOf_)(const char*) = nullptr;
    TTextCounts text_;
    bool byText_ = false;
};
