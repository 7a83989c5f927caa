// Small templates of the layer's tests, and a panel over them that records
// every notification it receives.
#pragma once

#include "platform/qt/dialog.h"

#include <functional>
#include <vector>

// "TestPanel": OK (1, default), a button (101), two sorted lists (111,
// 112), two edits (120, 121), a drop-down list (130), a sorted editable
// combo (131), two radio buttons of one group (140, 141), a check box (142),
// a radio button of a group of its own (143). "CancelPanel": OK (1) and
// Cancel (2). "TitledPanel": a title bar, font 8 pt, OK only.
void addTestTemplates();

bool operator==(const TMessage& a, const TMessage& b);

class TTestPanel : public TDialog {
  public:
    explicit TTestPanel(TWindow* parent, const char* name = "TestPanel");
    void SetupWindow() override;

    // Binds the recorder to every control id of the template and to 999.
    void recordAll();
    void record(TMessage& msg);

    std::vector<TMessage> received;
    std::function<void()> onSetup;
    std::function<void(TMessage&)> onMessage;
    int setupRuns = 0;
};
