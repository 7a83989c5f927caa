// The editor's work on recordList, its entries and the mark of unsaved
// changes.
#include "datastore/recordedit.h"

#include "base/charset.h"
#include "base/parallel.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/recordlist.h"
#include "datastore/referencetables.h"
#include "datastore/selectionmarker.h"
#include "datastore/sessionchanges.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

signed char folded(char c) {
    signed char s = static_cast<signed char>(c);
    return (s >= 'a' && s <= 'z') ? static_cast<signed char>(s - 0x20) : s;
}

// Reads a field's text of the record as the entry's field addresses it.
const char* recordText(const rec* r, TEntryField field) {
    switch (field) {
    case kEntryName:
        return r->name;
    case kEntryAddress1:
        return r->address1;
    case kEntryAddress2:
        return r->address2;
    case kEntryCity:
        return r->city;
    case kEntryZip:
        return r->zip;
    case kEntryPhoneArea:
        return r->phoneArea;
    case kEntryPhonePrefix:
        return r->phonePrefix;
    case kEntryPhoneNumber:
        return r->phoneNumber;
    case kEntryFaxArea:
        return r->faxArea;
    case kEntryFaxPrefix:
        return r->faxPrefix;
    case kEntryFaxNumber:
        return r->faxNumber;
    case kEntryContact:
        return r->contact;
    case kEntryState:
    case kEntryFieldCount:
        break;
    }
    return nullptr;
}

char* recordField(rec* r, TEntryField field) {
    return const_cast<char*>(recordText(r, field));
}

int16_t stateOf(const TRecordEntry& entry) {
    return getStateIDAbbr(entry.text[kEntryState].c_str());
}

bool stateInvalid(const TRecordEntry& entry) {
    return !entry.text[kEntryState].empty() && stateOf(entry) == -1;
}

bool changedMark = false;

struct TFileIdentity {
    bool exists = false;
    off_t size = 0;
    struct timespec modified = {};
    uint64_t hash = 0;
};

bool remembered = false;
TFileIdentity rememberedIdentity;

// A fast hash of the bytes of one piece of the file, eight at a time.
uint64_t hashPiece(int fd, off_t from, off_t length, bool untilEnd, bool& ok) {
    constexpr size_t kChunk = size_t(1) << 20;
    std::vector<unsigned char> buffer(kChunk);
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    off_t at = from;
    while (untilEnd || at < from + length) {
        size_t want = kChunk;
        if (!untilEnd && static_cast<off_t>(want) > from + length - at)
            want = static_cast<size_t>(from + length - at);
        const ssize_t n = ::pread(fd, buffer.data(), want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            return 0;
        }
        if (n == 0)
            break;
        size_t i = 0;
        for (; i + 8 <= static_cast<size_t>(n); i += 8) {
            uint64_t w;
            std::memcpy(&w, buffer.data() + i, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 29;
        }
        for (; i < static_cast<size_t>(n); ++i)
            h = (h ^ buffer[i]) * 0x100000001B3ULL;
        h ^= static_cast<uint64_t>(n);
        at += n;
    }
    return h;
}

// The most threads a file's hash is made on: reading the file sets the
// pace past them.
constexpr unsigned kHashThreads = 8;

// The hash of the whole file: it tells a file that another program rewrote
// within the same moment and to the same size. A large file is hashed in
// pieces on several threads, so that a database of a million records costs
// little at start-up and at each save.
uint64_t hashFile(int fd, off_t size, bool& ok) {
    constexpr off_t kPiece = off_t(16) << 20;
    const size_t pieces = static_cast<size_t>(size / kPiece) + 1;
    std::vector<uint64_t> hashes(pieces, 0);
    std::vector<char> pieceOk(pieces, 1);
    parallel::forEach(pieces, parallel::threadCount(kHashThreads), [&](size_t k) {
        bool good = true;
        // The last piece runs to the end, wherever the end is now.
        hashes[k] = hashPiece(fd, static_cast<off_t>(k) * kPiece, kPiece, k + 1 == pieces, good);
        pieceOk[k] = good ? 1 : 0;
    });
    uint64_t h = static_cast<uint64_t>(size);
    for (size_t k = 0; k < pieces; ++k) {
        ok = ok && pieceOk[k];
        h = (h ^ hashes[k]) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 31;
    }
    return h;
}

TFileIdentity identityOf(const std::string& path) {
    TFileIdentity id;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return id;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.hash = hashFile(fd, st.st_size, ok);
    }
    ::close(fd);
    // A file that cannot be read is unknown; it never matches a known one.
    id.exists = ok;
    return id;
}

