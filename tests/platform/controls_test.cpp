// Control objects on a live panel: list boxes, edit fields, combo boxes,
// check boxes and radio buttons.
#include "testtemplates.h"

#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/edit.h"
#include "platform/qt/listbox.h"
#include "support/qt/paneldriver.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TStrings = std::vector<std::string>;

// A test panel with its control objects, run under the driver; the script
// acts while it is open and the panel ends when the script closes it.
struct TControlsPanel : TTestPanel {
    // Each control object is tied to the panel and to the id of a control in its template. The
    // objects are members, so they live exactly as long as the panel.
    TControlsPanel()
        : TTestPanel(nullptr), left(this, kTestLeftList), right(this, kTestRightList),
          edit(this, kTestEdit), other(this, kTestOtherEdit), dropDown(this, kTestDropDown),
          sorted(this, kTestSortedCombo), first(this, kTestFirstRadio),
          second(this, kTestSecondRadio), box(this, kTestCheckBox), alone(this, kTestAloneRadio) {}
    TListBox left, right;
    TEdit edit, other;
    TComboBox dropDown, sorted;
    TRadioButton first, second;
    TCheckBox box;
    TRadioButton alone;
};

// Opens a fresh panel for one script and fails the test if the script does not go as written. The
// panel comes from new because ExecDialog deletes it, so neither the panel nor its controls may be
// used after this returns.
void run(const std::function<void(TControlsPanel&, TPanelView&)>& script) {
    TPanelDriver driver;
    auto* panel = new TControlsPanel;
    panel->recordAll();
    driver.onPanel("TestPanel", [&](TPanelView& p) {
        script(*panel, p);
        // The modal run ends only when the panel closes, so a script that leaves it open has it
        // closed here.
        if (p.isOpen()) {
            p.closeWindow();
        }
    });
    EXPECT_TRUE(driver.runScript([&] { ExecDialog(panel); }));
}

// Reads an item through the buffer interface. GetStringLen leaves out the terminator, hence the
// extra byte, and the resize cuts it off again. The index must be valid: for a bad one GetString
// gives -1, which turns into a huge size that resize rejects with an exception.
std::string text(const TListBox& list, int index) {
    std::string buffer(static_cast<size_t>(list.GetStringLen(index)) + 1, '\0');
    const int n = list.GetString(buffer.data(), index);
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

TStrings items(const TListBox& list) {
    return list.items().strings();
}

} // namespace

TEST(TListBoxTest, KeepsItemsSortedWithoutRegardToCase) {
    run([](TControlsPanel& c, TPanelView& p) {
        TListBox& l = c.left;
        EXPECT_EQ(l.AddString("clubs"), 0);
        EXPECT_EQ(l.AddString("Bars"), 0);
        EXPECT_EQ(l.AddString("Clubs"), 2); // after its equal
        EXPECT_EQ(l.AddString("\xC9"
                              "toile"),
                  3);
        EXPECT_EQ(p.items(kTestLeftList), (TStrings{"Bars", "clubs", "Clubs",
                                                    "\xC9"
                                                    "toile"}));
        EXPECT_EQ(l.GetCount(), 4);
        EXPECT_EQ(text(l, 3), "\xC9"
                              "toile");
        // Six bytes, since the accented letter is a single byte here; in UTF-8 it would take two.
        EXPECT_EQ(l.GetStringLen(3), 6);
        // With four items the last index is 3, so 4 is refused, and the null buffer plays no part.
        EXPECT_EQ(l.GetString(nullptr, 4), -1);
        EXPECT_EQ(l.GetStringLen(-1), -1);

        EXPECT_EQ(l.GetSelIndex(), -1);
        EXPECT_EQ(l.SetSelIndex(2), 2);
        EXPECT_EQ(l.GetSelIndex(), 2);
        EXPECT_EQ(l.AddString("a"), 0); // the selection stays on its item
        // The new item went in at 0, in front of the selected one, which moved from 2 to 3.
        EXPECT_EQ(l.GetSelIndex(), 3);
        // The result is the number of items left: five before, four after. That also makes index 4
        // invalid for the next deletion.
        EXPECT_EQ(l.DeleteString(3), 4);
        EXPECT_EQ(l.GetSelIndex(), -1); // the selected item is gone
        EXPECT_EQ(l.DeleteString(4), -1);
        EXPECT_EQ(l.SetSelIndex(9), -1);
        l.ClearList();
        EXPECT_EQ(l.GetCount(), 0);
        EXPECT_TRUE(c.received.empty()); // the program's changes send nothing
    });
}

