// Sorted list boxes: the model over the items and the list box operations.
#include "platform/qt/listbox.h"

#include "platform/qt/dialog.h"
#include "platform/qt/listboxmodel.h"
#include "platform/qt/qttext.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

// Draws an item as the view would, with its text kept out of a column at
// the right in which the item's note stands right-aligned. Without a column
// it draws the item exactly as the view's own delegate does.
class TNoteDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The column's width in pixels, 0 for none.
    int column = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (column <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The row first: its background, the selection and the focus frame
        // across the whole width.
        QStyleOptionViewItem row = opt;
        row.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
        // The text, cut where the column begins.
        const int noteWidth = std::min(column, opt.rect.width() / 2);
        QStyleOptionViewItem text = opt;
        text.rect.setRight(opt.rect.right() - noteWidth);
        text.state &= ~QStyle::State_HasFocus;
        text.backgroundBrush = Qt::NoBrush;
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
        // The note, with the margin the style gives texts.
        const QString note = index.data(TListBoxModel::kNoteRole).toString();
        if (note.isEmpty()) {
            return;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        QRect noteRect = opt.rect;
        noteRect.setLeft(opt.rect.right() - noteWidth + 1);
        noteRect.adjust(0, 0, -margin, 0);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(noteRect, Qt::AlignRight | Qt::AlignVCenter, note);
        painter->restore();
    }
};

// The model.

int TListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list.size();
}

QModelIndex TListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || row >= list.size() || column != 0 || parent.isValid()) {
        return {};
    }
    return createIndex(row, column);
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return toQt(list.text(index.row()));
    }
    if (noteOf && (role == kNoteRole || role == Qt::AccessibleDescriptionRole)) {
        return toQt(noteOf(list.at(index.row())));
    }
    return {};
}

int TListBoxModel::add(std::string_view text) {
    // The row is found first: the view must hear of it before it exists.
    const int row = list.insertionIndex(text);
    beginInsertRows(QModelIndex(), row, row);
    list.insert(text);
    endInsertRows();
    return row;
}

void TListBoxModel::remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    list.erase(row);
    endRemoveRows();
}

void TListBoxModel::clear() {
    beginResetModel();
    list.clear();
    endResetModel();
}

void TListBoxModel::rebuild(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

void TListBoxModel::notesChanged() {
    if (!list.empty()) {
        emit dataChanged(index(0), index(list.size() - 1),
                         {kNoteRole, Qt::AccessibleDescriptionRole});
    }
}

// The list box.

TListBox::TListBox(TDialog* parent, int id)
    : TControl(parent, id), model_(std::make_unique<TListBoxModel>()) {}

TListBox::~TListBox() {
    if (auto* view = static_cast<QListView*>(widget())) {
        view->setModel(nullptr);
    }
}

void TListBox::attach(QWidget* widget) {
    auto* view = qobject_cast<QListView*>(widget);
    if (!view) {
        layerFailure("control " + std::to_string(Id()) + " is not a list box");
    }
    TControl::attach(widget);
    view->setModel(model_.get());
    delegate_ = nullptr;
    applyNotes();
}

void TListBox::SetItemNotes(std::function<std::string(std::string_view)> noteOf,
                            const std::string& widest) {
    model_->noteOf = std::move(noteOf);
    widestNote_ = widest;
    applyNotes();
    model_->notesChanged();
}

void TListBox::applyNotes() {
    auto* view = static_cast<QListView*>(widget());
    if (!view) {
        return;
    }
    if (!model_->noteOf && !delegate_) {
        return;
    }
    if (!delegate_) {
        delegate_ = new TNoteDelegate(view);
        view->setItemDelegate(delegate_);
    }
    // Room for the widest note and a gap before it as wide as a blank.
    const QFontMetrics metrics(view->font());
    delegate_->column =
        model_->noteOf
            ? metrics.horizontalAdvance(toQt(widestNote_ + "  ")) +
                  view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1
            : 0;
    view->viewport()->update();
}

const TSortedStringList& TListBox::items() const {
    return model_->list;
}

int TListBox::AddString(const char* text) {
    return model_->add(text ? text : "");
}

int TListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) {
        return -1;
    }
    // A view of one selection would move the selection to a neighbour of a
    // removed current item; a list box keeps no selection when its selected
    // item goes, and keeps the others where they are.
    const int sel = GetSelIndex();
    auto* view = static_cast<QListView*>(widget());
    if (view && view->selectionModel()) {
        view->selectionModel()->clear();
    }
    model_->remove(index);
    if (sel >= 0 && sel != index) {
        SetSelIndex(sel > index ? sel - 1 : sel);
    }
    return GetCount();
}

int TListBox::GetCount() const {
    return model_->list.size();
}

int TListBox::GetSelIndex() const {
    auto* view = static_cast<QListView*>(widget());
    if (!view || !view->selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int TListBox::SetSelIndex(int index) {
    auto* view = static_cast<QListView*>(widget());
    if (!view || index < -1 || index >= GetCount()) {
        return -1;
    }
    if (index == -1) {
        view->selectionModel()->clearSelection();
        return -1;
    }
    const QModelIndex at = model_->index(index);
    view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(at);
    return index;
}

int TListBox::GetString(char* buffer, int index) const {
    if (index < 0 || index >= GetCount()) {
        return -1;
    }
    const std::string_view item = model_->list.at(index);
    std::memcpy(buffer, model_->list.text(index), item.size() + 1);
    return static_cast<int>(item.size());
}

int TListBox::GetStringLen(int index) const {
    if (index < 0 || index >= GetCount()) {
        return -1;
    }
    return static_cast<int>(model_->list.at(index).size());
}

void TListBox::ClearList() {
    model_->clear();
}

void TListBox::AddStrings(TStringBlock&& texts) {
    if (texts.empty()) {
        return;
    }
    const int sel = GetSelIndex();
    int newSel = -1;
    model_->rebuild([&] { newSel = model_->list.insertAll(std::move(texts), sel); });
    SetSelIndex(newSel);
}

void TListBox::MoveAllTo(TListBox& other) {
    if (&other == this || GetCount() == 0) {
        return;
    }
    const int otherSel = other.GetSelIndex();
    int newSel = -1;
    // The source empties and the destination is rebuilt in one merge.
    other.model_->rebuild([&] {
        model_->rebuild([&] { newSel = model_->list.moveAllTo(other.model_->list, otherSel); });
    });
    other.SetSelIndex(newSel);
}
