// The panel DUPLICATES from the main window's menu: a group merged with one
// field taken from the second record, as one change that Ctrl+Z takes back
// whole; a group dismissed stays away when the panel opens again; nothing
// changes without MERGE.
#include "edittest.h"

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "editor/duplicatespanel.h"
#include "resources/duplicateids.h"
#include "resources/tourbkid.h"

#include <QTest>

#include <cstdlib>
#include <string>

namespace {

const TStrings kTwins = {
    "1*Blue Note*3 Pine St**Austin*11*33333*512*555*0103****Cy Doe*2*",
    "1*Blue Note, The*3 Pine Street*Rear*Austin*11*33333*512*555*0199*512*555*0103*Di Fox*4*",
    "4*Zed Promotions*5 Fir St**Boston*3*55555*617*555*0105*617*555*1*Ed Gray*1*",
};

// A record's stored fields, as the file holds them (unscrambled).
std::string fieldsOf(const rec* r) {
    return std::string(r->name) + "|" + r->address1 + "|" + r->address2 + "|" + r->faxArea + "-" +
           r->faxPrefix + "-" + r->faxNumber + "|" + r->contact + "|" +
           std::to_string(r->musicTypes);
}

TDuplicatesPanelDlg& panelOf(TPanelView& p) {
    return static_cast<TDuplicatesPanelDlg&>(p.dialog());
}

class TDuplicatesTest : public TEditTest {
  protected:
    void SetUp() override {
        TEditTest::SetUp();
        const char* old = std::getenv("XDG_STATE_HOME");
        oldState_ = old ? old : "";
        hadState_ = old != nullptr;
    }
    void TearDown() override {
        TEditTest::TearDown();
        if (hadState_) {
            setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
    }
    void openTwins() {
        open(kTwins);
        setenv("XDG_STATE_HOME", data->file("state").c_str(), 1);
    }
    bool findDuplicates(std::function<void(TPanelView&)> script) {
        driver.onPanel(kDuplicatesResource, std::move(script));
        return driver.runScript([&] { driver.view(*main).menu(CM_FINDDUPLICATES); });
    }

  private:
    std::string oldState_;
    bool hadState_ = false;
};

} // namespace

TEST_F(TDuplicatesTest, MergeTakesAFieldFromTheSecondRecordAndCtrlZUndoesItWhole) {
    openTwins();
    const std::string first = fieldsOf(findRecord("Blue Note"));
    const std::string second = fieldsOf(findRecord("Blue Note, The"));
    EXPECT_TRUE(findDuplicates([&](TPanelView& p) {
        ASSERT_EQ(panelOf(p).groups().size(), 1u);
        EXPECT_EQ(p.text(kDupStatus), "Group 1 of 1.");
        // The contact row, by the keyboard, then its value from record 2.
        p.focus(kDupFieldTable);
        for (int i = 0; i < kMergeContact; ++i)
            p.pressKey(Qt::Key_Down);
        p.choose(kDupValueCombo, "Record 2");
        const rec merged = panelOf(p).currentMerge()->merged();
        EXPECT_EQ(fieldsOf(&merged), "Blue Note|3 Pine St|Rear|512-555-0103|Di Fox|6");
        EXPECT_FALSE(databaseChangedSinceWrite()); // nothing changes without MERGE

        p.click(kDupMergeButton);
        EXPECT_EQ(listNames(), (TStrings{"Blue Note", "Zed Promotions"}));
        EXPECT_EQ(fieldsOf(recordList), "Blue Note|3 Pine St|Rear|512-555-0103|Di Fox|6");
        EXPECT_TRUE(databaseChangedSinceWrite());
        EXPECT_EQ(p.text(kDupStatus),
                  "Merged 2 records into Blue Note. No likely duplicates are left.");
        EXPECT_FALSE(p.isEnabled(kDupMergeButton));

        p.pressKeys("Ctrl+Z");
        EXPECT_EQ(listNames(), (TStrings{"Blue Note", "Blue Note, The", "Zed Promotions"}));
        EXPECT_EQ(fieldsOf(findRecord("Blue Note")), first);
        EXPECT_EQ(fieldsOf(findRecord("Blue Note, The")), second);
        EXPECT_EQ(panelOf(p).groups().size(), 1u);
        p.pressKeys("Ctrl+Z"); // nothing of this panel is left to undo
        EXPECT_EQ(listNames().size(), 3u);
        p.click(kDupCloseButton);
    }));
    // The file is written by the editor's CLOSE or the exit question, not here.
    EXPECT_EQ(fileLines(), kTwins);
}

TEST_F(TDuplicatesTest, ADismissedGroupStaysAwayAndSkipChangesNothing) {
    openTwins();
    EXPECT_TRUE(findDuplicates([&](TPanelView& p) {
        p.click(kDupSkipButton);
        EXPECT_EQ(p.text(kDupStatus), "Group 1 of 1.");
        p.click(kDupNotDuplicatesButton);
        EXPECT_EQ(p.text(kDupStatus),
                  "Dismissed as not duplicates. No likely duplicates are left.");
        p.pressEscape();
    }));
    EXPECT_EQ(listNames().size(), 3u);
    EXPECT_FALSE(databaseChangedSinceWrite());
    EXPECT_TRUE(findDuplicates([&](TPanelView& p) {
        EXPECT_TRUE(panelOf(p).groups().empty());
        p.click(kDupCloseButton);
    }));
}
