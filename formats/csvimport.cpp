// The CSV import of records: the rows checked, the duplicates found, the
// changes stored in the list and written.
#include "formats/csvimport.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "base/filebackup.h"
#include "base/numbertext.h"
#include "base/textreader.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/recordlist.h"
#include "datastore/referencetables.h"
#include "datastore/selectionmarker.h"
#include "datastore/sessionchanges.h"
#include "formats/csvexport.h"
#include "formats/importduplicates.h"
#include "formats/importrows.h"
#include "formats/importthreads.h"
#include "search/musictypes.h"

#include <optional>
#include <unordered_map>

using namespace csvimport;

namespace {

// Turns CSV text into changes to the record list and saves them. importCsvText settles the
// separator and defaults, maps the header, and has stageRows check the rows in parallel, each on
// its own. TImportRun then decides row by row in file order, since a row may duplicate or update
// what an earlier one made, and touches no record until store. There the updates and new records
// go into the list, then the journal, then the file, and are undone if the file cannot be written.
// previewCsvImport runs the same row checks but looks for no duplicates and stores nothing.
constexpr size_t kLargestFile = size_t(512) << 20;

// Links the new records (in file order) into recordList, whose records are
// given in list order, where the editor inserts them one after another:
// each before the first record that does not sort before it. On a list in
// name order that is one merge.
void insertAll(const std::vector<rec*>& added, const std::vector<rec*>& records) {
    if (added.empty())
        return;
    // The merge relies on a list already in name order. Any other list gets the records one at a
    // time, in file order.
    if (!recordsInNameOrder(records, machineThreads())) {
        for (rec* r : added)
            insertRecordInNameOrder(r);
        return;
    }
    mergeRecordsInNameOrder(added, records, machineThreads());
}

// Every record selected, in list order, as selectAll leaves them: the
// records are known, so each is linked on a thread without a walk.
void selectEvery(const std::vector<rec*>& records, const std::vector<rec*>& added) {
    // The new records must already be linked into the list, because each nextSelected is copied
    // from next.
    selectedRecordList = recordList;
    clearSelectionMarks();
    for (const std::vector<rec*>* list : {&records, &added}) {
        const std::vector<rec*>& v = *list;
        const size_t pieces = v.size() < 65536 ? 1 : machineThreads();
        onThreads(pieces, [&](size_t t) {
            // Neighbouring pieces share their bounds, so no record is missed or done twice: 10
            // records in 3 pieces give 0 to 3, 3 to 6 and 6 to 10.
            for (size_t i = v.size() * t / pieces; i < v.size() * (t + 1) / pieces; ++i)
                v[i]->nextSelected = v[i]->next;
        });
    }
}

int mappingFailure(TFailure* failure, const std::string& error) {
    TFailure why;
    why.kind = TFailureKind::NotUnderstood;
    why.step = "map the columns of";
    why.detail = error;
    why.message = error;
    return fail(failure, std::move(why));
}

// Text that is not valid UTF-8 is taken to be in the Windows character set.
std::string decoded(const std::string& text) {
    return validUtf8(text) ? text : windowsToUtf8(text.c_str(), text.size());
}

// The separator and the defaults of the options, checked: 0 with the
// reason when one cannot be taken.
int settleOptions(const TImportOptions& options, const std::string& text, char& separator,
                  TRowDefaults& defaults, std::string& error) {
    separator =
        options.separator ? options.separator : detectCsvSeparator(text.data(), text.size());
    // Only a separator given in the options is checked against the header; a detected one is used
    // as it is. The separator is already set when this fails, which lets the preview go on with
    // it.
    if (options.separator && !csvSeparatorFitsHeader(text.data(), text.size(), separator)) {
        error = std::string("the header row is not separated by ") + csvSeparatorName(separator) +
                " but by " + csvSeparatorName(detectCsvSeparator(text.data(), text.size()));
        return 0;
    }
    // Set before the names are checked, so that the preview still has them when a name is refused.
    defaults.typeOption = options.typeOption;
    defaults.musicOption = options.musicOption;
    if (!options.defaultType.empty()) {
        // The type names are matched in the Windows character set, so the UTF-8 option is
        // converted first. The error text quotes the option as it was given.
        const int type = matchBusinessType(utf8ToWindows(options.defaultType));
        if (type < 0) {
            error = "no business type is called \"" + options.defaultType + "\"";
            return 0;
        }
        // Takes the table's own spelling of the type, not the option's.
        defaults.businessType = businessTypes[type];
    }
    std::string unknown;
    if (!parseMusicTypeNames(options.defaultMusic, defaults.musicTypes, &unknown)) {
        error = "unknown music type \"" + unknown + "\"";
        return 0;
    }
    return 1;
}

} // namespace

