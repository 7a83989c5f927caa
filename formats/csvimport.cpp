// The CSV import of records.
#include "formats/csvimport.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "datastore/selectionmarker.h"
#include "datastore/sessionchanges.h"
#include "formats/csvexport.h"
#include "search/musictypes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr size_t kFieldCount = static_cast<size_t>(TImportField::Count);
constexpr size_t kLargestFile = size_t(512) << 20;

std::atomic<unsigned> threadsWanted{0};

// The threads of a large piece of work: as many as the machine has, up to
// 8, unless told otherwise.
size_t machineThreads() {
    unsigned n = threadsWanted.load(std::memory_order_relaxed);
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 8 ? 8 : n;
}

// Runs job(t) for every t below jobs, each on a thread of its own (job 0 on
// the calling thread).
template <class Job> void onThreads(size_t jobs, Job job) {
    std::vector<std::thread> workers;
    for (size_t t = 1; t < jobs; ++t)
        workers.emplace_back(job, t);
    if (jobs > 0)
        job(size_t(0));
    for (std::thread& w : workers)
        w.join();
}

const char* const kFieldNames[kFieldCount] = {"none",
                                              "business type",
                                              "name",
                                              "address 1",
                                              "address 2",
                                              "city",
                                              "state",
                                              "ZIP",
                                              "phone",
                                              "phone area code",
                                              "phone exchange",
                                              "phone line number",
                                              "fax",
                                              "fax area code",
                                              "fax exchange",
                                              "fax line number",
                                              "contact",
                                              "music types"};

struct TSpelling {
    const char* text;
    TImportField field;
};

// Header spellings, in the folded form of foldedName.
const TSpelling kSpellings[] = {
    {"none", TImportField::None},
    {"ignore", TImportField::None},
    {"skip", TImportField::None},
    {"businesstype", TImportField::BusinessType},
    {"type", TImportField::BusinessType},
    {"category", TImportField::BusinessType},
    {"businesscategory", TImportField::BusinessType},
    {"name", TImportField::Name},
    {"businessname", TImportField::Name},
    {"company", TImportField::Name},
    {"companyname", TImportField::Name},
    {"organization", TImportField::Name},
    {"organisation", TImportField::Name},
    {"org", TImportField::Name},
    {"business", TImportField::Name},
    {"venue", TImportField::Name},
    {"address1", TImportField::Address1},
    {"address", TImportField::Address1},
    {"addressline1", TImportField::Address1},
    {"street", TImportField::Address1},
    {"streetaddress", TImportField::Address1},
    {"address2", TImportField::Address2},
    {"addressline2", TImportField::Address2},
    {"street2", TImportField::Address2},
    {"suite", TImportField::Address2},
    {"city", TImportField::City},
    {"town", TImportField::City},
    {"locality", TImportField::City},
    {"state", TImportField::State},
    {"st", TImportField::State},
    {"stateabbreviation", TImportField::State},
    {"province", TImportField::State},
    {"zip", TImportField::Zip},
    {"zipcode", TImportField::Zip},
    {"postalcode", TImportField::Zip},
    {"postcode", TImportField::Zip},
    {"postal", TImportField::Zip},
    {"phone", TImportField::Phone},
    {"phonenumber", TImportField::Phone},
    {"telephone", TImportField::Phone},
    {"telephonenumber", TImportField::Phone},
    {"tel", TImportField::Phone},
    {"workphone", TImportField::Phone},
    {"businessphone", TImportField::Phone},
    {"phoneareacode", TImportField::PhoneArea},
    {"areacode", TImportField::PhoneArea},
    {"phoneexchange", TImportField::PhonePrefix},
    {"phoneprefix", TImportField::PhonePrefix},
    {"exchange", TImportField::PhonePrefix},
    {"phonelinenumber", TImportField::PhoneNumber},
    {"linenumber", TImportField::PhoneNumber},
    {"fax", TImportField::Fax},
    {"faxnumber", TImportField::Fax},
    {"telefax", TImportField::Fax},
    {"businessfax", TImportField::Fax},
    {"faxareacode", TImportField::FaxArea},
    {"faxexchange", TImportField::FaxPrefix},
    {"faxprefix", TImportField::FaxPrefix},
    {"faxlinenumber", TImportField::FaxNumber},
    {"contact", TImportField::Contact},
    {"contactperson", TImportField::Contact},
    {"contactname", TImportField::Contact},
    {"person", TImportField::Contact},
    {"attention", TImportField::Contact},
    {"musictypes", TImportField::MusicTypes},
    {"musictype", TImportField::MusicTypes},
    {"music", TImportField::MusicTypes},
    {"genres", TImportField::MusicTypes},
    {"genre", TImportField::MusicTypes},
};

std::string foldedName(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '\t')
            continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    }
    return folded;
}

// The record field of each text field of the import, kEntryFieldCount for
// those that are not text fields of an entry.
TEntryField entryFieldOf(TImportField field) {
    switch (field) {
    case TImportField::Name:
        return kEntryName;
    case TImportField::Address1:
        return kEntryAddress1;
    case TImportField::Address2:
        return kEntryAddress2;
    case TImportField::City:
        return kEntryCity;
    case TImportField::State:
        return kEntryState;
    case TImportField::Zip:
        return kEntryZip;
    case TImportField::PhoneArea:
        return kEntryPhoneArea;
    case TImportField::PhonePrefix:
        return kEntryPhonePrefix;
    case TImportField::PhoneNumber:
        return kEntryPhoneNumber;
    case TImportField::FaxArea:
        return kEntryFaxArea;
    case TImportField::FaxPrefix:
        return kEntryFaxPrefix;
    case TImportField::FaxNumber:
        return kEntryFaxNumber;
    case TImportField::Contact:
        return kEntryContact;
    default:
        return kEntryFieldCount;
    }
}

