// Record counts on the search panels: the line below each panel and the
// number beside every choice, checked against the filters run once per
// choice on generated records; the counts after going back; and the panels
// without counts.
#include "wizardtest.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "platform/qt/dialogtemplate.h"
#include "search/searchparameters.h"
#include "wizard/countsoption.h"
#include "wizard/panelcounts.h"

#include <QLabel>
#include <QListView>
#include <QRect>

#include <functional>
#include <map>
#include <random>

namespace {

// 1,500 records: every business type, states from none to Wyoming, cities
// and names from small pools with case variants (so that texts equal
// without regard to case stand side by side in the lists) and names that
// several records share; music types of one to three bits, Unknown among
// them.
TStrings generatedRecords() {
    const TStrings cities = {"Salem", "SALEM",  "salem", "Dover", "Austin", "Boston",
                             "Reno",  "Albany", "Ames",  "Provo", "Elko",   "Troy"};
    const TStrings names = {"The Blue Door", "the blue door", "Cellar Bar",  "Moon Tavern",
                            "Echo Lounge",   "echo lounge",   "Ace Booking", "Apple Records",
                            "Zed's",         "Quarry",        "Night Owl",   "Tin Roof"};
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TStrings records;
    for (int i = 0; i < 1500; ++i) {
        const int state = pick(53) - 1; // -1 (none) to 50, and 51 read as none
        int music = 0;
        for (int bits = 1 + pick(3); bits > 0; --bits)
            music |= 1 << pick(17);
        std::string name = names[static_cast<size_t>(pick(static_cast<int>(names.size())))];
        if (pick(4) == 0)
            name += " " + std::to_string(i);
        records.push_back(recordLine(
            pick(5), name, cities[static_cast<size_t>(pick(static_cast<int>(cities.size())))],
            state > 50 ? -1 : state, music));
    }
    return records;
}

// The selection's chain, to be put back after a filter has narrowed it.
std::vector<rec*> saveChain() {
    std::vector<rec*> chain;
    for (rec* r = selectedRecordList; r; r = r->nextSelected)
        chain.push_back(r);
    return chain;
}

void restoreChain(const std::vector<rec*>& chain) {
    selectedRecordList = chain.empty() ? nullptr : chain.front();
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i]->nextSelected = i + 1 < chain.size() ? chain[i + 1] : nullptr;
}

int32_t recordsInAll() {
    int32_t count = 0;
    for (rec* r = recordList; r; r = r->next)
        ++count;
    return count;
}

// The records that the panel's filter keeps of the selection as it is now
// (of every record on the business types panel) for a choice of entries;
// the selection is left as it was.
int32_t keptBy(const std::string& panel, const TStrings& entries) {
    const std::vector<rec*> chain = saveChain();
    int32_t kept = 0;
    if (panel == "TypesPanel") {
        int16_t table[kMaxBusinessTypes] = {};
        for (const std::string& e : entries)
            table[getBusinessTypeIDPlural(e.c_str())] = 1;
        selectAll();
        kept = filterByType(table);
    } else if (panel == "RegionPanel" || panel == "StatePanel") {
        const bool region = panel == "RegionPanel";
        int16_t table[kNumStates] = {};
        for (const std::string& e : entries)
            table[region ? getRegionID(e.c_str()) : getStateID(e.c_str())] = 1;
        kept = region ? filterByRegion(table) : filterByState(table);
    } else {
        n* list = nullptr;
        n* tail = nullptr;
        for (const std::string& e : entries)
            tail = appendNode(&list, tail, e.c_str());
        kept = panel == "CityPanel" ? filterByCity(list) : filterByName(list);
        freeNameList(list);
    }
    restoreChain(chain);
    return kept;
}

std::string countLine(const TPanelView& p) {
    const auto* line = p.window()->findChild<QLabel*>(QStringLiteral("recordCounts"));
    return line ? line->text().toStdString() : std::string();
}

// Every entry of a list with the count that accessibility tools read.
std::vector<std::pair<std::string, std::string>> entryCounts(const TPanelView& p, int listId) {
    const auto* view = static_cast<QListView*>(p.dialog().controlWidget(listId));
    const QAbstractItemModel* model = view->model();
    std::vector<std::pair<std::string, std::string>> entries;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, 0);
        entries.emplace_back(at.data(Qt::DisplayRole).toString().toStdString(),
                             at.data(Qt::AccessibleDescriptionRole).toString().toStdString());
    }
    return entries;
}

