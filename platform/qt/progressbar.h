// A progress bar (TControlKind::ProgressBar): how much of a count is done,
// with the share done written on the bar.
#pragma once

#include "platform/qt/control.h"

class TProgressBar : public TControl {
  public:
    using TControl::TControl;

    // The values of the empty and of the full bar.
    void SetRange(int low, int high);
    // How far the bar is filled, between the two ends of its range.
    void SetPosition(int position);
};
