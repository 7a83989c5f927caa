// A saved search run straight over the database file, block by block.
#include "search/streamsearch.h"

#include "base/charset.h"
#include "base/host.h"
#include "base/parallel.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/linesource.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/linefilter.h"
#include "search/linesplitter.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Blocks of the file: large enough that the threads have work, small
// enough that the buffer stays a small part of what the search keeps.
constexpr size_t kBlockBytes = size_t(8) << 20;

// Below this a run of lines is tested on one thread.
constexpr size_t kParallelBytes = size_t(1) << 20;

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

// rawLineMakesRecord, inline for the loops that test every line: whether a
// raw line makes a record, with length cut to what the loader reads of it.
inline bool makesRecord(const char* line, size_t& length) {
    length = keptLineLength(line, length, kMaxLineLength);
    return length > 0 && static_cast<unsigned char>(line[0]) != scrambleOffset;
}

// Whether a line that makes a record, readable up to limit, passes every
// stage of keep; in a counting pass every stage is tested on it and its
// results counted in counts.
inline bool lineKept(const TLineFilter& test, const char* line, size_t length, const char* limit,
                     unsigned keep, size_t* counts) {
    if (!test.counting())
        return test.keeps(line, length, limit, keep);
    const unsigned result = test.passes(line, length, limit);
    ++counts[result];
    return (result & keep) == keep;
}

