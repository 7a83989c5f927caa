// A saved search run straight over the database file, block by block.
#include "search/streamsearch.h"

#include "base/charset.h"
#include "base/host.h"
#include "base/parallel.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/linesource.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/linefilter.h"
#include "search/linesplitter.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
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
    int64_t mostBytes = 0;   // of a bounding pass: the most its lines can take
    bool sizeOnly = false;   // the kept lines are counted, not formatted
    bool outOfMemory = false;
    const TRecordWriter* writer = nullptr; // of the records' text, when not the export
    // Where the kept lines start in the block, when they are listed.
    bool listKept = false;
    std::vector<uint32_t> kept;
    // Of a block of listed lines: the lines [listFirst, listLast) of
    // *listed, the first at listFirstAt, at places counted from the run's
    // start at listBase.
    const std::vector<uint32_t>* listed = nullptr;
    size_t listFirst = 0;
    size_t listLast = 0;
    uint64_t listFirstAt = 0;
    uint64_t listBase = 0;
};

// Appends the text of a kept record to its block: the export's, in UTF-8,
// or that of the block's writer.
void appendRecordText(const rec& r, TTextBlock& block) {
    if (block.writer) {
        thread_local std::string text;
        text.clear();
        block.writer->append(&r, text);
        if (text.empty())
            return;
        std::memcpy(block.text.end(text.size()), text.data(), text.size());
        block.text.grow(text.size());
        return;
    }
    char text[kMaxExportRecordBytes];
    int32_t n = 0;
    appendExportRecord(&r, text, n);
    // At most three bytes of UTF-8 for each character.
    char* out = block.text.end(static_cast<size_t>(n) * 3);
    block.text.grow(static_cast<size_t>(encodeUtf8(text, static_cast<size_t>(n), out) - out));
}

// Tests the lines of a block, and appends the text of each line that
// passes every stage of keep, parsed into a record of its own that is
// used for the next line again.
void formatLines(const TLineFilter& test, unsigned keep, TTextBlock& block) {
    rec r;
    TLineSplitter lines(block.begin, block.end);
    const char* p;
    size_t length;
    while (lines.next(p, length)) {
        if (makesRecord(p, length) && lineKept(test, p, length, block.end, keep, block.counts)) {
            readRawRecord(p, length, &r);
            ++block.records;
            block.recordBytes += exportRecordBytes(&r);
            if (block.listKept)
                block.kept.push_back(static_cast<uint32_t>(p - block.begin));
            if (!block.sizeOnly)
                appendRecordText(r, block);
        }
    }
}

// Appends the text of the listed lines of a block, each known to pass the
// search: only those lines are read.
void formatListed(TTextBlock& block) {
    rec r;
    const std::vector<uint32_t>& listed = *block.listed;
    uint64_t at = block.listFirstAt;
    for (size_t k = block.listFirst; k < block.listLast; ++k) {
        if (k > block.listFirst)
            at += listed[k];
        const char* p = block.begin + (at - block.listBase);
        const void* found = std::memchr(p, '\n', static_cast<size_t>(block.end - p));
        size_t length =
            static_cast<size_t>((found ? static_cast<const char*>(found) : block.end) - p);
        if (!rawLineMakesRecord(p, length))
            continue;
        readRawRecord(p, length, &r);
        ++block.records;
        block.recordBytes += exportRecordBytes(&r);
        appendRecordText(r, block);
    }
}

// The most bytes of export text, as the export counts them, that a record
// takes beyond the characters of its fields: delimiters, phones, the
// state's abbreviation and the line end.
constexpr int64_t kMostRecordExtra = 48;

