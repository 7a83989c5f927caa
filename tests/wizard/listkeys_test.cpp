// The list pickers with the keyboard: Space on the focused entry moves it to
// the other list, as a double click does, and the focus goes on to the next
// entry of the same list; Enter stays "NEXT PANEL".
#include "wizardtest.h"

#include <Qt>

TEST_F(TWizardTest, SpaceMovesTheFocusedEntryAndTheFocusGoesOnDownTheList) {
    open();
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        // A list that has just taken the focus moves its first entry.
        p.focus(kAvailableList);
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Agencies"}));
        EXPECT_TRUE(p.hasFocus(kAvailableList));
        EXPECT_EQ(p.selectedIndex(kAvailableList), 0); // "Clubs" took its place
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Agencies", "Clubs"}));

        // The last entry hands the focus to the one before it.
        p.select(kAvailableList, 2);
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"Labels", "Promoters"}));
        EXPECT_EQ(p.selectedIndex(kAvailableList), 1);

        // And back from the selected list.
        p.select(kSelectedList, 1);
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Agencies", "Radio Stations"}));
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"Clubs", "Labels", "Promoters"}));
        EXPECT_TRUE(p.hasFocus(kSelectedList));
        EXPECT_EQ(p.selectedIndex(kSelectedList), 1);

        // Space on an empty list moves nothing.
        p.click(kDeselectAllButton);
        p.focus(kSelectedList);
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kAvailableList).size(), 5u);
        EXPECT_TRUE(p.items(kSelectedList).empty());

        p.click(kBackButton);
    });
    EXPECT_TRUE(newSearch());
}

TEST_F(TWizardTest, EnterOnAListWithAFocusedEntryIsNextPanel) {
    open();
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        p.focus(kAvailableList);
        p.pressKey(Qt::Key_Down);
        p.pressKey(Qt::Key_Space);
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Clubs"}));
        EXPECT_TRUE(p.hasFocus(kAvailableList));
        p.pressEnter();
    });
    music({kPopBox, kAltRockBox});
    selectBy({});
    includeNames();
    EXPECT_TRUE(newSearch());
    EXPECT_EQ(TPanelDriver::clipboardText(), names({"The Blue Door", "Cellar Bar", "The Blue Door",
                                                    "Moon Tavern", "echo Lounge"}));
}
