// The layer's test templates and the recording panel.
#include "testtemplates.h"

#include "platform/qt/dialogtemplate.h"

// Registers four small dialog templates and implements the panel that tests open over them. A
// panel names its template when it is constructed, so addTestTemplates has to run first; the
// tests' main does this before any test starts. Once recordAll has bound the template's control
// ids, a notification travels to record, which stores it in received and then passes it to the
// onMessage hook. SetupWindow offers a similar hook, onSetup, and counts its runs.
void addTestTemplates() {
    TTemplateRegistry& reg = templateRegistry();
    // A control with kGroup starts a new group. The second radio button lacks it and so stays with
    // the first, while the one named Alone has it and stands apart. In the texts a single
    // ampersand marks the next letter as the shortcut and a doubled one stands for a plain
    // ampersand, so the check box reads R&B.
    reg.addDialog({
        .name = "TestPanel",
        .caption = "Test Panel",
        .className = "bordlg",
        .fontName = "DejaVu Sans",
        .fontSize = 10,
        .x = 18,
        .y = 18,
        .cx = 200,
        .cy = 160,
        .style = kModalFrame,
        .controls =
            {
                {kNoId, TControlKind::ShadeFrame, "", 2, 2, 196, 60, 0},
                {kTestLeftList, TControlKind::SortedListBox, "", 5, 5, 90, 50, kTabStop | kGroup},
                {kTestRightList, TControlKind::SortedListBox, "", 100, 5, 90, 50, kTabStop},
                {kTestEdit, TControlKind::Edit, "", 5, 65, 90, 12, kTabStop},
                {kTestOtherEdit, TControlKind::Edit, "", 100, 65, 90, 12, kTabStop},
                {kTestDropDown, TControlKind::DropDownList, "", 5, 80, 60, 50, kTabStop},
                {kTestSortedCombo, TControlKind::SortedEditCombo, "", 100, 80, 90, 50, kTabStop},
                {kTestFirstRadio, TControlKind::AutoRadioButton, "&First", 5, 98, 50, 10,
                 kTabStop | kGroup | kCustomLook},
                {kTestSecondRadio, TControlKind::AutoRadioButton, "Second", 60, 98, 50, 10,
                 kCustomLook},
                {kTestCheckBox, TControlKind::AutoCheckBox, "R&&B", 115, 98, 50, 10,
                 kTabStop | kGroup},
                {kTestAloneRadio, TControlKind::AutoRadioButton, "Alone", 5, 112, 50, 10, kGroup},
                {kNoId, TControlKind::LeftText, "A &label", 60, 112, 50, 10, 0},
                {kTestButton, TControlKind::PushButton, "Button", 5, 140, 50, 14,
                 kTabStop | kGroup},
                {IDOK, TControlKind::DefPushButton, "OK", 140, 140, 50, 14, kTabStop},
            },
    });
    // The one template here with an IDCANCEL button.
    reg.addDialog({
        .name = "CancelPanel",
        .caption = "",
        .className = "",
        .fontName = "DejaVu Sans",
        .fontSize = 10,
        .x = 0,
        .y = 0,
        .cx = 100,
        .cy = 40,
        .style = kModalFrame,
        .controls =
            {
                {IDOK, TControlKind::DefPushButton, "OK", 5, 20, 40, 14, kTabStop},
                {IDCANCEL, TControlKind::PushButton, "Cancel", 55, 20, 40, 14, kTabStop},
            },
    });
    // OK is a plain push button here, so unlike the other templates this one has no default
    // button.
    reg.addDialog({
        .name = "TitledPanel",
        .caption = "Titled",
        .className = "",
        .fontName = "DejaVu Sans",
        .fontSize = 8,
        .x = 10,
        .y = 6,
        .cx = 100,
        .cy = 50,
        .style = kTitleBar | kSystemMenu | kModalFrame,
        .controls =
            {
                {IDOK, TControlKind::PushButton, "OK", 50, 30, 40, 14, kTabStop},
            },
    });
    // The text is 60 units wide, about half of the panel, which forces a long path to be
    // shortened.
    reg.addDialog({
        .name = "PartsPanel",
        .caption = "Parts",
        .className = "",
        .fontName = "DejaVu Sans",
        .fontSize = 10,
        .x = 0,
        .y = 0,
        .cx = 120,
        .cy = 60,
        .style = kModalFrame,
        .controls =
            {
                {kPartsText, TControlKind::LeftText, "", 5, 5, 60, 10, 0},
                {kPartsBar, TControlKind::ProgressBar, "", 5, 20, 110, 12, 0},
                {IDOK, TControlKind::DefPushButton, "OK", 75, 40, 40, 14, kTabStop},
            },
    });
}

// Two messages are equal when id and code agree; nothing else in them is compared.
bool operator==(const TMessage& a, const TMessage& b) {
    return a.id == b.id && a.code == b.code;
}

TTestPanel::TTestPanel(TWindow* parent, const char* name) : TDialog(parent, name) {}

void TTestPanel::SetupWindow() {
    // The base sets up the window first, so onSetup runs on a panel that is already prepared. The
    // counter is raised before the hook, which therefore reads 1 during the first run.
    TDialog::SetupWindow();
    ++setupRuns;
    if (onSetup) {
        onSetup();
    }
}

void TTestPanel::recordAll() {
    for (const TControlTemplate& c : dialogTemplate().controls) {
        // Controls with kNoId share that one value, so a notification could not be told apart by
        // it.
        if (c.id != kNoId) {
            bind(c.id, &TTestPanel::record);
        }
    }
    // No template has this id, so a test can check a notification that comes from no control.
    bind(kIdWithoutControl, &TTestPanel::record);
}

void TTestPanel::record(TMessage& msg) {
    // The copy is stored before the hook runs: the hook finds the message already in received, and
    // what it changes in msg does not alter the stored copy.
    received.push_back(msg);
    if (onMessage) {
        onMessage(msg);
    }
}
