// The editor panel: opening, browsing, the name search, the phone and fax
// advance, the music types, adding, changing and deleting records, and the
// buttons that save and close.
#include "edittest.h"

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "editor/editpanel.h"
#include "resources/tourbkid.h"
#include "resources/wizardids.h"

#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace {

// Saving puts a new file in the place of the old one, so a changed inode number shows that a save
// took place and an equal one that it did not. A file that cannot be examined gives 0.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Sets the music types of the shown record or new entry to exactly the
// boxes given, through the music types panel.
void setMusic(TPanelDriver& driver, TPanelView& p, const std::vector<int>& boxes) {
    // The script for the panel is registered before the click below, because the panel opens and
    // runs while that click is being handled.
    driver.onPanel("MusicTypesPanel", [boxes](TPanelView& m) {
        m.click(kDeselectAllTypesButton);
        // The box for unknown is cleared by a step of its own, so the result does not depend on
        // whether the button above reaches it.
        m.tick(kUnknownBox, false);
        for (int box : boxes)
            m.tick(box);
        m.click(IDOK);
    });
    p.click(kEditMusicTypesButton);
}

} // namespace

TEST_F(TEditTest, OpensWithNoRecordShownAndEveryControlInPlace) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        EXPECT_EQ(p.title(), "EDIT/ADD ENTRY");
        // The loop relies on the ids of the text fields being consecutive from the name to the
        // contact.
        for (int id = kEditName; id <= kEditContact; ++id)
            EXPECT_EQ(p.text(id), "") << id;
        EXPECT_EQ(p.text(kEditBusinessType), "");
        EXPECT_EQ(p.selectedIndex(kEditBusinessType), -1);
        EXPECT_EQ(p.items(kEditBusinessType),
                  (TStrings{"Agency", "Club", "Label", "Promoter", "Radio Station"}));
        // The three places stand for NEXT, PREV and DELETE, in that order; a dash means that the
        // button is disabled. With no record shown none of them can be used.
        EXPECT_EQ(buttons(p), "---");
        EXPECT_EQ(editPanel(p).shownRecord(), nullptr);
        const struct {
            int id;
            const char* label;
        } labelled[] = {
            {kEditMusicTypesButton, "Set Music Type(s)..."},
            {kEditPrevButton, "PREV"},
            {kEditNextButton, "NEXT"},
            {kEditSaveButton, "SAVE"},
            {kEditNewButton, "NEW"},
            {kEditDeleteButton, "DELETE"},
            {kEditCloseButton, "CLOSE"},
        };
        for (const auto& c : labelled) {
            EXPECT_EQ(p.text(c.id), c.label);
        }
        p.click(kEditCloseButton);
    }));
}

TEST_F(TEditTest, TabOrderRunsFromTheNameToSave) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D"); // a record in the middle: every button enabled
        // The order starts with the field after the name and ends with the name itself, so the
        // loop goes once round the panel and checks that the focus wraps. A disabled button would
        // be skipped by Tab, which is why a middle record is shown first.
        const int order[] = {
            kEditAddress1,     kEditAddress2,         kEditCity,         kEditState,
            kEditZip,          kEditPhoneArea,        kEditPhonePrefix,  kEditPhoneNumber,
            kEditFaxArea,      kEditFaxPrefix,        kEditFaxNumber,    kEditContact,
            kEditBusinessType, kEditMusicTypesButton, kEditCloseButton,  kEditPrevButton,
            kEditNextButton,   kEditNewButton,        kEditDeleteButton, kEditSaveButton,
            kEditName};
        p.focus(kEditName);
        for (int id : order) {
            p.pressTab();
            EXPECT_TRUE(p.hasFocus(id)) << id;
        }
        p.click(kEditCloseButton);
    }));
}

TEST_F(TEditTest, EnterPressesNewAndEscapeDoesNothing) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.pressEscape();
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(p.text(kEditName), "Blue Door");
        p.pressEnter();
        EXPECT_TRUE(editPanel(p).inNewRecordMode());
        EXPECT_EQ(p.text(kEditName), "");
        EXPECT_EQ(buttons(p), "--D");
        // The new entry starts with the type and music of the record shown last.
        EXPECT_EQ(p.text(kEditBusinessType), "Club");
        EXPECT_EQ(editPanel(p).musicTypes(), 3);
        p.click(kEditCloseButton);
    }));
    // The new entry had a type and music types but no name, and CLOSE added nothing for it.
    EXPECT_EQ(listNames().size(), 5u);
}