TEST(TListBoxTest, ADoubleClickSelectsTheItemUnderTheMouseThenNotifies) {
    run([](TControlsPanel& c, TPanelView& p) {
        for (const char* t : {"one", "two", "three"}) {
            c.left.AddString(t);
        }
        // The selection is noted inside the handler, which shows that it has already moved when
        // the notification arrives. The list sorts to one, three, two, so "two" is index 2 and
        // "one" is index 0.
        std::vector<int> selectedAtDoubleClick;
        c.onMessage = [&](TMessage& m) {
            if (m.id == kTestLeftList && m.code == LBN_DBLCLK) {
                selectedAtDoubleClick.push_back(c.left.GetSelIndex());
            }
        };
        p.doubleClick(kTestLeftList, "two");
        p.doubleClick(kTestLeftList, 0);
        // Without this the selection would still be 0 from the double click before, and the -1
        // expected for the empty area would not be there to see.
        c.left.SetSelIndex(-1);
        p.doubleClickEmpty(kTestLeftList);
        EXPECT_EQ(selectedAtDoubleClick, (std::vector<int>{2, 0, -1}));
        // The keyboard moves the selection and says so.
        c.received.clear();
        // Setting the selection from the program sends nothing, so the one message expected below
        // can only come from the key.
        c.left.SetSelIndex(0);
        p.focus(kTestLeftList);
        p.pressKey(Qt::Key_Down);
        EXPECT_EQ(c.left.GetSelIndex(), 1);
        EXPECT_EQ(c.received, (std::vector<TMessage>{{kTestLeftList, LBN_SELCHANGE}}));
    });
}

// The strings repeat and differ only in case, so the order among equal items counts too: a bulk
// operation that put an equal item in front of the earlier ones would give a different list.
TEST(TListBoxTest, BulkFillAndMoveAllGiveTheListsOfOneByOne) {
    const TStrings start = {"b2", "B1", "a", "c", "b1"};
    const TStrings added = {"B1", "z", "b1", "A", "b2", "b1"};
    run([&](TControlsPanel& c, TPanelView&) {
        // One by one into the left list, in bulk into the right one.
        for (const std::string& s : start) {
            c.left.AddString(s.c_str());
            c.right.AddString(s.c_str());
        }
        // Sorted, the start is a, B1, b1, b2, c, so index 3 is "b2". Of the added strings B1, b1,
        // A and b1 go in front of it and the second b2 behind it, which takes the selection to 7.
        c.left.SetSelIndex(3);
        c.right.SetSelIndex(3);
        const std::string selected = text(c.left, 3);
        for (const std::string& s : added) {
            c.left.AddString(s.c_str());
        }
        c.right.AddStrings(TStringBlock(added));
        EXPECT_EQ(items(c.right), items(c.left));
        // The text alone could not tell the two "b2" items apart, so the index is compared as
        // well.
        EXPECT_EQ(c.right.GetSelIndex(), c.left.GetSelIndex());
        EXPECT_EQ(text(c.right, c.right.GetSelIndex()), selected);
    });
    run([&](TControlsPanel& c, TPanelView&) {
        // Moving every item: by hand (take the first, add it, delete it) for
        // one pair of lists, with MoveAllTo for the other.
        TSortedStringList slowSource, slowTarget;
        for (const std::string& s : start) {
            slowSource.insert(s);
            c.left.AddString(s.c_str());
        }
        for (const std::string& s : added) {
            slowTarget.insert(s);
            c.right.AddString(s.c_str());
        }
        // The right list is A, B1, b1, b1, b2, z at this point, so the selected item is the first
        // "b1". Items moved in must shift the selection along with it.
        c.right.SetSelIndex(2);
        const std::string selected = text(c.right, 2);
        while (!slowSource.empty()) {
            // Added before it is erased, because the erase removes the string being read. Taking
            // the first item each time also keeps equal items in their order.
            slowTarget.insert(slowSource.at(0));
            slowSource.erase(0);
        }
        c.left.MoveAllTo(c.right);
        EXPECT_EQ(c.left.GetCount(), 0);
        EXPECT_EQ(items(c.right), slowTarget.strings());
        EXPECT_EQ(text(c.right, c.right.GetSelIndex()), selected);
    });
}