std::string TImportResult::summary() const {
    return formatCount(added) + " added, " + formatCount(updated) + " updated, " +
           formatCount(rejected) + " rejected, " + formatCount(duplicates) + " duplicates";
}

namespace {

// Reads and checks every row on its own, on several threads.
TStagedRows stageRows(const std::vector<TCsvRow>& rows, const TImportMapping& mapping,
                      const TRowDefaults& defaults) {
    const size_t total = rows.size();
    // Below 4096 rows a single thread does the work.
    TStagedRows staged(total, total < 4096 ? 1 : machineThreads());
    // Each thread makes the rows of its stretch where it will use them.
    onThreads(staged.stretches(), [&](size_t t) {
        const auto [from, to] = staged.stretch(t);
        std::vector<TStaged>& part = staged.part(t);
        part.resize(to - from);
        for (size_t i = from; i < to; ++i) {
            TStaged& s = part[i - from];
            // Points into rows, which therefore must not grow or move while the staged rows are in
            // use.
            s.row = &rows[i];
            TRowValues values;
            s.reason = readRow(rows[i], mapping, values);
            // A row that cannot be read gets no identity, mask or entry. TImportRun::row rejects
            // it by its reason before it looks at any of those.
            if (!s.reason.empty())
                continue;
            settleRowTypes(values);
            prepareIdentity(s, values);
            // The identity and the mask have to be taken before overlay, which is given the values
            // to move from.
            s.mask = maskOf(values);
            overlay(s.asNew, std::move(values));
            // Kept apart from reason: a row that lacks what a new record needs may still update an
            // existing one.
            s.newProblem = newEntryProblem(s.asNew, defaults);
        }
    });
    return staged;
}

// Gives back the memory of the rows on several threads when the import is
// done with them.
struct TRowsRelease {
    // Its destructor does the work, so its place among the locals of importCsvText matters:
    // declared after rows and staged and before the run, it goes off once the run is gone and
    // while both containers still exist. Copying is ruled out because each copy would release the
    // rows again.
    std::vector<TCsvRow>& rows;
    TStagedRows& staged;
    TRowsRelease(std::vector<TCsvRow>& r, TStagedRows& s) : rows(r), staged(s) {}
    TRowsRelease(const TRowsRelease&) = delete;
    TRowsRelease& operator=(const TRowsRelease&) = delete;
    ~TRowsRelease() {
        onThreads(staged.stretches(), [&](size_t t) {
            // Swapping with an empty vector gives the memory back, where clear would usually keep
            // the capacity. The staged rows go before the CSV rows they point to.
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
        // Fills records_ and gives one entry per row, null where the database holds no duplicate.
        // The record list must not change between here and store, which relies on records_.
        inDatabase_ = firstDuplicates(staged_, records_);
        added_.reserve(staged_.size());
        addedIndex_.reserve(2 * staged_.size());
    }

    // Strictly one after another: each decision reads added_, addedIndex_ and updates_ as the
    // earlier rows left them.
    void run() {
        for (uint32_t i = 0; i < staged_.size(); ++i)
            row(i);
    }

    // An update to a row of the same file changes only its staged entry, but that row is in added_
    // already, so it needs no test of its own.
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
        // The fields are copied, so the result stays usable after the rows are released.
        result_.rejectedRows.push_back({s.row->line, reason, s.row->fields});
    }

    // The earlier row of the file, among those added, that s duplicates;
    // -1 when none.
    int earlierRow(const TStaged& s) const {
        int earlier = -1;
        forCandidates(addedIndex_, s.keys, [&](uint32_t k) {
            // The index yields positions in added_, not row numbers. If rows 0 and 2 were added
            // and row 1 rejected, k = 1 stands for row 2. Shared keys only make a candidate;
            // sameBusiness decides, and the first match is kept.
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
        // A record of the database takes precedence, and the file's earlier rows are then not
        // searched.
        const int earlier = existing ? -1 : earlierRow(s);
        if (existing || earlier >= 0) {
            duplicate(s, existing, earlier);
            return;
        }
        // Tested only after the search for duplicates, since an incomplete row is still good for
        // an update.
        if (!s.newProblem.empty()) {
            reject(s, s.newProblem);
            return;
        }
        // Must come before the push_back: the size of added_ is the position this row is about to
        // take. Rejected rows and duplicates never get here, so later rows are not compared with
        // them.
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
        // The index is noted before the entry is appended. A record has at most one entry in
        // updates_; store depends on this, as a second one would save the already changed record
        // as its previous state.
        updateOf_[existing] = updates_.size();
        updates_.emplace_back(existing, std::move(entry));
    }

    void duplicate(const TStaged& s, rec* existing, int earlier) {
        if (options_.update) {
            TRecordEntry entry = current(existing, earlier);
            // Only the fields in the row's mask are laid over the entry; the others keep their
            // values.
            overlayRow(entry, s.asNew, s.mask);
            // The merged entry is checked, not the row alone. When it is refused, the record or
            // earlier row keeps the state it had before this row.
            if (std::string problem = entryProblem(entry, !existing); !problem.empty()) {
                reject(s, problem);
                return;
            }
            update(existing, earlier, std::move(entry));
            ++result_.updated;
            return;
        }
        // Without updating, a row that could not have become a record counts as rejected, not as a
        // duplicate.
        if (!s.newProblem.empty()) {
            reject(s, s.newProblem);
            return;
        }
        ++result_.duplicates;
        std::string of;
        if (existing) {
            // Names are held in the Windows character set, while the texts of the result are
            // UTF-8.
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
    // Maps a record to its position in updates_, which stays valid when the vector grows, as a
    // pointer to the entry would not.
    std::unordered_map<const rec*, size_t> updateOf_;
};

// Must run after the records have been changed and filled, because it copies their present
// contents as the state after the import. previous[k] belongs to updates_[k].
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
        // The whole record is copied before it changes; the journal and the way back after a
        // failed write both use this copy.
        previous.push_back(*r);
        changeRecord(entry, r);
    }
    std::vector<rec*> made(added_.size());
    if (!added_.empty()) {
        // One block holds all the new records, so each thread can fill its own stretch without
        // locking. made keeps them in file order.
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
    // Both marks are taken before noteImport, so that dropping what follows them removes just this
    // import's changes.
    const size_t unsavedBefore = unsavedChanges().size();
    noteImport(previous, made);
    std::optional<parallel::TJob<int>> dropOld;
    // The database is saved only if the backup succeeded; otherwise the file is not written at
    // all.
    const bool written = keepBackup(dataFilePath(kDatabaseFileName),
                                    dataFilePath(kDatabaseBackupName), failure, dropOld) &&
                         saveDatabase(failure);
    // Waits for the job that keepBackup may have started, whether or not the save succeeded.
    if (dropOld)
        dropOld->get();
    if (!written) {
        dropChangesAfter(journalAt, unsavedBefore);
        removeRecords(made);
        for (size_t k = 0; k < updates_.size(); ++k) {
            rec* r = updates_[k].first;
            rec old = previous[k];
            // Only the contents go back. The links in the copy date from before the new records
            // were merged in and taken out again, so the present ones are kept.
            old.next = r->next;
            old.nextSelected = r->nextSelected;
            *r = old;
        }
    }
    // The editor's lookups and the selection follow the list.
    prepareRecordLookups();
    // After a failed write the new records are no longer in the list and must not be selected.
    selectEvery(records_, written ? made : std::vector<rec*>{});
    result_.written = written;
    return written ? 1 : 0;
}

} // namespace

// Returns 1 when the import ran through, also when it was a dry run or found nothing to change,
// and 0 on failure. Once the rows have been decided, the result keeps its counts and row lists
// even if storing fails.
int importCsvText(const std::string& raw, const TImportOptions& options, TImportResult& result,
                  TFailure* failure) {
    result = TImportResult{};
    // Valid UTF-8 is read where it stands.
    const bool utf8 = validUtf8(raw);
    const std::string converted = utf8 ? std::string() : windowsToUtf8(raw.c_str(), raw.size());
    const std::string& text = utf8 ? raw : converted;
    TRowDefaults defaults;
    std::string error;
    if (!settleOptions(options, text, result.separator, defaults, error))
        return mappingFailure(failure, error);
    TCsvReader reader(text.data(), text.size());
    reader.setSeparator(result.separator);
    TCsvRow header;
    if (!reader.next(header))
        return mappingFailure(failure, "the file holds no header row");
    if (!header.error.empty())
        return mappingFailure(failure, "the header row cannot be read: " + header.error);
    if (!mapColumns(header.fields, options.choices, result.mapping, &error))
        return mappingFailure(failure, error);

    // The reader already stands behind the header, so these are the data rows only.
    std::vector<TCsvRow> rows = readRows(reader, text);
    TStagedRows staged = stageRows(rows, result.mapping, defaults);
    const TRowsRelease release(rows, staged);
    TImportRun run(options, result, staged);
    run.run();
    // Called with the decisions complete and nothing stored yet, even when there is nothing to
    // change, but not in a dry run. A false answer ends the import with the records untouched.
    if (!options.dryRun && options.beforeStore && !options.beforeStore(result, failure))
        return 0;
    // With nothing to change, neither the backup nor the database file is written.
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
    TImportOptions options;
    options.choices = choices;
    return previewCsvImport(path, options, rows, preview, failure);
}

// Returns 0 only when the file cannot be read; a missing header or a bad mapping gives 1, with the
// reason in mappingError. As no duplicates are looked for, a row shown with a reason may still
// serve as an update in the import.
int previewCsvImport(const std::string& path, const TImportOptions& options, size_t rows,
                     TImportPreview& preview, TFailure* failure) {
    preview = TImportPreview{};
    std::string raw;
    if (!readWholeFile(path.c_str(), kLargestFile, raw, failure))
        return 0;
    const std::string text = decoded(raw);
    TRowDefaults defaults;
    std::string optionsError;
    // The rows are still shown with what can be taken of the options.
    if (!settleOptions(options, text, preview.separator, defaults, optionsError) &&
        !options.separator) {
        preview.separator = detectCsvSeparator(text.data(), text.size());
    }
    TCsvReader reader(text.data(), text.size());
    reader.setSeparator(preview.separator);
    TCsvRow header;
    if (!reader.next(header)) {
        preview.mappingError = "the file holds no header row";
        return 1;
    }
    if (!mapColumns(header.fields, options.choices, preview.mapping, &preview.mappingError)) {
        // The columns are still shown, each as its header maps it.
        preview.mapping.columns = header.fields;
        // Makes fields as long as columns: entries already mapped stay, and missing ones are
        // filled with None.
        preview.mapping.fields.resize(header.fields.size(), TImportField::None);
    }
    if (!optionsError.empty())
        preview.mappingError = optionsError;
    // The count is tested before the next row is read, so asking for 0 rows gives the columns
    // alone.
    for (TCsvRow row; preview.rows.size() < rows && reader.next(row);) {
        TRowValues values;
        std::string reason = readRow(row, preview.mapping, values);
        if (reason.empty()) {
            settleRowTypes(values);
            TRecordEntry entry;
            overlay(entry, values);
            reason = newEntryProblem(entry, defaults);
        }
        preview.rows.push_back(row);
        // Added for each row, empty when it has no problem, so that rows and reasons keep matching
        // positions.
        preview.reasons.push_back(reason);
    }
    return 1;
}

// Puts the line number and the reason in front of the row's own fields. A row with too few or too
// many fields is written with just those it had, and without rejected rows the file holds only the
// header.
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