TEST_F(TEditTest, BrowsingShowsEachRecordAndKeepsTheButtonRules) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "A");
        // The walk runs to the end and back. NEXT is disabled on the last record and PREV on the
        // first, while DELETE stays enabled on all of them.
        const struct {
            int press; // 0: none
            const char* name;
            const char* buttons;
        } steps[] = {
            {0, "Ace Booking", "N-D"},
            {kEditNextButton, "Blue Door", "NPD"},
            {kEditNextButton, "Blue Note", "NPD"},
            {kEditNextButton, "Cellar Records", "NPD"},
            {kEditNextButton, "Zed Promotions", "-PD"},
            {kEditPrevButton, "Cellar Records", "NPD"},
            {kEditPrevButton, "Blue Note", "NPD"},
            {kEditPrevButton, "Blue Door", "NPD"},
            {kEditPrevButton, "Ace Booking", "N-D"},
        };
        for (const auto& step : steps) {
            if (step.press)
                p.click(step.press);
            SCOPED_TRACE(step.name);
            EXPECT_EQ(p.text(kEditName), step.name);
            EXPECT_EQ(buttons(p), step.buttons);
        }
        p.click(kEditNextButton);
        // Every field of the record, the state by its abbreviation.
        const struct {
            int id;
            const char* text;
        } shown[] = {
            {kEditName, "Blue Door"},  {kEditAddress1, "2 Oak St"}, {kEditAddress2, "Suite 5"},
            {kEditCity, "Salem"},      {kEditState, "B1"},          {kEditZip, "22222"},
            {kEditPhoneArea, "212"},   {kEditPhonePrefix, "555"},   {kEditPhoneNumber, "0102"},
            {kEditFaxArea, "212"},     {kEditFaxPrefix, "555"},     {kEditFaxNumber, "0199"},
            {kEditContact, "Bob Roe"}, {kEditBusinessType, "Club"},
        };
        for (const auto& f : shown)
            EXPECT_EQ(p.text(f.id), f.text) << f.id;
        EXPECT_EQ(editPanel(p).musicTypes(), 3);
        // Its fax line number has four digits: the focus went on to the contact.
        EXPECT_TRUE(p.hasFocus(kEditContact));
        p.click(kEditNextButton);
        // This record has no state: that shows as an empty field, not as a number or the
        // abbreviation left from the record before.
        EXPECT_EQ(p.text(kEditState), "");
        EXPECT_EQ(p.text(kEditFaxNumber), "");
        p.click(kEditCloseButton);
    }));
}

TEST_F(TEditTest, TypingTheNameFindsTheFirstRecordAndSelectsTheCompletion) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "B");
        EXPECT_EQ(p.text(kEditName), "Blue Door");
        // The typed "B" stays outside the selection, so the next key replaces the completion and
        // not what the user has entered.
        EXPECT_EQ(selectedText(p, kEditName), "lue Door");
        EXPECT_EQ(p.text(kEditCity), "Salem");
        EXPECT_TRUE(p.hasFocus(kEditName));
        // The next letters replace the completion and search again.
        p.type(kEditName, "lue N");
        EXPECT_EQ(p.text(kEditName), "Blue Note");
        EXPECT_EQ(selectedText(p, kEditName), "ote");
        EXPECT_EQ(p.text(kEditCity), "Austin");
        // Backspace removes the completion; the prefix finds the record again.
        p.pressKey(Qt::Key_Backspace);
        EXPECT_EQ(p.text(kEditName), "Blue Note");
        EXPECT_EQ(selectedText(p, kEditName), "ote");
        p.click(kEditCloseButton);
    }));
}

