#include "search/clipboardexport.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "base/host.h"
#include "search/searchparameters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int64_t delimiterBytes(char code) {
    return code == 'n' ? 2 : 1;
}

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

const char* abbreviationOf(const rec* r) {
    return (r->state >= 0 && r->state < kNumStates) ? abbr[r->state] : "";
}

// The size in 64 bits, so that an enormous selection is refused rather
// than miscounted.
int64_t sizeOfSelection() {
    const int16_t flags = searchParameters.includeFlags;
    const char* d = searchParameters.delimiters;
    const bool laterThanName =
        flags & (kIncludeAddress | kIncludePhone | kIncludeFax | kIncludeContact);
    const bool laterThanAddress = flags & (kIncludePhone | kIncludeFax | kIncludeContact);
    const bool laterThanPhone = flags & (kIncludeFax | kIncludeContact);
    const bool laterThanFax = flags & kIncludeContact;
    int64_t size = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (flags & kIncludeName) {
            size += static_cast<int64_t>(std::strlen(r->name));
            if (laterThanName)
                size += delimiterBytes(d[0]);
        }
        if (flags & kIncludeAddress) {
            size += static_cast<int64_t>(std::strlen(r->address1) + std::strlen(r->address2) +
                                         std::strlen(r->city) + std::strlen(r->zip));
            size += 2 + 4 * delimiterBytes(d[1]);
            if (laterThanAddress)
                size += delimiterBytes(d[1]);
        }
        if (flags & kIncludePhone) {
            if (hasPhone(r->phoneArea, r->phonePrefix))
                size += 14;
            if (laterThanPhone)
                size += delimiterBytes(d[2]);
        }
        if (flags & kIncludeFax) {
            if (hasPhone(r->faxArea, r->faxPrefix))
                size += 14;
            if (laterThanFax)
                size += delimiterBytes(d[3]);
        }
        if (flags & kIncludeContact)
            size += static_cast<int64_t>(std::strlen(r->contact));
        size += 2;
    }
    return size + 1;
}

} // namespace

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

int32_t buildExportText(char* buffer, int32_t* count) {
    const int16_t flags = searchParameters.includeFlags;
    const char* d = searchParameters.delimiters;
    int32_t position = 0;
    int32_t records = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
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
        ++records;
    }
    if (count)
        *count = records;
    return position;
}

int32_t copySelectedDataToClipboard() {
    int64_t size = sizeOfSelection();
    // The block has a margin of a tenth over the computed size.
    int64_t blockSize = size + size / 10;
    char* block = blockSize > INT32_MAX
                      ? nullptr
                      : static_cast<char*>(std::calloc(static_cast<size_t>(blockSize), 1));
    if (!block) {
        messageBox("Not enough memory!", TMessageStyle::ExclamationOk);
        return 0;
    }
    int32_t count = 0;
    int32_t length = buildExportText(block, &count);
    block[length] = '\0';
    putTextOnClipboard(block, static_cast<size_t>(length));
    std::free(block);
    return count;
}
