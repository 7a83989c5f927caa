// The widgets of a dialog's controls by id.
#include "platform/qt/controlmap.h"

#include "platform/qt/dialogtemplate.h"

// Keeps two lookups in step, so that a widget which loses its id to an active control still
// reports that id through idOf. Between two equals, the first one added stays.
void TControlMap::add(int id, QWidget* widget, bool passive) {
    auto it = widgets_.find(id);
    if (it == widgets_.end() || (passive_.count(it->second) && !passive)) {
        widgets_[id] = widget;
    }
    ids_[widget] = id;
    if (passive) {
        passive_.insert(widget);
    }
}

QWidget* TControlMap::find(int id) const {
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

int TControlMap::idOf(const QWidget* widget) const {
    auto it = ids_.find(widget);
    return it == ids_.end() ? kNoId : it->second;
}
