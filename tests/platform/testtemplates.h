// Small templates of the layer's tests, and a panel over them that records
// every notification it receives.
#pragma once

#include "platform/qt/dialog.h"

#include <functional>
#include <vector>

// "TestPanel": OK (IDOK, default), a button, two sorted lists, two edits, a
// drop-down list, a sorted editable combo, two radio buttons of one group, a
// check box, a radio button of a group of its own. "CancelPanel": OK (IDOK)
// and Cancel (IDCANCEL). "TitledPanel": a title bar, font 8 pt, OK only.
// "PartsPanel": a narrow static text, a progress bar and OK.
void addTestTemplates();

// Controls of "TestPanel".
inline constexpr int kTestButton = 101;
inline constexpr int kTestLeftList = 111;
inline constexpr int kTestRightList = 112;
inline constexpr int kTestEdit = 120;
inline constexpr int kTestOtherEdit = 121;
inline constexpr int kTestDropDown = 130;
inline constexpr int kTestSortedCombo = 131;
inline constexpr int kTestFirstRadio = 140;
inline constexpr int kTestSecondRadio = 141;
inline constexpr int kTestCheckBox = 142;
inline constexpr int kTestAloneRadio = 143;

// Controls of "PartsPanel".
inline constexpr int kPartsText = 150;
inline constexpr int kPartsBar = 151;

// Ids that no test template has: one that recordAll binds all the same, one
// that nothing binds, and one that appears nowhere.
inline constexpr int kIdWithoutControl = 999;
inline constexpr int kIdWithoutHandler = 998;
inline constexpr int kIdNowhere = 555;

bool operator==(const TMessage& a, const TMessage& b);

class TTestPanel : public TDialog {
  public:
    explicit TTestPanel(TWindow* parent, const char* name = "TestPanel");
    void SetupWindow() override;

    // Binds the recorder to every control id of the template and to
    // kIdWithoutControl.
    void recordAll();
    void record(TMessage& msg);

    std::vector<TMessage> received;
    std::function<void()> onSetup;
    std::function<void(TMessage&)> onMessage;
    int setupRuns = 0;
};
