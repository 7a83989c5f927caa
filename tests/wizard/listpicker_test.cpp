// The lists of the list pickers: what each offers, moving one item and
// moving all.
#include "wizardtest.h"

#include "platform/qt/dialogunits.h"
#include "search/searchparameters.h"

#include <QPoint>
#include <QWidget>

// Every list picker offers only values of the records still selected, each
// once (names once per record), sorted without regard to case. "Select All"
// moves them all, and "NEXT PANEL" then keeps every record.
TEST_F(TWizardTest, ListsOfferTheSelectedRecordsValues) {
    open();
    struct Expected {
        const char* panel;
        TStrings items;
    };
    const Expected lists[] = {
        {"RegionPanel", {"North", "South", "West"}},
        {"StatePanel", {"State00", "State01", "State03", "State04", "State05"}},
        // Equal without regard to case: in the order the records give them.
        {"CityPanel", {"Austin", "Salem", "Springfield", "SPRINGFIELD"}},
        {"NamePanel",
         {"Cellar Bar", "echo Lounge", "Moon Tavern", "The Blue Door", "The Blue Door"}},
    };
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList),
                  (TStrings{"Agencies", "Clubs", "Labels", "Promoters", "Radio Stations"}));
        EXPECT_TRUE(p.items(kSelectedList).empty());
        p.doubleClick(kAvailableList, "Clubs");
        p.click(kNextButton);
    });
    music({kPopBox, kAltRockBox});
    selectBy({kRegionBox, kStateBox, kCityBox, kNameBox});
    for (const Expected& e : lists) {
        driver.onPanel(e.panel, [e](TPanelView& p) {
            EXPECT_EQ(p.items(kAvailableList), e.items) << e.panel;
            EXPECT_TRUE(p.items(kSelectedList).empty());
            p.click(kSelectAllButton);
            EXPECT_TRUE(p.items(kAvailableList).empty());
            EXPECT_EQ(p.items(kSelectedList), e.items) << e.panel;
            p.click(kNextButton);
        });
    }
    includeNames();
    EXPECT_TRUE(newSearch());
    EXPECT_EQ(TPanelDriver::clipboardText(), names({"The Blue Door", "Cellar Bar", "The Blue Door",
                                                    "Moon Tavern", "echo Lounge"}));
}

TEST_F(TWizardTest, MovingItems) {
    open();
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        // Nothing selected, or nothing there: nothing moves.
        p.doubleClickEmpty(kAvailableList);
        p.doubleClickEmpty(kSelectedList);
        EXPECT_EQ(p.items(kAvailableList).size(), 5u);
        EXPECT_TRUE(p.items(kSelectedList).empty());
        // A single click selects and moves nothing.
        p.select(kAvailableList, 0);
        EXPECT_EQ(p.items(kAvailableList).size(), 5u);
        // A double click moves the item, which sorts into place.
        p.doubleClick(kAvailableList, "Radio Stations");
        p.doubleClick(kAvailableList, "Clubs");
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"Agencies", "Labels", "Promoters"}));
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Clubs", "Radio Stations"}));
        p.doubleClick(kSelectedList, "Radio Stations");
        EXPECT_EQ(p.items(kAvailableList),
                  (TStrings{"Agencies", "Labels", "Promoters", "Radio Stations"}));
        // Moving all, both ways, gives the sorted lists.
        p.click(kSelectAllButton);
        EXPECT_TRUE(p.items(kAvailableList).empty());
        EXPECT_EQ(p.items(kSelectedList),
                  (TStrings{"Agencies", "Clubs", "Labels", "Promoters", "Radio Stations"}));
        p.click(kSelectAllButton); // on an empty list: no change
        EXPECT_EQ(p.items(kSelectedList).size(), 5u);
        p.click(kDeselectAllButton);
        EXPECT_EQ(p.items(kAvailableList),
                  (TStrings{"Agencies", "Clubs", "Labels", "Promoters", "Radio Stations"}));
        EXPECT_TRUE(p.items(kSelectedList).empty());
        p.click(kDeselectAllButton);
        EXPECT_EQ(p.items(kAvailableList).size(), 5u);
        p.click(kBackButton);
    });
    EXPECT_TRUE(newSearch());
}