size_t utf8Characters(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Passes over plain ASCII, eight bytes at a time.
const unsigned char* pastAscii(const unsigned char* p, const unsigned char* end) {
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

bool validUtf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        p = pastAscii(p, end);
        if (p == end)
            break;
        const unsigned char c = *p;
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        if (len == 0 || static_cast<size_t>(end - p) < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += len;
    }
    return true;
}

// The message of a check of the editor, without its "Error:" line.
std::string withoutErrorLine(const std::string& message) {
    const std::string head = "Error:\n";
    return message.starts_with(head) ? message.substr(head.size()) : message;
}

// --- One row --------------------------------------------------------------

// What a row gives: the fields that it sets, in the Windows character set.
struct TRowValues {
    bool has[kEntryFieldCount] = {};
    std::string text[kEntryFieldCount];
    bool hasType = false;
    std::string businessType;
    bool hasMusic = false;
    int32_t musicTypes = 0;
};

void setText(TRowValues& v, TEntryField field, std::string text) {
    v.has[field] = true;
    v.text[field] = std::move(text);
}

// Whether every character is printable ASCII other than "*": such a text
// is stored as it stands.
bool plainText(const std::string& text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7E || c == '*')
            return false;
    }
    return true;
}

std::string toWindows(const std::string& utf8) {
    return plainText(utf8) ? utf8 : utf8ToWindows(utf8);
}

// Checks a text against what its field can store; empty when it can.
std::string textProblem(TEntryField field, const std::string& utf8) {
    const bool plain = plainText(utf8);
    if (!plain && firstUnstorableCharacter(utf8, SIZE_MAX) >= 0)
        return withoutErrorLine(unstorableCharacterMessage(field));
    const int width = entryFieldWidth(field);
    if (width > 0 && (plain ? utf8.size() : utf8Characters(utf8)) > static_cast<size_t>(width)) {
        return std::string("the ") + entryFieldName(field) + " field \"" + utf8 +
               "\" is longer than " + std::to_string(width) + " characters";
    }
    return "";
}

// A phone or fax text of a row, given whole.
struct TWholePhones {
    bool given[2] = {false, false};
    std::string text[2];
};

// Reads one column's value into values; returns the reason it cannot be
// stored, empty when it can.
std::string readColumn(TImportField field, const std::string& value, TRowValues& v,
                       TWholePhones& phones) {
    switch (field) {
    case TImportField::None:
    case TImportField::Count:
        return "";
    case TImportField::BusinessType:
        v.hasType = true;
        v.businessType = toWindows(value);
        return "";
    case TImportField::MusicTypes: {
        std::string unknown;
        if (!parseMusicTypeNames(value, v.musicTypes, &unknown))
            return "unknown music type \"" + unknown + "\"";
        v.hasMusic = true;
        return "";
    }
    case TImportField::Phone:
    case TImportField::Fax: {
        const int k = field == TImportField::Phone ? 0 : 1;
        phones.given[k] = true;
        phones.text[k] = value;
        return "";
    }
    default:
        break;
    }
    const TEntryField entry = entryFieldOf(field);
    if (std::string problem = textProblem(entry, value); !problem.empty())
        return problem;
    setText(v, entry, toWindows(value));
    return "";
}

// Splits a phone (k 0) or fax (k 1) text given whole into its parts. It
// wins over parts given in columns of their own when it is not empty.
std::string readWholePhone(const TWholePhones& phones, int k, TRowValues& v) {
    const TEntryField first = k == 0 ? kEntryPhoneArea : kEntryFaxArea;
    const std::string& phone = phones.text[k];
    if (!phones.given[k] || (phone.empty() && v.has[first]))
        return "";
    std::string parts[3];
    if (!phone.empty() && !splitPhoneText(phone, parts[0], parts[1], parts[2])) {
        return std::string("the ") + (k == 0 ? "phone" : "fax") + " number \"" + phone +
               "\" cannot be read as area code, exchange and line number";
    }
    for (int p = 0; p < 3; ++p) {
        const TEntryField f = static_cast<TEntryField>(first + p);
        if (std::string problem = textProblem(f, parts[p]); !problem.empty())
            return problem;
        setText(v, f, parts[p]);
    }
    return "";
}

// Reads the fields of a row into values; returns the reason it cannot be
// stored, empty when its fields pass.
std::string readRow(const TCsvRow& row, const TImportMapping& mapping, TRowValues& v) {
    if (!row.error.empty())
        return row.error;
    TWholePhones phones;
    static const std::string kEmpty;
    for (size_t c = 0; c < mapping.fields.size(); ++c) {
        const std::string& value = c < row.fields.size() ? row.fields[c] : kEmpty;
        if (std::string problem = readColumn(mapping.fields[c], value, v, phones); !problem.empty())
            return problem;
    }
    for (int k = 0; k < 2; ++k) {
        if (std::string problem = readWholePhone(phones, k, v); !problem.empty())
            return problem;
    }
    if (!v.has[kEntryName] || v.text[kEntryName].empty())
        return "no name";
    return "";
}

// The entry of a record, as the editor would show it.
TRecordEntry entryOf(const rec* r) {
    TRecordEntry e;
    const char* texts[kEntryFieldCount] = {
        r->name,      r->address1,  r->address2,    r->city,        "",
        r->zip,       r->phoneArea, r->phonePrefix, r->phoneNumber, r->faxArea,
        r->faxPrefix, r->faxNumber, r->contact};
    for (int f = 0; f < kEntryFieldCount; ++f)
        e.text[f] = texts[f];
    if (r->state >= 0 && r->state < kNumStates)
        e.text[kEntryState] = abbr[r->state];
    if (r->businessType >= 0 && r->businessType < numBusinessTypes)
        e.businessType = businessTypes[r->businessType];
    e.musicTypes = r->musicTypes;
    return e;
}

void overlay(TRecordEntry& e, const TRowValues& v) {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        if (v.has[f])
            e.text[f] = v.text[f];
    }
    if (v.hasType)
        e.businessType = v.businessType;
    if (v.hasMusic)
        e.musicTypes = v.musicTypes;
}

void overlay(TRecordEntry& e, TRowValues&& v) {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        if (v.has[f])
            e.text[f] = std::move(v.text[f]);
    }
    if (v.hasType)
        e.businessType = std::move(v.businessType);
    if (v.hasMusic)
        e.musicTypes = v.musicTypes;
}

