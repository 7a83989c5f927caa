// The panel in which the user merges groups of likely duplicates.
#include "editor/duplicatespanel.h"

#include "base/host.h"
#include "datastore/recordedit.h"
#include "datastore/sessionchanges.h"
#include "editor/databasesave.h"
#include "editor/editpanel.h"
#include "resources/duplicateids.h"
#include "wizard/mtypespanel.h"

#include <string>

namespace {

const char* const kMusicTypesResource = "MusicTypesPanel";
const char* const kAllRecordsChoice = "All records";

// The columns of the field table before the records'.
constexpr int kColumnFrom = 1;
constexpr int kColumnMerged = 2;
constexpr int kRecordColumns = 3;

// Counts from 1 for the user: index 0 reads "Record 1".
std::string recordLabel(size_t index) {
    return "Record " + std::to_string(index + 1);
}

std::string namesOf(const TDuplicateGroup& group) {
    std::string names;
    for (const rec* r : group.records) {
        if (!names.empty())
            names += " / ";
        names += r->name;
    }
    return names;
}

// A source is either a position in the group or the marker kAllRecords, which must be tested first
// because it is no position that recordLabel could number.
std::string sourceLabel(const TDuplicateMerge& merge, TMergeField field) {
    const size_t from = merge.source(field);
    return from == TDuplicateMerge::kAllRecords ? kAllRecordsChoice : recordLabel(from);
}

} // namespace

TDuplicatesPanelDlg::TDuplicatesPanelDlg(TWindow* parent, const char* resourceName,
                                         bool* deletedRecords, const std::string& dismissedPath)
    : TDialog(parent, resourceName), groupTable_(this, kDupGroupTable),
      fieldTable_(this, kDupFieldTable), keep_(this, kDupKeepCombo), value_(this, kDupValueCombo),
      status_(this, kDupStatus), musicTypes_(this, kDupMusicTypesButton),
      merge_button_(this, kDupMergeButton), notDuplicates_(this, kDupNotDuplicatesButton),
      skip_(this, kDupSkipButton), dismissed_(dismissedPath), deletedRecords_(deletedRecords) {
    onClick(kDupMergeButton, &TDuplicatesPanelDlg::merge);
    onClick(kDupNotDuplicatesButton, &TDuplicatesPanelDlg::notDuplicates);
    onClick(kDupSkipButton, &TDuplicatesPanelDlg::skip);
    onClick(kDupCloseButton, &TDuplicatesPanelDlg::close);
    onClick(kDupMusicTypesButton, &TDuplicatesPanelDlg::setMusicTypes);
    // These handlers get the control's message and check its code themselves, since a table or
    // combo box can report more than a new selection.
    bind(kDupGroupTable, &TDuplicatesPanelDlg::groupChosen);
    bind(kDupFieldTable, &TDuplicatesPanelDlg::fieldChosen);
    bind(kDupKeepCombo, &TDuplicatesPanelDlg::keepChosen);
    bind(kDupValueCombo, &TDuplicatesPanelDlg::valueChosen);
}

// deleted_ stays set even when every merge was undone, so the selection is then reset as well. The
// bool behind deletedRecords_ is written here, so it must outlive the panel.
TDuplicatesPanelDlg::~TDuplicatesPanelDlg() {
    // The chain of the last search may still pass through a deleted record.
    if (deleted_) {
        selectAll();
        if (deletedRecords_)
            *deletedRecords_ = true;
    }
}

void TDuplicatesPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    groupTable_.SetColumns({"Records", "Reasons", "Names"});
    // Before the first save, the file on disk is the one this program read.
    if (!databaseFileRemembered())
        rememberDatabaseFile();
    // A failed load does not stop the panel: the reason goes in front of the first status text and
    // the search runs all the same.
    TFailure failure;
    std::string lead;
    if (!dismissed_.load(&failure))
        lead = "The dismissed groups could not be read: " + failure.describe() + ".";
    // Comes after the load, because the search result is filtered through dismissed_, and before
    // showStatus, which reads groups_ and current_.
    findGroups(0);
    showStatus(lead);
    onKeys(kUndoKeys, &TDuplicatesPanelDlg::undo);
    onKeys(kRedoKeys, &TDuplicatesPanelDlg::redo);
    onKeys(kRedoOtherKeys, &TDuplicatesPanelDlg::redo);
}

void TDuplicatesPanelDlg::findGroups(int index) {
    {
        // The inner block ends the wait cursor before the tables are filled.
        TWaitCursor wait;
        groups_ = dismissed_.without(findDuplicateGroups());
    }
    fillGroups();
    // Keeps the place in the list where it can: index 5 with three groups left shows group 2, the
    // last. With no group left this gives -1, which showGroup takes as none.
    showGroup(std::min(index, static_cast<int>(groups_.size()) - 1));
}

