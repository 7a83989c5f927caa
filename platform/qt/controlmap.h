// Inside the layer: the widgets of a dialog's controls by id, and the id of
// each widget. Under an id that a passive control (a text, a frame) shares
// with an active one, the active control is the one that acts.
#pragma once

#include <map>
#include <set>

class QWidget;

class TControlMap {
  public:
    // Adds the widget of a control with an id (not kNoId).
    void add(int id, QWidget* widget, bool passive);

    // The widget that acts under id, or null when there is none.
    QWidget* find(int id) const;
    // The id of a control's widget, or kNoId when the widget is none of them.
    int idOf(const QWidget* widget) const;

  private:
    std::map<int, QWidget*> widgets_;
    std::map<const QWidget*, int> ids_;
    std::set<const QWidget*> passive_;
};