// The text arrives letter by letter and each letter searches, so the type left over is that of the
// last match. "Zed Promotions!" matches up to the exclamation mark and leaves "Promoter" with
// music 1; "BQ" last matched "Blue Door" and leaves "Club" with 3.
TEST_F(TEditTest, ANamePrefixNoRecordHasEmptiesTheOtherFields) {
    const struct {
        const char* typed;
        const char* left; // the name field afterwards
        const char* type; // kept from the record shown last
        int music;
    } cases[] = {
        {"BQ", "BQ", "Club", 3},
        {"b", "b", "Club", 3}, // case matters: "Blue Door" is not found
        {"Zed Promotions!", "Zed Promotions!", "Promoter", 1},
        {"QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", // 53 characters
         "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", "Club", 3},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The driver's log is emptied for each row, so nothing recorded in one row is left for the
        // next.
        driver.clearRecords();
        std::string typed = c.typed;
        std::string left = c.left;
        EXPECT_TRUE(edit([&c, typed, left](TPanelView& p) {
            p.type(kEditName, "Blue D"); // a record shown: type Club, music 3
            p.replaceText(kEditName, typed);
            EXPECT_EQ(p.text(kEditName), left);
            EXPECT_EQ(caretOf(p, kEditName), static_cast<int>(left.size()));
            for (int id = kEditAddress1; id <= kEditContact; ++id)
                EXPECT_EQ(p.text(id), "") << id;
            EXPECT_EQ(buttons(p), "---");
            EXPECT_EQ(editPanel(p).shownRecord(), nullptr);
            // The type and music types stay for a new record.
            EXPECT_EQ(p.text(kEditBusinessType), c.type);
            EXPECT_EQ(editPanel(p).musicTypes(), c.music);
            // Closing the window drops the unmatched name. CLOSE would try to store it as a new
            // record, and the count after the loop would no longer be five.
            p.closeWindow();
        }));
    }
    EXPECT_EQ(listNames().size(), 5u);
}

TEST_F(TEditTest, ChangingTheNameOfAShownRecordSearchesAndSavesANewRecord) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.click(kEditNextButton); // Blue Note, shown without a selection
        p.focus(kEditName);
        // A record reached with NEXT has no completion selected, so the caret is put at the end;
        // the s is then added to the name instead of replacing it.
        p.pressKey(Qt::Key_End);
        p.type(kEditName, "s");
        EXPECT_EQ(p.text(kEditName), "Blue Notes");
        EXPECT_EQ(p.text(kEditCity), "");
        EXPECT_EQ(editPanel(p).shownRecord(), nullptr);
        // The name matches no record, so the entry is stored as a new one although NEW was not
        // pressed. "Blue Note" itself is not renamed.
        p.click(kEditSaveButton);
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(listNames(), (TStrings{"Ace Booking", "Blue Door", "Blue Note", "Blue Notes",
                                     "Cellar Records", "Zed Promotions"}));
    // Business type and music types of the record shown before; nothing else.
    rec* added = findRecord("Blue Notes");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->businessType, 1);
    EXPECT_EQ(added->musicTypes, 2);
    EXPECT_STREQ(added->city, "");
    EXPECT_EQ(added->state, -1);
    EXPECT_STREQ(findRecord("Blue Note")->city, "Austin");
}

TEST_F(TEditTest, EmptyingTheNameKeepsTheRecordShown) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditName, "");
        EXPECT_EQ(p.text(kEditName), "");
        // An empty name starts no search. As a prefix it would match the first record and take the
        // user away from the one shown.
        EXPECT_EQ(p.text(kEditCity), "Salem");
        EXPECT_EQ(editPanel(p).shownRecord(), findRecord("Blue Door"));
        EXPECT_EQ(buttons(p), "NPD");
        p.closeWindow();
    }));
}

TEST_F(TEditTest, AfterNewTheNameFieldDoesNotSearch) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.click(kEditNewButton);
        // Outside a new entry this letter would complete to "Blue Door" and fill the other fields.
        // DELETE is enabled here because it discards the entry.
        p.type(kEditName, "B");
        EXPECT_EQ(p.text(kEditName), "B");
        EXPECT_EQ(p.text(kEditCity), "");
        EXPECT_EQ(editPanel(p).shownRecord(), nullptr);
        EXPECT_EQ(buttons(p), "--D");
        p.closeWindow();
    }));
}