// Notes beside the items: asked for only as items are drawn or read, read
// by accessibility tools as the item's description, and leaving the texts,
// their order and the type-ahead search as they were.
TEST(TListBoxTest, NotesAreLookedUpAsItemsAreShown) {
    run([](TControlsPanel& c, TPanelView& p) {
        TStrings texts;
        for (int i = 0; i < 20000; ++i) {
            texts.push_back("item " + std::to_string(i));
        }
        // Sorts behind every "item ..." text, so it is the last row, far from the part that is
        // drawn first. It is also the only item that starts with Z, which the type-ahead check
        // needs.
        texts.push_back("Zebra");
        c.left.AddStrings(TStringBlock(texts));
        int asked = 0;
        c.left.SetItemNotes(
            [&asked](std::string_view text) {
                // Counts the calls, and the note is the length of the text, so "Zebra" gets "5".
                ++asked;
                return std::to_string(text.size());
            },
            "99");
        auto* view = static_cast<QListView*>(p.dialog().controlWidget(kTestLeftList));
        // The view lays its rows out while events are processed.
        for (int i = 0; i < 100 && !view->indexAt(QPoint(5, 5)).isValid(); ++i) {
            // At most 100 waits of 10 ms, about a second in all, and fewer as soon as a row lies
            // under the point (5, 5).
            QTest::qWait(10);
        }
        // Rendering the widget draws the visible rows, and that is what asks for their notes.
        view->grab();
        EXPECT_GT(asked, 0);
        // Far below the 20001 items: a list that asked for the notes of all of them would fail
        // here.
        EXPECT_LT(asked, 1000);
        const QAbstractItemModel* model = view->model();
        const QModelIndex zebra = model->index(c.left.GetCount() - 1, 0);
        EXPECT_EQ(zebra.data(Qt::DisplayRole).toString(), QStringLiteral("Zebra"));
        EXPECT_EQ(zebra.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("5"));
        EXPECT_EQ(text(c.left, c.left.GetCount() - 1), "Zebra");
        // Typing the start of an item selects it, as without notes.
        p.focus(kTestLeftList);
        p.pressKey(Qt::Key_Z);
        EXPECT_EQ(c.left.GetSelIndex(), c.left.GetCount() - 1);
        // Without a function the notes are gone.
        c.left.SetItemNotes({}, "");
        EXPECT_FALSE(zebra.data(Qt::AccessibleDescriptionRole).isValid());
    });
}

TEST(TEditTest, SetTextNotifiesInsideTheCall) {
    run([](TControlsPanel& c, TPanelView& p) {
        std::vector<std::string> seenByHandler;
        bool inSetText = false;
        // The flag is true only around the three SetText calls, so a notification that came later,
        // from the event loop, would fail the check in the handler.
        c.onMessage = [&](TMessage& m) {
            if (m.id == kTestEdit && m.code == EN_CHANGE) {
                EXPECT_TRUE(inSetText);
                char buffer[50];
                // Reading the field from inside the handler shows that the new text is in place
                // before the notification goes out.
                c.edit.GetText(buffer, sizeof buffer);
                seenByHandler.push_back(buffer);
            }
        };
        inSetText = true;
        c.edit.SetText("Caf\xE9");
        c.edit.SetText("Caf\xE9"); // the same text: still one notification
        c.edit.SetText("");
        inSetText = false;
        EXPECT_EQ(seenByHandler, (TStrings{"Caf\xE9", "Caf\xE9", ""}));
        // Qt treats a null string and an empty one as equal, so this asks just for no text.
        EXPECT_EQ(p.dialog().controlWidget(kTestEdit)->property("text").toString(), QString());
        // The handler has to go before the next SetText: inSetText is false from here on, and its
        // check would fail.
        c.onMessage = nullptr;

        c.edit.SetText("Caf\xE9 Bar");
        // The control object takes one byte for the accented letter, while the widget holds
        // Unicode. The expected text is spelled in UTF-8, where the same letter is two bytes.
        EXPECT_EQ(qobject_cast<QLineEdit*>(c.edit.widget())->text(),
                  QString::fromUtf8("Caf\xC3\xA9 Bar"));
        char small[4];
        // The size includes the terminator: four bytes hold three characters. A size of 0 leaves
        // room for nothing, and the result is 0.
        EXPECT_EQ(c.edit.GetText(small, sizeof small), 3);
        EXPECT_STREQ(small, "Caf");
        EXPECT_EQ(c.edit.GetText(small, 0), 0);
        EXPECT_EQ(c.edit.GetLineLength(0), 8);
        EXPECT_EQ(c.edit.GetTextLen(), 8);

        c.received.clear();
        c.edit.SetSelection(1, 3);
        // The selection from 1 to 3 covers "af", which the inserted text replaces. The result is
        // again eight characters long, so the empty selection at 8 is the end and "!" is appended
        // there.
        c.edit.Insert("XY");
        EXPECT_EQ(p.text(kTestEdit), "CXY\xE9 Bar");
        c.edit.SetSelection(8, 8);
        c.edit.Insert("!");
        EXPECT_EQ(p.text(kTestEdit), "CXY\xE9 Bar!");
        // One notification for each Insert; the two SetSelection calls send none.
        EXPECT_EQ(c.received,
                  (std::vector<TMessage>{{kTestEdit, EN_CHANGE}, {kTestEdit, EN_CHANGE}}));
        // Any amount of text: values are cut only when they are saved.
        const std::string longText(300, 'x');
        c.edit.SetText(longText.c_str());
        EXPECT_EQ(c.edit.GetTextLen(), 300);
    });
}

