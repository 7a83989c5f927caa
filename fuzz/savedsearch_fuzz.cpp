// Saved search loading on arbitrary bytes, against a generated database:
// readSearchParameters on the bytes, the search applied and exported into
// a buffer of exactly the computed size, then loadSearchParameters on a
// file of the bytes. Lists must stay inside their nodes, the selection a
// subsequence of the records, the export inside its size, and the scheme
// in force the same after loading.
#include "fuzzsupport.h"

#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "tools/gendata.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TFuzzHost* fuzzHost = nullptr;

size_t checkList(const n* list, size_t limit) {
    size_t count = 0;
    for (; list; list = list->next) {
        FUZZ_CHECK(fitsField(list->value));
        FUZZ_CHECK(++count <= limit); // no more nodes than lines in the input
    }
    return count;
}

void checkSelection() {
    const rec* r = recordList;
    for (const rec* s = selectedRecordList; s; s = s->nextSelected) {
        while (r && r != s)
            r = r->next;
        FUZZ_CHECK(r == s); // in recordList, in its order
        r = r->next;
    }
}

void resetSearch() {
    freeNameList(searchParameters.cityList);
    freeNameList(searchParameters.nameList);
    std::memset(&searchParameters, 0, sizeof searchParameters);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TFuzzHost host;
    fuzzHost = &host;
    setHost(&host);
    installShippedTables();
    gendata::generateDatabase(11, 300);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetSearch();
    const char* bytes = reinterpret_cast<const char*>(data);
    const int scheme = readSearchParameters(bytes, size);
    FUZZ_CHECK(scheme >= -1 && scheme <= 1);
    const size_t lines = 1 + static_cast<size_t>(std::count(bytes, bytes + size, '\n'));
    checkList(searchParameters.nameList, lines);
    checkList(searchParameters.cityList, lines);

    applySearchParameters(searchParameters.searchFlags);
    checkSelection();
    const int32_t room = getSizeOfClipboardData();
    FUZZ_CHECK(room >= 1);
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(room)]);
    int32_t count = -1;
    const int32_t length = buildExportText(buffer.get(), &count);
    FUZZ_CHECK(length >= 0 && length < room);
    FUZZ_CHECK(count == countSelectedRecords());

    resetSearch();
    const std::string path = scratchDirectory() + "/search.tbs";
    writeFile(path, data, size);
    fuzzHost->messages = 0;
    const int32_t copied = loadSearchParameters(path.c_str());
    FUZZ_CHECK(copied == countSelectedRecords());
    FUZZ_CHECK(fuzzHost->messages == 1);
    FUZZ_CHECK(regionsToUse == 0);
    for (const rec* r = recordList; r; r = r->next)
        FUZZ_CHECK(r->region == regionOfState(r->state));
    checkSelection();
    resetSearch();
    return 0;
}
