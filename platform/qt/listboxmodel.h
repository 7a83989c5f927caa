// Inside the layer: the model of a sorted list box over its list of items,
// converting an item to Unicode only when the view shows it.
#pragma once

#include "base/sortedstringlist.h"

#include <QAbstractListModel>

#include <functional>
#include <string_view>

class TListBoxModel : public QAbstractListModel {
  public:
    TSortedStringList list;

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
};
