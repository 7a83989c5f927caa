// The finder of duplicates on a large database: 1,000,000 records of which
// 1% are planted duplicates of another record (each kind the finder knows)
// and a few near misses that must stay apart. Prints the time of finding
// every group against the time of readDatabase on the same file, the peak
// memory of the finding against the size of the record store, and the
// recall and precision on the planted set; also the processor time of the
// finding on all its threads (the work, however wide it is spread) and a
// digest of the groups, which two versions of the finder that give the same
// groups print alike.
//
// Usage: dedupe_bench [RECORDS [ROUNDS]]   (default 1000000 and 3; more
// rounds for a profile of the finding)
#include "benchdata.h"

#include "datastore/duplicatefinder.h"

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <unordered_map>

namespace {

// Eight letters from a number: the base records' names differ in them, so
// that the only duplicates are the planted ones.
std::string token(uint64_t i) {
    uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ULL;
    std::string t;
    for (int k = 0; k < 8; ++k) {
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        t += static_cast<char>('a' + (h >> 40) % 26);
    }
    t[0] = static_cast<char>(t[0] - 0x20);
    return t;
}

// A contact that names the record's part in the planted set: "B12".
std::string tag(char kind, uint64_t k) {
    std::string t(1, kind);
    t += std::to_string(k);
    return t;
}

void setPhone(char* area, char* prefix, char* number, const char* areaCode, uint64_t id, bool fax) {
    std::snprintf(area, 4, "%s", areaCode[0] ? areaCode : "555");
    std::snprintf(prefix, 4, "%03u", static_cast<unsigned>((fax ? 500 : 0) + id / 10000 % 500));
    std::snprintf(number, 5, "%04u", static_cast<unsigned>(id % 10000));
}

void makeUnique(rec* r, uint64_t id, const char* contactTag) {
    std::string base(r->name);
    base.resize(std::min<size_t>(base.size(), 38));
    COPY_FIELD(r->name, (base + " " + token(id)).c_str());
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 " Market St", id + 1);
    COPY_FIELD(r->address1, line);
    const std::string area = r->phoneArea[0] ? r->phoneArea : "555";
    setPhone(r->phoneArea, r->phonePrefix, r->phoneNumber, area.c_str(), id, false);
    setPhone(r->faxArea, r->faxPrefix, r->faxNumber, area.c_str(), id, true);
    COPY_FIELD(r->contact, contactTag);
}

enum TKind { kPhone, kFax, kName, kSimilar, kAddress, kKinds };
enum TMiss { kOtherCity, kOtherZip, kThreeLetters, kMisses };

// A one-letter typo in the token: a letter changed, left out or swapped.
std::string typo(std::string name, uint64_t k) {
    const size_t at = name.size() - 4;
    switch (k % 3) {
    case 0:
        name[at] = name[at] == 'x' ? 'y' : 'x';
        break;
    case 1:
        name.erase(at, 1);
        break;
    default:
        std::swap(name[at], name[at + 1]);
        break;
    }
    return name;
}

// The duplicate k of orig: a record of its own but for one link.
void plant(rec* dup, const rec* orig, uint64_t id, int kind, uint64_t k) {
    const std::string origName = orig->name;
    *dup = *orig;
    makeUnique(dup, id, tag('D', k).c_str());
    switch (kind) {
    case kPhone:
        std::memcpy(dup->phoneArea, orig->phoneArea, 4);
        std::memcpy(dup->phonePrefix, orig->phonePrefix, 4);
        std::memcpy(dup->phoneNumber, orig->phoneNumber, 5);
        break;
    case kFax:
        std::memcpy(dup->faxArea, orig->phoneArea, 4);
        std::memcpy(dup->faxPrefix, orig->phonePrefix, 4);
        std::memcpy(dup->faxNumber, orig->phoneNumber, 5);
        break;
    case kName: {
        std::string name = origName;
        if (name.rfind("The ", 0) == 0) {
            name.erase(0, 4);
            name += ", The";
        } else if (k % 2)
            name += " Inc.";
        for (char& c : name)
            c = static_cast<char>(k % 4 == 0 ? std::toupper(static_cast<unsigned char>(c)) : c);
        COPY_FIELD(dup->name, name.c_str());
        break;
    }
    case kSimilar:
        COPY_FIELD(dup->name, typo(origName, k).c_str());
        break;
    default: {
        std::string address = orig->address1;
        for (char& c : address)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        COPY_FIELD(dup->address1, (address + ".").c_str());
        COPY_FIELD(dup->zip, orig->zip);
        break;
    }
    }
}