// The line and every entry of both lists of a list picker against the
// filters.
void expectListCounts(const TPanelView& p) {
    const std::string panel = p.name();
    SCOPED_TRACE(panel);
    const int32_t from = panel == "TypesPanel" ? recordsInAll() : countSelectedRecords();
    const TStrings chosen = p.items(kSelectedList);
    EXPECT_EQ(countLine(p), countLineText(from, recordsInAll()) + "; chosen: " +
                                formatCount(chosen.empty() ? 0 : keptBy(panel, chosen)));
    for (int list : {kAvailableList, kSelectedList}) {
        for (const auto& [text, count] : entryCounts(p, list))
            EXPECT_EQ(count, formatCount(keptBy(panel, {text}))) << text;
    }
}

// The records that the ticked boxes keep, by the music type filter.
int64_t keptByTicks(const TPanelView& p) {
    uint32_t set = 0;
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        if (p.isChecked(kFirstMusicTypeBox + bit))
            set |= 1u << bit;
    }
    int64_t kept = 0;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        if (static_cast<uint32_t>(r->musicTypes) & set)
            ++kept;
    }
    return kept;
}

void expectMusicCounts(const TPanelView& p) {
    EXPECT_EQ(countLine(p), countLineText(countSelectedRecords(), recordsInAll()) +
                                "; chosen: " + formatCount(keptByTicks(p)));
    for (int bit = 0; bit < kMusicTypeBoxCount; ++bit) {
        const auto* number = p.window()->findChild<QLabel*>(
            QStringLiteral("recordCount%1").arg(kFirstMusicTypeBox + bit));
        ASSERT_NE(number, nullptr) << bit;
        const std::vector<rec*> chain = saveChain();
        const int32_t kept = filterByMusicType(1 << bit);
        restoreChain(chain);
        // The label may be shortened; its description is the number in full.
        EXPECT_EQ(number->accessibleDescription().toStdString(), formatCount(kept)) << bit;
        const std::string shown = number->text().toStdString();
        EXPECT_TRUE(shown == formatCount(kept) || shown == shortCount(kept)) << bit << " " << shown;
    }
}

// Entries of a list at these places, as the list offers them now.
TStrings entriesAt(const TPanelView& p, const std::vector<size_t>& places) {
    const TStrings all = p.items(kAvailableList);
    TStrings picked;
    for (size_t at : places) {
        if (at < all.size())
            picked.push_back(all[at]);
    }
    return picked;
}

// A location panel of a chain: the entries at the places are moved one by
// one, one goes back, all go and all come back, the counts checked after
// every step; then the choice is made again and "NEXT PANEL" pressed.
void pickAndCheck(TPanelView& p, const std::vector<size_t>& places) {
    expectListCounts(p);
    for (size_t at : places) {
        const TStrings entry = entriesAt(p, {at});
        if (!entry.empty())
            p.doubleClick(kAvailableList, entry[0]);
        expectListCounts(p);
    }
    const TStrings chosen = p.items(kSelectedList);
    ASSERT_FALSE(chosen.empty());
    p.doubleClick(kSelectedList, chosen.back());
    expectListCounts(p);
    p.click(kSelectAllButton);
    expectListCounts(p);
    p.click(kDeselectAllButton);
    expectListCounts(p);
    for (const std::string& text : chosen)
        p.doubleClick(kAvailableList, text);
    p.click(kNextButton);
}

} // namespace

TEST(TPanelCountsText, CountsWithThousandsSeparated) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(formatCount(count), text);
    EXPECT_EQ(countLineText(12345, 250000), "12,345 of 250,000 records");
    const std::pair<int64_t, const char*> shortCases[] = {{999, "999"},     {1000, "1.0k"},
                                                          {1999, "1.9k"},   {12345, "12k"},
                                                          {999999, "999k"}, {1250000, "1.2M"}};
    for (const auto& [count, text] : shortCases)
        EXPECT_EQ(shortCount(count), text);
}

class TCountsTest : public TWizardTest {
  protected:
    void SetUp() override { setShowRecordCounts(true); }
    void TearDown() override {
        setShowRecordCounts(true);
        TWizardTest::TearDown();
    }
};

// A chain of a search: its choices, and on every location panel the places
// of the entries double-clicked (a place twice takes an equal name twice).
struct TChain {
    const char* label;
    TStrings types;
    std::vector<int> music;
    std::vector<int> selectBy;
    std::map<std::string, std::vector<size_t>> picks;
};