TEST(TComboBoxTest, SetTextSelectsTheEqualEntry) {
    run([](TControlsPanel& c, TPanelView& p) {
        for (const char* t : {"comma", "newline", "tab", "space"}) {
            c.dropDown.AddString(t);
        }
        EXPECT_EQ(p.items(kTestDropDown),
                  (TStrings{"comma", "newline", "tab", "space"})); // as added
        c.dropDown.SetText("TAB");
        // Found without regard to case, and the text read back is the entry's own spelling, "tab"
        // and not "TAB".
        EXPECT_EQ(c.dropDown.GetSelIndex(), 2);
        char buffer[10];
        c.dropDown.GetText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "tab");
        c.dropDown.SetText("none");
        // A text that matches no entry clears the selection, and this combo box then has no text
        // at all, unlike the sorted one below, which keeps what it was given.
        EXPECT_EQ(c.dropDown.GetSelIndex(), -1);
        EXPECT_EQ(c.dropDown.GetText(buffer, sizeof buffer), 0);

        for (const char* t : {"Club", "agency", "Bar", "club"}) {
            c.sorted.AddString(t);
        }
        EXPECT_EQ(p.items(kTestSortedCombo), (TStrings{"agency", "Bar", "Club", "club"}));
        EXPECT_EQ(c.sorted.GetCount(), 4);
        c.sorted.SetText("CLUB");
        // "Club" and "club" both match; the first of them is taken.
        EXPECT_EQ(c.sorted.GetSelIndex(), 2);
        EXPECT_EQ(p.text(kTestSortedCombo), "Club");
        c.sorted.SetText("Disco \xC9t\xE9");
        EXPECT_EQ(c.sorted.GetSelIndex(), -1);
        char wide[40];
        c.sorted.GetText(wide, sizeof wide);
        EXPECT_STREQ(wide, "Disco \xC9t\xE9");
        // Six bytes hold five characters and the terminator, so the text is cut after "Disco".
        EXPECT_EQ(c.sorted.GetText(buffer, 6), 5);
        EXPECT_STREQ(buffer, "Disco");
        // The program's changes send no notification.
        EXPECT_TRUE(c.received.empty());
    });
}

TEST(TCheckBoxTest, RadioButtonsOfAGroupClearEachOther) {
    run([](TControlsPanel& c, TPanelView& p) {
        c.first.Check();
        c.alone.Check();
        // Setting the second button by program clears the first, just as the click on the first
        // clears the second further down.
        c.second.SetCheck(BF_CHECKED);
        EXPECT_EQ(c.first.GetCheck(), BF_UNCHECKED);
        EXPECT_EQ(c.alone.GetCheck(), BF_CHECKED); // a group of its own
        p.click(kTestFirstRadio);
        EXPECT_EQ(c.first.GetCheck(), BF_CHECKED);
        EXPECT_EQ(c.second.GetCheck(), BF_UNCHECKED);
        c.first.Uncheck(); // the program may clear the last one
        EXPECT_EQ(c.first.GetCheck(), BF_UNCHECKED);
        EXPECT_EQ(c.second.GetCheck(), BF_UNCHECKED);

        EXPECT_EQ(c.box.GetCheck(), BF_UNCHECKED);
        p.click(kTestCheckBox);
        EXPECT_EQ(c.box.GetCheck(), BF_CHECKED);
        c.box.SetCheck(BF_GRAYED);
        EXPECT_EQ(c.box.GetCheck(), BF_GRAYED);
        c.box.Toggle();
        // Toggling leaves the grayed state for checked, not for unchecked.
        EXPECT_EQ(c.box.GetCheck(), BF_CHECKED);
        EXPECT_EQ(p.text(kTestCheckBox), "R&B");
        EXPECT_EQ(p.text(kTestFirstRadio), "First");
    });
}

TEST(TControlTest, EnableAndFocus) {
    run([](TControlsPanel& c, TPanelView& p) {
        // The result tells whether the control was disabled before the call: false here, and true
        // for the next call, which enables it again.
        EXPECT_FALSE(c.edit.EnableWindow(false)); // was enabled
        EXPECT_FALSE(c.edit.IsWindowEnabled());
        EXPECT_TRUE(c.edit.EnableWindow(true));
        p.focus(kTestEdit);
        c.other.SetFocus();
        EXPECT_TRUE(p.hasFocus(kTestOtherEdit));
        p.pressTab();
        // Tab goes on from the field that SetFocus chose, so the program's change of focus counts
        // for the keyboard too.
        EXPECT_TRUE(p.hasFocus(kTestDropDown));
    });
}