// Names that several records share: each copy moves on its own.
TEST_F(TWizardTest, SharedNameMovesOneCopy) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kNameBox});
    driver.onPanel("NamePanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "The Blue Door");
        EXPECT_EQ(p.items(kAvailableList),
                  (TStrings{"Cellar Bar", "echo Lounge", "Moon Tavern", "The Blue Door"}));
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"The Blue Door"}));
        p.doubleClick(kAvailableList, "The Blue Door");
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"The Blue Door", "The Blue Door"}));
        p.click(kNextButton);
    });
    includeNames();
    EXPECT_TRUE(newSearch());
    // The name list holds the name twice; both records pass once each.
    ASSERT_NE(searchParameters.nameList, nullptr);
    ASSERT_NE(searchParameters.nameList->next, nullptr);
    EXPECT_EQ(searchParameters.nameList->next->next, nullptr);
    EXPECT_EQ(TPanelDriver::clipboardText(), names({"The Blue Door", "The Blue Door"}));
}

// Going through the city panel twice leaves one node list, the last choice;
// its back step empties it.
TEST_F(TWizardTest, CityListIsReplacedAndFreed) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kCityBox, kNameBox});
    driver.onPanel("CityPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "Salem");
        p.click(kNextButton); // the name panel goes back
        p.doubleClick(kAvailableList, "Austin");
        p.click(kNextButton);
    });
    driver.onPanel("NamePanel", [](TPanelView& p) {
        ASSERT_NE(searchParameters.cityList, nullptr);
        EXPECT_STREQ(searchParameters.cityList->value, "Salem");
        EXPECT_EQ(searchParameters.cityList->next, nullptr);
        p.doubleClick(kAvailableList, "echo Lounge");
        p.click(kNextButton); // include panel: back
        p.click(kBackButton);
        EXPECT_EQ(searchParameters.nameList, nullptr);
    });
    driver.onPanel("IncludePanel", [](TPanelView& p) { p.click(kBackButton); });
    driver.onPanel("NamePanel", [](TPanelView& p) {
        ASSERT_NE(searchParameters.cityList, nullptr);
        EXPECT_STREQ(searchParameters.cityList->value, "Austin");
        ASSERT_NE(searchParameters.cityList->next, nullptr);
        EXPECT_STREQ(searchParameters.cityList->next->value, "Salem");
        EXPECT_EQ(searchParameters.cityList->next->next, nullptr);
        p.click(kSelectAllButton);
        p.click(kNextButton);
    });
    includeNames();
    EXPECT_TRUE(newSearch());
    EXPECT_EQ(TPanelDriver::clipboardText(),
              names({"The Blue Door", "Moon Tavern", "echo Lounge"}));
}

// Panels have no caption bar, but each has a title for the task switcher.
TEST_F(TWizardTest, EveryPanelHasAWindowTitle) {
    open();
    auto titles = std::make_shared<std::vector<std::string>>();
    auto next = [titles](TPanelView& p) {
        titles->push_back(p.title());
        if (p.name() == "MusicTypesPanel") {
            p.click(kSelectAllTypesButton);
        } else if (p.name() == "SelectByPanel") {
            for (int box : {kRegionBox, kStateBox, kCityBox, kNameBox})
                p.tick(box);
        } else if (p.name() == "IncludePanel") {
            p.tick(kIncludeNameBox);
        } else {
            p.click(kSelectAllButton);
        }
        p.click(kNextButton);
    };
    for (const char* panel : {"TypesPanel", "MusicTypesPanel", "SelectByPanel", "RegionPanel",
                              "StatePanel", "CityPanel", "NamePanel", "IncludePanel"})
        driver.onPanel(panel, next);
    driver.answerMessage(IDOK);
    EXPECT_TRUE(newSearch());
    ASSERT_EQ(titles->size(), 8u);
    for (const std::string& title : *titles)
        EXPECT_FALSE(title.empty());
    EXPECT_EQ(titles->at(1), "Set Music Type(s)");
}