// On every panel of each chain the counts shown are those that the panel's
// filter gives for each choice alone, on opening and after the entries
// move; the line's chosen part is what the filter keeps of the choice.
TEST_F(TCountsTest, CountsShownAreThoseOfTheFilters) {
    open(generatedRecords());
    const TChain chains[] = {
        {"every location panel",
         {"Clubs", "Labels"},
         {kPopBox, kAltRockBox, kUnknownBox},
         {kRegionBox, kStateBox, kCityBox, kNameBox},
         {{"RegionPanel", {0, 1}},
          {"StatePanel", {0, 0, 2, 4}},
          {"CityPanel", {0, 1, 2, 3}},
          {"NamePanel", {0, 0, 1, 3}}}},
        {"city and name",
         {"Agencies"},
         {kJazzBox},
         {kCityBox, kNameBox},
         {{"CityPanel", {0, 0, 0, 0}}, {"NamePanel", {2, 2}}}},
        {"state alone",
         {"Promoters", "Radio Stations", "Clubs"},
         {kFunkBox, kRapBox},
         {kStateBox},
         {{"StatePanel", {5, 1}}}},
        {"no location", {"Labels"}, {kBluesBox}, {}, {}},
    };
    for (const TChain& chain : chains) {
        SCOPED_TRACE(chain.label);
        driver.clearRecords();
        driver.onPanel("TypesPanel", [&](TPanelView& p) {
            expectListCounts(p);
            for (const std::string& t : chain.types)
                p.doubleClick(kAvailableList, t);
            expectListCounts(p);
            p.click(kNextButton);
        });
        driver.onPanel("MusicTypesPanel", [&](TPanelView& p) {
            expectMusicCounts(p);
            for (int box : chain.music)
                p.tick(box);
            // The line follows the ticks.
            expectMusicCounts(p);
            p.click(kNextButton);
        });
        driver.onPanel("SelectByPanel", [&](TPanelView& p) {
            EXPECT_EQ(countLine(p), countLineText(countSelectedRecords(), recordsInAll()));
            for (int box : chain.selectBy)
                p.tick(box);
            p.click(kNextButton);
        });
        for (const char* panel : {"RegionPanel", "StatePanel", "CityPanel", "NamePanel"}) {
            auto it = chain.picks.find(panel);
            if (it == chain.picks.end())
                continue;
            const std::vector<size_t> places = it->second;
            driver.onPanel(panel, [places](TPanelView& p) { pickAndCheck(p, places); });
        }
        int32_t shown = -1;
        driver.onPanel("IncludePanel", [&](TPanelView& p) {
            shown = countSelectedRecords();
            EXPECT_EQ(countLine(p), countLineText(shown, recordsInAll()));
            p.tick(kIncludeNameBox);
            p.click(kNextButton);
        });
        driver.answerMessage(IDOK);
        EXPECT_TRUE(newSearch());
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text,
                  "Copied " + std::to_string(shown) + " records to clipboard.");
    }
}

// A panel returned to shows the counts of the selection as it is then: the
// one the back step restored, or, after a close request, the one the panel
// above left.
TEST_F(TCountsTest, CountsAfterGoingBackAreThoseOfTheSelection) {
    open(generatedRecords());
    driver.onPanel("TypesPanel", [](TPanelView& p) {
        for (const char* type : {"Clubs", "Labels", "Agencies"})
            p.doubleClick(kAvailableList, type);
        p.click(kNextButton); // back from the select-by panel
        expectListCounts(p);
        p.click(kBackButton);
    });
    music({kPopBox, kAltRockBox, kJazzBox});
    driver.onPanel("SelectByPanel", [](TPanelView& p) {
        const std::string atOpen = countLine(p);
        p.tick(kStateBox);
        p.tick(kCityBox);
        p.click(kNextButton); // back from the state panel
        EXPECT_EQ(countLine(p), atOpen);
        EXPECT_EQ(countLine(p), countLineText(countSelectedRecords(), recordsInAll()));
        p.click(kBackButton);
    });
    driver.onPanel("StatePanel", [](TPanelView& p) {
        for (const std::string& state : entriesAt(p, {0, 1, 2, 3, 4, 5}))
            p.doubleClick(kAvailableList, state);
        const auto atOpen = entryCounts(p, kAvailableList);
        const std::string lineAtOpen = countLine(p);
        p.click(kNextButton); // back from the city panel
        expectListCounts(p);
        EXPECT_EQ(entryCounts(p, kAvailableList), atOpen);
        EXPECT_EQ(countLine(p), lineAtOpen);
        p.click(kNextButton); // the city panel is closed by the window system
        // Its filter is still in force: fewer records, other counts.
        expectListCounts(p);
        EXPECT_NE(countLine(p), lineAtOpen);
        EXPECT_NE(entryCounts(p, kAvailableList), atOpen);
        p.click(kBackButton);
    });
    driver.onPanel("CityPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, 0);
        p.click(kBackButton);
    });
    driver.onPanel("CityPanel", [](TPanelView& p) {
        p.doubleClick(kAvailableList, 0);
        p.click(kNextButton); // the include panel is closed by the window system
        expectListCounts(p);
        p.closeWindow();
    });
    driver.onPanel("IncludePanel", [](TPanelView& p) { p.closeWindow(); });
    EXPECT_TRUE(newSearch());
}

