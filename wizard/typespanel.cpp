// The business types panel.
#include "wizard/typespanel.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "datastore/selectionmarker.h"
#include "search/choicelists.h"
#include "search/searchparameters.h"
#include "wizard/mtypespanel.h"
#include "wizard/selectbypanel.h"
#include "wizard/wizardmessages.h"

#include <algorithm>
#include <vector>

namespace {

// Runs count over every record and leaves the selection as it was.
template <class Count> auto overEveryRecord(Count count) {
    std::vector<rec*> chain;
    for (rec* r = selectedRecordList; r; r = r->nextSelected)
        chain.push_back(r);
    selectAll();
    auto result = count();
    selectedRecordList = chain.empty() ? nullptr : chain.front();
    TSelectionMarker marker;
    for (size_t i = 0; i < chain.size(); ++i) {
        marker.add(chain[i]);
        chain[i]->nextSelected = i + 1 < chain.size() ? chain[i + 1] : nullptr;
    }
    marker.keep();
    return result;
}

} // namespace

TTypesPanelDlg::TTypesPanelDlg(TWindow* parent, const char* resourceName)
    : TListPickerDlg(parent, resourceName, "Error:  no business types selected") {
    bindPicker(&TTypesPanelDlg::RTTypesPanel122, &TTypesPanelDlg::AddType,
               &TTypesPanelDlg::RemoveType);
}

TTypesPanelDlg::~TTypesPanelDlg() {
    setSearchRecordTotal(-1);
}

TEntryCounts TTypesPanelDlg::countEntries() const {
    // Every attempt chooses from all records, so they are what is counted;
    // a search cancelled here leaves the selection as the last one left it.
    TIndexCounts counts = overEveryRecord(countByBusinessType);
    setSearchRecordTotal(counts.total);
    return TEntryCounts(std::move(counts), getBusinessTypeIDPlural);
}

TStringBlock TTypesPanelDlg::choices() const {
    return businessTypeChoices();
}

bool TTypesPanelDlg::applyChoice() {
    // Every attempt starts from all records, whatever earlier panels left.
    selectAll();
    std::fill(std::begin(searchParameters.typeSelected), std::end(searchParameters.typeSelected),
              int16_t{0});
    for (const std::string& item : choice()) {
        int16_t type = getBusinessTypeIDPlural(item.c_str());
        if (type >= 0 && type < kMaxBusinessTypes)
            searchParameters.typeSelected[type] = 1;
    }
    if (filterByType(searchParameters.typeSelected) == 0) {
        showPanelError("Sorry, no businesses match these types");
        return false;
    }
    // The music types panel edits the search's set in place; its result
    // says nothing.
    ExecDialog(new TMusicTypesPanelDlg(this, "MusicTypesPanel", searchParameters.musicTypes));
    if (filterByMusicType(searchParameters.musicTypes) == 0) {
        showPanelError("Sorry, no businesses match these music types");
        return false;
    }
    return true;
}

TDialog* TTypesPanelDlg::nextPanel() {
    return new TSelectByPanelDlg(this, "SelectByPanel");
}

void TTypesPanelDlg::RTTypesPanel122(TMessage&) {
    CloseWindow(kBackOrCancel);
}
