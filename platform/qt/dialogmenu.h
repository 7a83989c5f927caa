// Inside the layer: the menu bar of a window, built from a menu template.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QMenuBar;
class QWidget;
struct TMenuTemplate;

// Builds the bar as a child of window; choosing an item calls command with
// the item's id, in window's context.
QMenuBar* buildMenuBar(const TMenuTemplate& menu, QWidget* window,
                       const std::function<void(int id)>& command);

// Puts texts (Windows character set) as items with the ids firstId,
// firstId + 1, ... before the item beforeId, in its menu, and a separator
// after them; the items of an earlier call go first. No texts leaves
// neither items nor separator.
void setMenuList(QMenuBar* bar, int beforeId, int firstId, const std::vector<std::string>& texts,
                 QWidget* window, const std::function<void(int id)>& command);