// A digit beyond the width of a field is moved to the front of the next one: "9195" leaves "919"
// and starts the exchange with 5. The fax line number has no field to overflow into, so at its
// fourth digit the focus alone goes on, to the contact.
TEST_F(TEditTest, PhoneAndFaxFieldsMoveOnAsTheirLastDigitIsTyped) {
    const struct {
        const char* what;
        int field;
        const char* typed;
        const char* kept;
        int target; // 0: nothing moves
        int focus;  // where the focus is afterwards
    } cases[] = {
        {"area code", kEditPhoneArea, "9195", "919", kEditPhonePrefix, kEditPhonePrefix},
        {"exchange", kEditPhonePrefix, "5551", "555", kEditPhoneNumber, kEditPhoneNumber},
        {"line number at its fifth digit", kEditPhoneNumber, "01234", "0123", kEditFaxArea,
         kEditFaxArea},
        {"line number of four digits", kEditPhoneNumber, "0123", "0123", 0, kEditPhoneNumber},
        {"fax area code", kEditFaxArea, "2125", "212", kEditFaxPrefix, kEditFaxPrefix},
        {"fax exchange", kEditFaxPrefix, "5556", "555", kEditFaxNumber, kEditFaxNumber},
        {"fax line number", kEditFaxNumber, "0199", "0199", 0, kEditContact},
        {"fax line number of three", kEditFaxNumber, "019", "019", 0, kEditFaxNumber},
        {"a letter as fourth character", kEditPhoneArea, "919x", "919x", 0, kEditPhoneArea},
        {"a blank as fourth character", kEditFaxArea, "212 ", "212 ", 0, kEditFaxArea},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.clearRecords();
        EXPECT_TRUE(edit([&c](TPanelView& p) {
            p.click(kEditNewButton);
            // The target is filled beforehand to show that the moved digit replaces its text and
            // is not added to it: the field must hold one character afterwards, not "77" with a
            // digit.
            if (c.target)
                p.type(c.target, "77"); // replaced by the moved digit
            p.type(c.field, c.typed);
            EXPECT_EQ(p.text(c.field), c.kept);
            EXPECT_TRUE(p.hasFocus(c.focus));
            if (c.target) {
                const std::string typed = c.typed;
                EXPECT_EQ(p.text(c.target), typed.substr(typed.size() - 1));
                // With the caret behind the moved digit, the user can go on typing the number
                // without a break.
                EXPECT_EQ(caretOf(p, c.target), 1);
            }
            p.closeWindow();
        }));
    }
}

