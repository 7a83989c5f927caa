// Writing the database file: the records' lines built side by side on
// several threads, in segments written in order to a file that replaces
// the old one only once it is whole.
#include "datastore/database.h"

#include "base/atomicfile.h"
#include "base/parallel.h"
#include "datastore/datafiles.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

// The records are written in segments of this many, several segments built
// side by side on as many threads and written in order.
constexpr size_t kSegment = 8192;
constexpr size_t kSegmentBytes = kSegment * (kMaxLineLength + 2);

// Builds the scrambled lines of the segment that starts at r, each but the
// database's last followed by CR LF, at out; returns the end.
char* buildSegment(const rec* r, char* out) {
    for (size_t i = 0; i < kSegment && r; ++i, r = r->next) {
        out = buildRawLine(r, out);
        if (r->next) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    return out;
}

// The first record after the segment that starts at r.
const rec* afterSegment(const rec* r) {
    for (size_t i = 0; i < kSegment && r; ++i)
        r = r->next;
    return r;
}

// A buffer of kSegmentBytes for each of the first count segments; false
// when memory runs out.
bool haveBuffers(std::vector<std::unique_ptr<char[]>>& buffers, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (!buffers[k])
            buffers[k].reset(new (std::nothrow) char[kSegmentBytes]);
        if (!buffers[k])
            return false;
    }
    return true;
}

// Builds the segments that start at starts side by side, each into its
// buffer, and gives their sizes.
void buildSegments(const std::vector<const rec*>& starts,
                   const std::vector<std::unique_ptr<char[]>>& buffers,
                   std::vector<size_t>& sizes) {
    parallel::forEach(starts.size(), static_cast<unsigned>(starts.size()), [&](size_t k) {
        sizes[k] =
            static_cast<size_t>(buildSegment(starts[k], buffers[k].get()) - buffers[k].get());
    });
}

} // namespace

int writeDatabase(TFailure* failure) {
    TAtomicFile file(dataFilePath(kDatabaseFileName));
    if (!file.open(failure))
        return 0;
    const unsigned threads = parserThreads();
    std::vector<std::unique_ptr<char[]>> buffers(threads);
    std::vector<size_t> sizes(threads);
    std::vector<const rec*> starts;
    for (const rec* next = recordList; next;) {
        starts.clear();
        for (; next && starts.size() < threads; next = afterSegment(next))
            starts.push_back(next);
        if (!haveBuffers(buffers, starts.size()))
            return fail(failure, systemFailure("write", file.target(), ENOMEM));
        buildSegments(starts, buffers, sizes);
        for (size_t k = 0; k < starts.size(); ++k) {
            if (!file.write(buffers[k].get(), sizes[k], failure))
                return 0;
        }
    }
    return file.commit(failure);
}
