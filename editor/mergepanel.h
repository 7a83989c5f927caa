// The panel "MERGE CHANGES": the conflicts between this session's changes
// and the file another program wrote meanwhile, each with the record as the
// other program left it and as this session made it. The user keeps one side
// of each (this session's by default); OK merges with those choices, CANCEL
// merges nothing.
#pragma once

#include "datastore/sessionchanges.h"
#include "platform/qt/dialog.h"
#include "platform/qt/tableview.h"

#include <string>
#include <vector>

class TMergeChangesPanelDlg : public TDialog {
  public:
    // keepMine receives one choice per conflict; the panel ends with IDOK to
    // merge, with 2 (CANCEL, Escape or a close request) to merge nothing.
    TMergeChangesPanelDlg(TWindow* parent, const char* resourceName,
                          const std::vector<TReplayConflict>& conflicts,
                          std::vector<bool>& keepMine);

    void SetupWindow() override;

    void keepMine();
    void keepTheirs();

    // A record in one line; "deleted" for none.
    static std::string describe(const rec* r);
    // The fields of r that differ from other, with their names ("City:
    // Rome"), as the table shows a conflict; the whole record when there is
    // no other to compare with.
    static std::string describeDifference(const rec* r, const rec* other);

  private:
    void choose(bool mine);
    void showChoice(int row);

    const std::vector<TReplayConflict>& conflicts_;
    std::vector<bool>& keepMine_;
    TTableView table_;
};