TEST_F(TEditTest, MusicTypesChosenOnTheirPanelAreSavedWithTheRecord) {
    open();
    EXPECT_TRUE(edit([this](TPanelView& p) {
        p.type(kEditName, "Blue D");
        driver.onPanel("MusicTypesPanel", [](TPanelView& m) {
            // The panel opens with the types of the record: 3 is two bits, those of the pop and
            // alternative rock boxes.
            EXPECT_TRUE(m.isChecked(kPopBox));
            EXPECT_TRUE(m.isChecked(kAltRockBox));
            EXPECT_FALSE(m.isChecked(kUnknownBox));
            m.tick(kUnknownBox);
            m.click(IDOK);
        });
        p.click(kEditMusicTypesButton);
        // The box for unknown adds bit 0x10000 to the 3 from before.
        EXPECT_EQ(editPanel(p).musicTypes(), 0x10003);
        // The record itself is unchanged so far. The new types wait in the editor until NEXT,
        // below, stores the entry.
        EXPECT_EQ(findRecord("Blue Door")->musicTypes, 3);
        p.click(kEditNextButton);
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(findRecord("Blue Door")->musicTypes, 0x10003);
}

TEST_F(TEditTest, ANewRecordIsCheckedForTypeThenMusicThenState) {
    // The rows with two errors show the order: bad state and no music reports the music types, and
    // with everything wrong the type comes first.
    const struct {
        const char* what;
        const char* type;
        const char* state;
        bool music;
        const char* message; // empty: added
    } cases[] = {
        {"empty type", "", "", true, "Error:\ninvalid business type"},
        {"type in other case", "club", "", true, "Error:\ninvalid business type"},
        {"no music types", "Club", "", false, "Error:\nno music types specified"},
        {"state in small letters", "Club", "a2", true, "Error:\ninvalid state abbreviation."},
        {"bad state and no music", "Club", "ZZ", false, "Error:\nno music types specified"},
        {"everything wrong", "Bogus", "ZZ", false, "Error:\ninvalid business type"},
        {"no state", "Club", "", true, ""},
        {"a state", "Club", "A2", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // The answer is queued before the script starts, because the message box has to be
        // answered while the click on SAVE is still being handled.
        if (c.message[0])
            answer(IDOK);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.click(kEditNewButton);
            p.type(kEditName, "New Club");
            p.type(kEditCity, "Troy");
            p.type(kEditBusinessType, c.type);
            p.type(kEditState, c.state);
            // Without this step the entry keeps no music types at all, since no record was shown
            // before NEW from which it could take them.
            if (c.music)
                setMusic(driver, p, {kPopBox});
            p.click(kEditSaveButton);
            if (c.message[0]) {
                // Refused: the panel keeps what was typed.
                EXPECT_EQ(p.text(kEditName), "New Club");
                EXPECT_EQ(p.text(kEditBusinessType), c.type);
                EXPECT_EQ(p.text(kEditState), c.state);
                EXPECT_TRUE(editPanel(p).inNewRecordMode());
            } else {
                // A stored entry empties the panel and ends the mode for new records, which shows
                // the two outcomes apart.
                EXPECT_EQ(p.text(kEditName), "");
                EXPECT_FALSE(editPanel(p).inNewRecordMode());
            }
            p.closeWindow();
        }));
        if (c.message[0]) {
            ASSERT_EQ(driver.messages().size(), 1u);
            EXPECT_EQ(driver.messages()[0].text, c.message);
            EXPECT_EQ(driver.messages()[0].caption, "Tourbook");
            EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
            EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Information});
            EXPECT_EQ(listNames().size(), 5u);
        } else {
            EXPECT_TRUE(driver.messages().empty());
            rec* added = findRecord("New Club");
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added->businessType, 1);
            EXPECT_EQ(added->musicTypes, 1);
            EXPECT_STREQ(added->city, "Troy");
            // "A2" is state 2, and its region 2 is looked up from the state. Without a state both
            // are -1.
            EXPECT_EQ(added->state, c.state[0] ? 2 : -1);
            EXPECT_EQ(added->region, c.state[0] ? 2 : -1);
        }
        // The row is taken down by hand so that the next open() starts from fresh data. The
        // framework calls TearDown once more after the last row, so it must bear being run twice
        // in a row.
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, AChangeIsCheckedForTypeThenStateThenMusicAndRefusedWhole) {
    // The order differs from that for a new record: with a bad state and no music types, the state
    // is reported here.
    const struct {
        const char* what;
        const char* type;
        const char* state;
        bool clearMusic;
        const char* message;
    } cases[] = {
        {"type in other case", "club", "B1", false, "Error:\ninvalid business type"},
        {"unknown type", "Bar", "B1", false, "Error:\ninvalid business type"},
        {"state in small letters", "Club", "b1", false, "Error:\ninvalid state abbreviation."},
        {"no music types", "Club", "B1", true, "Error:\nno music types specified."},
        {"bad state and no music", "Club", "ZZ", true, "Error:\ninvalid state abbreviation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        answer(IDOK);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            p.type(kEditName, "Blue D");
            // The address is valid and goes along with a bad field in each row. That the record
            // still has "2 Oak St" afterwards shows that nothing is stored in part.
            p.replaceText(kEditAddress1, "9 New St");
            p.replaceText(kEditBusinessType, c.type);
            p.replaceText(kEditState, c.state);
            if (c.clearMusic)
                setMusic(driver, p, {});
            // NEXT stores the entry before it moves on; a refusal cancels the move as well.
            p.click(kEditNextButton);
            // Still on the record, with the user's text.
            EXPECT_EQ(p.text(kEditName), "Blue Door");
            EXPECT_EQ(p.text(kEditAddress1), "9 New St");
            EXPECT_EQ(p.text(kEditState), c.state);
            // The type stays as typed, in its case, after the focus left it.
            EXPECT_EQ(p.text(kEditBusinessType), c.type);
            p.closeWindow();
        }));
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, c.message);
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
        EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Information});
        rec* r = findRecord("Blue Door");
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->address1, "2 Oak St");
        EXPECT_EQ(r->businessType, 1);
        // 11 is the index of "B1", the state the record had before. All four values checked here
        // are those from loading.
        EXPECT_EQ(r->state, 11);
        EXPECT_EQ(r->musicTypes, 3);
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, AChangeIsStoredInPlaceWithTheRegionOfItsNewState) {
    open();
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        // The region is not a field of the panel. It follows from the state, so storing "A3" must
        // set state 3 and region 3 together.
        p.replaceText(kEditState, "A3");
        p.replaceText(kEditContact, "Flo Hart");
        p.replaceText(kEditBusinessType, "Promoter");
        p.click(kEditSaveButton);
        EXPECT_EQ(p.text(kEditName), "");
        EXPECT_EQ(buttons(p), "---");
        p.click(kEditCloseButton);
    }));
    rec* r = findRecord("Blue Door");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, 3);
    EXPECT_EQ(r->region, 3);
    EXPECT_EQ(r->businessType, 4);
    EXPECT_STREQ(r->contact, "Flo Hart");
    // The record is changed where it stands and keeps index 1; it is not taken out and inserted
    // again.
    EXPECT_EQ(listNames()[1], "Blue Door");
}

