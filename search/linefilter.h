// The first stages of the current search tested straight on the raw lines
// of the database file, as the filters would test the records made of
// them, so that only the lines that pass become records.
#pragma once

#include "datastore/recordline.h"
#include "search/rawtextset.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One bit for each of the first stages in a line's results; a stage that
// the search does not run always passes.
enum : unsigned {
    kPassType = 1,
    kPassMusic = 2,
    kPassLocation = 4, // the location stage in force: name, city, state or region
    kPassAll = 7,
};

// The tests of the first stages of searchParameters with the region scheme
// in force, made when it is constructed.
class TLineFilter {
  public:
    // The separator of the fields and the digit 0 as the file holds them.
    static constexpr char kScrambledSeparator = static_cast<char>('*' + scrambleOffset);
    static constexpr char kScrambledZero = static_cast<char>('0' + scrambleOffset);

    TLineFilter();

    // The kPass bits of the stages the search runs.
    unsigned tested() const { return tested_; }

    // Whether the line, length bytes at line as rawLineMakesRecord keeps
    // them and readable up to limit, passes every stage of keep (a subset
    // of tested()). The stages are tested cheapest and most selective
    // first, the business type before the location before the music, and
    // the line is split only as far as the field of the next one.
    bool keeps(const char* line, size_t length, const char* limit, unsigned keep) const {
        // Most lines are rejected on a business type of one or two digits
        // at their start, read here without splitting the line.
        if (keep & kPassType) {
            const int type = shortType(line, length);
            if (type >= 0) {
                if (!types_[static_cast<size_t>(type)])
                    return false;
                keep &= ~kPassType;
            }
        }
        return keep == 0 || test<true>(line, length, limit, keep) == keep;
    }

    // The stages the line passes, every tested stage tested, as kPass bits.
    unsigned passes(const char* line, size_t length, const char* limit) const;

    // Whether the passes over the file call passes() on every line and
    // count its results, rather than keeps().
    bool counting() const { return counting_; }
    void setCounting(bool counting) { counting_ = counting; }

  private:
    // kState also stands for the region stage, tested through the states
    // of each region.
    enum TLocation { kNone, kName, kCity, kState };

    // The business type of a line that begins with one or two digits and
    // a separator, or -1.
    static int shortType(const char* line, size_t length) {
        const auto digit = [line](size_t k) {
            return static_cast<unsigned>(static_cast<unsigned char>(line[k] - kScrambledZero));
        };
        if (length < 2 || digit(0) > 9)
            return -1;
        if (line[1] == kScrambledSeparator)
            return static_cast<int>(digit(0));
        if (length < 3 || digit(1) > 9 || line[2] != kScrambledSeparator)
            return -1;
        return static_cast<int>(digit(0) * 10 + digit(1));
    }

    // The stages of stages that the line passes; with Stop, 0 once one
    // fails, without testing the rest.
    template <bool Stop>
    unsigned test(const char* line, size_t length, const char* limit, unsigned stages) const;

    unsigned tested_ = 0;
    TLocation location_ = kNone;
    int32_t music_ = 0;
    bool counting_ = false;
    std::vector<char> types_;  // whether each business type passes
    std::vector<char> states_; // whether each state passes the state or region stage
    TRawTextSet texts_;
};