// A near miss of orig, which must not be grouped with it.
void nearMiss(rec* miss, const rec* orig, uint64_t id, int kind, uint64_t k) {
    const std::string origName = orig->name;
    *miss = *orig;
    makeUnique(miss, id, tag('N', k).c_str());
    switch (kind) {
    case kOtherCity: {
        COPY_FIELD(miss->name, origName.c_str());
        std::string city = orig->city;
        city += " Heights";
        COPY_FIELD(miss->city, city.c_str());
        break;
    }
    case kOtherZip: {
        COPY_FIELD(miss->address1, orig->address1);
        char zip[11];
        std::snprintf(zip, sizeof zip, "%05u",
                      (static_cast<unsigned>(std::atoi(orig->zip)) + 1) % 100000);
        COPY_FIELD(miss->zip, zip);
        break;
    }
    default: {
        std::string name = origName;
        // Three letters of the token, none beside another, each moved
        // half the alphabet on: three edits whatever the letters were.
        for (size_t at = name.size() - 7; at < name.size() - 2; at += 2)
            name[at] = static_cast<char>('a' + (name[at] - 'a' + 13) % 26);
        COPY_FIELD(miss->name, name.c_str());
        break;
    }
    }
}

long peakKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Writes the database of the run: the base records made unique, then the
// planted duplicates and near misses of records spread over the list,
// each original used once. The original's contact names its partner.
bool writePlantedDatabase(long base, long planted, long misses) {
    namespace fs = std::filesystem;
    const std::string dir = bench::scratchRoot() + "/dedupe";
    fs::create_directories(dir);
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"}) {
        fs::copy_file(std::string(TOURBOOK_DATA_DIR) + "/" + name, dir + "/" + name,
                      fs::copy_options::overwrite_existing);
    }
    setDataDirectory(dir);
    if (!loadReferenceTables()) {
        std::fprintf(stderr, "cannot read the reference tables\n");
        return false;
    }
    gendata::generateDatabase(gendata::kDefaultSeed, base);
    std::vector<rec*> originals;
    uint64_t id = 0;
    for (rec* r = recordList; r; r = r->next, ++id) {
        makeUnique(r, id, tag('B', id).c_str());
        originals.push_back(r);
    }
    rec* tail = originals.back();
    gendata::TRandom random(7);
    const size_t stride = originals.size() / static_cast<size_t>(planted + misses);
    for (long k = 0; k < planted + misses; ++k) {
        rec* orig = originals[static_cast<size_t>(k) * stride +
                              random.below(static_cast<uint32_t>(stride))];
        rec* r = allocateRecord();
        if (k < planted) {
            plant(r, orig, id++, static_cast<int>(k % kKinds), static_cast<uint64_t>(k));
        } else {
            nearMiss(r, orig, id++, static_cast<int>(k % kMisses), static_cast<uint64_t>(k));
        }
        std::string contact = r->contact;
        contact += "=";
        contact += orig->contact;
        COPY_FIELD(orig->contact, contact.c_str());
        r->next = nullptr;
        tail->next = r;
        tail = r;
    }
    TFailure failure;
    if (writeDatabase(&failure) != 1) {
        std::fprintf(stderr, "%s\n", failure.describe().c_str());
        return false;
    }
    freeAllRecords();
    return true;
}

struct TTimes {
    double readSeconds = 1e9;
    double findSeconds = 1e9;
    double findCpuSeconds = 1e9; // of all threads: the work, however wide
    long peakKb = 0;
};

// The best of rounds of reading the file and finding the groups.
bool measure(int rounds, TTimes& times, std::vector<TDuplicateGroup>& groups) {
    TFailure failure;
    for (int round = 0; round < rounds; ++round) {
        freeAllRecords();
        auto t0 = bench::Clock::now();
        if (!readDatabase(&failure)) {
            std::fprintf(stderr, "%s\n", failure.describe().c_str());
            return false;
        }
        times.readSeconds = std::min(times.readSeconds, bench::seconds(bench::Clock::now() - t0));
        groups.clear();
        groups.shrink_to_fit();
        const long before = peakKilobytes("VmRSS:");
        resetPeak();
        t0 = bench::Clock::now();
        const double cpu0 = cpuSeconds();
        groups = findDuplicateGroups();
        times.findCpuSeconds = std::min(times.findCpuSeconds, cpuSeconds() - cpu0);
        times.findSeconds = std::min(times.findSeconds, bench::seconds(bench::Clock::now() - t0));
        times.peakKb = std::max(times.peakKb, peakKilobytes("VmHWM:") - before);
    }
    return true;
}

