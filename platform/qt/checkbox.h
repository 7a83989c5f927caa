// Check boxes and radio buttons. Automatic ones tick themselves when clicked
// and send BN_CLICKED; a click on an automatic radio button selects it and
// clears the other radio buttons of its group.
#pragma once

#include "platform/qt/control.h"

inline constexpr int BF_UNCHECKED = 0;
inline constexpr int BF_CHECKED = 1;
inline constexpr int BF_GRAYED = 2;

class TCheckBox : public TControl {
  public:
    using TControl::TControl;

    int GetCheck() const;
    // Sets the state without sending a notification. Setting a radio button
    // to BF_CHECKED clears the others of its group; BF_UNCHECKED clears only
    // this one.
    void SetCheck(int state);
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    void Toggle();
};

class TRadioButton : public TCheckBox {
  public:
    using TCheckBox::TCheckBox;
};
