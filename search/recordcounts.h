// How many of the selected records each choice of a search panel keeps:
// for every panel a histogram of selectedRecordList keyed by the panel's
// field, made in one pass over the chain, so that a panel shows beside each
// entry the number of records that choosing it would keep.
#pragma once

#include "search/musictypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

// Counts by a small index: business type, music type bit, region or state.
struct TIndexCounts {
    // The selected records counted.
    int32_t total = 0;
    std::vector<int32_t> count;
    // The count of an index, 0 outside the table.
    int32_t of(int index) const {
        return index >= 0 && static_cast<size_t>(index) < count.size() ? count[index] : 0;
    }
};

// By business type index (kMaxBusinessTypes entries); a record whose type
// is none or outside the table counts nowhere.
TIndexCounts countByBusinessType();
// By music type bit (kMusicTypeCount entries): a record counts once for
// every type it has, as the music type filter keeps it for any of them.
TIndexCounts countByMusicType();
// The selected records whose music type set shares a type with set: what
// the music type filter would keep of them.
int32_t countSharingMusicTypes(uint32_t set);
// By region of the scheme in force (kMaxRegions entries), as the region
// filter reads a record's region; regions from numRegions on count nowhere.
TIndexCounts countByRegion();
// By state index (kNumStates entries).
TIndexCounts countByState();

// Counts by text: the cities or the names of the selected records,
// compared exactly and with case, as the city and name lists and their
// filters compare them. The texts are those of the records and are valid
// until the records change.
class TTextCounts {
  public:
    TTextCounts() = default;
    TTextCounts(const TTextCounts&) = default;
    TTextCounts(TTextCounts&&) noexcept = default;
    TTextCounts& operator=(const TTextCounts&) = default;
    TTextCounts& operator=(TTextCounts&&) noexcept = default;
    // Keeps the room of the runs for the next counts.
    ~TTextCounts();

    // The records with exactly this text, 0 when none has it.
    int32_t of(std::string_view text) const;
    // The distinct texts counted.
    size_t distinct() const { return distinct_; }
    int32_t total() const { return total_; }
    // Calls f(text, count) once for each distinct text, in no order.
    template <class F> void forEach(F f) const {
        for (const std::vector<TRun>& stretch : runs_) {
            for (const TRun& run : stretch) {
                if (run.count > 0)
                    f(std::string_view(run.text, run.length), run.count);
            }
        }
        for (const std::vector<TSlot>& part : parts_) {
            for (const TSlot& s : part) {
                if (s.text)
                    f(std::string_view(s.text, strnlen(s.text, width_)), s.count);
            }
        }
    }
    // Each distinct text with its count, in the order in which the selected
    // chain first has it.
    std::vector<std::pair<std::string_view, int32_t>> inChainOrder() const;

    // A text of a record (its length is found again where it is needed,
    // which keeps a slot small), its hash, its count and the place in the
    // chain of the first record that has it.
    struct TSlot {
        const char* text = nullptr;
        uint32_t hash = 0;
        int32_t count = 0;
        uint32_t first = 0;
    };
    // Records side by side in the chain with one text; a run whose text an
    // earlier run has is counted there and holds 0.
    struct TRun {
        const char* text = nullptr;
        int32_t count = 0;
        uint32_t length = 0;
    };
    // Built by countByCity and countByName: in a hash table, or, when the
    // chain stands in name order (ordered), as the runs of equal texts.
    static TTextCounts build(size_t fieldOffset, size_t width, bool ordered = false);

  private:
    friend struct TTextCountsBuilder;
    const TRun& runAt(size_t index) const;
    int32_t ofRuns(std::string_view text) const;

    // The texts are spread over parts by their hash, each an open
    // addressing table whose size is a power of two.
    std::vector<std::vector<TSlot>> parts_;
    unsigned partShift_ = 32;
    // Or they stand in runs, stretch by stretch; runStarts_ holds the index
    // of each stretch's first run among all of them.
    std::vector<std::vector<TRun>> runs_;
    std::vector<size_t> runStarts_;
    size_t runCount_ = 0;
    size_t width_ = 0;
    size_t distinct_ = 0;
    int32_t total_ = 0;
};

TTextCounts countByCity();
TTextCounts countByName();