TEST_F(TEditTest, FieldsAreStoredCutToTheirWidths) {
    open();
    const std::string longText(60, 'z');
    EXPECT_TRUE(edit([&](TPanelView& p) {
        p.type(kEditName, "Blue D");
        // NEW ends the search by name and keeps the type and music types of "Blue Door", so the
        // entry passes its checks without setting them here.
        p.click(kEditNewButton);
        // The state is left out because sixty z's would be refused as an abbreviation. The phone
        // and fax fields get letters, which do not move on to the next field, so each one keeps
        // its own text.
        const int ids[] = {kEditName,    kEditAddress1,  kEditAddress2,    kEditCity,
                           kEditZip,     kEditPhoneArea, kEditPhonePrefix, kEditPhoneNumber,
                           kEditFaxArea, kEditFaxPrefix, kEditFaxNumber,   kEditContact};
        for (int id : ids)
            p.type(id, longText);
        p.click(kEditSaveButton);
        p.click(kEditCloseButton);
    }));
    // The record is found under the cut name of 49 characters, not under the 60 that were typed.
    rec* r = findRecord(std::string(49, 'z'));
    ASSERT_NE(r, nullptr);
    const struct {
        const char* field;
        size_t width;
    } widths[] = {{r->address1, 49}, {r->address2, 49},   {r->city, 24},       {r->zip, 10},
                  {r->phoneArea, 3}, {r->phonePrefix, 3}, {r->phoneNumber, 4}, {r->faxArea, 3},
                  {r->faxPrefix, 3}, {r->faxNumber, 4},   {r->contact, 49}};
    for (const auto& w : widths)
        EXPECT_EQ(std::string(w.field), std::string(w.width, 'z'));
    // After every record: it sorts last.
    EXPECT_EQ(listNames().back(), std::string(49, 'z'));
}

TEST_F(TEditTest, NewRecordsGoInNameOrderBeforeEqualNames) {
    // at is the index expected in the list afterwards. "Blue E" passes "Ace Booking" and "Blue
    // Door", as D comes before E, and stops at "Blue Note", which gives 2.
    const struct {
        const char* name;
        size_t at;
    } cases[] = {
        {"blue door", 1}, // equal to "Blue Door" but for case: before it
        {"Blue Door", 1}, {"Blue E", 2}, {"aaa", 0},
        {"Zzz", 5},       {"0 Club", 0}, // digits before letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        EXPECT_TRUE(edit([&](TPanelView& p) {
            // Showing a record first gives the new entry a valid type and music types, so a name
            // is all that has to be typed.
            p.type(kEditName, "Blue D");
            p.click(kEditNewButton);
            p.type(kEditName, c.name);
            // CLOSE stores the entry and writes the file in one step, so both the list and the
            // file can be checked afterwards.
            p.click(kEditCloseButton);
        }));
        TStrings names = listNames();
        ASSERT_EQ(names.size(), 6u);
        EXPECT_EQ(names[c.at], c.name);
        // The file on disk holds the new list, in its order.
        const TStrings lines = fileLines();
        ASSERT_EQ(lines.size(), 6u) << unscramble(fileBytes());
        // The stars on both sides make the whole field match; a name that merely contains this
        // text would not do.
        EXPECT_NE(lines[c.at].find(std::string("*") + c.name + "*"), std::string::npos);
        TearDown();
    }
}

