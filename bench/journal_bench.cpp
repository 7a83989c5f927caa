// The journal of edits at 1,000,000 records: one change noted (the record
// changed in place, its entry appended and flushed to disk) against
// readDatabase of the same records, and a merge of 100 changes of this
// session onto the file that another program changed meanwhile (read again,
// replayed, saved) against readDatabase plus saveDatabase. Prints both
// ratios; exits 3 when one misses its target (0.02 and 2).
//
// The journal lives where the user's state folder would be: on a disk, not
// in memory, so that its flush costs what it costs the user
// (TOURBOOK_BENCH_STATE names another folder).
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/journal.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/sessionchanges.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 1000000;
constexpr int kChanges = 100;
constexpr double kAppendTarget = 0.02;
constexpr double kMergeTarget = 2.0;
constexpr int kRuns = 7;
constexpr int kAppends = 200;

// The record at position i of recordList.
rec* recordAt(long i) {
    rec* r = recordList;
    for (; r && i > 0; --i)
        r = r->next;
    return r;
}

// Changes the city of r and notes it, as a SAVE in the editor does.
void changeCity(rec* r, const char* city) {
    const rec before = *r;
    rec after = *r;
    COPY_FIELD(after.city, city);
    replaceRecordFields(r, after);
    noteChanged(before, r);
}

// 100 changes of this session: changed cities, records added and deleted,
// spread over the list.
void makeSessionChanges() {
    prepareRecordLookups();
    for (int k = 0; k < kChanges; ++k) {
        rec* r = recordAt(static_cast<long>(k) * (kRecords / kChanges) + 7);
        if (k % 4 == 1) {
            rec* added = allocateRecord();
            *added = *r;
            COPY_FIELD(added->name, ("Session Added " + std::to_string(k)).c_str());
            insertRecordInNameOrder(added);
            noteAdded(added);
        } else if (k % 4 == 3) {
            const rec before = *r;
            deleteRecordFromList(r);
            noteDeleted(before);
        } else {
            changeCity(r, "Session City");
        }
    }
}

} // namespace

using bench::check;

int main() {
    const std::string source = bench::databaseDirectory(kRecords);
    const char* stateSetting = std::getenv("TOURBOOK_BENCH_STATE");
    const std::string state =
        stateSetting ? stateSetting : fs::temp_directory_path().string() + "/tourbook-bench-state";
    fs::create_directories(state);
    const std::string dir = bench::scratchRoot() + "/journal";
    fs::create_directories(dir);
    for (const char* name :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk", "data.tbk"})
        fs::copy_file(source + "/" + name, dir + "/" + name, fs::copy_options::overwrite_existing);
    setDataDirectory(dir);
    check(loadReferenceTables() == 1, "loading the reference tables");

    // The other program's file: 100 other records with another contact.
    check(readDatabase() == 1, "readDatabase");
    for (int k = 0; k < kChanges; ++k) {
        rec* r = recordAt(static_cast<long>(k) * (kRecords / kChanges) + 500);
        COPY_FIELD(r->contact, "Changed Elsewhere");
    }
    check(writeDatabase() == 1, "writing the other program's file");
    fs::rename(dir + "/data.tbk", dir + "/theirs.tbk");
    fs::copy_file(source + "/data.tbk", dir + "/data.tbk", fs::copy_options::overwrite_existing);

    const std::string database = dataFilePath(kDatabaseFileName);
    std::vector<double> loads, appends, merges, baselines;
    for (int run = 0; run < kRuns; ++run) {
        fs::copy_file(source + "/data.tbk", dir + "/data.tbk",
                      fs::copy_options::overwrite_existing);
        auto start = bench::Clock::now();
        check(readDatabase() == 1, "readDatabase");
        const double load = bench::seconds(bench::Clock::now() - start);
        loads.push_back(load);
        rememberDatabaseFile();
        check(openSessionJournal(database, state) == 1, "opening the journal");

        // One change noted, many times over: the mean of one.
        prepareRecordLookups();
        rec* r = recordAt(kRecords / 2);
        start = bench::Clock::now();
        for (int k = 0; k < kAppends; ++k)
            changeCity(r, k % 2 ? "Odd City" : "Even City");
        appends.push_back(bench::seconds(bench::Clock::now() - start) / kAppends);
        check(saveDatabase() == 1, "saving");

        // The merge: this session's changes, the other program's file.
        makeSessionChanges();
        fs::copy_file(dir + "/theirs.tbk", dir + "/data.tbk", fs::copy_options::overwrite_existing);
        start = bench::Clock::now();
        check(mergeChangedDatabase(nullptr) == TMergeResult::Merged, "the merge");
        check(saveDatabase() == 1, "writing the merged records");
        merges.push_back(bench::seconds(bench::Clock::now() - start));

        // A save as the program makes it: the file written, its identity taken.
        markDatabaseChanged();
        start = bench::Clock::now();
        check(saveDatabase() == 1, "saveDatabase");
        baselines.push_back(load + bench::seconds(bench::Clock::now() - start));
        closeSessionJournal();
    }
    const double load = bench::median(loads), append = bench::median(appends);
    const double merge = bench::median(merges), baseline = bench::median(baselines);
    const double appendRatio = append / load, mergeRatio = merge / baseline;
    std::printf("journal in %s\n", state.c_str());
    std::printf("one change noted %.3f ms, readDatabase %.2f ms, ratio %.4f, target %.2f %s\n",
                append * 1e3, load * 1e3, appendRatio, kAppendTarget,
                appendRatio <= kAppendTarget ? "met" : "MISSED");
    std::printf(
        "merge of %d changes %.2f ms, readDatabase + saveDatabase %.2f ms, ratio %.3f, target "
        "%.1f %s\n",
        kChanges, merge * 1e3, baseline * 1e3, mergeRatio, kMergeTarget,
        mergeRatio <= kMergeTarget ? "met" : "MISSED");
    fs::remove_all(state);
    freeAllRecords();
    return appendRatio <= kAppendTarget && mergeRatio <= kMergeTarget ? 0 : 3;
}