bool sameIdentity(const TFileIdentity& a, const TFileIdentity& b) {
    if (a.exists != b.exists)
        return false;
    if (!a.exists)
        return true;
    return a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.hash == b.hash;
}

std::string databasePath() {
    return dataFilePath(kDatabaseFileName);
}

// The list as an array, kept in step by every change made here, so that a
// database of a million records is searched by halving instead of walking.
// While the list stands in name order (as the editor keeps it and as a file
// it wrote is read back), the insertion point, the place of a record and the
// first name with a prefix are found by binary search; otherwise every
// lookup walks the list from its head.
struct TLookup {
    bool valid = false;
    bool sorted = false;
    std::vector<rec*> order;

    // Only while the array still describes recordList: a list replaced
    // behind this module's back (loaded again, freed) is walked instead.
    bool usable() const {
        return valid && (order.empty() ? recordList == nullptr : recordList == order.front());
    }
    bool fast() const { return usable() && sorted; }

    bool before(const rec* a, const char* name) const { return stringCompare(a->name, name) == -1; }

    // First index whose record does not sort before name.
    size_t lowerBound(const char* name) const {
        size_t lo = 0, hi = order.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (before(order[mid], name)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // Index of r, or order.size() when it is not there.
    size_t indexOf(const rec* r) const {
        for (size_t i = lowerBound(r->name); i < order.size(); ++i) {
            if (order[i] == r)
                return i;
            if (stringCompare(order[i]->name, r->name) != 0)
                break;
        }
        return order.size();
    }

    // Whether the record at i sorts between its neighbours.
    bool inOrderAt(size_t i) const {
        if (i > 0 && stringCompare(order[i - 1]->name, order[i]->name) == 1)
            return false;
        if (i + 1 < order.size() && stringCompare(order[i]->name, order[i + 1]->name) == 1)
            return false;
        return true;
    }
};

TLookup lookup;

// The folded prefix of name equals that of prefix over length characters.
bool foldedPrefixEqual(const char* name, const char* prefix, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '\0' || folded(name[i]) != folded(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

void prepareRecordLookups() {
    lookup.order.clear();
    for (rec* r = recordList; r; r = r->next)
        lookup.order.push_back(r);
    lookup.sorted = recordsInNameOrder(lookup.order, parallel::threadCount(8));
    lookup.valid = true;
}

void insertRecordInNameOrder(rec* r) {
    if (lookup.fast()) {
        const size_t at = lookup.lowerBound(r->name);
        r->next = at < lookup.order.size() ? lookup.order[at] : nullptr;
        if (at > 0) {
            lookup.order[at - 1]->next = r;
        } else {
            recordList = r;
        }
        lookup.order.insert(lookup.order.begin() + static_cast<std::ptrdiff_t>(at), r);
        return;
    }
    rec* before = nullptr;
    rec* at = recordList;
    size_t index = 0;
    while (at && stringCompare(at->name, r->name) == -1) {
        before = at;
        at = at->next;
        ++index;
    }
    r->next = at;
    const bool keep = lookup.usable();
    if (before) {
        before->next = r;
    } else {
        recordList = r;
    }
    if (keep)
        lookup.order.insert(lookup.order.begin() + static_cast<std::ptrdiff_t>(index), r);
}

rec* previousRecord(const rec* r) {
    if (!r || recordList == r)
        return nullptr;
    if (lookup.fast()) {
        const size_t i = lookup.indexOf(r);
        if (i < lookup.order.size())
            return i > 0 ? lookup.order[i - 1] : nullptr;
    }
    for (rec* p = recordList; p; p = p->next) {
        if (p->next == r)
            return p;
    }
    return nullptr;
}

rec* unlinkRecord(rec* r) {
    size_t index = lookup.order.size();
    rec* before = nullptr;
    if (lookup.fast()) {
        index = lookup.indexOf(r);
        if (index < lookup.order.size() && index > 0)
            before = lookup.order[index - 1];
    }
    if (index == lookup.order.size()) {
        before = previousRecord(r);
        if (lookup.usable()) {
            // Find its place by walking, to keep the array in step.
            index = 0;
            for (rec* p = recordList; p && p != r; p = p->next)
                ++index;
        }
    }
    const bool keep = lookup.usable() && index < lookup.order.size() && lookup.order[index] == r;
    if (before) {
        before->next = r->next;
    } else if (recordList == r) {
        recordList = r->next;
    }
    r->next = nullptr;
    if (keep) {
        lookup.order.erase(lookup.order.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        lookup.valid = false;
    }
    return before;
}

rec* findRecordByNamePrefix(const char* prefix, size_t length) {
    if (lookup.fast()) {
        // Names that begin with the prefix, whatever their case, stand
        // together from the first name that does not sort before it; the
        // first of them in the exact case is the first in list order.
        const std::string key(prefix, length);
        for (size_t i = lookup.lowerBound(key.c_str()); i < lookup.order.size(); ++i) {
            rec* r = lookup.order[i];
            if (!foldedPrefixEqual(r->name, prefix, length))
                break;
            if (std::strncmp(r->name, prefix, length) == 0)
                return r;
        }
        return nullptr;
    }
    for (rec* r = recordList; r; r = r->next) {
        if (std::strncmp(r->name, prefix, length) == 0)
            return r;
    }
    return nullptr;
}

int entryFieldWidth(TEntryField field) {
    static const int widths[kEntryFieldCount] = {49, 49, 49, 24, 0, 10, 3, 3, 4, 3, 3, 4, 49};
    return field < kEntryFieldCount ? widths[field] : 0;
}

const char* entryFieldName(TEntryField field) {
    static const char* const names[kEntryFieldCount] = {
        "Name",   "Address", "Address (second line)",
        "City",   "State",   "ZIP",
        "Phone",  "Phone",   "Phone",
        "FAX",    "FAX",     "FAX",
        "Contact"};
    return field < kEntryFieldCount ? names[field] : "";
}

bool entryDiffersFromRecord(const TRecordEntry& entry, const rec* r) {
    if (entry.text[kEntryName] != r->name)
        return true;
    if (getBusinessTypeID(entry.businessType.c_str()) != r->businessType)
        return true;
    if (entry.musicTypes != r->musicTypes)
        return true;
    for (TEntryField f : {kEntryAddress1, kEntryAddress2, kEntryCity}) {
        if (entry.text[f] != recordText(r, f))
            return true;
    }
    if (stateOf(entry) != r->state)
        return true;
    for (TEntryField f : {kEntryZip, kEntryPhoneArea, kEntryPhonePrefix, kEntryPhoneNumber,
                          kEntryFaxArea, kEntryFaxPrefix, kEntryFaxNumber, kEntryContact}) {
        if (entry.text[f] != recordText(r, f))
            return true;
    }
    return false;
}

TEntryCheck checkNewEntry(const TRecordEntry& entry) {
    if (getBusinessTypeID(entry.businessType.c_str()) == -1)
        return TEntryCheck::InvalidBusinessType;
    if (entry.musicTypes == 0)
        return TEntryCheck::NoMusicTypes;
    if (stateInvalid(entry))
        return TEntryCheck::InvalidState;
    return TEntryCheck::Ok;
}

TEntryCheck checkChangedEntry(const TRecordEntry& entry) {
    if (getBusinessTypeID(entry.businessType.c_str()) == -1)
        return TEntryCheck::InvalidBusinessType;
    if (stateInvalid(entry))
        return TEntryCheck::InvalidState;
    if (entry.musicTypes == 0)
        return TEntryCheck::NoMusicTypes;
    return TEntryCheck::Ok;
}

const char* entryCheckMessage(TEntryCheck check, bool adding) {
    switch (check) {
    case TEntryCheck::InvalidBusinessType:
        return "Error:\ninvalid business type";
    case TEntryCheck::InvalidState:
        return "Error:\ninvalid state abbreviation.";
    case TEntryCheck::NoMusicTypes:
        return adding ? "Error:\nno music types specified" : "Error:\nno music types specified.";
    case TEntryCheck::Ok:
        break;
    }
    return "";
}

void storeEntry(const TRecordEntry& entry, rec* r) {
    r->businessType = getBusinessTypeID(entry.businessType.c_str());
    for (int f = 0; f < kEntryFieldCount; ++f) {
        const TEntryField field = static_cast<TEntryField>(f);
        if (field == kEntryState)
            continue;
        // The width counts the characters; the field holds one more, its NUL.
        copyField(recordField(r, field), entryFieldWidth(field) + 1, entry.text[f].c_str());
    }
    r->state = stateOf(entry);
    r->region = regionOfState(r->state);
    r->musicTypes = entry.musicTypes;
}

namespace {

// Changes a record of recordList through store, keeping the lookups in step.
template <class Store> void changeInPlace(rec* r, Store store) {
    // The place of the record must be found before its name changes.
    const size_t index = lookup.fast() ? lookup.indexOf(r) : lookup.order.size();
    store();
    if (!lookup.fast())
        return;
    // A renamed record keeps its place, which may leave the list out of
    // name order: from then on the lookups walk.
    if (index == lookup.order.size() || !lookup.inOrderAt(index))
        lookup.sorted = false;
}

} // namespace

void changeRecord(const TRecordEntry& entry, rec* r) {
    changeInPlace(r, [&] { storeEntry(entry, r); });
}

void replaceRecordFields(rec* r, const rec& fields) {
    changeInPlace(r, [&] {
        rec* const next = r->next;
        rec* const nextSelected = r->nextSelected;
        *r = fields;
        r->next = next;
        r->nextSelected = nextSelected;
        r->region = regionOfState(r->state);
    });
}

bool sameStoredFields(const rec& a, const rec& b) {
    return a.businessType == b.businessType && a.state == b.state && a.musicTypes == b.musicTypes &&
           std::strcmp(a.name, b.name) == 0 && std::strcmp(a.address1, b.address1) == 0 &&
           std::strcmp(a.address2, b.address2) == 0 && std::strcmp(a.city, b.city) == 0 &&
           std::strcmp(a.zip, b.zip) == 0 && std::strcmp(a.phoneArea, b.phoneArea) == 0 &&
           std::strcmp(a.phonePrefix, b.phonePrefix) == 0 &&
           std::strcmp(a.phoneNumber, b.phoneNumber) == 0 &&
           std::strcmp(a.faxArea, b.faxArea) == 0 && std::strcmp(a.faxPrefix, b.faxPrefix) == 0 &&
           std::strcmp(a.faxNumber, b.faxNumber) == 0 && std::strcmp(a.contact, b.contact) == 0;
}

rec* findRecordWithFields(const rec& fields) {
    if (lookup.fast()) {
        for (size_t i = lookup.lowerBound(fields.name); i < lookup.order.size(); ++i) {
            rec* r = lookup.order[i];
            if (stringCompare(r->name, fields.name) != 0)
                break;
            if (sameStoredFields(*r, fields))
                return r;
        }
        return nullptr;
    }
    for (rec* r = recordList; r; r = r->next) {
        if (sameStoredFields(*r, fields))
            return r;
    }
    return nullptr;
}

void unselectRecord(const rec* r) {
    if (selectedRecordList == r) {
        selectedRecordList = r->nextSelected;
        clearSelectionMarks();
        return;
    }
    for (rec* p = selectedRecordList; p; p = p->nextSelected) {
        if (p->nextSelected == r) {
            p->nextSelected = r->nextSelected;
            clearSelectionMarks();
            return;
        }
    }
}

long firstUnstorableCharacter(const std::string& utf8, size_t maxChars) {
    const size_t n = utf8.size();
    size_t i = 0;
    for (size_t at = 0; i < n && at < maxChars; ++at) {
        char32_t cp = 0;
        size_t len = 1;
        if (decodeUtf8(utf8.data() + i, n - i, cp, len) != TUtf8Read::Character)
            return static_cast<long>(at);
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        const bool outside = cp != '?' && unicodeToWindows(cp) == '?';
        if (cp == '*' || control || outside)
            return static_cast<long>(at);
        i += len;
    }
    return -1;
}

std::string unstorableCharacterMessage(TEntryField field) {
    return std::string("Error:\nthe ") + entryFieldName(field) +
           " field holds a character that cannot be stored: \"*\", a tab, a line break "
           "or another control character, or a character outside the Windows character set.";
}

std::string emptyNameMessage() {
    return std::string("Error:\nthe ") + entryFieldName(kEntryName) +
           " field is empty. A record keeps its name: type a name, or DELETE the record.";
}

void markDatabaseChanged() {
    changedMark = true;
}

bool databaseChangedSinceWrite() {
    return changedMark;
}

void clearDatabaseChanged() {
    changedMark = false;
}

void rememberDatabaseFile() {
    rememberedIdentity = identityOf(databasePath());
    remembered = true;
}

void markDatabaseFileUnknown() {
    rememberedIdentity = TFileIdentity{};
    rememberedIdentity.exists = true;
    rememberedIdentity.size = -1;
    remembered = true;
}

void forgetDatabaseFile() {
    remembered = false;
    rememberedIdentity = TFileIdentity{};
}

bool databaseFileRemembered() {
    return remembered;
}

bool databaseFileChangedElsewhere() {
    if (!remembered)
        return false;
    return !sameIdentity(rememberedIdentity, identityOf(databasePath()));
}

bool takeChangedDatabaseFile() {
    if (!remembered)
        return false;
    const TFileIdentity now = identityOf(databasePath());
    if (sameIdentity(rememberedIdentity, now))
        return false;
    rememberedIdentity = now;
    return true;
}

int saveDatabase(TFailure* failure) {
    if (!writeDatabase(failure))
        return 0;
    clearDatabaseChanged();
    rememberDatabaseFile();
    // Everything the journal held is in the file now.
    sessionChangesWritten();
    return 1;
}