// Why the editor would refuse the entry; empty when it takes it.
std::string entryProblem(const TRecordEntry& e, bool adding) {
    const TEntryCheck check = adding ? checkNewEntry(e) : checkChangedEntry(e);
    if (check == TEntryCheck::Ok)
        return "";
    std::string reason = withoutErrorLine(entryCheckMessage(check, adding));
    if (check == TEntryCheck::InvalidBusinessType && !e.businessType.empty())
        reason += " \"" + windowsToUtf8(e.businessType.c_str()) + "\"";
    if (check == TEntryCheck::InvalidState)
        reason += " \"" + windowsToUtf8(e.text[kEntryState].c_str()) + "\"";
    return reason;
}

// --- Duplicates -------------------------------------------------------------

char foldedChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

// A hash of texts, their bytes gathered eight at a time into a word that is
// then mixed, so that the mixing of one byte does not wait for the one
// before; each text ends with its length, which keeps them apart.
struct THasher {
    uint64_t h = 0xCBF29CE484222325ULL;
    void mix(uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    void add(const char* text, bool fold) {
        uint64_t w = 0;
        unsigned k = 0;
        size_t length = 0;
        for (; *text; ++text, ++length) {
            const char c = fold ? foldedChar(*text) : *text;
            w |= static_cast<uint64_t>(static_cast<unsigned char>(c)) << (8 * k);
            if (++k == 8) {
                mix(w);
                w = 0;
                k = 0;
            }
        }
        mix(w);
        mix(length + 0x1F);
    }
    void add(int value) { mix(static_cast<uint64_t>(value) + 2); }
};

// The keys of a business: its name regardless of case with its phone
// (only when it has one), and its name with its city and state.
struct TKeys {
    bool hasPhone = false;
    uint64_t phone = 0;
    uint64_t place = 0;
};

TKeys keysOf(const char* name, const char* area, const char* prefix, const char* number,
             const char* city, int state) {
    TKeys k;
    THasher p;
    p.add(name, true);
    // Both keys begin with the folded name.
    THasher c = p;
    p.add(area, false);
    p.add(prefix, false);
    p.add(number, false);
    k.hasPhone = area[0] || prefix[0] || number[0];
    k.phone = p.h ^ 0x5555;
    c.add(city, true);
    c.add(state);
    k.place = c.h;
    return k;
}

bool equalFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (foldedChar(*a) != foldedChar(*b))
            return false;
    }
    return *a == *b;
}

// The fields that decide whether two businesses are the same.
struct TIdentity {
    const char* name;
    const char* area;
    const char* prefix;
    const char* number;
    const char* city;
    int state;
};

TIdentity identityOf(const rec* r) {
    return {r->name, r->phoneArea, r->phonePrefix, r->phoneNumber, r->city, r->state};
}

bool sameBusiness(const TIdentity& a, const TIdentity& b) {
    if (!equalFolded(a.name, b.name))
        return false;
    const bool aPhone = a.area[0] || a.prefix[0] || a.number[0];
    if (aPhone && !std::strcmp(a.area, b.area) && !std::strcmp(a.prefix, b.prefix) &&
        !std::strcmp(a.number, b.number))
        return true;
    return equalFolded(a.city, b.city) && a.state == b.state;
}

// A row on its way in.
struct TStaged {
    const TCsvRow* row = nullptr;
    std::string reason;
    // Which fields the row gives (kMaskType and kMaskMusic for the types).
    uint32_t mask = 0;
    // Fields as stored, for the duplicate test.
    std::string name, area, prefix, number, city;
    int state = -1;
    TKeys keys;
    // The record the row makes when it is new, and why the editor would
    // refuse it (empty when it takes it).
    TRecordEntry asNew;
    std::string newProblem;
    TIdentity identity() const {
        return {name.c_str(), area.c_str(), prefix.c_str(), number.c_str(), city.c_str(), state};
    }
};

// The rows on their way in, in file order, held in one stretch per
// thread that made them.
class TStagedRows {
  public:
    TStagedRows(size_t rows, size_t stretches)
        : size_(rows), per_(rows / stretches + 1), parts_(stretches) {}
    size_t size() const { return size_; }
    size_t stretches() const { return parts_.size(); }
    // The rows of stretch k: from, to.
    std::pair<size_t, size_t> stretch(size_t k) const {
        return {std::min(size_, k * per_), std::min(size_, (k + 1) * per_)};
    }
    std::vector<TStaged>& part(size_t k) { return parts_[k]; }
    TStaged& operator[](size_t i) { return parts_[i / per_][i % per_]; }
    const TStaged& operator[](size_t i) const { return parts_[i / per_][i % per_]; }

  private:
    size_t size_, per_;
    std::vector<std::vector<TStaged>> parts_;
};

// What the identity of a row's record is: the row's fields cut as the
// record stores them (they passed the width checks, so nothing is cut).
constexpr uint32_t kMaskType = 1u << kEntryFieldCount;
constexpr uint32_t kMaskMusic = 2u << kEntryFieldCount;

uint32_t maskOf(const TRowValues& v) {
    uint32_t mask = 0;
    for (int f = 0; f < kEntryFieldCount; ++f)
        mask |= v.has[f] ? 1u << f : 0;
    return mask | (v.hasType ? kMaskType : 0) | (v.hasMusic ? kMaskMusic : 0);
}

// Lays the fields a row gives (those of mask, as they stand in its entry)
// over an entry.
void overlayRow(TRecordEntry& e, const TRecordEntry& row, uint32_t mask) {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        if (mask & (1u << f))
            e.text[f] = row.text[f];
    }
    if (mask & kMaskType)
        e.businessType = row.businessType;
    if (mask & kMaskMusic)
        e.musicTypes = row.musicTypes;
}

void prepareIdentity(TStaged& s, const TRowValues& v) {
    s.name = v.text[kEntryName];
    s.area = v.has[kEntryPhoneArea] ? v.text[kEntryPhoneArea] : "";
    s.prefix = v.has[kEntryPhonePrefix] ? v.text[kEntryPhonePrefix] : "";
    s.number = v.has[kEntryPhoneNumber] ? v.text[kEntryPhoneNumber] : "";
    s.city = v.has[kEntryCity] ? v.text[kEntryCity] : "";
    s.state = v.has[kEntryState] ? getStateIDAbbr(v.text[kEntryState].c_str()) : -1;
    s.keys = keysOf(s.name.c_str(), s.area.c_str(), s.prefix.c_str(), s.number.c_str(),
                    s.city.c_str(), s.state);
}

