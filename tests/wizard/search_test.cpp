// Whole searches from "&New Search" to the clipboard, going back, cancelling
// and closing panels through the window system.
#include "wizardtest.h"

#include "search/searchparameters.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <functional>

namespace {

// One panel of a search after the music types panel and what is chosen on
// it: the boxes of the select-by panel or the items of a list picker. The
// include panel always exports the names alone.
struct TStage {
    std::string panel;
    TStrings items = {};
    std::vector<int> boxes = {};
};

void choose(TPanelView& p, const TStage& stage) {
    if (stage.panel == "IncludePanel") {
        p.tick(kIncludeNameBox);
        return;
    }
    for (int box : stage.boxes)
        p.tick(box);
    for (const std::string& item : stage.items)
        p.doubleClick(kAvailableList, item);
}

bool isListPicker(const std::string& panel) {
    return panel != "SelectByPanel" && panel != "IncludePanel";
}

} // namespace

class TSearchTest : public TWizardTest {
  protected:
    // Clubs with Pop or Alternative Rock, then the stages. With backFrom set,
    // that stage is first left with its back button, and the panel beneath
    // presses "NEXT PANEL" again without a change; the stage must then show
    // the same available list.
    void script(const std::vector<TStage>& stages, int backFrom = -1) {
        types({"Clubs"});
        music({kPopBox, kAltRockBox});
        for (int i = 0; i < static_cast<int>(stages.size()); ++i) {
            const TStage& stage = stages[static_cast<size_t>(i)];
            if (i == backFrom - 1) {
                driver.onPanel(stage.panel, [stage](TPanelView& p) {
                    choose(p, stage);
                    p.click(kNextButton); // the stage above opens, and goes back
                    p.click(kNextButton); // and opens again
                });
            } else if (i == backFrom) {
                auto first = std::make_shared<TStrings>();
                driver.onPanel(stage.panel, [stage, first](TPanelView& p) {
                    if (isListPicker(stage.panel))
                        *first = p.items(kAvailableList);
                    p.click(kBackButton);
                });
                driver.onPanel(stage.panel, [stage, first](TPanelView& p) {
                    if (isListPicker(stage.panel)) {
                        EXPECT_EQ(p.items(kAvailableList), *first) << stage.panel;
                    }
                    choose(p, stage);
                    p.click(kNextButton);
                });
            } else {
                driver.onPanel(stage.panel, [stage](TPanelView& p) {
                    choose(p, stage);
                    p.click(kNextButton);
                });
            }
            if (stage.panel == "IncludePanel")
                driver.answerMessage(IDOK);
        }
    }

