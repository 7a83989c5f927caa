// The streamed run of a saved search against the whole-list run, on
// arbitrary bytes. The input is a saved search and a database text: its
// first byte tells how many of the following bytes (times two) are the
// search, the rest is the unscrambled database, scrambled into data.tbk
// as database_fuzz does. Both runs must put the same text on the
// clipboard, show the same messages and give the same count, and both
// leave the scheme in force as it was. The text export of the stream is
// run too, in small windows and blocks on several threads (their sizes
// taken from the input's length) and on one: it must write the whole
// list's clipboard text in UTF-8.
#include "fuzzsupport.h"

#include "base/charset.h"
#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "search/streamsearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps what the runs put on the clipboard and show.
class TKeepingHost : public THost {
  public:
    void alertSound(TSound) override {}
    int messageBox(const char* text, const char*, TMessageStyle) override {
        messages.push_back(text);
        return IDOK;
    }
    void setClipboardText(const char* text, size_t length) override {
        clipboard.assign(text, length);
        ++clipboardWrites;
    }
    [[noreturn]] void exitProgram(int status) override {
        std::fprintf(stderr, "the program was ended with status %d\n", status);
        std::abort();
    }
    int showWaitCursor() override { return 0; }
    void restoreCursor(int) override {}

    std::string clipboard;
    int clipboardWrites = 0;
    std::vector<std::string> messages;
};

TKeepingHost keepingHost;

// Keeps the export text written to it.
class TKeptText : public TTextOutput {
  public:
    bool write(const char* text, size_t length) override {
        this->text.append(text, length);
        return true;
    }
    bool finish() override {
        ++finishes;
        return true;
    }

    std::string text;
    int finishes = 0;
};

struct TRun {
    int32_t result;
    std::string clipboard;
    int clipboardWrites;
    std::vector<std::string> messages;
};

// Starts a run as the runner starts: scheme 0, its tables, no records, an
// empty search and an empty clipboard.
void startRun() {
    freeAllRecords();
    freeNameList(searchParameters.cityList);
    freeNameList(searchParameters.nameList);
    std::memset(&searchParameters, 0, sizeof searchParameters);
    regionsToUse = 0;
    FUZZ_CHECK(loadReferenceTables() == 1);
    keepingHost = TKeepingHost();
}

TRun finishRun(int32_t result) {
    FUZZ_CHECK(regionsToUse == 0);
    return {result, keepingHost.clipboard, keepingHost.clipboardWrites, keepingHost.messages};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setHost(&keepingHost);
    installShippedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t searchBytes = std::min<size_t>(size - 1, size_t(data[0]) * 2);
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const std::string search(bytes, searchBytes);
    std::string database(bytes + searchBytes, size - 1 - searchBytes);
    for (char& c : database) {
        if (c != '\n' && c != '\r') // line breaks are not scrambled
            c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
    }
    const std::string path = scratchDirectory() + "/search.tbs";
    writeFile(path, search);
    writeFile(scratchDirectory() + "/data.tbk", database);

    startRun();
    FUZZ_CHECK(readDatabase() == 1);
    const TRun whole = finishRun(loadSearchParameters(path.c_str()));

    startRun();
    const TRun streamed = finishRun(streamSavedSearch(path.c_str()));

    const std::string wholeText = windowsToUtf8(whole.clipboard.data(), whole.clipboard.size());
    const size_t window = 64 + size % 977;
    const size_t block = 1 + size % 61;
    for (unsigned threads : {3u, 1u}) {
        parallel::setThreadCount(threads);
        setLoaderReading(window);
        setTextBlocks(window, block);
        startRun();
        TKeptText text;
        const TRun textRun = finishRun(streamSavedSearchText(path.c_str(), text));
        FUZZ_CHECK(textRun.result == whole.result);
        FUZZ_CHECK(text.text == wholeText);
        FUZZ_CHECK(text.finishes == whole.clipboardWrites);
        FUZZ_CHECK(textRun.messages == whole.messages);
    }
    parallel::setThreadCount(0);
    setLoaderReading();
    setTextBlocks(0, 0);

    FUZZ_CHECK(whole.result >= 0);
    FUZZ_CHECK(streamed.result == whole.result);
    FUZZ_CHECK(streamed.clipboard == whole.clipboard);
    FUZZ_CHECK(streamed.clipboardWrites == whole.clipboardWrites);
    FUZZ_CHECK(streamed.messages == whole.messages);
    return 0;
}
