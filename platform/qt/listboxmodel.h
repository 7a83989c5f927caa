// Inside the layer: the model of a sorted list box over its list of items,
// converting an item to Unicode only when the view shows it, and looking its
// note up (TListBox::SetItemNotes) only when the view draws it or an
// accessibility tool asks for it.
#pragma once

#include "base/sortedstringlist.h"

#include <QAbstractListModel>

#include <functional>
#include <string>
#include <string_view>

class TListBoxModel : public QAbstractListModel {
  public:
    // The role under which the view's delegate reads an item's note.
    static constexpr int kNoteRole = Qt::UserRole + 1;

    TSortedStringList list;
    // The note of an item's text, or empty for none.
    std::function<std::string(std::string_view)> noteOf;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view lays out every row through index(): answered without the
    // virtual calls of the general check.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int add(std::string_view text);
    void remove(int row);
    void clear();
    // Runs change, which may rearrange every item, as one reset of the model.
    void rebuild(const std::function<void()>& change);
    // Tells the view that every item's note may have changed.
    void notesChanged();
};
