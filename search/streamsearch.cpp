#include "search/streamsearch.h"

#include "base/host.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The first stages, which are tested on the raw lines. Each gives one bit
// of a line's result; a stage that the search does not run always passes.
enum : unsigned {
    kPassType = 1,
    kPassMusic = 2,
    kPassLocation = 4, // the location stage in force: name, city, state or region
    kPassAll = 7,
};

// Blocks of the file: large enough that the threads have work, small
// enough that the buffer stays a small part of what the search keeps.
constexpr size_t kBlockBytes = size_t(8) << 20;

// Below this a run of lines is tested on one thread.
constexpr size_t kParallelBytes = size_t(1) << 20;

bool inTable(const int16_t* table, int size, int index) {
    return index >= 0 && index < size && table[index] != 0;
}

// The values of a city or name list as the file holds them, scrambled, to
// be compared with a field's raw bytes: equal bytes are equal texts.
class TRawValues {
  public:
    void assign(const n* list) {
        for (; list; list = list->next) {
            std::string v = list->value;
            for (char& c : v)
                c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
            values_.push_back(std::move(v));
        }
        if (values_.size() > 8)
            set_.insert(values_.begin(), values_.end());
    }

    bool contains(const char* text, size_t length) const {
        const std::string_view t(text, length);
        if (!set_.empty())
            return set_.count(t) != 0;
        for (const std::string& v : values_) {
            if (v == t)
                return true;
        }
        return false;
    }

  private:
    std::vector<std::string> values_;
    std::unordered_set<std::string_view> set_;
};

// What the stages of the current search test, as the filters test it.
struct TLineTest {
    enum TLocation { kNone, kName, kCity, kState, kRegion };

    unsigned tested = 0; // the kPass bits of the stages the search runs
    int fields = 0;      // how many of the first fields of a line they need
    const int16_t* types = nullptr;
    int32_t music = 0;
    TLocation location = kNone;
    const int16_t* locations = nullptr;
    TRawValues texts;

    TLineTest() {
        const TSearchParameters& sp = searchParameters;
        const int16_t flags = sp.searchFlags;
        if (flags & kStageTypes) {
            tested |= kPassType;
            types = sp.typeSelected;
            use(kFieldBusinessType);
        }
        if (flags & kStageMusic) {
            tested |= kPassMusic;
            music = sp.musicTypes;
            use(kFieldMusicTypes);
        }
        // Of the location stages only the first in force runs.
        if (flags & kStageName) {
            location = kName;
            texts.assign(sp.nameList);
            use(kFieldName);
        } else if (flags & kStageCity) {
            location = kCity;
            texts.assign(sp.cityList);
            use(kFieldCity);
        } else if (flags & kStageState) {
            location = kState;
            locations = sp.stateSelected;
            use(kFieldState);
        } else if (flags & kStageRegion) {
            location = kRegion;
            locations = sp.regionSelected;
            use(kFieldState);
        }
        if (location != kNone)
            tested |= kPassLocation;
    }

    void use(int field) { fields = field > fields ? field : fields; }

    bool atLocation(const TRecordKeys& keys) const {
        switch (location) {
        case kName:
            return texts.contains(keys.name, keys.nameLength);
        case kCity:
            return texts.contains(keys.city, keys.cityLength);
        case kState:
            return inTable(locations, kNumStates, keys.state);
        case kRegion:
            return inTable(locations, kMaxRegions, regionOfState(keys.state));
        case kNone:
            break;
        }
        return true;
    }

    unsigned passes(const TRecordKeys& keys) const {
        unsigned result = kPassAll & ~tested;
        if ((tested & kPassType) && inTable(types, kMaxBusinessTypes, keys.businessType))
            result |= kPassType;
        if ((tested & kPassMusic) && (keys.musicTypes & music) != 0)
            result |= kPassMusic;
        if ((tested & kPassLocation) && atLocation(keys))
            result |= kPassLocation;
        return result;
    }
};

// The records a stretch of lines keeps, chained in file order by both
// links, and how many lines gave each combination of stage results.
struct TPart {
    rec* head = nullptr;
    rec* tail = nullptr;
    size_t counts[8] = {};

    void append(rec* r) {
        if (tail) {
            tail->next = r;
            tail->nextSelected = r;
        } else {
            head = r;
        }
        tail = r;
    }
    void append(const TPart& other) {
        if (other.head) {
            append(other.head);
            tail = other.tail;
        }
        for (int k = 0; k < 8; ++k)
            counts[k] += other.counts[k];
    }
};

// Tests the lines of [begin, end) (each ended by a line feed but perhaps
// the last) and makes records of those that pass every stage of keep.
TPart scanLines(const char* begin, const char* end, const TLineTest& test, unsigned keep) {
    TPart part;
    std::vector<std::pair<const char*, size_t>> kept;
    for (const char* p = begin; p < end;) {
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* nl = found ? static_cast<const char*>(found) : end;
        size_t length = static_cast<size_t>(nl - p);
        if (rawLineMakesRecord(p, length)) {
            unsigned result = kPassAll;
            if (test.tested) {
                TRecordKeys keys{};
                readRecordKeys(p, length, keys, test.fields);
                result = test.passes(keys);
            }
            ++part.counts[result];
            if ((result & keep) == keep)
                kept.emplace_back(p, length);
        }
        p = nl == end ? end : nl + 1;
    }
    if (kept.empty())
        return part;
    rec* slots = allocateRecordArray(kept.size());
    for (const auto& [start, length] : kept) {
        readRawRecord(start, length, slots);
        part.append(slots++);
    }
    return part;
}

