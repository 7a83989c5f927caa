// The fixture of the editor's tests: a data directory with small reference
// tables and a few records, the main window set up on it, and the editor
// run over it under the panel driver.
#pragma once

#include "platform/qt/dialog.h"
#include "resources/editids.h"
#include "support/fixture.h"
#include "support/qt/paneldriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using TStrings = std::vector<std::string>;

// The standard records, unscrambled, in name order. Business types of the
// fixture: 0 Agency, 1 Club, 2 Label, 3 Radio Station, 4 Promoter; state i
// has the abbreviation "A0".."E0" ("A2" is 2, "B1" is 11) and lies in region
// i % 4; state 50 is "WY".
//   0 Ace Booking    Agency, A2, fax line number "12"
//   1 Blue Door      Club, B1, fax line number "0199" (four digits)
//   2 Blue Note      Club, no state, no fax
//   3 Cellar Records Label, WY
//   4 Zed Promotions Promoter, A3
extern const TStrings kEditRecords;

class TEditTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the records as the database and sets the main window up on
    // them (the database is loaded as the program loads it).
    void open(const TStrings& records = kEditRecords);
    // Runs the editor from the main window's menu with the script; true
    // when the script went as written.
    bool edit(std::function<void(TPanelView&)> script);
    // Answers for the message boxes of the next edit(), in order.
    void answer(int id) { answers_.push_back(id); }

    // The names of recordList, in list order.
    static TStrings listNames();
    // The record of recordList with that name, or none.
    static struct rec* findRecord(const std::string& name);
    // The records of the file on disk, as unscrambled lines.
    TStrings fileLines() const;
    std::string fileBytes() const;

    TPanelDriver driver;
    std::unique_ptr<TDataDir> data;
    std::unique_ptr<TDialog> main;
    std::string oldCwd;

  private:
    std::vector<int> answers_;
};

// The panel behind a view.
class TEditPanelDlg& editPanel(TPanelView& p);
// The selected text of an edit field and the position of its caret.
std::string selectedText(TPanelView& p, int id);
// Whether the field is the one that has the focus in the panel's window.
bool focusedIn(TPanelView& p, int id);
int caretOf(TPanelView& p, int id);
// The enabled states of NEXT, PREV and DELETE, as "NPD" with "-" for each
// disabled one ("N-D": NEXT and DELETE enabled).
std::string buttons(TPanelView& p);
// Puts a UTF-8 text on the clipboard and pastes it into a field with the
// keyboard.
void paste(TPanelView& p, int id, const std::string& text);
