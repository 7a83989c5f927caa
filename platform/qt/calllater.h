// Work that runs from the event loop a while after it is asked for: once
// the window it needs is shown, or a moment after a dialog opens.
#pragma once

#include <functional>

class TWindow;

// Runs call once, milliseconds from now, from the event loop. With an
// owner, the call is dropped when the owner's window is gone by then.
void callLater(int milliseconds, std::function<void()> call, const TWindow* owner = nullptr);
