// Building the export text of the selected records and handing it to the clipboard.
#include "search/clipboardexport.h"

#include "base/host.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/searchparameters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the linked list of selected records into delimited text and puts it on the clipboard, with
// a table beside it when a writer is installed and the clipboard takes one. This needs two walks
// over selectedRecordList: sizeOfSelection adds up an upper bound for the records, then
// buildExportText writes them through appendExportRecord, which checks no capacity. The two must
// mirror each other field by field, and the selection, include flags and delimiters must stay
// unchanged between the walks.
const TClipboardTable* clipboardTable = nullptr;

// The largest block of text the export makes: what its 32-bit positions
// reach, unless set lower.
int64_t exportBlockLimit = INT32_MAX;

// An unknown code counts as one byte although addDelimiter writes nothing for it, so the result
// can be too large but not too small.
int64_t delimiterBytes(char code) {
    return code == 'n' ? 2 : 1;
}

// Must test the same parts as appendPhone: a number with neither area nor prefix writes nothing
// and gets no room.
bool hasPhone(const char* area, const char* prefix) {
    return area[0] || prefix[0];
}

void appendPhone(char* buffer, int32_t& position, const char* area, const char* prefix,
                 const char* number) {
    if (area[0]) {
        _hstrcpy(buffer, position, "(");
        _hstrcpy(buffer, position, area);
        _hstrcpy(buffer, position, ") ");
        _hstrcpy(buffer, position, prefix);
        _hstrcpy(buffer, position, "-");
        _hstrcpy(buffer, position, number);
    } else if (prefix[0]) {
        _hstrcpy(buffer, position, prefix);
        _hstrcpy(buffer, position, "-");
        _hstrcpy(buffer, position, number);
    }
}

// A state number outside the table gives an empty text, so abbr is not read past its ends.
const char* abbreviationOf(const rec* r) {
    return (r->state >= 0 && r->state < kNumStates) ? abbr[r->state] : "";
}

// Which delimiters the include flags call for: each group is followed by
// one when a later group is written.
struct TExportLayout {
    int16_t flags;
    // Borrowed from searchParameters: index 0 follows the name, 1 the address parts, 2 the phone
    // and 3 the fax.
    const char* delimiters;
    bool laterThanName;
    bool laterThanAddress;
    bool laterThanPhone;
    bool laterThanFax;
};

TExportLayout currentLayout() {
    const int16_t flags = searchParameters.includeFlags;
    return {flags,
            searchParameters.delimiters,
            (flags & (kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact)) != 0,
            (flags & (kIncludePhone | kIncludeFax | kIncludeContact)) != 0,
            (flags & (kIncludeFax | kIncludeContact)) != 0,
            (flags & kIncludeContact) != 0};
}

// The bytes one record can take, its line end included; the state's
// abbreviation counts as its longest, two characters.
int64_t sizeOfRecord(const rec* r, const TExportLayout& layout) {
    const char* d = layout.delimiters;
    // Starts with the two bytes of the line end. With the name alone included, "Ann" gives 2 + 3 =
    // 5.
    int64_t size = 2;
    if (layout.flags & kIncludeName) {
        size += static_cast<int64_t>(std::strlen(r->name));
        if (layout.laterThanName)
            size += delimiterBytes(d[0]);
    }
    if (layout.flags & kIncludeAddress) {
        size += static_cast<int64_t>(std::strlen(r->address1) + std::strlen(r->address2) +
                                     std::strlen(r->city) + std::strlen(r->zip));
        // Two bytes for the state and four delimiters between the five address parts: with code
        // 'n' that is 2 + 4 * 2 = 10. A fifth delimiter counts only when another group follows.
        size += 2 + 4 * delimiterBytes(d[1]);
        if (layout.laterThanAddress)
            size += delimiterBytes(d[1]);
    }
    if (layout.flags & kIncludePhone) {
        // The longest text has the form (615) 555-0123, which takes 1 + 3 + 2 + 3 + 1 + 4 = 14
        // bytes; a phone without an area code is counted the same.
        if (hasPhone(r->phoneArea, r->phonePrefix))
            size += 14;
        if (layout.laterThanPhone)
            size += delimiterBytes(d[2]);
    }
    if (layout.flags & kIncludeFax) {
        if (hasPhone(r->faxArea, r->faxPrefix))
            size += 14;
        if (layout.laterThanFax)
            size += delimiterBytes(d[3]);
    }
    if (layout.flags & kIncludeContact)
        size += static_cast<int64_t>(std::strlen(r->contact));
    return size;
}

// The size in 64 bits, so that an enormous selection is refused rather
// than miscounted.
int64_t sizeOfSelection() {
    const TExportLayout layout = currentLayout();
    int64_t size = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected)
        size += sizeOfRecord(r, layout);
    // The extra byte is for the final NUL, so an empty selection gives 1.
    return size + 1;
}

} // namespace

// Does not check the room left: the caller must have sized the buffer beforehand.
void _hstrcpy(char* buffer, int32_t& position, const char* text) {
    size_t len = std::strlen(text);
    std::memcpy(buffer + position, text, len);
    position += static_cast<int32_t>(len);
}

