// The database reader on arbitrary bytes. The input is the unscrambled
// text: it is parsed as one line by readRecord, then scrambled into
// data.tbk and loaded by readDatabase. Every record must keep its texts
// inside their fields and its state in range, the records must be those
// that reading the file line by line gives, whatever the size of the
// loader's read blocks, its number of threads and whether it maps the
// file, and a database written back must load as the same records.
#include "fuzzsupport.h"

#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void checkRecord(const rec* r) {
    FUZZ_CHECK(fitsField(r->name) && fitsField(r->address1) && fitsField(r->address2));
    FUZZ_CHECK(fitsField(r->city) && fitsField(r->zip) && fitsField(r->contact));
    FUZZ_CHECK(fitsField(r->phoneArea) && fitsField(r->phonePrefix) && fitsField(r->phoneNumber));
    FUZZ_CHECK(fitsField(r->faxArea) && fitsField(r->faxPrefix) && fitsField(r->faxNumber));
    FUZZ_CHECK(r->state >= -1 && r->state < kNumStates);
    FUZZ_CHECK(r->region == regionOfState(r->state));
    // Any business type is kept as read; nothing indexes a table with it.
}

// A text field as it reads back after a write: the writer stores the
// separator and the characters that scramble to a zero byte, a line feed,
// a carriage return or the end-of-file byte as blanks, and every other
// character as it is.
std::string afterWrite(const char* text) {
    std::string s = text;
    for (char& c : s) {
        const unsigned char scrambled = static_cast<unsigned char>(c + scrambleOffset);
        if (c == '*' || scrambled == 0 || scrambled == '\n' || scrambled == '\r' ||
            scrambled == 0x1A)
            c = ' ';
    }
    return s;
}

// Whether b holds the fields of a; after a write when written is set.
bool sameRecord(const rec& a, const rec& b, bool written) {
    auto same = [written](const char* x, const char* y) {
        return (written ? afterWrite(x) : std::string(x)) == y;
    };
    return a.businessType == b.businessType && a.state == b.state && a.region == b.region &&
           a.musicTypes == b.musicTypes && same(a.name, b.name) && same(a.address1, b.address1) &&
           same(a.address2, b.address2) && same(a.city, b.city) && same(a.zip, b.zip) &&
           same(a.phoneArea, b.phoneArea) && same(a.phonePrefix, b.phonePrefix) &&
           same(a.phoneNumber, b.phoneNumber) && same(a.faxArea, b.faxArea) &&
           same(a.faxPrefix, b.faxPrefix) && same(a.faxNumber, b.faxNumber) &&
           same(a.contact, b.contact);
}

// The records of the file as reading it one line at a time gives them.
std::vector<rec> recordsLineByLine(const std::string& bytes) {
    TTextReader in(bytes.data(), bytes.size());
    std::vector<rec> v;
    char line[kMaxLineLength + 1];
    while (readEncryptedString(in, line)) {
        FUZZ_CHECK(std::memchr(line, '\0', sizeof line) != nullptr);
        if (line[0] == '\0')
            continue;
        rec* r = readRecord(line);
        v.push_back(*r);
        releaseRecord(r);
    }
    return v;
}

void checkSame(const std::vector<rec>& a, const std::vector<rec>& b, bool written) {
    FUZZ_CHECK(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i)
        FUZZ_CHECK(sameRecord(a[i], b[i], written));
}

std::vector<rec> loadedRecords() {
    std::vector<rec> v;
    const rec* selected = selectedRecordList;
    for (const rec* r = recordList; r; r = r->next) {
        checkRecord(r);
        FUZZ_CHECK(selected == r); // every record is selected after loading
        selected = r->nextSelected;
        v.push_back(*r);
    }
    FUZZ_CHECK(selected == nullptr);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TFuzzHost host;
    setHost(&host);
    installShippedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string plain(reinterpret_cast<const char*>(data), size);

    rec* one = readRecord(plain.c_str());
    checkRecord(one);
    FUZZ_CHECK(one->next == nullptr);
    releaseRecord(one);

    std::string scrambled = plain;
    for (char& c : scrambled) {
        if (c != '\n' && c != '\r') // line breaks are not scrambled
            c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
    }
    writeFile(scratchDirectory() + "/data.tbk", scrambled);
    const std::vector<rec> expected = recordsLineByLine(scrambled);
    // Tiny read blocks put line ends, over-long lines and the end-of-file
    // byte on block boundaries; the result must not depend on the size.
    parallel::setThreadCount(1);
    setLoaderReading(61);
    FUZZ_CHECK(readDatabase() == 1);
    std::vector<rec> first = loadedRecords();
    checkSame(expected, first, false);
    parallel::setThreadCount(1);
    setLoaderReading(4096);
    FUZZ_CHECK(readDatabase() == 1);
    checkSame(expected, loadedRecords(), false);
    parallel::setThreadCount(1);
    setLoaderReading(61, false); // read into a buffer instead of mapped
    FUZZ_CHECK(readDatabase() == 1);
    checkSame(expected, loadedRecords(), false);

    FUZZ_CHECK(writeDatabase() == 1);
    FUZZ_CHECK(readDatabase() == 1);
    checkSame(first, loadedRecords(), true);
    freeAllRecords();
    return 0;
}
