// The panel in which the user decides the conflicts of a merge.
#include "editor/mergepanel.h"

#include "datastore/referencetables.h"
#include "resources/mergeids.h"

#include <string>

namespace {

// The table's columns: the record, as elsewhere, as in this session, and
// the side kept.
constexpr int kColumnKeep = 3;

const char* const kMine = "mine";
const char* const kTheirs = "theirs";
const char* const kDeleted = "deleted";

void appendPart(std::string& line, const char* text) {
    if (!text || !*text)
        return;
    if (!line.empty())
        line += ", ";
    line += text;
}

} // namespace

TMergeChangesPanelDlg::TMergeChangesPanelDlg(TWindow* parent, const char* resourceName,
                                             const std::vector<TReplayConflict>& conflicts,
                                             std::vector<bool>& keepMine)
    : TDialog(parent, resourceName), conflicts_(conflicts), keepMine_(keepMine),
      table_(this, kMergeConflictTable) {
    keepMine_.assign(conflicts_.size(), true);
    onClick(kMergeKeepMineButton, &TMergeChangesPanelDlg::keepMine);
    onClick(kMergeKeepTheirsButton, &TMergeChangesPanelDlg::keepTheirs);
}

std::string TMergeChangesPanelDlg::describe(const rec* r) {
    if (!r)
        return kDeleted;
    std::string line;
    appendPart(line, r->name);
    appendPart(line, r->address1);
    appendPart(line, r->address2);
    std::string place = r->city;
    if (r->state >= 0 && r->state < kNumStates) {
        place += place.empty() ? "" : " ";
        place += abbr[r->state];
    }
    if (r->zip[0]) {
        place += place.empty() ? "" : " ";
        place += r->zip;
    }
    appendPart(line, place.c_str());
    if (r->phoneArea[0] || r->phonePrefix[0] || r->phoneNumber[0]) {
        const std::string phone = std::string("(") + r->phoneArea + ") " + r->phonePrefix + "-" +
                                  r->phoneNumber;
        appendPart(line, phone.c_str());
    }
    appendPart(line, r->contact);
    return line;
}

void TMergeChangesPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    table_.SetColumns({"Record", "Elsewhere", "This session", "Keep"});
    for (size_t i = 0; i < conflicts_.size(); ++i) {
        const TReplayConflict& c = conflicts_[i];
        const rec* mine = c.mine.kind == TChangeKind::Delete ? nullptr : &c.mine.after;
        table_.AddRow({c.mine.before.name, describe(c.theirs), describe(mine),
                       keepMine_[i] ? kMine : kTheirs});
    }
    table_.FitColumns();
    if (!conflicts_.empty())
        table_.SetSelIndex(0);
}

void TMergeChangesPanelDlg::showChoice(int row) {
    table_.SetCell(row, kColumnKeep, keepMine_[static_cast<size_t>(row)] ? kMine : kTheirs);
}

void TMergeChangesPanelDlg::choose(bool mine) {
    const int row = table_.GetSelIndex();
    if (row < 0 || static_cast<size_t>(row) >= keepMine_.size())
        return;
    keepMine_[static_cast<size_t>(row)] = mine;
    showChoice(row);
    // On to the next conflict, so that the keyboard decides them in turn.
    if (static_cast<size_t>(row) + 1 < keepMine_.size())
        table_.SetSelIndex(row + 1);
}

void TMergeChangesPanelDlg::keepMine() {
    choose(true);
}

void TMergeChangesPanelDlg::keepTheirs() {
    choose(false);
}
