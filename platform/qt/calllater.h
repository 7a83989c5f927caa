// Work that runs from the event loop a while after it is asked for: once
// the window it needs is shown, or a moment after a dialog opens.
#pragma once

#include <functional>

class TWindow;

// Runs call once, milliseconds from now, from the event loop.
void callLater(int milliseconds, std::function<void()> call);
// The same for a call that needs the owner's window: it is dropped when the
// window is gone by then.
void callLater(const TWindow& owner, int milliseconds, std::function<void()> call);