// How many line feeds bytes hold: sixteen bytes at a time where the
// processor compares that many at once, eight at a time otherwise.
size_t lineFeeds(const char* text, size_t bytes) {
    size_t count = 0;
    size_t k = 0;
#ifdef __SSE2__
    const __m128i feed = _mm_set1_epi8('\n');
    while (bytes - k >= 16) {
        // Each byte of sums counts up to 255 feeds before it is added up.
        const size_t rounds = (bytes - k) / 16 < 255 ? (bytes - k) / 16 : 255;
        __m128i sums = _mm_setzero_si128();
        for (size_t r = 0; r < rounds; ++r, k += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
            // A feed compares as -1, which subtracted adds one.
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(chunk, feed));
        }
        const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(total)) +
                 static_cast<size_t>(_mm_extract_epi16(total, 4));
    }
#else
    // A byte of x is zero exactly where the text has a line feed, and the
    // sum sets the high bit of each byte that is not.
    constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    for (; bytes - k >= 8; k += 8) {
        uint64_t word;
        std::memcpy(&word, text + k, 8);
        const uint64_t x = word ^ kFeeds;
        const uint64_t notZero = ((x & kLow) + kLow) | x;
        // One bit in each byte that held a line feed, summed by the product.
        const uint64_t feeds = (~notZero & ~kLow) >> 7;
        count += static_cast<size_t>((feeds * kOnes) >> 56);
    }
#endif
    for (; k < bytes; ++k)
        count += text[k] == '\n';
    return count;
}

// The most bytes of export text that the lines of a block can give,
// whichever of them the search keeps and however many make records: the
// fields of a record hold no more characters than its line has bytes.
void boundLines(TTextBlock& block) {
    const auto bytes = static_cast<size_t>(block.end - block.begin);
    // The block's last line may have no line feed.
    const size_t lines = lineFeeds(block.begin, bytes) + 1;
    block.mostBytes = static_cast<int64_t>(bytes) + static_cast<int64_t>(lines) * kMostRecordExtra;
}

// The windows and the pieces in which mostTextAfter reads the file.
constexpr size_t kCountWindowBytes = size_t(8) << 20;
constexpr size_t kCountPieceBytes = size_t(512) << 10;

// A bound that shows nothing: the text of a file that could not be read.
constexpr int64_t kUnknownText = INT64_MAX / 2;