namespace {

// What a panel draws: its client area's size, the place of every control of
// its template, its widgets and whether any entry of its lists has a count.
struct TShape {
    QSize client;
    std::map<int, QRect> controls;
    int widgets = 0;
    bool countWidgets = false;
    bool entryCounts = false;
};

TShape shapeOf(const TPanelView& p) {
    TShape shape;
    const TDialog& panel = p.dialog();
    shape.client = panel.clientWidget()->size();
    for (const TControlTemplate& c : panel.dialogTemplate().controls) {
        if (c.id != kNoId)
            shape.controls[c.id] = panel.controlWidget(c.id)->geometry();
    }
    const QList<QWidget*> children =
        panel.clientWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    shape.widgets = static_cast<int>(children.size());
    for (const QWidget* w : children)
        shape.countWidgets = shape.countWidgets || w->objectName().startsWith("recordCount");
    for (int list : {kAvailableList, kSelectedList}) {
        if (!panel.hasControl(list) || p.name() == "MusicTypesPanel")
            continue;
        for (const auto& entry : entryCounts(p, list))
            shape.entryCounts = shape.entryCounts || !entry.second.empty();
    }
    return shape;
}

} // namespace

// "Show record counts" off: every panel draws only its template's controls,
// in their places, and no entry has a count. On: the same controls in the
// same places, the client area taller by the line (and the music types
// panel's numbers beside the boxes).
TEST_F(TCountsTest, WithoutCountsThePanelsAreAsTheTemplatesDrawThem) {
    open();
    std::map<std::string, TShape> shapes[2];
    for (bool shown : {false, true}) {
        setShowRecordCounts(shown);
        std::map<std::string, TShape>& seen = shapes[shown];
        driver.clearRecords();
        auto record = [&seen](TPanelView& p) { seen[p.name()] = shapeOf(p); };
        driver.onPanel("TypesPanel", [&](TPanelView& p) {
            p.doubleClick(kAvailableList, "Clubs");
            record(p);
            p.click(kNextButton);
        });
        driver.onPanel("MusicTypesPanel", [&](TPanelView& p) {
            record(p);
            p.tick(kPopBox);
            p.click(kNextButton);
        });
        driver.onPanel("SelectByPanel", [&](TPanelView& p) {
            record(p);
            for (int box : {kRegionBox, kStateBox, kCityBox, kNameBox})
                p.tick(box);
            p.click(kNextButton);
        });
        for (const char* panel : {"RegionPanel", "StatePanel", "CityPanel", "NamePanel"}) {
            driver.onPanel(panel, [&](TPanelView& p) {
                p.doubleClick(kAvailableList, 0);
                record(p);
                p.click(kNextButton);
            });
        }
        driver.onPanel("IncludePanel", [&](TPanelView& p) {
            record(p);
            p.tick(kIncludeNameBox);
            p.click(kNextButton);
        });
        driver.answerMessage(IDOK);
        EXPECT_TRUE(newSearch());
    }
    ASSERT_EQ(shapes[0].size(), 8u);
    for (const auto& [panel, without] : shapes[0]) {
        SCOPED_TRACE(panel);
        const TShape& with = shapes[1][panel];
        EXPECT_FALSE(without.countWidgets);
        EXPECT_FALSE(without.entryCounts);
        EXPECT_EQ(without.controls, with.controls);
        EXPECT_EQ(without.client.width(), with.client.width());
        EXPECT_GT(with.client.height(), without.client.height());
        const bool music = panel == "MusicTypesPanel";
        EXPECT_EQ(with.widgets, without.widgets + 1 + (music ? kMusicTypeBoxCount : 0));
        EXPECT_TRUE(with.countWidgets);
        EXPECT_EQ(with.entryCounts, !music && panel != "SelectByPanel" && panel != "IncludePanel");
    }
}