TEST_F(TEditTest, TheFirstRecordOfAnEmptyDatabaseBecomesItsHead) {
    open({});
    EXPECT_TRUE(edit([this](TPanelView& p) {
        // With no records the search finds nothing, and the typed name counts as a new entry
        // without NEW. There is also no earlier record to take a type and music types from, so
        // both are set here.
        p.type(kEditName, "First Club");
        EXPECT_EQ(buttons(p), "---");
        p.replaceText(kEditBusinessType, "Club");
        setMusic(driver, p, {kPopBox});
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(listNames(), TStrings{"First Club"});
    EXPECT_EQ(fileLines().size(), 1u);
}

TEST_F(TEditTest, SaveAfterNewWithoutANameStoresNothing) {
    open();
    EXPECT_TRUE(edit([this](TPanelView& p) {
        p.click(kEditNewButton);
        p.type(kEditCity, "Troy");
        p.type(kEditBusinessType, "Club");
        setMusic(driver, p, {kPopBox});
        // The type and music types are valid, so the missing name alone decides. The entry is
        // dropped without a message and the panel returns to its empty state.
        p.click(kEditSaveButton);
        EXPECT_EQ(p.text(kEditCity), "");
        EXPECT_FALSE(editPanel(p).inNewRecordMode());
        EXPECT_EQ(buttons(p), "---");
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(listNames().size(), 5u);
    EXPECT_TRUE(driver.messages().empty());
}

TEST_F(TEditTest, ATypedNameWithNoTypeIsRefusedOnClose) {
    open();
    answer(IDOK);
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Nobody");
        // The name matches no record and so counts as a new entry. CLOSE checks it like SAVE does,
        // and a refusal keeps the panel open with the text in place.
        p.click(kEditCloseButton);
        EXPECT_TRUE(p.isOpen());
        EXPECT_EQ(p.text(kEditName), "Nobody");
        // Closing the window gives the entry up without a check, so one message in all is
        // expected.
        p.closeWindow();
    }));
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "Error:\ninvalid business type");
    EXPECT_EQ(listNames().size(), 5u);
}

TEST_F(TEditTest, DeleteShowsTheNextRecordOrThePreviousOne) {
    const struct {
        const char* what;
        TStrings records;
        const char* deleted;
        const char* shown; // empty: nothing left to show
        const char* buttons;
        int focus;
    } cases[] = {
        // Blue Door's fax line number has four digits: the focus moves on.
        {"first", kEditRecords, "Ace Booking", "Blue Door", "N-D", kEditContact},
        {"middle", kEditRecords, "Blue Note", "Cellar Records", "NPD", kEditName},
        {"last", kEditRecords, "Zed Promotions", "Cellar Records", "-PD", kEditName},
        {"only", {kEditRecords[0]}, "Ace Booking", "", "---", kEditName},
        // The name shown next is searched for: an earlier record that
        // begins with it is the one shown.
        {"successor found earlier",
         {recordLine(1, "Blue Note Annex", "", -1, 1), recordLine(1, "Ace", "", -1, 1),
          recordLine(1, "Blue Note", "", -1, 1)},
         "Ace",
         "Blue Note Annex",
         "N-D",
         kEditName},
    };
    // In the last row "Blue Note" follows the deleted "Ace". Searching for its name as a prefix
    // finds "Blue Note Annex" first, which is the head of the list, hence "N-D".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.records);
        answer(IDYES);
        EXPECT_TRUE(edit([&](TPanelView& p) {
            // Typing the whole name is what brings the record up; the check after it makes sure
            // that DELETE acts on the intended one.
            p.replaceText(kEditName, c.deleted);
            ASSERT_EQ(p.text(kEditName), c.deleted);
            p.click(kEditDeleteButton);
            EXPECT_EQ(p.text(kEditName), c.shown);
            EXPECT_EQ(buttons(p), c.buttons);
            // The focus follows from the record shown: a fax line number of four digits sends it
            // on to the contact, otherwise it is in the name.
            EXPECT_TRUE(focusedIn(p, c.focus));
            if (!c.shown[0]) {
                for (int id = kEditName; id <= kEditContact; ++id)
                    EXPECT_EQ(p.text(id), "") << id;
                EXPECT_EQ(editPanel(p).shownRecord(), nullptr);
            }
            p.click(kEditCloseButton);
        }));
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, "Are you sure you want to delete this record?");
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::QuestionYesNo);
        EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Question});
        EXPECT_EQ(findRecord(c.deleted), nullptr);
        EXPECT_EQ(listNames().size(), c.records.size() - 1);
        // Deleting alone is a change: the file is written.
        EXPECT_EQ(fileLines().size(), c.records.size() - 1);
        TearDown();
        driver.clearRecords();
    }
}

TEST_F(TEditTest, DeleteAnsweredNoLeavesEverythingAndNewEntryIsDiscarded) {
    open();
    const std::string before = fileBytes();
    // A single answer is queued, for the first DELETE. The second must ask nothing, which the
    // message count after the script confirms.
    answer(IDNO);
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditCity, "Elsewhere");
        p.click(kEditDeleteButton);
        EXPECT_EQ(p.text(kEditName), "Blue Door");
        // Answering no also keeps the edit that was not stored yet; it is neither saved nor
        // undone.
        EXPECT_EQ(p.text(kEditCity), "Elsewhere");
        // DELETE on a new entry discards it without a question.
        p.click(kEditNewButton); // saves the city first
        p.type(kEditName, "Temp");
        p.click(kEditDeleteButton);
        EXPECT_EQ(p.text(kEditName), "");
        EXPECT_FALSE(editPanel(p).inNewRecordMode());
        EXPECT_EQ(buttons(p), "---");
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(listNames().size(), 5u);
    EXPECT_EQ(findRecord("Temp"), nullptr);
    EXPECT_STREQ(findRecord("Blue Door")->city, "Elsewhere");
}