// The most bytes of export text that the lines of the database file from
// byte offset on can give, as boundLines bounds them: the file is mapped
// again a window at a time, its line feeds counted on threads threads,
// without holding any text. kUnknownText when it cannot be read so.
int64_t mostTextAfter(uint64_t offset, unsigned threads) {
    const int fd = ::open(dataFilePath(kDatabaseFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kUnknownText;
    struct stat st = {};
    const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t start = offset - offset % page;
    uint64_t lines = 1; // the last line may have no line feed
    bool read = ::fstat(fd, &st) == 0;
    const auto size = read ? static_cast<uint64_t>(st.st_size) : 0;
    for (uint64_t at = start; read && at < size; at += kCountWindowBytes) {
        const auto length = static_cast<size_t>(std::min<uint64_t>(kCountWindowBytes, size - at));
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(at));
        if (map == MAP_FAILED) {
            read = false;
            break;
        }
        // The first window starts at a page, before offset.
        const size_t skipped = at < offset ? static_cast<size_t>(offset - at) : 0;
        const char* base = static_cast<const char*>(map) + skipped;
        const size_t counted = length - std::min(skipped, length);
        const size_t pieces = (counted + kCountPieceBytes - 1) / kCountPieceBytes;
        std::vector<size_t> feeds(pieces);
        parallel::forEach(pieces, threads, [&](size_t k) {
            const size_t from = k * kCountPieceBytes;
            feeds[k] = lineFeeds(base + from, std::min(kCountPieceBytes, counted - from));
        });
        ::munmap(map, length);
        for (size_t n : feeds)
            lines += n;
    }
    ::close(fd);
    if (!read)
        return kUnknownText;
    return static_cast<int64_t>(size - std::min<uint64_t>(offset, size)) +
           static_cast<int64_t>(lines) * kMostRecordExtra;
}

// Input bytes of a block of the text export: small enough that every
// thread has several, large enough that handing them out costs nothing.
constexpr size_t kTextBlockBytes = size_t(256) << 10;

// The mapped windows of the file in which the text export reads it.
constexpr size_t kTextWindowBytes = size_t(16) << 20;

// The most text held back while the export of a large file may still
// prove too large; beyond it the lines that the search keeps are listed,
// and their text made once it is known to fit.
constexpr size_t kTextHoldBytes = size_t(8) << 20;

// The most lines listed, each by the distance from the one before (in
// 32 bits): a search that keeps more has the rest of the file only
// bounded, and its text made again from the start.
constexpr size_t kMostListedLines = size_t(2) << 20;

// Listed lines in a block of the pass that makes their text.
constexpr size_t kListedBlockLines = 256;

// A run of fewer blocks is formatted on one thread.
constexpr size_t kParallelBlocks = 4;

// Blocks for each thread of a slice of a run whose text a writer makes:
// enough that the threads seldom wait at the end of a slice, few enough
// that the text of a slice stays small, which can be several times its
// lines (vCards). The export's text is no larger than a window of lines,
// and its runs are not sliced.
constexpr size_t kSliceBlocksPerThread = 3;

// A larger run takes a thread for every so many of its blocks: a thread
// costs more to start, and to run beside the others, than the lines of a
// block take.
constexpr size_t kBlocksPerThread = 8;

size_t textWindowBytes = kTextWindowBytes;
size_t textBlockBytes = kTextBlockBytes;
size_t textHoldBytes = kTextHoldBytes;
size_t textListLines = kMostListedLines;

// The most bytes of export text, as the export counts them, that bytes
// of the file can give: a record's fields hold no more characters than
// its line, the rest of its text is at most kMostRecordExtra bytes, and a
// line that makes a record takes at least two bytes but perhaps the last.
int64_t mostTextOf(size_t fileBytes) {
    const auto bytes = static_cast<int64_t>(fileBytes);
    return bytes > INT32_MAX ? INT64_MAX / 2 : 25 * bytes + kMostRecordExtra;
}

// What a pass of the text export knows before it starts.
struct TTextPlan {
    enum TKind {
        kFirst, // nothing yet
        kWrite, // the text of the file of fileBytes fits: it is written as it is made
        kSize,  // the text may not fit: it is counted, not made
        kLines, // the text fits: held is written, then that of the listed lines
    };
    TKind kind = kFirst;
    size_t fileBytes = 0;
    // Of kLines: the text of the lines before the listed ones, the places
    // of those (as the runs count them, from the file's start), the
    // records of both and whether the output failed already.
    std::vector<TTextBuffer> held;
    std::vector<uint32_t> listed;
    int64_t records = 0;
    bool outputFailed = false;
};

// Runs the lines of the file through formatLines a block at a time, on up
// to threads threads, this one among them, and hands the text of the
// blocks to output in file order. Nothing is written before it is known
// that the text fits the export's buffer; until then it is held.
//
// A file that is not mapped (a pipe among them) can be read only once: its
// text is held until its end. A mapped file whose size alone shows that
// its text fits is written at once. Of a larger one at most textHoldBytes
// of text are held; once the search keeps more, the rest of the file is
// bounded by its line feeds (mostTextAfter, settleRest), and the text is
// written from then on when the bound shows that it fits. Otherwise the
// lines that the search keeps from then on are counted exactly and their
// places listed (listed()), so that a last pass reads only those lines
// and writes their text after the text held. A search that keeps more
// than textListLines lines has the rest of the file only bounded
// (boundLines, bounded()), and when even that bound does not show that
// the text fits, a pass counts the text exactly without making it
// (sized()); then a last pass makes the text of the whole file and writes
// it as it is made.
class TTextStream {
  public:
    // How the blocks are done.
    enum TPhase { kFormat, kList, kBound, kCount };

    // writer, when given, makes the text of the records in place of the
    // export, and head comes before it; that text has no bound.
    TTextStream(const TLineFilter& test, unsigned keep, unsigned threads, TTextOutput& output,
                TTextPlan& plan, const TRecordWriter* writer, const std::string& head)
        : test_(test), keep_(keep), threads_(threads ? threads : 1), output_(output), plan_(plan),
          writer_(writer), head_(head) {}

    TTextStream(const TTextStream&) = delete;
    TTextStream& operator=(const TTextStream&) = delete;

    // The file is mapped: it holds fileBytes, and reading it cannot fail.
    void mapped(size_t fileBytes) {
        fileBytes_ = fileBytes;
        sizeKnown_ = true;
        const bool same = fileBytes == plan_.fileBytes;
        if (plan_.kind == TTextPlan::kSize) {
            phase_.store(kCount, std::memory_order_relaxed);
        } else if (plan_.kind == TTextPlan::kLines && same) {
            lines_ = true;
            nextAt_ = plan_.listed.empty() ? 0 : plan_.listed[0];
            writeAtOnce_ = true;
            records_ = plan_.records;
            outputFailed_ = plan_.outputFailed;
            held_ = std::move(plan_.held);
            writeHeld();
        } else if (writer_ || (plan_.kind == TTextPlan::kWrite && same)) {
            writeAtOnce_ = true;
        } else if (!exportTextFits(mostTextOf(fileBytes))) {
            // A file changed since it was measured is held as at first.
            holdLimit_ = textHoldBytes;
        }
    }

    // The handler of a run of lines: returns once every block of the run
    // has been handed over. Throws std::bad_alloc when a block's text did
    // not fit.
    void run(const char* begin, const char* end) {
        blocks_ = lines_ ? cutListed(begin, end) : cut(begin, end);
        const unsigned threads = threadsFor(blocks_.size());
        // The threads run ahead of the output by at most a slice of
        // blocks, so that a slow reader of the output leaves no more text
        // waiting than a slice makes.
        const size_t slice = writer_ ? size_t(threads) * kSliceBlocksPerThread : blocks_.size();
        bool outOfMemory = false;
        for (size_t first = 0; first < blocks_.size() && !outOfMemory; first += slice) {
            const size_t count = std::min(slice, blocks_.size() - first);
            parallel::TPieceRun pieces(count, threads,
                                       [this, first](size_t k) { process(blocks_[first + k]); });
            for (size_t written = 0; written < count; ++written) {
                pieces.waitFor(written);
                TTextBlock& block = blocks_[first + written];
                outOfMemory = outOfMemory || block.outOfMemory;
                if (!outOfMemory)
                    deliver(block);
            }
            pieces.wait();
        }
        blocks_.clear();
        if (lines_)
            readBytes_ += static_cast<size_t>(end - begin);
        if (outOfMemory)
            throw std::bad_alloc();
        if (boundRest_)
            settleRest();
    }

    // Once the whole file has been read, by a pass that neither listed,
    // bounded nor sized the text: writes what was held back and ends the
    // output. Returns false when the text is too large for the export, and
    // then writes nothing.
    bool finish() {
        if (!writer_ && !exportTextFits(recordBytes_)) {
            held_.clear();
            return false;
        }
        writeHead();
        writeHeld();
        if (!outputFailed_ && !output_.finish())
            outputFailed_ = true;
        return true;
    }

    // Discards what was held back, as when the file could not be read.
    void discard() { held_.clear(); }

    // Whether the pass listed the lines kept after those whose text it
    // holds, bounded the rest of the file after dropping what it held (the
    // bound is recordBytes + mostBytes; counts() is not whole), or counted
    // the text (recordBytes) without making it; in each case nothing was
    // written.
    bool listed() const { return phase_.load(std::memory_order_relaxed) == kList; }
    bool bounded() const { return phase_.load(std::memory_order_relaxed) == kBound; }
    bool sized() const { return phase_.load(std::memory_order_relaxed) == kCount; }

    // The plan of the pass that writes what a pass that listed found.
    TTextPlan linesPlan() {
        TTextPlan plan;
        plan.kind = TTextPlan::kLines;
        plan.fileBytes = fileBytes_;
        plan.held = std::move(held_);
        plan.listed = std::move(listed_);
        plan.records = records_;
        return plan;
    }

    const size_t* counts() const { return counts_; }
    int64_t records() const { return records_; }
    int64_t recordBytes() const { return recordBytes_; }
    int64_t mostBytes() const { return mostBytes_; }
    size_t fileBytes() const { return fileBytes_; }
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

    // Blocks of the listed lines that the run holds.
    std::vector<TTextBlock> cutListed(const char* begin, const char* end) {
        const std::vector<uint32_t>& listed = plan_.listed;
        const uint64_t stop = readBytes_ + static_cast<uint64_t>(end - begin);
        std::vector<TTextBlock> blocks;
        while (nextListed_ < listed.size() && nextAt_ < stop) {
            TTextBlock& block = blocks.emplace_back();
            block.begin = begin;
            block.end = end;
            block.listed = &listed;
            block.listBase = readBytes_;
            block.listFirst = nextListed_;
            block.listFirstAt = nextAt_;
            do {
                if (++nextListed_ < listed.size())
                    nextAt_ += listed[nextListed_];
            } while (nextListed_ < listed.size() && nextAt_ < stop &&
                     nextListed_ - block.listFirst < kListedBlockLines);
            block.listLast = nextListed_;
        }
        return blocks;
    }

    // Formats a block, in the buffer of one already written where there is
    // one, or only lists, bounds or counts its text; called on any thread.
    void process(TTextBlock& block) {
        const TPhase phase = phase_.load(std::memory_order_relaxed);
        if (phase == kBound) {
            boundLines(block);
            return;
        }
        block.sizeOnly = phase == kCount || phase == kList;
        // Lines formatted while text is held are listed too, in case the
        // listing begins before they are handed over.
        block.listKept = phase == kList || (phase == kFormat && holdLimit_ != SIZE_MAX);
        block.writer = writer_;
        if (!block.sizeOnly) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                block.text = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        try {
            if (block.listed) {
                formatListed(block);
            } else {
                formatLines(test_, keep_, block);
            }
        } catch (const std::bad_alloc&) {
            block.outOfMemory = true;
        }
    }

    // Takes in a block that is done, in file order.
    void deliver(TTextBlock& block) {
        for (int k = 0; k < 8; ++k)
            counts_[k] += block.counts[k];
        if (!lines_)
            records_ += block.records;
        recordBytes_ += block.recordBytes;
        mostBytes_ += block.mostBytes;
        const size_t start = readBytes_;
        if (!lines_)
            readBytes_ += static_cast<size_t>(block.end - block.begin);
        const TPhase phase = phase_.load(std::memory_order_relaxed);
        // Once lines are listed, so are those of every later block, also
        // of one that was formatted before the listing began.
        if (phase == kList && (block.sizeOnly || !listed_.empty())) {
            bool overflow = false;
            for (uint32_t at : block.kept) {
                const uint64_t distance = start + at - lastListed_;
                overflow = overflow || distance > UINT32_MAX;
                listed_.push_back(static_cast<uint32_t>(distance));
                lastListed_ = start + at;
            }
            if (overflow || listed_.size() > textListLines) {
                phase_.store(kBound, std::memory_order_relaxed);
                listed_ = std::vector<uint32_t>();
                recycleHeld();
            }
            return;
        }
        if (block.text.size() > 0) {
            heldBytes_ += block.text.size();
            held_.push_back(std::move(block.text));
        }
        if (phase == kBound || phase == kCount) {
            recycleHeld();
        } else if (phase == kList) {
            // Formatted before the listing began: its text stays held.
        } else if (writeAtOnce_ ||
                   (sizeKnown_ &&
                    exportTextFits(recordBytes_ + mostTextOf(fileBytes_ - readBytes_)))) {
            writeHeld();
        } else if (heldBytes_ > holdLimit_) {
            // The search keeps more than may be held: once the blocks of
            // this run are in, the rest of the file is bounded.
            boundRest_ = true;
        }
    }

    // Settles what a pass that held more than it may does with the rest of
    // the file: when a bound of its text shows that the whole fits, the
    // text is written from now on; otherwise the lines of the blocks begun
    // from now on are only listed, their text not made. A search without
    // stages keeps every line, too many to list: the rest of its lines are
    // only bounded.
    void settleRest() {
        boundRest_ = false;
        if (exportTextFits(recordBytes_ + mostTextAfter(readBytes_, threads_))) {
            writeAtOnce_ = true;
            writeHeld();
        } else if (test_.tested() != 0) {
            phase_.store(kList, std::memory_order_relaxed);
        } else {
            phase_.store(kBound, std::memory_order_relaxed);
            recycleHeld();
        }
    }

    // The head goes before the first text written, or alone at the end.
    void writeHead() {
        if (headWritten_)
            return;
        headWritten_ = true;
        if (!head_.empty() && !outputFailed_ && !output_.write(head_.data(), head_.size()))
            outputFailed_ = true;
    }

    void writeHeld() {
        if (!held_.empty())
            writeHead();
        for (TTextBuffer& text : held_) {
            if (!outputFailed_ && !output_.write(text.data(), text.size()))
                outputFailed_ = true;
        }
        recycleHeld();
    }

    // The buffers held go back to the blocks, emptied.
    void recycleHeld() {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (TTextBuffer& text : held_) {
            text.clear();
            spare_.push_back(std::move(text));
        }
        held_.clear();
        heldBytes_ = 0;
    }

    const TLineFilter& test_;
    const unsigned keep_;
    const unsigned threads_;
    TTextOutput& output_;
    TTextPlan& plan_;
    const TRecordWriter* const writer_;
    const std::string& head_;

    std::vector<TTextBlock> blocks_; // of the current run
    std::mutex mutex_;               // over spare_
    std::vector<TTextBuffer> spare_; // buffers of blocks written
    // Read by the threads as they begin a block.
    std::atomic<TPhase> phase_{kFormat};

    // Of the blocks handed over so far; only the calling thread uses them.
    std::vector<TTextBuffer> held_;
    size_t heldBytes_ = 0;
    size_t holdLimit_ = SIZE_MAX; // a file read once is held whole
    std::vector<uint32_t> listed_;
    uint64_t lastListed_ = 0; // the place of the last line listed
    size_t counts_[8] = {};
    int64_t records_ = 0;
    int64_t recordBytes_ = 0;
    int64_t mostBytes_ = 0;
    size_t readBytes_ = 0;
    size_t fileBytes_ = 0;
    bool sizeKnown_ = false;
    bool writeAtOnce_ = false;
    bool headWritten_ = false;
    bool outputFailed_ = false;
    bool boundRest_ = false; // settleRest is due at the end of the run
    // The pass reads only the listed lines of plan_, from nextListed_ on,
    // which is at nextAt_.
    bool lines_ = false;
    size_t nextListed_ = 0;
    uint64_t nextAt_ = 0;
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

// What a pass of the text export leaves to do.
enum class TPassEnd {
    Again,    // another pass, with the plan made for it
    TooLarge, // the text does not fit the export's buffer
    Done,     // the text has been written
};

// Settles what follows a pass that held more text than it may, or only
// counted the text: the plan of the pass that makes it, which takes what
// the stream held. Done when neither.
TPassEnd planAfterPass(TTextStream& stream, TTextPlan& plan) {
    // A pass that held more than it may has kept lines: every stage has
    // found some, so the stages it ran are those of the export.
    if (stream.listed()) {
        if (!exportTextFits(stream.recordBytes()))
            return TPassEnd::TooLarge;
        plan = stream.linesPlan();
        return TPassEnd::Again;
    }
    if (stream.bounded()) {
        const bool fits = exportTextFits(stream.recordBytes() + stream.mostBytes());
        plan = TTextPlan();
        plan.kind = fits ? TTextPlan::kWrite : TTextPlan::kSize;
        plan.fileBytes = stream.fileBytes();
        return TPassEnd::Again;
    }
    return TPassEnd::Done;
}

// No line has passed every stage when one finds nothing, so that nothing
// has been written: the lines are read again without the stages that find
// nothing, which a pass that tests every stage of every line tells when
// there are several. Whether the lines are read again, with keep changed.
bool readAgainWithout(TLineFilter& test, unsigned& keep, const TTextStream& stream) {
    if (!test.counting() && keep == test.tested() && keep != 0 && stream.records() == 0) {
        if (severalStages(keep)) {
            test.setCounting(true);
        } else {
            keep = 0;
        }
        return true;
    }
    if (!test.counting())
        return false;
    test.setCounting(false);
    const unsigned narrowing = narrowingStages(stream.counts(), test.tested());
    if (narrowing == keep)
        return false;
    keep = narrowing;
    return true;
}

// The export text of the current search, or the text of its records that
// writer makes, written to output; the count, or kSearchDatabaseFailed
// with readDatabase's failure.
int32_t streamSearchText(TTextOutput& output, TFailure* failure, bool& outputFailed,
                         const TRecordWriter* writer = nullptr) {
    freeAllRecords();
    TLineFilter test;
    const std::string head = writer ? writer->head() : std::string();
    const unsigned threads = parserThreads();
    unsigned keep = test.tested();
    TTextPlan plan;
    for (;;) {
        TTextStream stream(test, keep, threads, output, plan, writer, head);
        const TLineRunHandler handler = [&stream](const char* begin, const char* end) {
            stream.run(begin, end);
        };
        if (!readDatabaseLines(handler, textWindowBytes, failure,
                               [&stream](size_t fileBytes) { stream.mapped(fileBytes); })) {
            stream.discard();
            return kSearchDatabaseFailed;
        }
        TPassEnd end = planAfterPass(stream, plan);
        if (end == TPassEnd::Again ||
            (end == TPassEnd::Done && readAgainWithout(test, keep, stream)))
            continue;
        if (end == TPassEnd::Done &&
            !(stream.sized() ? exportTextFits(stream.recordBytes()) : stream.finish())) {
            end = TPassEnd::TooLarge;
        }
        if (end == TPassEnd::TooLarge) {
            messageBox("Not enough memory!", TMessageStyle::ExclamationOk);
            return 0;
        }
        if (stream.sized()) {
            // The text was counted, not kept: it is made again and written.
            plan = TTextPlan();
            plan.kind = TTextPlan::kWrite;
            plan.fileBytes = stream.fileBytes();
            continue;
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

void setTextBlocks(size_t windowBytes, size_t blockBytes, size_t holdBytes, size_t listLines) {
    textWindowBytes = windowBytes ? windowBytes : kTextWindowBytes;
    textBlockBytes = blockBytes ? blockBytes : kTextBlockBytes;
    textHoldBytes = holdBytes ? holdBytes : kTextHoldBytes;
    textListLines = listLines ? listLines : kMostListedLines;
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

int32_t streamSavedSearchRecords(const char* path, const TRecordWriter& writer, TTextOutput& output,
                                 TFailure* failure) {
    return runSavedSearch(path, failure, [&]() -> int32_t {
        bool outputFailed = false;
        return streamSearchText(output, failure, outputFailed, &writer);
    });
}