// How the groups meet the planted set, known by the records' contacts.
struct TScore {
    long records = 0;
    long found = 0;         // planted duplicates grouped with their original
    long missesGrouped = 0; // near misses in any group
    long right = 0;         // grouped records that are a planted pair, together
    size_t grouped = 0;
};

void tellNearMiss(const TDuplicateGroup& g) {
    std::printf("near miss grouped (%s):", duplicateReasonText(g.reasons).c_str());
    for (const rec* m : g.records)
        std::printf(" [%s, %s, %s, %s]", m->name, m->address1, m->city, m->zip);
    std::printf("\n");
}

TScore score(const std::vector<TDuplicateGroup>& groups) {
    TScore s;
    std::unordered_map<const rec*, size_t> groupOf;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const rec* r : groups[g].records)
            groupOf[r] = g;
    }
    std::map<std::string, const rec*> partners; // "D12" or "N12": its record
    std::map<std::string, const rec*> originalsOf;
    for (const rec* r = recordList; r; r = r->next, ++s.records) {
        const char* c = r->contact;
        if (const char* eq = std::strchr(c, '=')) {
            originalsOf[std::string(c, eq)] = r;
        } else if (c[0] == 'D' || c[0] == 'N') {
            partners[c] = r;
        }
    }
    auto together = [&](const rec* a, const rec* b) {
        const auto x = groupOf.find(a);
        const auto y = groupOf.find(b);
        return x != groupOf.end() && y != groupOf.end() && x->second == y->second;
    };
    for (const auto& [key, r] : partners) {
        const bool paired = together(r, originalsOf[key]);
        if (key[0] == 'D') {
            s.found += paired ? 1 : 0;
            s.right += paired ? 2 : 0;
        } else if (groupOf.count(r) && ++s.missesGrouped <= 3) {
            tellNearMiss(groups[groupOf[r]]);
        }
    }
    s.grouped = groupOf.size();
    return s;
}

// A hash of the groups in order, each by its records' places in the list
// and its reasons: two versions of the finder that agree print the same.
uint64_t digest(const std::vector<TDuplicateGroup>& groups) {
    std::unordered_map<const rec*, uint64_t> placeOf;
    uint64_t at = 0;
    for (const rec* r = recordList; r; r = r->next)
        placeOf[r] = at++;
    uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ULL; };
    for (const TDuplicateGroup& g : groups) {
        mix(0xFFFFFFFF00000000ULL | g.reasons);
        for (const rec* r : g.records)
            mix(placeOf[r]);
    }
    return h;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const long planted = count / 100;
    const long misses = count / 500;
    if (!writePlantedDatabase(count - planted - misses, planted, misses))
        return 1;
    TTimes times;
    std::vector<TDuplicateGroup> groups;
    if (!measure(rounds, times, groups))
        return 1;
    const TScore s = score(groups);
    const double storeMb = static_cast<double>(s.records) * sizeof(rec) / 1e6;
    const double peakMb = static_cast<double>(times.peakKb) / 1e3;
    std::printf("records %ld (planted duplicates %ld, near misses %ld), groups %zu\n", s.records,
                planted, misses, groups.size());
    std::printf("readDatabase %.3f s, finding all groups %.3f s: ratio %.2f (target at most 2)\n",
                times.readSeconds, times.findSeconds, times.findSeconds / times.readSeconds);
    std::printf("processor time of the finding %.3f s (%.0f ns a record)\n", times.findCpuSeconds,
                times.findCpuSeconds * 1e9 / static_cast<double>(s.records));
    std::printf("peak memory of the finding %.1f MB, record store %.1f MB: ratio %.2f (target at "
                "most 0.5)\n",
                peakMb, storeMb, peakMb / storeMb);
    std::printf("recall %.4f (%ld of %ld planted found), precision %.4f (%ld of %zu grouped "
                "records planted), near misses grouped %ld of %ld\n",
                static_cast<double>(s.found) / static_cast<double>(planted), s.found, planted,
                s.grouped ? static_cast<double>(s.right) / static_cast<double>(s.grouped) : 1.0,
                s.right, s.grouped, s.missesGrouped, misses);
    std::printf("groups digest %016" PRIx64 "\n", digest(groups));
    return 0;
}
