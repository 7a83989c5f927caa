// The view of a sorted list box and the notifications it sends.
#include "platform/qt/listview.h"

#include "platform/qt/dialog.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

TListView::TListView(TDialog* dialog, int id, QWidget* parent)
    : QListView(parent), dialog_(dialog), id_(id) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Equal heights let the view lay out a million rows at once; the rows
    // beyond the first few thousand are laid out while events are
    // processed, so a panel with a long list opens without waiting for them.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(4096);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int TListView::wholeRowsHeight(int height) const {
    // A row as the view's delegate sizes an entry of one line of text.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int row =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height() +
        2 * spacing();
    const int frame = 2 * frameWidth();
    if (row <= 0 || height <= frame + row) {
        return height;
    }
    return frame + (height - frame) / row * row;
}

int TListView::selectedRow() const {
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TListView::notifyIfChanged(int before) {
    if (selectedRow() != before) {
        dialog_->notify(id_, LBN_SELCHANGE);
    }
}

void TListView::mousePressEvent(QMouseEvent* event) {
    const int before = selectedRow();
    // A click in the empty part keeps the selection, as list boxes do.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QListView::mousePressEvent(event);
    notifyIfChanged(before);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        const int before = selectedRow();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        notifyIfChanged(before);
    }
    dialog_->notify(id_, LBN_DBLCLK);
}

void TListView::keyPressEvent(QKeyEvent* event) {
    const int before = selectedRow();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        activateFocusedItem();
        return;
    }
    QListView::keyPressEvent(event);
    notifyIfChanged(before);
}

void TListView::activateFocusedItem() {
    const QModelIndex focused =
        currentIndex().isValid()
            ? currentIndex()
            : (selectedRow() >= 0 ? model()->index(selectedRow(), 0) : QModelIndex());
    if (!focused.isValid()) {
        return;
    }
    // As a double click on the entry: it is selected first.
    const int row = focused.row();
    const int before = selectedRow();
    const int count = model()->rowCount();
    selectionModel()->setCurrentIndex(focused, QItemSelectionModel::ClearAndSelect);
    notifyIfChanged(before);
    dialog_->notify(id_, LBN_DBLCLK);
    // An entry that left the list hands the focus to the one that took its
    // place, so that the next key goes on down the list.
    const int left = model()->rowCount();
    if (left < count && left > 0) {
        const int next = row < left ? row : left - 1;
        const int selected = selectedRow();
        selectionModel()->setCurrentIndex(model()->index(next, 0),
                                          QItemSelectionModel::ClearAndSelect);
        notifyIfChanged(selected);
    }
}