    void expectExported(const TStrings& exported) {
        EXPECT_EQ(TPanelDriver::clipboardText(), names(exported));
        ASSERT_EQ(driver.messages().size(), 1u);
        const TSeenMessage& m = driver.messages()[0];
        EXPECT_EQ(m.text, "Copied " + std::to_string(exported.size()) + " records to clipboard.");
        EXPECT_EQ(m.caption, "Tourbook");
        EXPECT_EQ(m.style, TMessageStyle::InformationOk);
        // Every panel of the chain closed with the search.
        EXPECT_EQ(resultOf("TypesPanel"), 1000);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    int resultOf(const std::string& panel, size_t occurrence = 0) const {
        for (const TSeenPanel& seen : driver.panels()) {
            if (seen.name == panel && occurrence-- == 0)
                return seen.result;
        }
        return -1;
    }
};

TEST_F(TSearchTest, WholeSearches) {
    struct Case {
        const char* name;
        std::vector<TStage> stages;
        int16_t flags;
        TStrings exported;
    } cases[] = {
        {"no location stage",
         {{"SelectByPanel"}, {"IncludePanel"}},
         0x3,
         {"The Blue Door", "Cellar Bar", "The Blue Door", "Moon Tavern", "echo Lounge"}},
        {"region alone",
         {{"SelectByPanel", {}, {kRegionBox}}, {"RegionPanel", {"North"}}, {"IncludePanel"}},
         0x7,
         {"The Blue Door", "Cellar Bar"}},
        {"state alone",
         {{"SelectByPanel", {}, {kStateBox}}, {"StatePanel", {"State03"}}, {"IncludePanel"}},
         0xB,
         {"Moon Tavern"}},
        {"city alone, spelled with case",
         {{"SelectByPanel", {}, {kCityBox}}, {"CityPanel", {"Springfield"}}, {"IncludePanel"}},
         0x13,
         {"The Blue Door"}},
        {"name alone, one copy of a shared name keeps both records",
         {{"SelectByPanel", {}, {kNameBox}}, {"NamePanel", {"The Blue Door"}}, {"IncludePanel"}},
         0x23,
         {"The Blue Door", "The Blue Door"}},
        {"all four",
         {{"SelectByPanel", {}, {kRegionBox, kStateBox, kCityBox, kNameBox}},
          {"RegionPanel", {"South"}},
          {"StatePanel", {"State01", "State05"}},
          {"CityPanel", {"Salem"}},
          {"NamePanel", {"echo Lounge"}},
          {"IncludePanel"}},
         0x3F,
         {"echo Lounge"}},
        {"region then city",
         {{"SelectByPanel", {}, {kRegionBox, kCityBox}},
          {"RegionPanel", {"North"}},
          {"CityPanel", {"SPRINGFIELD"}},
          {"IncludePanel"}},
         0x17,
         {"Cellar Bar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        script(c.stages);
        EXPECT_TRUE(newSearch());
        expectExported(c.exported);
        EXPECT_EQ(searchParameters.searchFlags, c.flags);
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TSearchTest, GoingBackAndNextAgainGivesTheSamePanel) {
    struct Case {
        const char* name;
        std::vector<TStage> stages;
        int backFrom;
        TStrings exported;
    } cases[] = {
        {"region panel to select-by",
         {{"SelectByPanel", {}, {kRegionBox}}, {"RegionPanel", {"North"}}, {"IncludePanel"}},
         1,
         {"The Blue Door", "Cellar Bar"}},
        {"state panel to region panel",
         {{"SelectByPanel", {}, {kRegionBox, kStateBox}},
          {"RegionPanel", {"South"}},
          {"StatePanel", {"State05"}},
          {"IncludePanel"}},
         2,
         {"echo Lounge"}},
        {"city panel to state panel",
         {{"SelectByPanel", {}, {kStateBox, kCityBox}},
          {"StatePanel", {"State00", "State04"}},
          {"CityPanel", {"SPRINGFIELD"}},
          {"IncludePanel"}},
         2,
         {"Cellar Bar"}},
        {"name panel to city panel",
         {{"SelectByPanel", {}, {kCityBox, kNameBox}},
          {"CityPanel", {"Salem"}},
          {"NamePanel", {"The Blue Door"}},
          {"IncludePanel"}},
         2,
         {"The Blue Door"}},
        {"include panel to name panel",
         {{"SelectByPanel", {}, {kNameBox}}, {"NamePanel", {"Moon Tavern"}}, {"IncludePanel"}},
         2,
         {"Moon Tavern"}},
        {"include panel to select-by",
         {{"SelectByPanel"}, {"IncludePanel"}},
         1,
         {"The Blue Door", "Cellar Bar", "The Blue Door", "Moon Tavern", "echo Lounge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        script(c.stages, c.backFrom);
        EXPECT_TRUE(newSearch());
        expectExported(c.exported);
        EXPECT_EQ(resultOf(c.stages[static_cast<size_t>(c.backFrom)].panel), 1001);
        TearDown();
        driver.clearRecords();
    }
}

// With region and city chosen and state not, going back from the city panel
// keeps the region filter: the region panel then narrows within its earlier
// choice. Going back from the region panel clears it.
TEST_F(TSearchTest, RegionThenCityWithStateSkipped) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    driver.onPanel("SelectByPanel", [](TPanelView& p) {
        p.tick(kRegionBox);
        p.tick(kCityBox);
        p.click(kNextButton);
        p.click(kNextButton); // after the region panel's back step: a fresh region panel
    });
    driver.onPanel("RegionPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "North");
        p.click(kNextButton);
        p.doubleClick(kAvailableList, "South"); // brings in no records
        p.click(kNextButton);
        // The back step re-applied North and South; a choice of only another
        // region now keeps nothing.
        EXPECT_EQ(countSelectedRecords(), 4);
        p.doubleClick(kSelectedList, "North");
        p.doubleClick(kSelectedList, "South");
        p.doubleClick(kAvailableList, "West");
        p.click(kNextButton);
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(countSelectedRecords(), 4);
        p.click(kBackButton);
    });
    driver.onPanel("CityPanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"Springfield", "SPRINGFIELD"}));
        p.click(kBackButton);
    });
    driver.onPanel("CityPanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"Springfield", "SPRINGFIELD"}));
        p.click(kBackButton);
    });
    driver.onPanel("RegionPanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"North", "South", "West"}));
        p.doubleClick(kAvailableList, "West");
        p.click(kNextButton);
    });
    pick("CityPanel", {"Austin"});
    includeNames();
    EXPECT_TRUE(newSearch());
    expectExported({"Moon Tavern"}); // and no message for the choice that kept nothing
}

TEST_F(TSearchTest, ErrorsOfTheListPickers) {
    struct Case {
        const char* name;
        std::vector<TStage> before; // the panels before the one left empty
        std::string panel;
        const char* message;
    } cases[] = {
        {"business types", {}, "TypesPanel", "Error:  no business types selected"},
        {"regions",
         {{"SelectByPanel", {}, {kRegionBox}}},
         "RegionPanel",
         "Error:  no regions selected"},
        {"states",
         {{"SelectByPanel", {}, {kStateBox}}},
         "StatePanel",
         "Error:  no states selected"},
        {"cities", {{"SelectByPanel", {}, {kCityBox}}}, "CityPanel", "Error:  no cities selected"},
        {"names", {{"SelectByPanel", {}, {kNameBox}}}, "NamePanel", "Error:  no names selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        auto selected = std::make_shared<int32_t>(-1);
        auto tryEmpty = [this, c, selected](TPanelView& p) {
            *selected = countSelectedRecords();
            driver.answerMessage(IDOK);
            p.click(kNextButton);
            EXPECT_TRUE(p.isOpen());
            EXPECT_EQ(countSelectedRecords(), *selected);
            p.click(kBackButton);
        };
        if (c.panel == "TypesPanel") {
            driver.onPanel("TypesPanel", tryEmpty);
        } else {
            driver.onPanel("TypesPanel", [](TPanelView& p) {
                p.doubleClick(kAvailableList, "Clubs");
                p.click(kNextButton);
                p.click(kBackButton);
            });
            music({kPopBox});
            for (const TStage& stage : c.before) {
                driver.onPanel(stage.panel, [stage](TPanelView& p) {
                    choose(p, stage);
                    p.click(kNextButton);
                    p.click(kBackButton);
                });
            }
            driver.onPanel(c.panel, tryEmpty);
        }
        EXPECT_TRUE(newSearch());
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, c.message);
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
        EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Asterisk});
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TSearchTest, NoBusinessMatchesTheTypes) {
    open();
    driver.onPanel("TypesPanel", [this](TPanelView& p) {
        p.doubleClick(kAvailableList, "Promoters");
        driver.answerMessage(IDOK);
        p.click(kNextButton); // no music types panel opens
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(searchParameters.typeSelected[4], 1);
        EXPECT_EQ(countSelectedRecords(), 8); // every record again
        p.click(kBackButton);
    });
    EXPECT_TRUE(newSearch());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Sorry, no businesses match these types");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
    EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Asterisk});
}

