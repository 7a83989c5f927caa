// The music types panel over a set that the caller owns.
#include "wizardtest.h"

#include "wizard/mtypespanel.h"

#include <functional>

// Drives the music types panel through scripted clicks and keys and checks the bit set it leaves
// in an int32_t of the caller. Each run queues a script with the driver, opens the panel on the
// value, and reads the panel's result from the driver's records. One test ticks a single box at a
// time to pin its bit and label; the other runs a table of start values, actions and expected
// values, covering OK, Enter, Escape and a close request.
class TMusicTypesTest : public TWizardTest {
  protected:
    void SetUp() override { open(); }

    // Runs the panel on value with the script; returns the panel's result.
    int runPanel(int32_t& value, std::function<void(TPanelView&)> script) {
        // The script has to be queued before run() opens the panel, since it acts while the panel
        // is up.
        driver.onPanel("MusicTypesPanel", std::move(script));
        EXPECT_TRUE(run(new TMusicTypesPanelDlg(main.get(), "MusicTypesPanel", value)));
        // The last recorded panel is the one just run; -1 means that none was recorded.
        return driver.panels().empty() ? -1 : driver.panels().back().result;
    }

    // Walks the ids in ascending order, so expected lists must be in id order too: 0x8001 gives
    // kPopBox, then kClassicRockBox.
    static std::vector<int> ticked(TPanelView& p) {
        std::vector<int> ids;
        for (int id = kFirstMusicTypeBox; id <= kUnknownBox; ++id) {
            if (p.isChecked(id))
                ids.push_back(id);
        }
        return ids;
    }
};

// The bit of each box is its id minus the first box's, wherever the box stands.
TEST_F(TMusicTypesTest, BitOfEachBox) {
    const struct {
        int id;
        const char* label;
    } boxes[] = {
        {kPopBox, "Pop/Top 40"},
        {kAltRockBox, "Alternative Rock"},
        {kHardRockBox, "Hard Rock/Metal"},
        {kPunkBox, "Punk/Hardcore"},
        {kFolkBox, "Acoustic/Folk"},
        {kCountryBox, "Country/Bluegrass"},
        {kBluesBox, "Blues"},
        {kJazzBox, "Jazz"},
        {kWorldBox, "World"},
        {kReggaeBox, "Reggae"},
        {kSkaBox, "Ska"},
        {kFunkBox, "Funk"},
        {kRhythmAndBluesBox, "R&B"},
        {kRapBox, "Rap"},
        {kTechnoBox, "Techno/Indust."},
        {kClassicRockBox, "Classic Rock"},
        {kUnknownBox, "Unknown"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.label);
        int32_t value = 0;
        int id = box.id;
        std::string label;
        // The label is captured by reference because it is read inside the script but compared
        // after the panel has closed.
        runPanel(value, [id, &label](TPanelView& p) {
            label = p.text(id);
            // The box shows "&&" as one ampersand.
            for (size_t at = label.find("&&"); at != std::string::npos;
                 at = label.find("&&", at + 1))
                label.erase(at, 1);
            p.tick(id);
            p.click(kNextButton);
        });
        EXPECT_EQ(label, box.label);
        // Exactly one bit may be set: kUnknownBox is 16 past the first box, so it gives 1 << 16 =
        // 0x10000.
        EXPECT_EQ(value, 1 << (box.id - kFirstMusicTypeBox));
    }
}

TEST_F(TMusicTypesTest, Cases) {
    struct Case {
        const char* name;
        int32_t start;
        std::vector<int> shownTicked;
        std::function<void(TPanelView&)> act; // then OK, unless it closed the panel
        int32_t expected;
    } cases[] = {
        {"empty set, OK", 0, {}, [](TPanelView&) {}, 0},
        {"Unknown alone", 0x10000, {kUnknownBox}, [](TPanelView&) {}, 0x10000},
        {"Pop and Classic Rock", 0x8001, {kPopBox, kClassicRockBox}, [](TPanelView&) {}, 0x8001},
        {"Select All leaves Unknown unticked",
         0,
         {},
         [](TPanelView& p) { p.click(kSelectAllTypesButton); },
         0xFFFF},
        {"Select All with Unknown ticked",
         0x10000,
         {kUnknownBox},
         [](TPanelView& p) { p.click(kSelectAllTypesButton); },
         0x1FFFF},
        {"Deselect All leaves Unknown ticked",
         0x1FFFF,
         {kPopBox, kAltRockBox, kHardRockBox, kPunkBox, kFolkBox, kCountryBox, kBluesBox, kJazzBox,
          kWorldBox, kReggaeBox, kSkaBox, kFunkBox, kRhythmAndBluesBox, kRapBox, kTechnoBox,
          kClassicRockBox, kUnknownBox},
         [](TPanelView& p) { p.click(kDeselectAllTypesButton); },
         0x10000},
        {"unticking every box stores 0",
         0x5,
         {kPopBox, kHardRockBox},
         [](TPanelView& p) {
             // 0x5 is bits 0 and 2, the two boxes unticked here, so OK has nothing left to store.
             p.tick(kPopBox, false);
             p.tick(kHardRockBox, false);
         },
         0},
        {"OK clears bits no box shows", 0x100001, {kPopBox}, [](TPanelView&) {}, 0x1},
        {"a close request keeps bits no box shows",
         0x100001,
         {kPopBox},
         [](TPanelView& p) { p.closeWindow(); },
         0x100001},
        {"a close request discards the ticks",
         0x2,
         {kAltRockBox},
         [](TPanelView& p) {
             // If these ticks were stored, the value would be 0x1FFFF; the close request leaves it
             // at 0x2.
             p.tick(kPopBox);
             p.tick(kUnknownBox);
             p.click(kSelectAllTypesButton);
             p.closeWindow();
         },
         0x2},
        {"Escape does nothing",
         0x2,
         {kAltRockBox},
         [](TPanelView& p) {
             // The tick must survive Escape: the OK that the loop adds then stores 0x2 | 0x1 =
             // 0x3.
             p.tick(kPopBox);
             p.pressEscape();
             EXPECT_TRUE(p.isOpen());
         },
         0x3},
        {"Enter is OK",
         0x0,
         {},
         [](TPanelView& p) {
             // Jazz is bit 7, hence 0x80. Enter closes the panel, so the loop adds no OK.
             p.tick(kJazzBox);
             p.pressEnter();
         },
         0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t value = c.start;
        std::vector<int> shown;
        int result = runPanel(value, [&](TPanelView& p) {
            // Taken before the action, so it shows how the start value alone was turned into
            // ticks.
            shown = ticked(p);
            c.act(p);
            // Cases that end with Enter or a close request have already closed the panel and must
            // not get a second OK.
            if (p.isOpen())
                p.click(kNextButton);
        });
        EXPECT_EQ(shown, c.shownTicked);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(result, 2); // OK and a close request end it alike
        // Keeps a result of this case from being taken for the next one's if no panel opens there.
        driver.clearRecords();
    }
}