// The rows by their keys: an open addressing table of key and row, where a
// key may stand several times.
class TKeyIndex {
  public:
    void reserve(size_t entries) {
        size_t size = 16;
        while (size < 2 * entries + 16)
            size <<= 1;
        slots_.assign(size, {0, kEmpty});
        used_ = 0;
    }
    bool empty() const { return used_ == 0; }
    void add(uint64_t key, uint32_t row) {
        if (slots_.empty() || 2 * (used_ + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>(key) & mask;
        while (slots_[i].second != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = {key, row};
        ++used_;
    }
    // Asks for the memory where find will look for key.
    void prefetch(uint64_t key) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[static_cast<size_t>(key) & (slots_.size() - 1)]);
    }
    template <class F> void find(uint64_t key, F f) const {
        if (slots_.empty())
            return;
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(key) & mask; slots_[i].second != kEmpty;
             i = (i + 1) & mask) {
            if (slots_[i].first == key)
                f(slots_[i].second);
        }
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    void grow() {
        std::vector<std::pair<uint64_t, uint32_t>> old = std::move(slots_);
        reserve(old.size() + 16);
        for (const auto& [key, row] : old) {
            if (row != kEmpty)
                add(key, row);
        }
    }
    std::vector<std::pair<uint64_t, uint32_t>> slots_;
    size_t used_ = 0;
};

void indexKeys(TKeyIndex& index, const TKeys& keys, uint32_t row) {
    if (keys.hasPhone)
        index.add(keys.phone, row);
    index.add(keys.place, row);
}

template <class F> void forCandidates(const TKeyIndex& index, const TKeys& keys, F f) {
    if (keys.hasPhone)
        index.find(keys.phone, f);
    index.find(keys.place, f);
}

// The rows that records from..to of the list duplicate, as pairs of row
// and record index. The keys of a group of records are made and their
// places in the index asked for before any is looked up.
std::vector<std::pair<uint32_t, size_t>> duplicatesIn(const TStagedRows& staged,
                                                      const TKeyIndex& index,
                                                      const std::vector<rec*>& records, size_t from,
                                                      size_t to) {
    std::vector<std::pair<uint32_t, size_t>> found;
    constexpr size_t kGroup = 16;
    TKeys keys[kGroup];
    for (size_t group = from; group < to; group += kGroup) {
        const size_t n = std::min(kGroup, to - group);
        for (size_t k = 0; k < n; ++k) {
            const rec* r = records[group + k];
            keys[k] =
                keysOf(r->name, r->phoneArea, r->phonePrefix, r->phoneNumber, r->city, r->state);
            if (keys[k].hasPhone)
                index.prefetch(keys[k].phone);
            index.prefetch(keys[k].place);
        }
        for (size_t k = 0; k < n; ++k) {
            const rec* r = records[group + k];
            forCandidates(index, keys[k], [&](uint32_t row) {
                if (sameBusiness(staged[row].identity(), identityOf(r)))
                    found.emplace_back(row, group + k);
            });
        }
    }
    return found;
}

// For every row, the first record of recordList (in list order) that it
// duplicates, found in one pass over the records on several threads.
std::vector<rec*> firstDuplicates(const TStagedRows& staged, std::vector<rec*>& records) {
    std::vector<rec*> first(staged.size(), nullptr);
    records.clear();
    for (rec* r = recordList; r; r = r->next) {
        // Records of a loaded database lie side by side: the links a
        // little ahead are asked for early.
        __builtin_prefetch(reinterpret_cast<const char*>(r) + 24 * sizeof(rec) +
                           offsetof(rec, next));
        records.push_back(r);
    }
    TKeyIndex index;
    index.reserve(2 * staged.size());
    for (uint32_t i = 0; i < staged.size(); ++i) {
        if (staged[i].reason.empty())
            indexKeys(index, staged[i].keys, i);
    }
    if (index.empty())
        return first;
    const size_t total = records.size();
    const size_t threads = total < 65536 ? 1 : machineThreads();
    // Each thread finds the matches of its stretch; the stretches are in
    // list order, so the first match of a row is in the first stretch
    // that has one.
    std::vector<std::vector<std::pair<uint32_t, size_t>>> found(threads);
    onThreads(threads, [&](size_t t) {
        found[t] =
            duplicatesIn(staged, index, records, total * t / threads, total * (t + 1) / threads);
    });
    std::vector<size_t> at(staged.size(), SIZE_MAX);
    for (const auto& matches : found) {
        for (const auto& [row, i] : matches) {
            if (i < at[row]) {
                at[row] = i;
                first[row] = records[i];
            }
        }
    }
    return first;
}

// --- Changing the list --------------------------------------------------------

// Whether the records stand in name order, checked in pieces on several
// threads.
bool inNameOrder(const std::vector<rec*>& records) {
    const size_t pairs = records.size() > 1 ? records.size() - 1 : 0;
    const size_t pieces = pairs < 65536 ? 1 : machineThreads();
    std::vector<char> ordered(pieces, 1);
    auto check = [&](size_t piece) {
        const size_t from = pairs * piece / pieces, to = pairs * (piece + 1) / pieces;
        for (size_t i = from; i < to; ++i) {
            if (stringCompare(records[i]->name, records[i + 1]->name) == 1) {
                ordered[piece] = 0;
                return;
            }
        }
    };
    std::vector<std::thread> workers;
    for (size_t piece = 1; piece < pieces; ++piece)
        workers.emplace_back(check, piece);
    check(0);
    for (std::thread& w : workers)
        w.join();
    return std::find(ordered.begin(), ordered.end(), 0) == ordered.end();
}

// The first index from at on whose record does not sort before r, found by
// galloping from at and then halving.
size_t placeFrom(const std::vector<rec*>& records, size_t at, const rec* r) {
    const size_t n = records.size();
    auto before = [&](size_t k) { return stringCompare(records[k]->name, r->name) == -1; };
    size_t step = 1;
    while (at + step <= n && before(at + step - 1))
        step *= 2;
    size_t lo = at + step / 2;
    size_t hi = at + step <= n ? at + step - 1 : n;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (before(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

bool beforeByName(const rec* a, const rec* b) {
    return stringCompare(a->name, b->name) < 0;
}

// A stable sort by name: stretches sorted on several threads, then merged
// in pairs (a merge takes the earlier stretch's record first of equals).
void sortByName(std::vector<rec*>& v) {
    const size_t n = v.size();
    // A power of two, so that the stretches merge in pairs.
    size_t pieces = 1;
    while (n >= 8192 && pieces * 2 <= machineThreads())
        pieces *= 2;
    auto bound = [&](size_t i) { return static_cast<std::ptrdiff_t>(n * i / pieces); };
    onThreads(pieces, [&](size_t t) {
        std::stable_sort(v.begin() + bound(t), v.begin() + bound(t + 1), beforeByName);
    });
    std::vector<rec*> merged(n);
    for (size_t width = 1; width < pieces; width *= 2) {
        onThreads(pieces / (2 * width), [&](size_t g) {
            const size_t first = 2 * width * g;
            std::merge(v.begin() + bound(first), v.begin() + bound(first + width),
                       v.begin() + bound(first + width), v.begin() + bound(first + 2 * width),
                       merged.begin() + bound(first), beforeByName);
        });
        v.swap(merged);
    }
}

// Links the new records (in file order) into recordList, whose records are
// given in list order, where the editor inserts them one after another:
// each before the first record that does not sort before it. On a list in
// name order that is one merge.
void insertAll(const std::vector<rec*>& added, const std::vector<rec*>& records) {
    if (added.empty())
        return;
    if (!inNameOrder(records)) {
        for (rec* r : added)
            insertRecordInNameOrder(r);
        return;
    }
    // Inserted one by one, a later record goes before an earlier one of an
    // equal name: sorted stably from the last, they stand in that order.
    std::vector<rec*> sorted(added.rbegin(), added.rend());
    sortByName(sorted);
    // Each new record goes before the first record that does not sort
    // before it. The places come in list order and lie close together, so
    // each is found by galloping from the last one, which reads only
    // records near it; stretches of the new records find theirs on
    // several threads, each from the place of its first.
    const size_t n = records.size(), m = sorted.size();
    std::vector<size_t> places(m);
    const size_t stretches = m < 4096 ? 1 : machineThreads();
    onThreads(stretches, [&](size_t t) {
        size_t at = 0;
        for (size_t k = m * t / stretches; k < m * (t + 1) / stretches; ++k) {
            at = placeFrom(records, at, sorted[k]);
            places[k] = at;
        }
    });
    // Only the records beside a place are relinked.
    size_t at = 0;
    rec* last = nullptr; // the new record linked last, at place at
    for (size_t k = 0; k < m; ++k) {
        rec* r = sorted[k];
        const size_t lo = places[k];
        if (lo != at || !last) {
            // The first new record at this place follows the record before it.
            if (lo == 0) {
                recordList = r;
            } else {
                records[lo - 1]->next = r;
            }
        } else {
            last->next = r;
        }
        r->next = lo < n ? records[lo] : nullptr;
        last = r;
        at = lo;
    }
}

// Every record selected, in list order, as selectAll leaves them: the
// records are known, so each is linked on a thread without a walk.
void selectEvery(const std::vector<rec*>& records, const std::vector<rec*>& added) {
    selectedRecordList = recordList;
    clearSelectionMarks();
    for (const std::vector<rec*>* list : {&records, &added}) {
        const std::vector<rec*>& v = *list;
        const size_t pieces = v.size() < 65536 ? 1 : machineThreads();
        onThreads(pieces, [&](size_t t) {
            for (size_t i = v.size() * t / pieces; i < v.size() * (t + 1) / pieces; ++i)
                v[i]->nextSelected = v[i]->next;
        });
    }
}

void removeAll(const std::vector<rec*>& added) {
    const std::unordered_set<const rec*> set(added.begin(), added.end());
    rec** link = &recordList;
    while (rec* r = *link) {
        if (set.count(r)) {
            *link = r->next;
        } else {
            link = &r->next;
        }
    }
    for (rec* r : added)
        releaseRecord(r);
}

// Keeps the database file as it is now beside it, atomically: a second
// name for the same file where the system allows it (the writer then puts
// a new file in its place), else a copy.
int keepBackup(TFailure* failure, std::thread& dropOld) {
    const std::string path = dataFilePath(kDatabaseFileName);
    const std::string backup = dataFilePath(kDatabaseBackupName);
    if (::access(path.c_str(), F_OK) != 0)
        return 1; // no file yet, nothing to keep
    const std::string temporary = backup + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // The old backup keeps a second name while the new one takes its
        // place, so that the rename only drops a name; the old file's
        // space is given back on a thread of its own while the database
        // is written.
        const std::string old = backup + ".old" + std::to_string(::getpid());
        ::unlink(old.c_str());
        const bool kept = ::link(backup.c_str(), old.c_str()) == 0;
        if (::rename(temporary.c_str(), backup.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            if (kept)
                ::unlink(old.c_str());
            return fail(failure, systemFailure("rename", backup, error));
        }
        if (kept)
            dropOld = std::thread([old] { ::unlink(old.c_str()); });
        return 1;
    }
    std::string bytes;
    if (!readWholeFile(path.c_str(), SIZE_MAX / 2, bytes, failure))
        return 0;
    return replaceFile(backup, bytes, failure);
}

int mappingFailure(TFailure* failure, const std::string& error) {
    TFailure why;
    why.step = "map the columns of";
    why.detail = error;
    why.message = error;
    return fail(failure, std::move(why));
}

std::string decoded(const std::string& text) {
    return validUtf8(text) ? text : windowsToUtf8(text.c_str(), text.size());
}

} // namespace

const char* importFieldName(TImportField field) {
    const size_t i = static_cast<size_t>(field);
    return i < kFieldCount ? kFieldNames[i] : "none";
}

TImportField importFieldFromName(std::string_view name, bool* known) {
    const std::string folded = foldedName(name);
    for (const TSpelling& s : kSpellings) {
        if (folded == s.text) {
            if (known)
                *known = true;
            return s.field;
        }
    }
    for (size_t i = 1; i < kFieldCount; ++i) {
        if (folded == foldedName(kFieldNames[i])) {
            if (known)
                *known = true;
            return static_cast<TImportField>(i);
        }
    }
    if (known)
        *known = false;
    return TImportField::None;
}

namespace {

// The column a user's choice names: its header exactly, its header as
// spelt loosely, or its number from 1; header.size() when none.
size_t columnOf(const std::vector<std::string>& header, const std::string& column) {
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == column)
            return i;
    }
    for (size_t i = 0; i < header.size(); ++i) {
        if (foldedName(header[i]) == foldedName(column))
            return i;
    }
    if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long number = std::stoul(column.substr(0, 9));
        if (number >= 1 && number <= header.size())
            return number - 1;
    }
    return header.size();
}

// Each column's field as its header names it; a field that a header names
// twice fills from its first column.
void mapHeader(const std::vector<std::string>& header, TImportMapping& mapping) {
    mapping.columns = header;
    mapping.fields.assign(header.size(), TImportField::None);
    bool taken[kFieldCount] = {};
    for (size_t c = 0; c < header.size(); ++c) {
        const TImportField f = importFieldFromName(header[c]);
        if (f != TImportField::None && !taken[static_cast<size_t>(f)]) {
            mapping.fields[c] = f;
            taken[static_cast<size_t>(f)] = true;
        }
    }
}

// The first field that two columns fill, as a reason; empty when none.
std::string fieldTwice(const TImportMapping& mapping) {
    const std::vector<std::string>& header = mapping.columns;
    for (size_t i = 0; i < header.size(); ++i) {
        if (mapping.fields[i] == TImportField::None)
            continue;
        for (size_t j = i + 1; j < header.size(); ++j) {
            if (mapping.fields[i] == mapping.fields[j]) {
                return std::string("the field \"") + importFieldName(mapping.fields[i]) +
                       "\" is given two columns, \"" + header[i] + "\" and \"" + header[j] + "\"";
            }
        }
    }
    return "";
}

} // namespace

