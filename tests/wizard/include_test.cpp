// The include panel: which groups are exported with which delimiters.
#include "wizardtest.h"

#include "search/searchparameters.h"
#include "wizard/includepanel.h"

#include <QApplication>

#include <functional>
#include <map>

// Runs the include panel by itself, without the search panels before it, on a selection of one
// record. Each test hands a script to runPanel, which queues it with the driver and then opens the
// panel; the script ticks boxes, picks delimiters and leaves through a button while the panel is
// up. What the panel did is then read from the flags and delimiters in searchParameters, the
// clipboard and the driver's log of messages, sounds and results. Scripts and answers have to be
// queued before the step that needs them.
class TIncludeTest : public TWizardTest {
  protected:
    void SetUp() override {
        open({recordLine(1, "The Blue Door", "Springfield", 0, 1)});
        searchParameters.searchFlags = 0x3;
    }
    // Runs the panel; answers one message when answered is set.
    bool runPanel(std::function<void(TPanelView&)> script, bool answered = false) {
        driver.onPanel("IncludePanel", std::move(script));
        // Queued ahead of run, because the message comes up while the script is still inside its
        // click on "NEXT PANEL".
        if (answered)
            driver.answerMessage(IDOK);
        return run(new TIncludePanelDlg(main.get(), "IncludePanel"));
    }
};

TEST_F(TIncludeTest, OpensWithBoxesClearAndListsDisabled) {
    runPanel([](TPanelView& p) {
        for (int box : kIncludeBoxes)
            EXPECT_FALSE(p.isChecked(box)) << box;
        for (int list : kDelimiterLists) {
            EXPECT_FALSE(p.isEnabled(list)) << list;
            EXPECT_EQ(p.text(list), "comma") << list;
            EXPECT_EQ(p.items(list), (TStrings{"comma", "newline", "tab", "space"}));
        }
        // Each box enables its own list only; clearing it disables the list,
        // which keeps its pick.
        for (int group = 0; group < 4; ++group) {
            // The two arrays run in parallel: the box at an index governs the list at the same
            // index. The contact box has no list and is checked after the loop.
            const int box = kIncludeBoxes[group];
            const int own = kDelimiterLists[group];
            p.tick(box);
            for (int list : kDelimiterLists)
                EXPECT_EQ(p.isEnabled(list), list == own) << box << " " << list;
            p.choose(own, "space");
            // Cleared before the next round, or two lists would be enabled there and the check for
            // one would fail.
            p.tick(box, false);
            EXPECT_FALSE(p.isEnabled(own));
            EXPECT_EQ(p.text(own), "space");
        }
        p.tick(kIncludeContactBox);
        for (int list : kDelimiterLists)
            EXPECT_FALSE(p.isEnabled(list));
        p.click(kBackButton);
    });
}

TEST_F(TIncludeTest, ExportCases) {
    struct Case {
        const char* name;
        std::vector<int> boxes;
        std::map<int, std::string> picks;
        std::vector<int> untick; // boxes cleared again after the picks
        // One bit per ticked group, so name and address give 0x03, and all five give 0x1F.
        int16_t flags;
        // One letter per list in the order name, address, phone, fax: c comma, n newline, t tab, s
        // space. A tab picked for the name alone gives "tccc".
        const char* delimiters;
        // A group's delimiter also parts the fields inside it, so the empty second address line
        // shows as two commas. The last group ends in a line break, without its delimiter.
        const char* text;
    } cases[] = {
        {"name only", {kIncludeNameBox}, {}, {}, 0x01, "cccc", "The Blue Door\r\n"},
        {"contact only: no delimiter", {kIncludeContactBox}, {}, {}, 0x10, "cccc", "Ann Lee\r\n"},
        {"name and address, tab after the name",
         {kIncludeNameBox, kIncludeAddressBox},
         {{kNameDelimiterList, "tab"}},
         {},
         0x03,
         "tccc",
         "The Blue Door\t12 Main St,,Springfield,A0,11111\r\n"},
        {"phone and fax with a space between",
         {kIncludePhoneBox, kIncludeFaxBox},
         {{kPhoneDelimiterList, "space"}},
         {},
         0x0C,
         "ccsc",
         "(555) 555-0101 (555) 555-0199\r\n"},
        {"every group on a line of its own",
         {kIncludeNameBox, kIncludeAddressBox, kIncludePhoneBox, kIncludeFaxBox,
          kIncludeContactBox},
         {{kNameDelimiterList, "newline"},
          {kAddressDelimiterList, "newline"},
          {kPhoneDelimiterList, "newline"},
          {kFaxDelimiterList, "newline"}},
         {},
         0x1F,
         "nnnn",
         "The Blue Door\r\n12 Main St\r\n\r\nSpringfield\r\nA0\r\n11111\r\n(555) 555-0101\r\n"
         "(555) 555-0199\r\nAnn Lee\r\n"},
        {"a list disabled again keeps its pick",
         {kIncludeNameBox, kIncludeContactBox},
         {{kNameDelimiterList, "newline"}},
         {kIncludeNameBox},
         0x10,
         "nccc",
         "Ann Lee\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(runPanel(
            [&c](TPanelView& p) {
                for (int box : c.boxes)
                    p.tick(box);
                // Follows the ticking because a list is disabled until its box is ticked.
                for (const auto& [list, item] : c.picks)
                    p.choose(list, item);
                for (int box : c.untick)
                    p.tick(box, false);
                p.click(kNextButton);
                EXPECT_FALSE(p.isOpen());
            },
            true));
        EXPECT_EQ(searchParameters.includeFlags, c.flags);
        EXPECT_EQ(std::string(searchParameters.delimiters, 4), c.delimiters);
        EXPECT_EQ(TPanelDriver::clipboardText(), c.text);
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, "Copied 1 records to clipboard.");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::InformationOk);
        EXPECT_EQ(driver.panels().back().result, 1000);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the wait cursor is gone
        // Empties the log so that the next case again finds exactly one message.
        driver.clearRecords();
    }
}

TEST_F(TIncludeTest, NothingTicked) {
    runPanel([this](TPanelView& p) {
        // Queued here rather than through runPanel; the click below raises the error and needs the
        // answer waiting.
        driver.answerMessage(IDOK);
        p.click(kNextButton);
        EXPECT_TRUE(p.isOpen());
        // The refused click leaves no group flagged and the panel open, so the script must still
        // go back to end the run.
        EXPECT_EQ(searchParameters.includeFlags, 0);
        EXPECT_EQ(std::string(searchParameters.delimiters, 4), "cccc");
        p.click(kBackButton);
    });
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Error:\nNo information selected.");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::InformationOk);
    EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Asterisk});
    EXPECT_EQ(driver.panels().back().result, 1001);
}