// Tests the lines of [begin, end) (each ended by a line feed but perhaps
// the last) and makes records of those that pass every stage of keep.
TPart scanLines(const char* begin, const char* end, const TLineFilter& test, unsigned keep) {
    TPart part;
    std::vector<std::pair<const char*, size_t>> kept;
    TLineSplitter lines(begin, end);
    const char* p;
    size_t length;
    while (lines.next(p, length)) {
        if (makesRecord(p, length) && lineKept(test, p, length, end, keep, part.counts))
            kept.emplace_back(p, length);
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
TPart scanRun(const char* begin, const char* end, const TLineFilter& test, unsigned keep,
              unsigned threads) {
    const size_t size = static_cast<size_t>(end - begin);
    if (threads <= 1 || size < kParallelBytes)
        return scanLines(begin, end, test, keep);
    std::vector<const char*> cuts{begin};
    for (unsigned k = 1; k < threads; ++k) {
        const char* guess = begin + size * k / threads;
        if (guess < cuts.back())
            guess = cuts.back();
        cuts.push_back(lineCut(guess, end));
    }
    cuts.push_back(end);
    std::vector<TPart> parts(threads);
    // A part whose records do not fit is marked, and the failure raised
    // once every part is done.
    std::vector<char> outOfMemory(threads, 0);
    parallel::forEach(threads, threads, [&](size_t k) {
        try {
            parts[k] = scanLines(cuts[k], cuts[k + 1], test, keep);
        } catch (const std::bad_alloc&) {
            outOfMemory[k] = 1;
        }
    });
    for (char failed : outOfMemory) {
        if (failed)
            throw std::bad_alloc();
    }
    TPart whole;
    for (const TPart& part : parts)
        whole.append(part);
    return whole;
}

// The export text of the lines of a block, in UTF-8, in a buffer that is
// not cleared: the blocks reuse the buffers of those already written.
class TTextBuffer {
  public:
    TTextBuffer() = default;
    TTextBuffer(const TTextBuffer&) = delete;
    TTextBuffer& operator=(const TTextBuffer&) = delete;
    TTextBuffer(TTextBuffer&& other) noexcept { swap(other); }
    TTextBuffer& operator=(TTextBuffer&& other) noexcept {
        swap(other);
        return *this;
    }
    ~TTextBuffer() { std::free(data_); }

    const char* data() const { return data_; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }

    // Room for bytes more at end(); throws std::bad_alloc without it.
    char* end(size_t bytes) {
        if (capacity_ - size_ < bytes) {
            size_t capacity = capacity_ ? capacity_ * 2 : size_t(64) << 10;
            while (capacity - size_ < bytes)
                capacity *= 2;
            void* grown = std::realloc(data_, capacity);
            if (!grown)
                throw std::bad_alloc();
            data_ = static_cast<char*>(grown);
            capacity_ = capacity;
        }
        return data_ + size_;
    }
    void grow(size_t bytes) { size_ += bytes; }

  private:
    void swap(TTextBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A block of lines and, once it is done, what its lines gave.
struct TTextBlock {
    const char* begin = nullptr;
    const char* end = nullptr;
    TTextBuffer text;
    size_t counts[8] = {};
    int64_t records = 0;
    int64_t recordBytes = 0; // as the export counts them (exportRecordBytes)
    bool outOfMemory = false;
};

// Tests the lines of a block, and appends the export text of each line
// that passes every stage of keep, parsed into a record of its own that is
// used for the next line again.
void formatLines(const TLineFilter& test, unsigned keep, TTextBlock& block) {
    rec r;
    char text[kMaxExportRecordBytes];
    TLineSplitter lines(block.begin, block.end);
    const char* p;
    size_t length;
    while (lines.next(p, length)) {
        if (makesRecord(p, length) && lineKept(test, p, length, block.end, keep, block.counts)) {
            readRawRecord(p, length, &r);
            int32_t n = 0;
            appendExportRecord(&r, text, n);
            ++block.records;
            block.recordBytes += exportRecordBytes(&r);
            // At most three bytes of UTF-8 for each character.
            char* out = block.text.end(static_cast<size_t>(n) * 3);
            block.text.grow(
                static_cast<size_t>(encodeUtf8(text, static_cast<size_t>(n), out) - out));
        }
    }
}

// Input bytes of a block of the text export: small enough that every
// thread has several, large enough that handing them out costs nothing.
constexpr size_t kTextBlockBytes = size_t(256) << 10;

// The mapped windows of the file in which the text export reads it.
constexpr size_t kTextWindowBytes = size_t(32) << 20;

// A run of fewer blocks is formatted on one thread.
constexpr size_t kParallelBlocks = 4;

// A larger run takes a thread for every so many of its blocks: a thread
// costs more to start, and to run beside the others, than the lines of a
// block take.
constexpr size_t kBlocksPerThread = 8;

size_t textWindowBytes = kTextWindowBytes;
size_t textBlockBytes = kTextBlockBytes;

// The most bytes of export text, as the export counts them, that bytes
// of the file can give: a record's fields hold no more characters than
// its line, the rest of its text (delimiters, phones, the state's
// abbreviation, the line end) is at most 48 bytes, and a line that makes a
// record takes at least two bytes but perhaps the last.
int64_t mostTextOf(size_t fileBytes) {
    const auto bytes = static_cast<int64_t>(fileBytes);
    return bytes > INT32_MAX ? INT64_MAX / 2 : 25 * bytes + 48;
}

// Runs the lines of the file through formatLines a block at a time, on up
// to threads threads, this one among them, and hands the text of the
// blocks to output in file order. The text is held back while the rest of
// the file could still make it too large for the export's buffer, or the
// file's size is not known.
class TTextStream {
  public:
    TTextStream(const TLineFilter& test, unsigned keep, unsigned threads, TTextOutput& output)
        : test_(test), keep_(keep), threads_(threads ? threads : 1), output_(output) {}

    TTextStream(const TTextStream&) = delete;
    TTextStream& operator=(const TTextStream&) = delete;

    // The file is mapped: it holds fileBytes, and reading it cannot fail.
    void mapped(size_t fileBytes) {
        fileBytes_ = fileBytes;
        sizeKnown_ = true;
    }

    // The handler of a run of lines: returns once every block of the run
    // has been handed over. Throws std::bad_alloc when a block's text did
    // not fit.
    void run(const char* begin, const char* end) {
        blocks_ = cut(begin, end);
        const unsigned threads = threadsFor(blocks_.size());
        bool outOfMemory = false;
        {
            parallel::TPieceRun pieces(blocks_.size(), threads,
                                       [this](size_t k) { process(blocks_[k]); });
            for (size_t written = 0; written < blocks_.size(); ++written) {
                pieces.waitFor(written);
                TTextBlock& block = blocks_[written];
                outOfMemory = outOfMemory || block.outOfMemory;
                if (!outOfMemory)
                    deliver(block);
            }
            pieces.wait();
        }
        blocks_.clear();
        if (outOfMemory)
            throw std::bad_alloc();
    }

    // Once the whole file has been read: writes what was held back and
    // ends the output. Returns false when the text is too large for the
    // export, and then writes nothing.
    bool finish() {
        if (!exportTextFits(recordBytes_)) {
            held_.clear();
            return false;
        }
        writeHeld();
        if (!outputFailed_ && !output_.finish())
            outputFailed_ = true;
        return true;
    }

    // Discards what was held back, as when the file could not be read.
    void discard() { held_.clear(); }

    const size_t* counts() const { return counts_; }
    int64_t records() const { return records_; }
    bool outputFailed() const { return outputFailed_; }

  private:
    // The threads that a run of that many blocks is formatted on.
    unsigned threadsFor(size_t blocks) const {
        if (blocks < kParallelBlocks)
            return 1;
        const size_t wanted = blocks / kBlocksPerThread < 2 ? 2 : blocks / kBlocksPerThread;
        return wanted < threads_ ? static_cast<unsigned>(wanted) : threads_;
    }

    // Blocks of the run that end at line ends.
    static std::vector<TTextBlock> cut(const char* begin, const char* end) {
        std::vector<TTextBlock> blocks;
        for (const char* p = begin; p < end;) {
            const char* stop = static_cast<size_t>(end - p) > textBlockBytes
                                   ? lineCut(p + textBlockBytes, end)
                                   : end;
            TTextBlock& block = blocks.emplace_back();
            block.begin = p;
            block.end = stop;
            p = stop;
        }
        return blocks;
    }

    // Formats a block, in the buffer of one already written where there is
    // one; called on any thread.
    void process(TTextBlock& block) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                block.text = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        try {
            formatLines(test_, keep_, block);
        } catch (const std::bad_alloc&) {
            block.outOfMemory = true;
        }
    }

    // Takes in a block that is done, in file order.
    void deliver(TTextBlock& block) {
        for (int k = 0; k < 8; ++k)
            counts_[k] += block.counts[k];
        records_ += block.records;
        recordBytes_ += block.recordBytes;
        readBytes_ += static_cast<size_t>(block.end - block.begin);
        if (block.text.size() > 0)
            held_.push_back(std::move(block.text));
        if (sizeKnown_ && exportTextFits(recordBytes_ + mostTextOf(fileBytes_ - readBytes_)))
            writeHeld();
    }

    void writeHeld() {
        for (TTextBuffer& text : held_) {
            if (!outputFailed_ && !output_.write(text.data(), text.size()))
                outputFailed_ = true;
            text.clear();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        for (TTextBuffer& text : held_)
            spare_.push_back(std::move(text));
        held_.clear();
    }

    const TLineFilter& test_;
    const unsigned keep_;
    const unsigned threads_;
    TTextOutput& output_;

    std::vector<TTextBlock> blocks_; // of the current run
    std::mutex mutex_;               // over spare_
    std::vector<TTextBuffer> spare_; // buffers of blocks written

    // Of the blocks handed over so far; only the calling thread uses them.
    std::vector<TTextBuffer> held_;
    size_t counts_[8] = {};
    int64_t records_ = 0;
    int64_t recordBytes_ = 0;
    size_t readBytes_ = 0;
    size_t fileBytes_ = 0;
    bool sizeKnown_ = false;
    bool outputFailed_ = false;
};

// One pass over the file, keeping the records that pass every stage of
// keep. Returns 1, or 0 with the failure.
int scanDatabase(const TLineFilter& test, unsigned keep, TPart& result, TFailure* failure) {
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

// The stages that narrow the list, from the counts of a counting pass: a
// filter that no record passes leaves the list as the stages before it
// left it, as if it had not run.
unsigned narrowingStages(const size_t* counts, unsigned tested) {
    unsigned mask = 0;
    for (unsigned stage : {kPassType, kPassMusic, kPassLocation}) {
        if ((tested & stage) && passing(counts, mask | stage) > 0)
            mask |= stage;
    }
    return mask;
}

// Whether the tested stages are more than one.
bool severalStages(unsigned tested) {
    return (tested & (tested - 1)) != 0;
}

// The database's failure comes before the search file's: a file that
// readDatabase cannot read is told as it would tell it, without reading the
// records to find out.
int32_t databaseFailsFirst(TFailure* failure) {
    return databaseOpens(failure) ? 0 : kSearchDatabaseFailed;
}

} // namespace

int streamSearchParameters(TFailure* failure) {
    TLineFilter test;
    TPart part;
    if (!scanDatabase(test, test.tested(), part, failure))
        return 0;
    // Rarely a stage finds nothing, when a saved search no longer matches
    // the database: then no line passes every stage, and the lines are
    // read again without the stages that find nothing.
    if (!part.head && test.tested() != 0) {
        unsigned keep = 0;
        if (severalStages(test.tested())) {
            test.setCounting(true);
            if (!scanDatabase(test, test.tested(), part, failure))
                return 0;
            test.setCounting(false);
            keep = narrowingStages(part.counts, test.tested());
        }
        if (!scanDatabase(test, keep, part, failure))
            return 0;
    }
    recordList = part.head;
    // Every kept record passes each narrowing stage and none passes a
    // stage that found nothing, so applying the whole search to them
    // leaves them as they are.
    applySearchParameters(searchParameters.searchFlags);
    return 1;
}

namespace {

// The export text of the current search written to output; the count, or
// kSearchDatabaseFailed with readDatabase's failure.
int32_t streamSearchText(TTextOutput& output, TFailure* failure, bool& outputFailed) {
    freeAllRecords();
    TLineFilter test;
    const unsigned threads = parserThreads();
    unsigned keep = test.tested();
    for (;;) {
        TTextStream stream(test, keep, threads, output);
        const TLineRunHandler handler = [&stream](const char* begin, const char* end) {
            stream.run(begin, end);
        };
        if (!readDatabaseLines(handler, textWindowBytes, failure,
                               [&stream](size_t fileBytes) { stream.mapped(fileBytes); })) {
            stream.discard();
            return kSearchDatabaseFailed;
        }
        // No line has passed every stage when one finds nothing, so that
        // nothing has been written: the lines are read again without the
        // stages that find nothing, which a pass that tests every stage
        // of every line tells when there are several.
        if (!test.counting() && keep == test.tested() && keep != 0 && stream.records() == 0) {
            if (severalStages(keep)) {
                test.setCounting(true);
            } else {
                keep = 0;
            }
            continue;
        }
        if (test.counting()) {
            test.setCounting(false);
            const unsigned narrowing = narrowingStages(stream.counts(), test.tested());
            if (narrowing != keep) {
                keep = narrowing;
                continue;
            }
        }
        if (!stream.finish()) {
            messageBox("Not enough memory!", TMessageStyle::ExclamationOk);
            return 0;
        }
        outputFailed = stream.outputFailed();
        return static_cast<int32_t>(stream.records());
    }
}

// Runs the saved search at path with runStages (which gives the count, or
// kSearchDatabaseFailed), as the program runs one on the records in memory.
int32_t runSavedSearch(const char* path, TFailure* failure,
                       const std::function<int32_t()>& runStages) {
    freeAllRecords();
    return runSavedSearchFile(path, failure, runStages, databaseFailsFirst);
}

void reportCopied(int32_t count) {
    messageBox(copiedMessage(count).c_str(), TMessageStyle::Ok);
}

} // namespace

int32_t streamSavedSearch(const char* path, TFailure* failure,
                          const std::function<int32_t()>& exportRecords) {
    return runSavedSearch(path, failure, [&]() -> int32_t {
        if (!streamSearchParameters(failure))
            return kSearchDatabaseFailed;
        if (exportRecords)
            return exportRecords();
        const int32_t count = copySelectedDataToClipboard();
        reportCopied(count);
        return count;
    });
}

void setTextBlocks(size_t windowBytes, size_t blockBytes) {
    textWindowBytes = windowBytes ? windowBytes : kTextWindowBytes;
    textBlockBytes = blockBytes ? blockBytes : kTextBlockBytes;
}

int32_t streamSavedSearchText(const char* path, TTextOutput& output, TFailure* failure) {
    return runSavedSearch(path, failure, [&]() -> int32_t {
        bool outputFailed = false;
        const int32_t count = streamSearchText(output, failure, outputFailed);
        if (count != kSearchDatabaseFailed && !outputFailed)
            reportCopied(count);
        return count;
    });
}