int mapColumns(const std::vector<std::string>& header, const std::vector<TColumnChoice>& choices,
               TImportMapping& mapping, std::string* error) {
    auto failWith = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return 0;
    };
    mapHeader(header, mapping);
    std::vector<bool> chosen(header.size(), false);
    for (const auto& [column, fieldName] : choices) {
        const size_t c = columnOf(header, column);
        if (c == header.size())
            return failWith("the file has no column \"" + column + "\"");
        bool known = false;
        const TImportField f = importFieldFromName(fieldName, &known);
        if (!known)
            return failWith("no field is called \"" + fieldName + "\"");
        // The user's choice takes the field from a column that the header
        // gave it.
        for (size_t i = 0; i < header.size(); ++i) {
            if (f != TImportField::None && mapping.fields[i] == f && !chosen[i])
                mapping.fields[i] = TImportField::None;
        }
        mapping.fields[c] = f;
        chosen[c] = true;
    }
    if (std::string twice = fieldTwice(mapping); !twice.empty())
        return failWith(twice);
    if (std::find(mapping.fields.begin(), mapping.fields.end(), TImportField::Name) ==
        mapping.fields.end()) {
        return failWith("no column holds the business name");
    }
    return 1;
}

namespace {

// "(A) P-N", "(A) -" and the like, as the export writes a phone.
bool splitParenthesised(std::string_view text, std::string& area, std::string& prefix,
                        std::string& number) {
    const size_t close = text.find(')');
    if (close == std::string_view::npos)
        return false;
    area = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos && !rest.empty())
        return false;
    if (dash != std::string_view::npos) {
        prefix = std::string(rest.substr(0, dash));
        number = std::string(rest.substr(dash + 1));
    }
    const char* const separators = "() -";
    return area.find_first_of(separators) == std::string::npos &&
           prefix.find_first_of(separators) == std::string::npos &&
           number.find_first_of(separators) == std::string::npos;
}

