// The panel "DUPLICATES" (Edit > Find Duplicates...): the groups of likely
// duplicates among all records, and the chosen group's records side by
// side, field by field. The user picks the record to keep and, for each
// field, the record whose value it keeps; MERGE stores the kept record and
// deletes the others as one change (Ctrl+Z undoes it whole), NOT
// DUPLICATES dismisses the group for good, SKIP goes to the next, CLOSE
// ends the panel. Nothing changes without MERGE; the file is written as for
// any edit, by CLOSE of the editor or when the program is left.
#pragma once

#include "datastore/dismissedduplicates.h"
#include "datastore/duplicatefinder.h"
#include "formats/duplicatemerge.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/static.h"
#include "platform/qt/tableview.h"

#include <memory>
#include <string>
#include <vector>

class TDuplicatesPanelDlg : public TDialog {
  public:
    // When deletedRecords is given, it is set when the panel closes after
    // a merge deleted records: the selection then holds every record again.
    // dismissedPath is the file of the dismissed groups (the state
    // folder's by default).
    TDuplicatesPanelDlg(TWindow* parent, const char* resourceName, bool* deletedRecords = nullptr,
                        const std::string& dismissedPath = TDismissedDuplicates::defaultPath());
    ~TDuplicatesPanelDlg() override;

    void SetupWindow() override;

    void merge();
    void notDuplicates();
    void skip();
    void close();
    void setMusicTypes();
    // Ctrl+Z undoes the last merge made in the panel; Ctrl+Shift+Z and
    // Ctrl+Y make it again.
    void undo();
    void redo();

    // The state the tests look at.
    const std::vector<TDuplicateGroup>& groups() const { return groups_; }
    const TDuplicateMerge* currentMerge() const { return merge_.get(); }

  private:
    void groupChosen(TMessage& msg);
    void fieldChosen(TMessage& msg);
    void keepChosen(TMessage& msg);
    void valueChosen(TMessage& msg);
    // Finds the groups anew (the records changed) and shows the one at
    // index, or the last.
    void findGroups(int index);
    void fillGroups();
    void showGroup(int index);
    void fillFields();
    void showValueChoice();
    void showStatus(const std::string& lead = {});
    void updateButtons();

    TTableView groupTable_;
    TTableView fieldTable_;
    TComboBox keep_;
    TComboBox value_;
    TStatic status_;
    TButton musicTypes_, merge_button_, notDuplicates_, skip_;

    std::vector<TDuplicateGroup> groups_;
    TDismissedDuplicates dismissed_;
    std::unique_ptr<TDuplicateMerge> merge_;
    int current_ = -1;
    // Merges of this panel that Ctrl+Z may take back, and those it took
    // back that Ctrl+Shift+Z may make again.
    int merges_ = 0;
    int undone_ = 0;
    bool deleted_ = false;
    bool* deletedRecords_ = nullptr;
};