TEST_F(TSearchTest, NoBusinessMatchesTheMusicTypes) {
    open();
    driver.onPanel("TypesPanel", [this](TPanelView& p) {
        p.doubleClick(kAvailableList, "Clubs");
        music({}); // OK with no box ticked
        driver.answerMessage(IDOK);
        p.click(kNextButton);
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(searchParameters.musicTypes, 0);
        EXPECT_EQ(countSelectedRecords(), 6); // the clubs
        p.click(kBackButton);
    });
    EXPECT_TRUE(newSearch());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Sorry, no businesses match these music types");
    EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Asterisk});
}

TEST_F(TSearchTest, CancelSearch) {
    open();
    QApplication::clipboard()->setText("before the search");
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "Clubs");
        p.click(kNextButton);
        p.click(kBackButton); // back from the select-by panel, then CANCEL SEARCH
    });
    music({kPopBox});
    driver.onPanel("SelectByPanel", [](TPanelView& p) { p.click(kBackButton); });
    EXPECT_TRUE(newSearch());
    EXPECT_EQ(resultOf("SelectByPanel"), 2);
    EXPECT_EQ(resultOf("TypesPanel"), 2);
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_EQ(TPanelDriver::clipboardText(), "before the search");
    EXPECT_EQ(searchParameters.typeSelected[1], 1); // nothing is rolled back
}