// Groups of digits as 3, 3 and 4, or all ten or seven digits together.
bool splitDigits(const std::vector<std::string>& groups, std::string& area, std::string& prefix,
                 std::string& number) {
    if (groups.size() == 3) {
        area = groups[0];
        prefix = groups[1];
        number = groups[2];
        return true;
    }
    if (groups.size() != 1)
        return false;
    const std::string& digits = groups[0];
    if (digits.size() == 10) {
        area = digits.substr(0, 3);
        prefix = digits.substr(3, 3);
        number = digits.substr(6);
        return true;
    }
    if (digits.size() == 7) {
        prefix = digits.substr(0, 3);
        number = digits.substr(3);
        return true;
    }
    return false;
}

} // namespace

bool splitPhoneText(std::string_view text, std::string& area, std::string& prefix,
                    std::string& number) {
    area.clear();
    prefix.clear();
    number.clear();
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return true;
    // The export's forms, read back exactly: "(A) P-N" and "P-N".
    if (text.front() == '(')
        return splitParenthesised(text, area, prefix, number);
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '-' || c == '.' || c == ' ' || c == '/') {
            parts.emplace_back();
        } else if (c >= '0' && c <= '9') {
            parts.back() += c;
        } else {
            return false;
        }
    }
    if (parts.size() == 2 && text.find('-') != std::string_view::npos) {
        prefix = parts[0];
        number = parts[1];
        return !prefix.empty();
    }
    std::erase_if(parts, [](const std::string& p) { return p.empty(); });
    return splitDigits(parts, area, prefix, number);
}

std::string TImportResult::summary() const {
    return std::to_string(added) + " added, " + std::to_string(updated) + " updated, " +
           std::to_string(rejected) + " rejected, " + std::to_string(duplicates) + " duplicates";
}

