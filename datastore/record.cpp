// The record pool, the two chains and the copying of fields.
#include "datastore/record.h"

#include "datastore/selectionmarker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

// Records are carved in sequence out of large mapped blocks, and those handed back wait on a free
// chain that allocateRecord tries first. Both chains only link records that lie in these blocks,
// so memory goes back to the system a whole block at a time, never per record. Detaching moves the
// blocks, the free chain and both list heads into a store together, because each of them points
// into the same memory; attaching first frees the current pool, then moves them back.
rec* recordList = nullptr;
rec* selectedRecordList = nullptr;

// Only the first byte of each text is cleared, so older bytes may remain behind the terminator.
void initRecord(rec* r) {
    r->name[0] = r->address1[0] = r->address2[0] = r->city[0] = '\0';
    r->zip[0] = r->phoneArea[0] = r->phonePrefix[0] = r->phoneNumber[0] = '\0';
    r->faxArea[0] = r->faxPrefix[0] = r->faxNumber[0] = r->contact[0] = '\0';
    r->state = -1;
    r->businessType = -1;
    r->musicTypes = 0;
}

void selectAll() {
    TSelectionMarker marker;
    selectedRecordList = recordList;
    for (rec* r = recordList; r; r = r->next) {
        marker.add(r);
        r->nextSelected = r->next;
    }
    marker.keep();
}

namespace {

// A million records take about 290 MB. They are carved out of blocks of
// 32 MB backed by huge pages where the system offers them, which saves a
// heap allocation per record and most of the page faults of loading.
constexpr size_t kRecordsPerBlock = (size_t(32) << 20) / sizeof(rec);

struct TBlock {
    rec* records;
    size_t capacity;
};

struct TRecordPool {
    std::mutex lock;
    std::vector<TBlock> blocks;
    // Always refers to blocks.back(), so it must be reset or moved whenever the blocks are.
    size_t used = 0;         // records handed out of the last block
    rec* released = nullptr; // released records, chained by next
};

TRecordPool pool;

TBlock newBlock(size_t capacity) {
    size_t bytes = capacity * sizeof(rec);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return {static_cast<rec*>(p), capacity};
}

} // namespace

rec* allocateRecordArray(size_t count) {
    std::lock_guard<std::mutex> guard(pool.lock);
    // A request never spans two blocks: with 8 records left, a request for 10 opens a new block
    // and those 8 stay unused.
    if (pool.blocks.empty() || pool.blocks.back().capacity - pool.used < count) {
        // If the mapping fails, this throws before used is reset, leaving the pool as it was.
        pool.blocks.push_back(newBlock(count > kRecordsPerBlock ? count : kRecordsPerBlock));
        pool.used = 0;
    }
    rec* r = pool.blocks.back().records + pool.used;
    pool.used += count;
    return r;
}

rec* allocateRecord() {
    if (pool.released) {
        // A reused record still holds its old texts and links, so the caller must fill it in.
        rec* r = pool.released;
        pool.released = r->next;
        return r;
    }
    return allocateRecordArray(1);
}

void releaseRecord(rec* r) {
    clearSelectionMarks();
    // This overwrites the link that recordList uses, so r must be out of both chains before it is
    // released.
    r->next = pool.released;
    pool.released = r;
}

void freeAllRecords() {
    // Every record comes from the pool, so the whole pool is given back.
    for (const TBlock& block : pool.blocks)
        ::munmap(block.records, block.capacity * sizeof(rec));
    pool.blocks.clear();
    pool.used = 0;
    // The free chain ran through the unmapped blocks; keeping it would hand out dead memory.
    pool.released = nullptr;
    recordList = nullptr;
    selectedRecordList = nullptr;
    clearSelectionMarks();
}

struct TRecordStore::TParts {
    std::vector<TBlock> blocks;
    size_t used = 0;
    rec* released = nullptr;
    rec* list = nullptr;
    rec* selected = nullptr;
};

TRecordStore::TRecordStore() : parts_(new TParts) {}

TRecordStore::~TRecordStore() {
    for (const TBlock& block : parts_->blocks)
        ::munmap(block.records, block.capacity * sizeof(rec));
    delete parts_;
}

TRecordStore* detachRecords() {
    auto* store = new TRecordStore;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        store->parts_->blocks = std::move(pool.blocks);
        pool.blocks.clear();
        store->parts_->used = pool.used;
        store->parts_->released = pool.released;
        pool.used = 0;
        pool.released = nullptr;
    }
    store->parts_->list = recordList;
    store->parts_->selected = selectedRecordList;
    recordList = nullptr;
    selectedRecordList = nullptr;
    clearSelectionMarks();
    return store;
}

void attachRecords(TRecordStore* store) {
    freeAllRecords();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.blocks = std::move(store->parts_->blocks);
        // With no blocks left, the store's destructor unmaps nothing that the pool now owns.
        store->parts_->blocks.clear();
        pool.used = store->parts_->used;
        pool.released = store->parts_->released;
    }
    recordList = store->parts_->list;
    selectedRecordList = store->parts_->selected;
    store->parts_->list = nullptr;
    store->parts_->selected = nullptr;
}

// Tells only that the address lies within a block: released records and ones not yet handed out
// count too.
bool recordPoolHolds(const rec* r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r);
    std::lock_guard<std::mutex> guard(pool.lock);
    return std::any_of(pool.blocks.begin(), pool.blocks.end(), [at](const TBlock& b) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(b.records);
        return at >= first && at < first + b.capacity * sizeof(rec);
    });
}

// The width includes the terminator and must be at least 1: "12345" in a field of width 4 becomes
// "123".
void copyField(char* field, int width, const char* text) {
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(width - 1))
        n = static_cast<size_t>(width - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}