// Tests a run of lines, on several threads when it is large.
TPart scanRun(const char* begin, const char* end, const TLineTest& test, unsigned keep,
              unsigned threads) {
    const size_t size = static_cast<size_t>(end - begin);
    if (threads <= 1 || size < kParallelBytes)
        return scanLines(begin, end, test, keep);
    std::vector<const char*> cuts{begin};
    for (unsigned k = 1; k < threads; ++k) {
        const char* guess = begin + size * k / threads;
        if (guess < cuts.back())
            guess = cuts.back();
        const void* nl = std::memchr(guess, '\n', static_cast<size_t>(end - guess));
        cuts.push_back(nl ? static_cast<const char*>(nl) + 1 : end);
    }
    cuts.push_back(end);
    std::vector<TPart> parts(threads);
    // A part whose records do not fit is marked, and the failure raised
    // once every thread has ended; a thread that cannot be started leaves
    // its part to this one.
    std::vector<char> outOfMemory(threads, 0);
    auto scanPart = [&](unsigned k) {
        try {
            parts[k] = scanLines(cuts[k], cuts[k + 1], test, keep);
        } catch (const std::bad_alloc&) {
            outOfMemory[k] = 1;
        }
    };
    std::vector<std::thread> workers;
    std::vector<unsigned> here{0};
    for (unsigned k = 1; k < threads; ++k) {
        try {
            workers.emplace_back(scanPart, k);
        } catch (...) {
            here.push_back(k);
        }
    }
    for (unsigned k : here)
        scanPart(k);
    for (auto& w : workers)
        w.join();
    for (char failed : outOfMemory) {
        if (failed)
            throw std::bad_alloc();
    }
    TPart whole;
    for (const TPart& part : parts)
        whole.append(part);
    return whole;
}

// One pass over the file, keeping the records that pass every stage of
// keep. Returns 1, or 0 with the failure.
int scanDatabase(const TLineTest& test, unsigned keep, TPart& result, TFailure* failure) {
    freeAllRecords();
    result = TPart();
    const unsigned threads = parserThreads();
    const TLineRunHandler handler = [&](const char* begin, const char* end) {
        result.append(scanRun(begin, end, test, keep, threads));
    };
    if (!readDatabaseLines(handler, kBlockBytes, failure)) {
        freeAllRecords();
        result = TPart();
        return 0;
    }
    return 1;
}

// How many lines pass every stage of mask.
size_t passing(const size_t* counts, unsigned mask) {
    size_t n = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if ((k & mask) == mask)
            n += counts[k];
    }
    return n;
}

// The stages that narrow the list: a filter that no record passes leaves
// the list as the stages before it left it, as if it had not run.
unsigned narrowingStages(const size_t* counts, unsigned tested) {
    unsigned mask = 0;
    for (unsigned stage : {kPassType, kPassMusic, kPassLocation}) {
        if ((tested & stage) && passing(counts, mask | stage) > 0)
            mask |= stage;
    }
    return mask;
}

// Whether readDatabase would fail on the file; its failure then.
bool databaseFails(TFailure* failure) {
    const bool fails = readDatabase(failure) == 0;
    freeAllRecords();
    return fails;
}

} // namespace

int streamSearchParameters(TFailure* failure) {
    const TLineTest test;
    TPart part;
    if (!scanDatabase(test, test.tested, part, failure))
        return 0;
    const unsigned narrowing = narrowingStages(part.counts, test.tested);
    // Rarely a stage finds nothing, when a saved search no longer matches
    // the database: the lines are read again without it.
    if (narrowing != test.tested && !scanDatabase(test, narrowing, part, failure))
        return 0;
    recordList = part.head;
    // Every kept record passes each narrowing stage and none passes a
    // stage that found nothing, so applying the whole search to them
    // leaves them as they are.
    applySearchParameters(searchParameters.searchFlags);
    return 1;
}

int32_t streamSavedSearch(const char* path, TFailure* failure,
                          const std::function<int32_t()>& exportRecords) {
    std::string data;
    TFailure why;
    if (!readWholeFile(path, kMaxSearchFileBytes, data, &why)) {
        if (why.error == EFBIG)
            why.detail = "the file is too large for a saved search";
        if (databaseFails(failure))
            return kSearchDatabaseFailed;
        fail(failure, std::move(why));
        return -1;
    }
    freeAllRecords();
    initializeSearchParameters();
    selectAll();
    const int16_t scheme = regionsToUse;
    const int fileScheme = readSearchParameters(data.data(), data.size());
    const bool switched = fileScheme >= 0 && fileScheme != scheme;
    if (switched && !switchRegionScheme(static_cast<int16_t>(fileScheme), &why)) {
        if (databaseFails(failure))
            return kSearchDatabaseFailed;
        fail(failure, std::move(why));
        return kSearchTablesFailed;
    }
    if (!streamSearchParameters(failure))
        return kSearchDatabaseFailed;
    int32_t count = 0;
    if (exportRecords) {
        count = exportRecords();
    } else {
        count = copySelectedDataToClipboard();
        char message[64];
        std::snprintf(message, sizeof message, "Copied %d records to clipboard",
                      static_cast<int>(count));
        messageBox(message, TMessageStyle::Ok);
    }
    if (switched && !switchRegionScheme(scheme, failure))
        return kSearchTablesFailed;
    return count;
}