namespace {

// The rows after the header: one pass finds where every kStretch-th row
// begins, then stretches of rows are read on several threads.
constexpr size_t kStretch = 1024;

std::vector<TCsvRow> readRows(TCsvReader& reader, const std::string& text) {
    std::vector<std::pair<size_t, long>> starts;
    size_t count = 0;
    for (;; ++count) {
        if (count % kStretch == 0)
            starts.emplace_back(reader.offset(), reader.line());
        if (!reader.skip())
            break;
    }
    starts.emplace_back(reader.offset(), reader.line());
    const size_t stretches = starts.size() - 1;
    const size_t threads = count < 4 * kStretch ? 1 : machineThreads();
    std::vector<std::vector<TCsvRow>> parts(threads);
    onThreads(threads, [&](size_t t) {
        const auto& [from, line] = starts[stretches * t / threads];
        const size_t to = starts[stretches * (t + 1) / threads].first;
        TCsvReader part(text.data() + from, to - from, line);
        for (TCsvRow row; part.next(row);)
            parts[t].push_back(std::move(row));
    });
    std::vector<TCsvRow> rows;
    rows.reserve(count);
    for (std::vector<TCsvRow>& part : parts)
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    return rows;
}

// Reads and checks every row on its own, on several threads.
TStagedRows stageRows(const std::vector<TCsvRow>& rows, const TImportMapping& mapping) {
    const size_t total = rows.size();
    TStagedRows staged(total, total < 4096 ? 1 : machineThreads());
    // Each thread makes the rows of its stretch where it will use them.
    onThreads(staged.stretches(), [&](size_t t) {
        const auto [from, to] = staged.stretch(t);
        std::vector<TStaged>& part = staged.part(t);
        part.resize(to - from);
        for (size_t i = from; i < to; ++i) {
            TStaged& s = part[i - from];
            s.row = &rows[i];
            TRowValues values;
            s.reason = readRow(rows[i], mapping, values);
            if (!s.reason.empty())
                continue;
            prepareIdentity(s, values);
            s.mask = maskOf(values);
            overlay(s.asNew, std::move(values));
            s.newProblem = entryProblem(s.asNew, true);
        }
    });
    return staged;
}

// Gives back the memory of the rows on several threads when the import is
// done with them.
struct TRowsRelease {
    std::vector<TCsvRow>& rows;
    TStagedRows& staged;
    TRowsRelease(std::vector<TCsvRow>& r, TStagedRows& s) : rows(r), staged(s) {}
    TRowsRelease(const TRowsRelease&) = delete;
    TRowsRelease& operator=(const TRowsRelease&) = delete;
    ~TRowsRelease() {
        onThreads(staged.stretches(), [&](size_t t) {
            std::vector<TStaged>().swap(staged.part(t));
            const auto [from, to] = staged.stretch(t);
            for (size_t i = from; i < to; ++i)
                rows[i] = TCsvRow{};
        });
    }
};

// The rows in file order, each rejected, a duplicate, an update or a new
// record; then what they change, stored and written.
class TImportRun {
  public:
    TImportRun(const TImportOptions& options, TImportResult& result, TStagedRows& staged)
        : options_(options), result_(result), staged_(staged) {
        inDatabase_ = firstDuplicates(staged_, records_);
        added_.reserve(staged_.size());
        addedIndex_.reserve(2 * staged_.size());
    }

    void run() {
        for (uint32_t i = 0; i < staged_.size(); ++i)
            row(i);
    }

    bool changes() const { return !added_.empty() || !updates_.empty(); }

    // Stores the updates in place and merges the new records in name
    // order, then writes the file; a failed write leaves the records as
    // they were.
    int store(TFailure* failure);
    // The import's changes, for the journal of the program's session.
    void noteImport(const std::vector<rec>& previous, const std::vector<rec*>& made);

  private:
    void reject(const TStaged& s, const std::string& reason) {
        ++result_.rejected;
        result_.rejectedRows.push_back({s.row->line, reason, s.row->fields});
    }

    // The earlier row of the file, among those added, that s duplicates;
    // -1 when none.
    int earlierRow(const TStaged& s) const {
        int earlier = -1;
        forCandidates(addedIndex_, s.keys, [&](uint32_t k) {
            if (earlier < 0 && sameBusiness(s.identity(), staged_[added_[k]].identity()))
                earlier = static_cast<int>(k);
        });
        return earlier;
    }

    void row(uint32_t i) {
        TStaged& s = staged_[i];
        if (!s.reason.empty()) {
            reject(s, s.reason);
            return;
        }
        rec* existing = inDatabase_[i];
        const int earlier = existing ? -1 : earlierRow(s);
        if (existing || earlier >= 0) {
            duplicate(s, existing, earlier);
            return;
        }
        if (!s.newProblem.empty()) {
            reject(s, s.newProblem);
            return;
        }
        indexKeys(addedIndex_, s.keys, static_cast<uint32_t>(added_.size()));
        added_.push_back(i);
        ++result_.added;
    }

    // What a duplicate updates: the earlier row's new record, or the
    // record as an earlier row left it, or the record as it is.
    TRecordEntry current(rec* existing, int earlier) const {
        if (!existing)
            return staged_[added_[static_cast<size_t>(earlier)]].asNew;
        auto at = updateOf_.find(existing);
        return at != updateOf_.end() ? updates_[at->second].second : entryOf(existing);
    }

    void update(rec* existing, int earlier, TRecordEntry entry) {
        if (!existing) {
            staged_[added_[static_cast<size_t>(earlier)]].asNew = std::move(entry);
            return;
        }
        auto at = updateOf_.find(existing);
        if (at != updateOf_.end()) {
            updates_[at->second].second = std::move(entry);
            return;
        }
        updateOf_[existing] = updates_.size();
        updates_.emplace_back(existing, std::move(entry));
    }

    void duplicate(const TStaged& s, rec* existing, int earlier) {
        if (options_.update) {
            TRecordEntry entry = current(existing, earlier);
            overlayRow(entry, s.asNew, s.mask);
            if (std::string problem = entryProblem(entry, !existing); !problem.empty()) {
                reject(s, problem);
                return;
            }
            update(existing, earlier, std::move(entry));
            ++result_.updated;
            return;
        }
        if (!s.newProblem.empty()) {
            reject(s, s.newProblem);
            return;
        }
        ++result_.duplicates;
        std::string of;
        if (existing) {
            of = "the record \"" + windowsToUtf8(existing->name) + "\" of the database";
        } else {
            const TStaged& first = staged_[added_[static_cast<size_t>(earlier)]];
            of = "\"" + windowsToUtf8(first.asNew.text[kEntryName].c_str()) + "\" on line " +
                 std::to_string(first.row->line);
        }
        result_.duplicateRows.push_back({s.row->line, "duplicate of " + of, s.row->fields});
    }

