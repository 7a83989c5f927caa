// Inside the layer: the view of a sorted list box. Double clicks (and Space
// on the focused entry, which acts as one) and the user's changes of the
// selection become notifications of its dialog.
#pragma once

#include <QListView>

class TDialog;

class TListView : public QListView {
  public:
    TListView(TDialog* dialog, int id, QWidget* parent);

    // The height, at most height, at which the view shows whole rows only,
    // the last not cut through.
    int wholeRowsHeight(int height) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Space on the focused entry: the entry is double-clicked.
    void activateFocusedItem();
    int selectedRow() const;
    void notifyIfChanged(int before);
    TDialog* dialog_;
    int id_;
};