// A close request ends a panel with 2 and runs no back step: what the
// closed panel's filter kept stays selected under the panel beneath.
TEST_F(TSearchTest, CloseRequestEndsAPanelWithoutItsBackStep) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kRegionBox, kStateBox});
    driver.onPanel("RegionPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "South");
        p.click(kNextButton);
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(countSelectedRecords(), 1); // still the state filter's record
        EXPECT_EQ(searchParameters.stateSelected[5], 1);
        p.click(kNextButton);
    });
    driver.onPanel("StatePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"State01", "State05"}));
        p.doubleClick(kAvailableList, "State05");
        p.click(kNextButton); // the include panel is closed
        p.closeWindow();
    });
    driver.onPanel("IncludePanel", [](TPanelView& p) { p.closeWindow(); });
    driver.onPanel("StatePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"State05"}));
        p.doubleClick(kAvailableList, "State05");
        p.click(kNextButton);
    });
    includeNames();
    EXPECT_TRUE(newSearch());
    EXPECT_EQ(resultOf("IncludePanel"), 2);
    EXPECT_EQ(resultOf("StatePanel"), 2);
    expectExported({"echo Lounge"});
}

// A whole search with the keyboard alone: Tab between controls, Space to
// tick and press, Enter for "NEXT PANEL" and "GO!".
TEST_F(TSearchTest, KeyboardAlone) {
    open();
    // The panel has the keyboard, as the window system gives it to a panel
    // that opens.
    auto activate = [](TPanelView& p) {
        p.window()->activateWindow();
        QApplication::processEvents();
    };
    auto selectAllByKeys = [activate](TPanelView& p) {
        activate(p);
        EXPECT_TRUE(p.hasFocus(kAvailableList));
        p.pressTab();
        EXPECT_TRUE(p.hasFocus(kSelectAllButton));
        p.pressKey(Qt::Key_Space); // Select All
        EXPECT_TRUE(p.items(kAvailableList).empty());
        p.pressTab();
        p.pressTab();
        EXPECT_TRUE(p.hasFocus(kSelectedList));
        p.pressEscape(); // nothing
        EXPECT_TRUE(p.isOpen());
        p.pressEnter();
    };
    driver.onPanel("TypesPanel", selectAllByKeys);
    driver.onPanel("MusicTypesPanel", [activate](TPanelView& p) {
        activate(p);
        EXPECT_TRUE(p.hasFocus(kPopBox));
        p.pressKey(Qt::Key_Space);
        EXPECT_TRUE(p.isChecked(kPopBox));
        p.pressEnter();
    });
    driver.onPanel("SelectByPanel", [activate](TPanelView& p) {
        activate(p);
        EXPECT_TRUE(p.hasFocus(kRegionBox));
        p.pressTab();
        EXPECT_TRUE(p.hasFocus(kStateBox));
        p.pressKey(Qt::Key_Space); // State
        p.pressEnter();
    });
    driver.onPanel("StatePanel", selectAllByKeys);
    driver.onPanel("IncludePanel", [activate](TPanelView& p) {
        activate(p);
        EXPECT_TRUE(p.hasFocus(kIncludeNameBox));
        p.pressKey(Qt::Key_Space);
        EXPECT_TRUE(p.isChecked(kIncludeNameBox));
        p.pressTab();
        EXPECT_TRUE(p.hasFocus(kNameDelimiterList));
        p.pressEnter();
    });
    driver.answerMessage(IDOK);
    EXPECT_TRUE(newSearch());
    // Pop records of every business type that have a state.
    expectExported({"The Blue Door", "Cellar Bar", "Ace Booking", "Moon Tavern", "echo Lounge"});
}