    const TImportOptions& options_;
    TImportResult& result_;
    TStagedRows& staged_;
    std::vector<rec*> records_;
    std::vector<rec*> inDatabase_;
    // The rows that make new records; their entries stay in staged_.
    std::vector<uint32_t> added_;
    TKeyIndex addedIndex_;
    std::vector<std::pair<rec*, TRecordEntry>> updates_;
    std::unordered_map<const rec*, size_t> updateOf_;
};

void TImportRun::noteImport(const std::vector<rec>& previous, const std::vector<rec*>& made) {
    if (!trackingSessionChanges())
        return;
    std::vector<TRecordChange> changes;
    changes.reserve(updates_.size() + made.size());
    for (size_t k = 0; k < updates_.size(); ++k) {
        TRecordChange c;
        c.kind = TChangeKind::Change;
        c.before = previous[k];
        c.after = *updates_[k].first;
        changes.push_back(c);
    }
    for (const rec* r : made) {
        TRecordChange c;
        c.kind = TChangeKind::Add;
        c.after = *r;
        changes.push_back(c);
    }
    noteChanges(changes, false);
}

int TImportRun::store(TFailure* failure) {
    std::vector<rec> previous;
    previous.reserve(updates_.size());
    for (auto& [r, entry] : updates_) {
        previous.push_back(*r);
        changeRecord(entry, r);
    }
    std::vector<rec*> made(added_.size());
    if (!added_.empty()) {
        rec* block = allocateRecordArray(added_.size());
        const size_t pieces = added_.size() < 4096 ? 1 : machineThreads();
        onThreads(pieces, [&](size_t t) {
            for (size_t i = made.size() * t / pieces; i < made.size() * (t + 1) / pieces; ++i) {
                rec* r = block + i;
                initRecord(r);
                r->next = nullptr;
                r->nextSelected = nullptr;
                storeEntry(staged_[added_[i]].asNew, r);
                made[i] = r;
            }
        });
    }
    insertAll(made, records_);
    // In the journal before the file is written, taken back out if it
    // cannot be.
    const long long journalAt = journalMark();
    const size_t unsavedBefore = unsavedChanges().size();
    noteImport(previous, made);
    std::thread dropOld;
    const bool written = keepBackup(failure, dropOld) && saveDatabase(failure);
    if (dropOld.joinable())
        dropOld.join();
    if (!written) {
        dropChangesAfter(journalAt, unsavedBefore);
        removeAll(made);
        for (size_t k = 0; k < updates_.size(); ++k) {
            rec* r = updates_[k].first;
            rec old = previous[k];
            old.next = r->next;
            old.nextSelected = r->nextSelected;
            *r = old;
        }
    }
    // The editor's lookups and the selection follow the list.
    prepareRecordLookups();
    selectEvery(records_, written ? made : std::vector<rec*>{});
    result_.written = written;
    return written ? 1 : 0;
}

} // namespace

void setImportThreads(unsigned threads) {
    threadsWanted.store(threads, std::memory_order_relaxed);
}

int importCsvText(const std::string& raw, const TImportOptions& options, TImportResult& result,
                  TFailure* failure) {
    result = TImportResult{};
    // Valid UTF-8 is read where it stands.
    const bool utf8 = validUtf8(raw);
    const std::string converted = utf8 ? std::string() : windowsToUtf8(raw.c_str(), raw.size());
    const std::string& text = utf8 ? raw : converted;
    TCsvReader reader(text.data(), text.size());
    TCsvRow header;
    if (!reader.next(header))
        return mappingFailure(failure, "the file holds no header row");
    if (!header.error.empty())
        return mappingFailure(failure, "the header row cannot be read: " + header.error);
    std::string error;
    if (!mapColumns(header.fields, options.choices, result.mapping, &error))
        return mappingFailure(failure, error);

    std::vector<TCsvRow> rows = readRows(reader, text);
    TStagedRows staged = stageRows(rows, result.mapping);
    const TRowsRelease release(rows, staged);
    TImportRun run(options, result, staged);
    run.run();
    if (!options.dryRun && options.beforeStore && !options.beforeStore(result, failure))
        return 0;
    if (options.dryRun || !run.changes())
        return 1;
    return run.store(failure);
}

int importCsvFile(const std::string& path, const TImportOptions& options, TImportResult& result,
                  TFailure* failure) {
    std::string text;
    if (!readWholeFile(path.c_str(), kLargestFile, text, failure))
        return 0;
    return importCsvText(text, options, result, failure);
}

int previewCsvFile(const std::string& path, const std::vector<TColumnChoice>& choices, size_t rows,
                   TImportPreview& preview, TFailure* failure) {
    preview = TImportPreview{};
    std::string raw;
    if (!readWholeFile(path.c_str(), kLargestFile, raw, failure))
        return 0;
    const std::string text = decoded(raw);
    TCsvReader reader(text.data(), text.size());
    TCsvRow header;
    if (!reader.next(header)) {
        preview.mappingError = "the file holds no header row";
        return 1;
    }
    if (!mapColumns(header.fields, choices, preview.mapping, &preview.mappingError)) {
        // The columns are still shown, each as its header maps it.
        preview.mapping.columns = header.fields;
        preview.mapping.fields.resize(header.fields.size(), TImportField::None);
    }
    for (TCsvRow row; preview.rows.size() < rows && reader.next(row);) {
        TRowValues values;
        std::string reason = readRow(row, preview.mapping, values);
        if (reason.empty()) {
            TRecordEntry entry;
            overlay(entry, values);
            reason = entryProblem(entry, true);
        }
        preview.rows.push_back(row);
        preview.reasons.push_back(reason);
    }
    return 1;
}

int writeRejectedRows(const std::string& path, const TImportResult& result, TFailure* failure) {
    std::string out;
    std::vector<std::string> header = {"line", "reason"};
    header.insert(header.end(), result.mapping.columns.begin(), result.mapping.columns.end());
    auto row = [&](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += ',';
            appendCsvField(out, fields[i]);
        }
        out += "\r\n";
    };
    row(header);
    for (const TImportRow& r : result.rejectedRows) {
        std::vector<std::string> fields = {std::to_string(r.line), r.reason};
        fields.insert(fields.end(), r.fields.begin(), r.fields.end());
        row(fields);
    }
    return replaceFile(path, out, failure);
}