TEST_F(TEditTest, CloseWritesTheFileOnlyAfterAChange) {
    open();
    const std::string path = data->file("data.tbk");
    const ino_t loaded = inodeOf(path);
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        // Moving on goes through the same step that stores a changed entry. An entry equal to its
        // record must not mark the database as changed, or CLOSE would write the file.
        p.click(kEditNextButton);
        p.click(kEditCloseButton);
    }));
    EXPECT_EQ(driver.panels().back().result, IDOK);
    EXPECT_EQ(inodeOf(path), loaded) << "written without a change";
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditPhoneNumber, "0199");
        p.click(kEditCloseButton);
    }));
    EXPECT_NE(inodeOf(path), loaded);
    // The line number is followed by the fax area code in the stored line, so this pattern cannot
    // match the fax line number, which is "0199" as well.
    EXPECT_NE(fileLines()[1].find("*0199*212*"), std::string::npos) << fileLines()[1];
    EXPECT_FALSE(databaseChangedSinceWrite());
}

TEST_F(TEditTest, ACloseRequestDropsPendingEditsAndWritesNothing) {
    open();
    const std::string path = data->file("data.tbk");
    const ino_t loaded = inodeOf(path);
    EXPECT_TRUE(edit([](TPanelView& p) {
        p.type(kEditName, "Blue D");
        p.replaceText(kEditCity, "Saved City");
        // The first edit reaches the record in memory through NEXT. The second, on "Blue Note", is
        // still in the panel when the window is closed and is lost.
        p.click(kEditNextButton); // saved in memory
        p.replaceText(kEditCity, "Pending City");
        p.closeWindow();
    }));
    // Closing the window ends the panel with 2, where CLOSE gives IDOK.
    EXPECT_EQ(driver.panels().back().result, 2);
    EXPECT_STREQ(findRecord("Blue Door")->city, "Saved City");
    EXPECT_STREQ(findRecord("Blue Note")->city, "Austin");
    EXPECT_EQ(inodeOf(path), loaded);
    // The saved change is remembered: the next CLOSE writes it, with no
    // further change.
    EXPECT_TRUE(databaseChangedSinceWrite());
    EXPECT_TRUE(edit([](TPanelView& p) { p.click(kEditCloseButton); }));
    EXPECT_NE(fileLines()[1].find("*Saved City*"), std::string::npos);
}

TEST_F(TEditTest, TheNextSearchFindsAddedChangedAndDeletedRecords) {
    open();
    EXPECT_TRUE(edit([this](TPanelView& p) {
        // The answer is queued for the question that DELETE asks below; without it the script
        // would have no reply to give.
        driver.answerMessage(IDYES);
        p.replaceText(kEditName, "Zed Promotions"); // region 3
        p.click(kEditDeleteButton);
        p.replaceText(kEditName, "Blue Door");
        p.replaceText(kEditState, "A2"); // from region 3 to region 2
        // NEW stores the pending change of "Blue Door" before it empties the panel, so no SAVE is
        // needed for it.
        p.click(kEditNewButton);
        p.type(kEditName, "New Club");
        p.type(kEditState, "A3"); // region 3
        p.click(kEditSaveButton);
        p.closeWindow(); // saved records stay, written or not
    }));
    // Every business and music type, region 3 of the own scheme; names only.
    std::string regions;
    // Twenty flags are built, one for each region, with 1 at index 3 alone.
    for (int i = 0; i < 20; ++i)
        regions += i == 3 ? "1 " : "0 ";
    // Five flags are 1, one for each business type the editor offers. 131071 is 2 to the 17th less
    // 1, the 17 lowest bits, which takes in the unknown bit 0x10000.
    data->write("region3.tbs", "0\r\n7\r\n1\r\nn\r\nn\r\nn\r\nn\r\n"
                               "1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n131071\r\n" +
                                   regions + "\r\n");
    driver.clearRecords();
    // The file and the reply to the message are queued before the menu command, which uses both
    // while it runs.
    driver.chooseFile(data->file("region3.tbs")).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { driver.view(*main).menu(CM_OPENSAVEDSEARCH); }));
    // The search sees the records in memory: "Zed Promotions" is deleted, "Blue Door" is now in
    // region 2, and "New Club" is the one left in region 3.
    EXPECT_EQ(TPanelDriver::clipboardText(), "New Club\r\n");
}