// A back step rebuilds the list that the panel returned to found, which
// still holds that panel's own filter when a stage between was skipped or
// when it is the name panel: an item added there then brings in no records.
TEST_F(TSearchTest, BackStepsKeepTheFilterOfThePanelReturnedTo) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kRegionBox, kStateBox, kNameBox});
    pick("RegionPanel", {"South"});
    driver.onPanel("StatePanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "State05");
        p.click(kNextButton);                     // the name panel goes back
        p.doubleClick(kAvailableList, "State01"); // within the state filter: adds nothing
        p.click(kNextButton);
    });
    driver.onPanel("NamePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"echo Lounge"}));
        p.click(kBackButton);
    });
    driver.onPanel("NamePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"echo Lounge"}));
        p.doubleClick(kAvailableList, "echo Lounge");
        p.click(kNextButton);
    });
    includeNames();
    EXPECT_TRUE(newSearch());
    expectExported({"echo Lounge"});
}

// Back from the include panel, the name stage is not re-applied: a name
// added on the name panel brings in its records.
TEST_F(TSearchTest, BackFromIncludeLeavesOutTheNameStage) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kNameBox});
    driver.onPanel("NamePanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "Moon Tavern");
        p.click(kNextButton); // the include panel goes back
        p.doubleClick(kAvailableList, "Cellar Bar");
        p.click(kNextButton);
    });
    driver.onPanel("IncludePanel", [](TPanelView& p) { p.click(kBackButton); });
    includeNames();
    EXPECT_TRUE(newSearch());
    expectExported({"Cellar Bar", "Moon Tavern"});
}

// Back from the state panel, the region panel finds its first list again: a
// region added there brings in its states.
TEST_F(TSearchTest, BackFromStateRestoresTheRegionPanelsList) {
    open();
    types({"Clubs"});
    music({kPopBox, kAltRockBox});
    selectBy({kRegionBox, kStateBox});
    driver.onPanel("RegionPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, "West");
        p.click(kNextButton); // the state panel goes back
        EXPECT_EQ(countSelectedRecords(), 5);
        p.doubleClick(kAvailableList, "North");
        p.click(kNextButton);
    });
    driver.onPanel("StatePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"State03"}));
        p.click(kBackButton);
    });
    driver.onPanel("StatePanel", [](TPanelView& p) {
        EXPECT_EQ(p.items(kAvailableList), (TStrings{"State00", "State03", "State04"}));
        p.click(kSelectAllButton);
        p.click(kNextButton);
    });
    includeNames();
    EXPECT_TRUE(newSearch());
    expectExported({"The Blue Door", "Cellar Bar", "Moon Tavern"});
}