// Rows are added in the order of groups_, so a row number is also an index into groups_;
// groupChosen relies on that.
void TDuplicatesPanelDlg::fillGroups() {
    groupTable_.ClearRows();
    for (const TDuplicateGroup& g : groups_) {
        groupTable_.AddRow(
            {std::to_string(g.records.size()), duplicateReasonText(g.reasons), namesOf(g)});
    }
    groupTable_.FitColumns();
}

void TDuplicatesPanelDlg::showGroup(int index) {
    // Set before the row is selected below, so that a selection notice for that row finds it
    // already current and groupChosen does nothing.
    current_ = index;
    merge_.reset();
    keep_.ClearList();
    if (index >= 0 && index < static_cast<int>(groups_.size())) {
        // A new merge starts with its own defaults: picks made for a group are lost once another
        // one is shown.
        merge_ = std::make_unique<TDuplicateMerge>(groups_[static_cast<size_t>(index)]);
        groupTable_.SetSelIndex(index);
        for (size_t i = 0; i < merge_->size(); ++i) {
            const std::string label = recordLabel(i) + ": " + merge_->group().records[i]->name;
            keep_.AddString(label.c_str());
        }
        keep_.SetSelIndex(0);
    }
    fillFields();
    updateButtons();
}

void TDuplicatesPanelDlg::fillFields() {
    // Read before the table is rebuilt and selected again at the end, so a pick in a combo box
    // leaves the user on the same field. -1, no row chosen yet, becomes row 0.
    const int row = fieldTable_.GetSelIndex();
    std::vector<std::string> headers = {"Field", "From", "Merged"};
    if (merge_) {
        for (size_t i = 0; i < merge_->size(); ++i)
            headers.push_back(recordLabel(i) + (i == merge_->kept() ? " (kept)" : ""));
    }
    fieldTable_.SetColumns(headers);
    if (merge_) {
        const rec merged = merge_->merged();
        // One row per field in enum order: showValueChoice and valueChosen cast the row number
        // straight back to TMergeField.
        for (int f = 0; f < kMergeFieldCount; ++f) {
            const auto field = static_cast<TMergeField>(f);
            std::vector<std::string> cells = {mergeFieldName(field), sourceLabel(*merge_, field),
                                              mergeFieldText(merged, field)};
            for (const rec* r : merge_->group().records)
                cells.push_back(mergeFieldText(*r, field));
            fieldTable_.AddRow(cells);
        }
        fieldTable_.SetSelIndex(row >= 0 ? row : 0);
    }
    fieldTable_.FitColumns();
    showValueChoice();
}

void TDuplicatesPanelDlg::showValueChoice() {
    value_.ClearList();
    const int row = fieldTable_.GetSelIndex();
    if (!merge_ || row < 0)
        return;
    const auto field = static_cast<TMergeField>(row);
    for (size_t i = 0; i < merge_->size(); ++i)
        value_.AddString(recordLabel(i).c_str());
    // The extra choice comes after the records: in a group of three, entries 0 to 2 are records
    // and entry 3 means all of them. valueChosen maps it back the same way.
    if (field == kMergeMusicTypes)
        value_.AddString(kAllRecordsChoice);
    const size_t from = merge_->source(field);
    value_.SetSelIndex(from == TDuplicateMerge::kAllRecords ? static_cast<int>(merge_->size())
                                                            : static_cast<int>(from));
}

void TDuplicatesPanelDlg::showStatus(const std::string& lead) {
    std::string text = lead;
    if (!text.empty())
        text += " ";
    if (groups_.empty()) {
        text += "No likely duplicates are left.";
    } else {
        text +=
            "Group " + std::to_string(current_ + 1) + " of " + std::to_string(groups_.size()) + ".";
    }
    status_.SetText(text);
}

void TDuplicatesPanelDlg::updateButtons() {
    // CLOSE is not in the list and the undo keys are not affected, so both still work when no
    // group is left.
    const bool any = merge_ != nullptr;
    for (TControl* c :
         {static_cast<TControl*>(&merge_button_), static_cast<TControl*>(&skip_),
          static_cast<TControl*>(&notDuplicates_), static_cast<TControl*>(&musicTypes_),
          static_cast<TControl*>(&keep_), static_cast<TControl*>(&value_)})
        c->EnableWindow(any);
}

void TDuplicatesPanelDlg::groupChosen(TMessage& msg) {
    if (msg.code != LBN_SELCHANGE)
        return;
    const int row = groupTable_.GetSelIndex();
    // Choosing the current row again must not rebuild the merge, which would drop the picks made
    // so far.
    if (row >= 0 && row != current_) {
        showGroup(row);
        showStatus();
    }
}