// Each panel opens 18 dialog units right of and below its opener's client
// origin, the region panel 6 below, so the panels cascade.
TEST_F(TWizardTest, PanelsCascade) {
    open();
    auto offsets = std::make_shared<std::vector<std::pair<std::string, QPoint>>>();
    auto next = [offsets](TPanelView& p) {
        const TDialogUnits& units = p.dialog().dialogUnits();
        const QPoint origin = p.dialog().Parent()->clientWidget()->mapToGlobal(QPoint(0, 0));
        const QPoint at = p.window()->pos() - origin;
        offsets->emplace_back(p.name(),
                              QPoint(at.x() - units.toPixelsX(18),
                                     at.y() - units.toPixelsY(p.name() == "RegionPanel" ? 6 : 18)));
        if (p.name() == "MusicTypesPanel") {
            p.click(kSelectAllTypesButton);
        } else if (p.name() == "SelectByPanel") {
            p.tick(kRegionBox);
        } else if (p.name() == "IncludePanel") {
            p.tick(kIncludeNameBox);
        } else {
            p.click(kSelectAllButton);
        }
        p.click(kNextButton);
    };
    for (const char* panel :
         {"TypesPanel", "MusicTypesPanel", "SelectByPanel", "RegionPanel", "IncludePanel"})
        driver.onPanel(panel, next);
    driver.answerMessage(IDOK);
    EXPECT_TRUE(newSearch());
    ASSERT_EQ(offsets->size(), 5u);
    for (const auto& [panel, off] : *offsets)
        EXPECT_EQ(off, QPoint(0, 0)) << panel;
}

// The buttons of every panel act on a click only: any other notification
// under their ids changes nothing and leaves the panel open.
TEST_F(TWizardTest, ButtonsActOnClicksOnly) {
    open();
    auto notClicks = [](TPanelView& p, std::initializer_list<int> ids) {
        for (int id : ids)
            p.dialog().notify(id, LBN_DBLCLK);
        EXPECT_TRUE(p.isOpen()) << p.name();
    };
    driver.onPanel("TypesPanel", [notClicks](TPanelView& p) {
        p.doubleClick(kAvailableList, "Clubs");
        notClicks(p, {kSelectAllButton, kDeselectAllButton, kNextButton, kBackButton});
        EXPECT_EQ(p.items(kSelectedList), (TStrings{"Clubs"}));
        EXPECT_EQ(p.items(kAvailableList).size(), 4u);
        p.click(kNextButton);
        p.click(kBackButton);
    });
    driver.onPanel("MusicTypesPanel", [notClicks](TPanelView& p) {
        p.tick(kPopBox);
        notClicks(p, {kSelectAllTypesButton, kDeselectAllTypesButton, kNextButton});
        EXPECT_TRUE(p.isChecked(kPopBox));
        EXPECT_FALSE(p.isChecked(kAltRockBox));
        p.click(kNextButton);
    });
    driver.onPanel("SelectByPanel", [notClicks](TPanelView& p) {
        p.tick(kRegionBox);
        notClicks(p, {kNextButton, kBackButton});
        p.click(kNextButton); // the region panel goes back
        p.tick(kRegionBox, false);
        p.click(kNextButton); // the include panel goes back
        p.click(kBackButton);
    });
    driver.onPanel("RegionPanel", [notClicks](TPanelView& p) {
        p.doubleClick(kAvailableList, "North");
        notClicks(p, {kNextButton, kBackButton});
        p.click(kBackButton);
    });
    driver.onPanel("IncludePanel", [notClicks](TPanelView& p) {
        p.tick(kIncludeNameBox);
        notClicks(p, {kNextButton, kBackButton});
        p.click(kBackButton);
    });
    EXPECT_TRUE(newSearch());
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_EQ(searchParameters.musicTypes, 1);
}
