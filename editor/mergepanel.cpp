// The panel in which the user decides the conflicts of a merge.
#include "editor/mergepanel.h"

#include "formats/duplicatemerge.h"
#include "resources/mergeids.h"

#include <string>

namespace {

// The table's columns: the record, the side kept, then the record as
// elsewhere and as in this session, in the fields where they differ.
constexpr int kColumnKeep = 1;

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

// City, state and ZIP on one line, as an address ends.
std::string placeOf(const rec& r) {
    std::string place = r.city;
    for (const std::string& part : {mergeFieldText(r, kMergeState), std::string(r.zip)}) {
        if (part.empty())
            continue;
        if (!place.empty())
            place += " ";
        place += part;
    }
    return place;
}

// The fields a conflict is told by, with the label the table gives each.
struct TLabelledField {
    const char* label;
    TMergeField field;
};
const TLabelledField kComparedFields[] = {
    {"Name", kMergeName},        {"Type", kMergeBusinessType},
    {"Address", kMergeAddress1}, {"Address 2", kMergeAddress2},
    {"City", kMergeCity},        {"State", kMergeState},
    {"ZIP", kMergeZip},          {"Phone", kMergePhone},
    {"FAX", kMergeFax},          {"Contact", kMergeContact},
};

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
    appendPart(line, placeOf(*r).c_str());
    appendPart(line, mergeFieldText(*r, kMergePhone).c_str());
    appendPart(line, r->contact);
    return line;
}

std::string TMergeChangesPanelDlg::describeDifference(const rec* r, const rec* other) {
    if (!r || !other)
        return describe(r);
    // The fields in which the two differ, each with its name.
    std::string line;
    auto part = [&line](const char* label, const std::string& mine, const std::string& theirs) {
        if (mine == theirs)
            return;
        const std::string text = std::string(label) + ": " + (mine.empty() ? "(empty)" : mine);
        appendPart(line, text.c_str());
    };
    for (const TLabelledField& f : kComparedFields)
        part(f.label, mergeFieldText(*r, f.field), mergeFieldText(*other, f.field));
    part("Music types", std::to_string(r->musicTypes), std::to_string(other->musicTypes));
    return line.empty() ? describe(r) : line;
}

void TMergeChangesPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    table_.SetColumns({"Record", "Keep", "Elsewhere", "This session"});
    for (size_t i = 0; i < conflicts_.size(); ++i) {
        const TReplayConflict& c = conflicts_[i];
        const rec* mine = c.mine.kind == TChangeKind::Delete ? nullptr : &c.mine.after;
        table_.AddRow({c.mine.before.name, keepMine_[i] ? kMine : kTheirs,
                       describeDifference(c.theirs, mine), describeDifference(mine, c.theirs)});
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