void addDelimiter(char code, char* buffer, int32_t& position) {
    switch (code) {
    case 'c':
        _hstrcpy(buffer, position, ",");
        break;
    case 'n':
        _hstrcpy(buffer, position, "\r\n");
        break;
    case 't':
        _hstrcpy(buffer, position, "\t");
        break;
    case 's':
        _hstrcpy(buffer, position, " ");
        break;
    default:
        break;
    }
}

int32_t getSizeOfClipboardData() {
    int64_t size = sizeOfSelection();
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// A byte added here needs its counterpart in sizeOfRecord, or the block can be overrun. Empty
// fields keep their delimiters so that later ones stay in their columns: with tabs, an empty
// address2 leaves two tabs in a row.
void appendExportRecord(const rec* r, char* buffer, int32_t& position) {
    const int16_t flags = searchParameters.includeFlags;
    const char* d = searchParameters.delimiters;
    if (flags & kIncludeName) {
        _hstrcpy(buffer, position, r->name);
        if (flags & (kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact))
            addDelimiter(d[0], buffer, position);
    }
    if (flags & kIncludeAddress) {
        _hstrcpy(buffer, position, r->address1);
        addDelimiter(d[1], buffer, position);
        _hstrcpy(buffer, position, r->address2);
        addDelimiter(d[1], buffer, position);
        _hstrcpy(buffer, position, r->city);
        addDelimiter(d[1], buffer, position);
        _hstrcpy(buffer, position, abbreviationOf(r));
        addDelimiter(d[1], buffer, position);
        _hstrcpy(buffer, position, r->zip);
        if (flags & (kIncludePhone | kIncludeFax | kIncludeContact))
            addDelimiter(d[1], buffer, position);
    }
    if (flags & kIncludePhone) {
        appendPhone(buffer, position, r->phoneArea, r->phonePrefix, r->phoneNumber);
        if (flags & (kIncludeFax | kIncludeContact))
            addDelimiter(d[2], buffer, position);
    }
    if (flags & kIncludeFax) {
        appendPhone(buffer, position, r->faxArea, r->faxPrefix, r->faxNumber);
        if (flags & kIncludeContact)
            addDelimiter(d[3], buffer, position);
    }
    if (flags & kIncludeContact)
        _hstrcpy(buffer, position, r->contact);
    _hstrcpy(buffer, position, "\r\n");
}

int64_t exportRecordBytes(const rec* r) {
    return sizeOfRecord(r, currentLayout());
}

bool exportTextFits(int64_t recordBytes) {
    // Adds the byte of the final NUL to the total. Under the default limit the largest size that
    // passes is 1952257861, as 1952257861 + 195225786 = 2147483647.
    const int64_t size = recordBytes + 1;
    // The block has a margin of a tenth over the computed size.
    return size + size / 10 <= exportBlockLimit;
}

void setExportBlockLimit(int64_t bytes) {
    exportBlockLimit = bytes > 0 ? bytes : INT32_MAX;
}

int32_t buildExportText(char* buffer, int32_t* count) {
    int32_t position = 0;
    int32_t records = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        appendExportRecord(r, buffer, position);
        ++records;
    }
    if (count)
        *count = records;
    return position;
}

void setClipboardTable(const TClipboardTable* table) {
    clipboardTable = table;
}

int32_t copySelectedDataToClipboard() {
    int64_t size = sizeOfSelection();
    // The block has a margin of a tenth over the computed size.
    int64_t blockSize = size + size / 10;
    // exportTextFits adds the NUL's byte itself, so it is taken off here. A selection too large
    // and a failed allocation both end as a null block with the same message.
    char* block = !exportTextFits(size - 1)
                      ? nullptr
                      : static_cast<char*>(std::calloc(static_cast<size_t>(blockSize), 1));
    if (!block) {
        messageBox("Not enough memory!", TMessageStyle::ExclamationOk);
        return 0;
    }
    int32_t count = 0;
    int32_t length = buildExportText(block, &count);
    block[length] = '\0';
    // The table goes with the text when the clipboard takes it; without a
    // writer of the table or the memory for it the text goes alone.
    char* html = nullptr;
    if (clipboardTable && clipboardTakesTable()) {
        // build is not told the size of its buffer, so bound must cover whatever it writes for the
        // same selection.
        const int64_t bound = clipboardTable->bound(length, count);
        html = static_cast<char*>(std::malloc(static_cast<size_t>(bound)));
    }
    if (html) {
        const int64_t htmlLength = clipboardTable->build(html);
        putTableOnClipboard(block, static_cast<size_t>(length), html,
                            static_cast<size_t>(htmlLength));
        std::free(html);
    } else {
        putTextOnClipboard(block, static_cast<size_t>(length));
    }
    std::free(block);
    // An empty selection also returns 0, after an empty text was handed over, so 0 alone does not
    // tell a refusal.
    return count;
}

std::string phoneText(const char* area, const char* prefix, const char* number) {
    // Parts longer than a record holds are cut, so the text fits its room.
    char parts[3][5];
    copyField(parts[0], 4, area);
    copyField(parts[1], 4, prefix);
    copyField(parts[2], 5, number);
    // Parts of 3, 3 and 4 characters make at most 14 bytes. appendPhone writes no NUL, so the
    // string is made from the length in position.
    char buffer[16];
    int32_t position = 0;
    appendPhone(buffer, position, parts[0], parts[1], parts[2]);
    return std::string(buffer, static_cast<size_t>(position));
}
