// The table control over a QTableWidget.
#include "platform/qt/tableview.h"

#include "platform/qt/dialog.h"
#include "platform/qt/message.h"
#include "platform/qt/qttext.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// Each cell keeps its text of the Windows character set, so that a text
// comes back byte for byte.
constexpr int kTextRole = Qt::UserRole + 1;

// The way from the control to its Qt table, used by every method below. layerFailure does not
// return, so callers use the result without a null check. The message tells a control without a
// widget from one whose widget is of another class.
QTableWidget* tableOf(const TControl& c) {
    auto* table = qobject_cast<QTableWidget*>(c.widget());
    if (!table) {
        layerFailure(
            "control " + std::to_string(c.Id()) +
            (c.widget() ? " is not a table" : " was used before its dialog's window exists"));
    }
    return table;
}

// The shown text is Unicode, while the original bytes go into kTextRole, from which GetCell reads.
// The flags replace Qt's default ones and leave out editing. The table owns the item once it is
// set.
QTableWidgetItem* cellItem(const std::string& text) {
    auto* item = new QTableWidgetItem(toQt(text));
    item->setData(kTextRole, QByteArray::fromStdString(text));
    item->setToolTip(toQt(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

bool inRange(const QTableWidget* table, int row, int column) {
    return row >= 0 && row < table->rowCount() && column >= 0 && column < table->columnCount();
}

} // namespace

void TTableView::SetColumns(const std::vector<std::string>& headers) {
    QTableWidget* table = tableOf(*this);
    // Blocks the table's own signals, so a selection lost by the change does not reach the dialog
    // as if the user had made it. The model's signals still arrive, and the view keeps itself up
    // to date.
    const QSignalBlocker quiet(table);
    table->clear();
    // clear() empties cells and headers but keeps the dimensions, so the rows are removed
    // separately.
    table->setRowCount(0);
    table->setColumnCount(static_cast<int>(headers.size()));
    for (size_t c = 0; c < headers.size(); ++c) {
        auto* item = new QTableWidgetItem(toQt(headers[c]));
        item->setData(kTextRole, QByteArray::fromStdString(headers[c]));
        table->setHorizontalHeaderItem(static_cast<int>(c), item);
    }
}

int TTableView::GetColumnCount() const {
    return tableOf(*this)->columnCount();
}

std::string TTableView::GetHeader(int column) const {
    const QTableWidgetItem* item = tableOf(*this)->horizontalHeaderItem(column);
    // A column out of range, like one without a header item, has no item here and gives an empty
    // text.
    return item ? item->data(kTextRole).toByteArray().toStdString() : std::string();
}

int TTableView::AddRow(const std::vector<std::string>& cells) {
    QTableWidget* table = tableOf(*this);
    const QSignalBlocker quiet(table);
    const int row = table->rowCount();
    table->insertRow(row);
    // The table's columns set the count, not the cells given. With 3 columns, 5 cells lose the
    // last two, and 2 cells leave an empty item in the third, so each cell of the new row has an
    // item with its tool tip and flags.
    for (int c = 0; c < table->columnCount(); ++c) {
        const size_t at = static_cast<size_t>(c);
        table->setItem(row, c, cellItem(at < cells.size() ? cells[at] : std::string()));
    }
    return row;
}

int TTableView::GetRowCount() const {
    return tableOf(*this)->rowCount();
}

void TTableView::ClearRows() {
    QTableWidget* table = tableOf(*this);
    const QSignalBlocker quiet(table);
    // Unlike clear(), this keeps the header items.
    table->clearContents();
    table->setRowCount(0);
}

bool TTableView::SetCell(int row, int column, const std::string& text) {
    QTableWidget* table = tableOf(*this);
    if (!inRange(table, row, column))
        return false;
    const QSignalBlocker quiet(table);
    // The table deletes the item that was in the cell before.
    table->setItem(row, column, cellItem(text));
    return true;
}

std::string TTableView::GetCell(int row, int column) const {
    const QTableWidget* table = tableOf(*this);
    if (!inRange(table, row, column))
        return std::string();
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->data(kTextRole).toByteArray().toStdString() : std::string();
}

int TTableView::GetSelIndex() const {
    const QTableWidget* table = tableOf(*this);
    // The table selects whole rows and one at a time, so the list holds at most one entry.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int TTableView::SetSelIndex(int row) {
    QTableWidget* table = tableOf(*this);
    // -1 passes this test as the request to select nothing. Any other row out of range leaves the
    // selection as it was; the return value -1 is the same for both.
    if (row < -1 || row >= table->rowCount())
        return -1;
    const QSignalBlocker quiet(table);
    if (row == -1) {
        table->clearSelection();
        // The current cell is kept apart from the selection, so without this the old row would
        // remain current.
        table->setCurrentIndex(QModelIndex());
        return -1;
    }
    table->selectRow(row);
    table->scrollTo(table->model()->index(row, 0));
    return row;
}

void TTableView::FitColumns() {
    QTableWidget* table = tableOf(*this);
    // A long text (a reason, an address) is cut rather than pushing the
    // columns after it out of sight; its tool tip shows it whole. The last
    // column is left to the header, which stretches it.
    const int widest = std::max(table->viewport()->width() / 2, 60);
    // The limit is half the visible width but at least 60 pixels: a viewport of 400 gives 200, one
    // of 100 gives 60 instead of 50. With no column or a single one the loop does nothing.
    for (int c = 0; c + 1 < table->columnCount(); ++c) {
        table->resizeColumnToContents(c);
        if (table->columnWidth(c) > widest)
            table->setColumnWidth(c, widest);
    }
}

// Sets up what the methods above rely on: whole rows, one selected at a time, no editing. The
// parent owns the table. The connection keeps the dialog as a plain pointer, so the dialog must
// outlive the table's signals.
QWidget* makeTableWidget(TDialog* dialog, int id, QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(true);
    table->setCornerButtonEnabled(false);
    // Tab moves on to the next control of the dialog instead of from cell to cell.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height for one line of text: a font height of 16 gives 22 pixels. This
    // goes with the word wrap switched off above.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setHighlightSections(false);
    // The selection, not the current cell: a click moves the current cell
    // before it selects the row.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table,
                     [dialog, id] { dialog->notify(id, LBN_SELCHANGE); });
    return table;
}
