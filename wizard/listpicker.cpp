// The list-picker form shared by five panels of the search wizard.
#include "wizard/listpicker.h"

#include "base/parallel.h"
#include "search/searchparameters.h"
#include "wizard/countsoption.h"
#include "wizard/wizardmessages.h"

#include <unordered_set>
#include <utility>

namespace {

// How many items of list hold exactly text (case included), up to limit.
// Items equal without regard to case stand together, just before the place
// text would be inserted.
int exactCopies(const TSortedStringList& list, std::string_view text, int limit) {
    int copies = 0;
    for (int i = list.insertionIndex(text) - 1;
         i >= 0 && TSortedStringList::compare(list.at(i), text) == 0; --i) {
        if (list.at(i) == text && ++copies == limit)
            break;
    }
    return copies;
}

// The sum of counts over the distinct texts of list: a text the list holds
// more than once keeps its records once.
int64_t sumOfDistinct(const TSortedStringList& list, const TEntryCounts& counts) {
    int64_t sum = 0;
    const int size = list.size();
    for (int start = 0; start < size;) {
        int end = start + 1;
        while (end < size && TSortedStringList::compare(list.at(end), list.at(start)) == 0)
            ++end;
        if (end - start == 1) {
            sum += counts.of(list.at(start));
        } else {
            std::unordered_set<std::string_view> seen;
            for (int i = start; i < end; ++i) {
                if (seen.insert(list.at(i)).second)
                    sum += counts.of(list.at(i));
            }
        }
        start = end;
    }
    return sum;
}

} // namespace

TListPickerDlg::TListPickerDlg(TWindow* parent, const char* resourceName,
                               const char* emptyChoiceError)
    : TDialog(parent, resourceName), available(this, kAvailableList), selected(this, kSelectedList),
      emptyChoiceError_(emptyChoiceError) {}

TListPickerDlg::~TListPickerDlg() = default;

void TListPickerDlg::SetupWindow() {
    TDialog::SetupWindow();
    if (!showRecordCounts()) {
        available.AddStrings(choices());
        return;
    }
    // The counts only read the records, as the values offered do. Both
    // walk the selection on every thread, so on a panel that chooses from
    // the selection the counts are made once the values are, while the
    // list sorts and fills. The business types panel counts on its own
    // thread, first its entries, which gives the number of all records.
    const bool onHelper = choosesFromSelection();
    if (choicesFromCounts()) {
        parallel::TJob<int32_t> all(allRecordsCount, onHelper);
        TEntryCounts counted = countEntries();
        available.AddStrings(choicesFrom(counted));
        showCounts(std::move(counted), all.get());
        return;
    }
    parallel::TJob<int32_t> all(allRecordsCount, onHelper);
    TStringBlock values = choices();
    parallel::TJob<TEntryCounts> entries([this] { return countEntries(); }, onHelper);
    available.AddStrings(std::move(values));
    TEntryCounts counted = entries.get();
    showCounts(std::move(counted), all.get());
}

void TListPickerDlg::showCounts(TEntryCounts counted, int32_t all) {
    counts_ = std::make_unique<TEntryCounts>(std::move(counted));
    allRecords_ = all;
    entriesOfCounts_ = true;
    chosenKeep_ = 0;
    countLine_ = addCountLine(*this, "");
    // The notes look the count up when an entry is drawn; the counts live
    // as long as the panel, whose lists go first.
    const TEntryCounts* counts = counts_.get();
    auto noteOf = [counts](std::string_view text) { return formatCount(counts->of(text)); };
    const std::string widest = formatCount(counts_->total());
    available.SetItemNotes(noteOf, widest);
    selected.SetItemNotes(noteOf, widest);
    showCountLine();
}

void TListPickerDlg::recount() {
    *counts_ = countEntries();
    entriesOfCounts_ = false;
    chosenKeep_ = keptByChosen();
    const TEntryCounts* counts = counts_.get();
    auto noteOf = [counts](std::string_view text) { return formatCount(counts->of(text)); };
    const std::string widest = formatCount(counts_->total());
    available.SetItemNotes(noteOf, widest);
    selected.SetItemNotes(noteOf, widest);
    showCountLine();
}

void TListPickerDlg::showCountLine() {
    setCountLine(countLine_, countLineText(counts_->total(), allRecords_) +
                                 "; chosen: " + formatCount(chosenKeep_));
}

int64_t TListPickerDlg::keptByChosen() const {
    // When the lists hold an entry for every text counted, all of them
    // chosen keep every record counted.
    if (entriesOfCounts_ && counts_->byText() && available.GetCount() == 0)
        return counts_->total();
    return sumOfDistinct(selected.items(), *counts_);
}

void TListPickerDlg::Ok(TMessage&) {
    if (selected.GetCount() == 0) {
        showPanelError(emptyChoiceError_);
        return;
    }
    if (!applyChoice())
        return;
    // The search finished in a panel above: this one ends too. Otherwise it
    // stays open with its lists as the user left them, and its counts are
    // those of the selection that the panel above left or restored.
    if (ExecDialog(nextPanel()) == kSearchFinished) {
        CloseWindow(kSearchFinished);
        return;
    }
    if (counts_ && choosesFromSelection())
        recount();
}

void TListPickerDlg::SelectAll(TMessage&) {
    available.MoveAllTo(selected);
    if (counts_) {
        chosenKeep_ = keptByChosen();
        showCountLine();
    }
}

void TListPickerDlg::DeselectAll(TMessage&) {
    selected.MoveAllTo(available);
    if (counts_) {
        chosenKeep_ = 0;
        showCountLine();
    }
}

void TListPickerDlg::addItem(TMessage& msg) {
    const std::optional<std::string> text = moveItem(msg, available, selected);
    // A text chosen a second time keeps no more records.
    if (text && counts_ && exactCopies(selected.items(), *text, 2) == 1) {
        chosenKeep_ += counts_->of(*text);
        showCountLine();
    }
}

void TListPickerDlg::removeItem(TMessage& msg) {
    const std::optional<std::string> text = moveItem(msg, selected, available);
    if (text && counts_ && exactCopies(selected.items(), *text, 1) == 0) {
        chosenKeep_ -= counts_->of(*text);
        showCountLine();
    }
}

std::optional<std::string> TListPickerDlg::moveItem(TMessage& msg, TListBox& from, TListBox& to) {
    if (msg.code != LBN_DBLCLK)
        return std::nullopt;
    int index = from.GetSelIndex();
    if (index < 0)
        return std::nullopt;
    std::string text(static_cast<size_t>(from.GetStringLen(index)) + 1, '\0');
    from.GetString(text.data(), index);
    text.pop_back();
    to.AddString(text.c_str());
    from.DeleteString(index);
    return text;
}

std::vector<std::string> TListPickerDlg::choice() const {
    return selected.items().strings();
}

void TListPickerDlg::storeChoiceIn(n*& list) const {
    clearList(list);
    n* tail = nullptr;
    const TSortedStringList& items = chosen();
    for (int i = 0; i < items.size(); ++i)
        tail = appendNode(&list, tail, items.text(i));
}

void TListPickerDlg::clearList(n*& list) {
    freeNameList(list);
    list = nullptr;
}

void TListPickerDlg::backStep(int16_t mask) {
    applySearchParameters(static_cast<int16_t>(searchParameters.searchFlags & mask));
    CloseWindow(kBackRestored);
}
