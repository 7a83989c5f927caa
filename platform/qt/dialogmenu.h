// Inside the layer: the menu bar of a window, built from a menu template.
#pragma once

#include <functional>

class QMenuBar;
class QWidget;
struct TMenuTemplate;

// Builds the bar as a child of window; choosing an item calls command with
// the item's id, in window's context.
QMenuBar* buildMenuBar(const TMenuTemplate& menu, QWidget* window,
                       const std::function<void(int id)>& command);
