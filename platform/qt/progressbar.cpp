// Progress bars.
#include "platform/qt/progressbar.h"

#include "platform/qt/qttext.h"

#include <QProgressBar>

namespace {
// Both setters reach the Qt bar through barOf, which casts the control's widget anew on each call
// and ends the program when it is null or of another class, so neither setter tests for null.
QProgressBar* barOf(const TControl& c) {
    auto* bar = qobject_cast<QProgressBar*>(c.widget());
    if (!bar) {
        layerFailure("control " + std::to_string(c.Id()) +
                     (c.widget() ? " is not a progress bar"
                                 : " was used before its dialog's window exists"));
    }
    return bar;
}
} // namespace

void TProgressBar::SetRange(int low, int high) {
    barOf(*this)->setRange(low, high);
}

void TProgressBar::SetPosition(int position) {
    barOf(*this)->setValue(position);
}