void TDuplicatesPanelDlg::fieldChosen(TMessage& msg) {
    if (msg.code == LBN_SELCHANGE)
        showValueChoice();
}

void TDuplicatesPanelDlg::keepChosen(TMessage& msg) {
    if (msg.code != CBN_SELCHANGE || !merge_)
        return;
    const int index = keep_.GetSelIndex();
    if (index >= 0)
        merge_->keep(static_cast<size_t>(index));
    // The "(kept)" heading, the sources and the merged values can all depend on the kept record,
    // so the whole table is filled again.
    fillFields();
}

void TDuplicatesPanelDlg::valueChosen(TMessage& msg) {
    const int row = fieldTable_.GetSelIndex();
    if (msg.code != CBN_SELCHANGE || !merge_ || row < 0)
        return;
    const int index = value_.GetSelIndex();
    if (index < 0)
        return;
    // An index past the last record can only be the "All records" entry.
    const size_t from = static_cast<size_t>(index) < merge_->size() ? static_cast<size_t>(index)
                                                                    : TDuplicateMerge::kAllRecords;
    merge_->take(static_cast<TMergeField>(row), from);
    fillFields();
}

void TDuplicatesPanelDlg::setMusicTypes() {
    if (!merge_)
        return;
    // Starts from the merged value, so the dialog shows what the picks so far have given.
    int32_t set = merge_->merged().musicTypes;
    ExecDialog(new TMusicTypesPanelDlg(this, kMusicTypesResource, set));
    merge_->setMusicTypes(set);
    fillFields();
}

void TDuplicatesPanelDlg::merge() {
    if (!merge_)
        return;
    const size_t count = merge_->size();
    const rec* kept = merge_->apply();
    // Copied now, for the status text is built only after the new search.
    const std::string name = kept->name;
    // The merge still refers to records that apply has deleted, so it is dropped before anything
    // is shown again.
    merge_.reset();
    deleted_ = true;
    ++merges_;
    // A new merge ends the redo of earlier ones: after two merges and one undo the counts are 1
    // and 1, and another merge makes them 2 and 0.
    undone_ = 0;
    tellJournalTrouble();
    findGroups(current_);
    showStatus("Merged " + std::to_string(count) + " records into " + name + ".");
}

void TDuplicatesPanelDlg::notDuplicates() {
    if (!merge_)
        return;
    TFailure failure;
    std::string lead = "Dismissed as not duplicates.";
    if (!dismissed_.dismiss(groups_[static_cast<size_t>(current_)], &failure))
        lead = "Dismissed for this session only: " + failure.describe() + ".";
    const int at = current_;
    // Only after dismiss, which reads this entry. No record changed, so the list is shortened
    // without a new search.
    groups_.erase(groups_.begin() + at);
    fillGroups();
    showGroup(std::min(at, static_cast<int>(groups_.size()) - 1));
    showStatus(lead);
}

void TDuplicatesPanelDlg::skip() {
    if (groups_.empty())
        return;
    // Wraps around: from the last of four groups, (3 + 1) % 4 gives 0. The check above keeps the
    // divisor from being zero.
    showGroup((current_ + 1) % static_cast<int>(groups_.size()));
    showStatus();
}

void TDuplicatesPanelDlg::close() {
    CloseWindow(kDupCloseButton);
}

void TDuplicatesPanelDlg::undo() {
    bool done = false;
    // merges_ keeps Ctrl+Z from reaching back to changes stored before the panel opened; canUndo
    // alone would allow them.
    if (merges_ == 0 || !canUndo())
        return;
    undoChange(done);
    // The counts move only when the change was really undone, so they stay in step with the
    // session's changes.
    if (!done)
        return;
    --merges_;
    ++undone_;
    markDatabaseChanged();
    tellJournalTrouble();
    // After the last group was merged current_ is -1, and passing that on would show nothing
    // although the undo may have brought the group back.
    findGroups(current_ < 0 ? 0 : current_);
    showStatus("The merge is undone.");
}

void TDuplicatesPanelDlg::redo() {
    bool done = false;
    // Mirrors undo: only merges taken back in this panel are made again, and each moves from
    // undone_ to merges_, so it can be undone once more.
    if (undone_ == 0 || !canRedo())
        return;
    redoChange(done);
    if (!done)
        return;
    --undone_;
    ++merges_;
    markDatabaseChanged();
    tellJournalTrouble();
    findGroups(current_ < 0 ? 0 : current_);
    showStatus("The merge is made again.");
}
