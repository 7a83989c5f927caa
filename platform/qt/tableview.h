// A table of texts: a header row over its columns, cells the user reads but
// does not edit, and one whole row selected at a time. A change of the
// selected row by the user (a click, the arrow keys) sends LBN_SELCHANGE;
// the changes the program makes send nothing. Texts cross the layer in the
// Windows character set; a cell shows its whole text as its tool tip.
#pragma once

#include "platform/qt/control.h"

#include <string>
#include <vector>

class TTableView : public TControl {
  public:
    using TControl::TControl;

    // Replaces the columns, one for each header text ("\n" starts a second
    // line of the header), and leaves no rows.
    void SetColumns(const std::vector<std::string>& headers);
    int GetColumnCount() const;
    std::string GetHeader(int column) const;

    // Adds a row at the end: cells beyond the columns are left out, cells
    // missing are empty. Returns its index.
    int AddRow(const std::vector<std::string>& cells);
    int GetRowCount() const;
    // Removes every row; the columns stay.
    void ClearRows();

    // Replaces the text of a cell; false for a cell out of range.
    bool SetCell(int row, int column, const std::string& text);
    // The text of a cell; empty for a cell out of range.
    std::string GetCell(int row, int column) const;

    // The selected row, -1 when none.
    int GetSelIndex() const;
    // Selects the row and scrolls to it (-1: none); returns -1 for a row
    // out of range, else row.
    int SetSelIndex(int row);

    // Fits the widths of the columns to their texts, the last column
    // taking the room that is left.
    void FitColumns();
};

class QWidget;
class TDialog;

// Inside the layer: the widget of a table control of the dialog, which
// sends the dialog its notifications under id.
QWidget* makeTableWidget(TDialog* dialog, int id, QWidget* parent);
