// The music types panel over a set that the caller owns.
#include "wizardtest.h"

#include "wizard/mtypespanel.h"

#include <functional>

class TMusicTypesTest : public TWizardTest {
  protected:
    void SetUp() override { open(); }

    // Runs the panel on value with the script; returns the panel's result.
    int runPanel(int32_t& value, std::function<void(TPanelView&)> script) {
        driver.onPanel("MusicTypesPanel", std::move(script));
        EXPECT_TRUE(run(new TMusicTypesPanelDlg(main.get(), "MusicTypesPanel", value)));
        return driver.panels().empty() ? -1 : driver.panels().back().result;
    }

    static std::vector<int> ticked(TPanelView& p) {
        std::vector<int> ids;
        for (int id = 101; id <= 117; ++id)
            if (p.isChecked(id))
                ids.push_back(id);
        return ids;
    }
};

// The bit of each box is its id minus 101, wherever the box stands.
TEST_F(TMusicTypesTest, BitOfEachBox) {
    const struct {
        int id;
        const char* label;
    } boxes[] = {
        {101, "Pop/Top 40"},
        {102, "Alternative Rock"},
        {103, "Hard Rock/Metal"},
        {104, "Punk/Hardcore"},
        {105, "Acoustic/Folk"},
        {106, "Country/Bluegrass"},
        {107, "Blues"},
        {108, "Jazz"},
        {109, "World"},
        {110, "Reggae"},
        {111, "Ska"},
        {112, "Funk"},
        {113, "R&B"},
        {114, "Rap"},
        {115, "Techno/Indust."},
        {116, "Classic Rock"},
        {117, "Unknown"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.label);
        int32_t value = 0;
        int id = box.id;
        std::string label;
        runPanel(value, [id, &label](TPanelView& p) {
            label = p.text(id);
            // The box shows "&&" as one ampersand.
            for (size_t at = label.find("&&"); at != std::string::npos;
                 at = label.find("&&", at + 1))
                label.erase(at, 1);
            p.tick(id);
            p.click(1);
        });
        EXPECT_EQ(label, box.label);
        EXPECT_EQ(value, 1 << (box.id - 101));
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
        {"Unknown alone", 0x10000, {117}, [](TPanelView&) {}, 0x10000},
        {"Pop and Classic Rock", 0x8001, {101, 116}, [](TPanelView&) {}, 0x8001},
        {"Select All leaves Unknown unticked", 0, {}, [](TPanelView& p) { p.click(201); }, 0xFFFF},
        {"Select All with Unknown ticked",
         0x10000,
         {117},
         [](TPanelView& p) { p.click(201); },
         0x1FFFF},
        {"Deselect All leaves Unknown ticked",
         0x1FFFF,
         {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117},
         [](TPanelView& p) { p.click(202); },
         0x10000},
        {"unticking every box stores 0",
         0x5,
         {101, 103},
         [](TPanelView& p) {
             p.tick(101, false);
             p.tick(103, false);
         },
         0},
        {"OK clears bits no box shows", 0x100001, {101}, [](TPanelView&) {}, 0x1},
        {"a close request keeps bits no box shows",
         0x100001,
         {101},
         [](TPanelView& p) { p.closeWindow(); },
         0x100001},
        {"a close request discards the ticks",
         0x2,
         {102},
         [](TPanelView& p) {
             p.tick(101);
             p.tick(117);
             p.click(201);
             p.closeWindow();
         },
         0x2},
        {"Escape does nothing",
         0x2,
         {102},
         [](TPanelView& p) {
             p.tick(101);
             p.pressEscape();
             EXPECT_TRUE(p.isOpen());
         },
         0x3},
        {"Enter is OK",
         0x0,
         {},
         [](TPanelView& p) {
             p.tick(108);
             p.pressEnter();
         },
         0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t value = c.start;
        std::vector<int> shown;
        int result = runPanel(value, [&](TPanelView& p) {
            shown = ticked(p);
            c.act(p);
            if (p.isOpen())
                p.click(1);
        });
        EXPECT_EQ(shown, c.shownTicked);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(result, 2); // OK and a close request end it alike
        driver.clearRecords();
    }
}
