#include "datastore/record.h"

#include <cstring>

rec* recordList = nullptr;
rec* selectedRecordList = nullptr;

void initRecord(rec* r) {
    r->name[0] = r->address1[0] = r->address2[0] = r->city[0] = '\0';
    r->zip[0] = r->phoneArea[0] = r->phonePrefix[0] = r->phoneNumber[0] = '\0';
    r->faxArea[0] = r->faxPrefix[0] = r->faxNumber[0] = r->contact[0] = '\0';
    r->state = -1;
    r->businessType = -1;
    r->musicTypes = 0;
}

void selectAll() {
    selectedRecordList = recordList;
    for (rec* r = recordList; r; r = r->next)
        r->nextSelected = r->next;
}

void freeAllRecords() {
    rec* r = recordList;
    while (r) {
        rec* following = r->next;
        delete r;
        r = following;
    }
    recordList = nullptr;
    selectedRecordList = nullptr;
}

void copyField(char* field, int width, const char* text) {
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(width - 1))
        n = static_cast<size_t>(width - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}
