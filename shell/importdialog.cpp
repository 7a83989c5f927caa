// The import panel: mapping, preview and the import itself.
#include "shell/importdialog.h"

#include "base/charset.h"
#include "base/host.h"
#include "datastore/recordedit.h"
#include "editor/databasesave.h"
#include "platform/qt/failurebox.h"
#include "resources/importids.h"

#include <utility>

namespace {

// A text of the core (UTF-8) as the layer shows it, on one line.
std::string shown(const std::string& utf8) {
    std::string text = utf8ToWindows(utf8);
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// A column as the panel names it: its header, or its number when the
// header is empty, as the command line's --map names it.
std::string columnName(const std::vector<std::string>& columns, size_t c) {
    return columns[c].empty() ? "(column " + std::to_string(c + 1) + ")" : shown(columns[c]);
}

} // namespace

TImportDialog::TImportDialog(TWindow* parent, const char* resourceName, std::string path,
                             TImportPreview preview, TImportResult& result)
    : TDialog(parent, resourceName), path_(std::move(path)), preview_(std::move(preview)),
      result_(result), mapping_(this, kImportMappingTable), rows_(this, kImportPreviewTable),
      field_(this, kImportFieldList), update_(this, kImportUpdateCheck),
      import_(this, kImportButton), file_(this, kImportFileText),
      mappingError_(this, kImportMappingError) {
    chosen_.assign(preview_.mapping.columns.size(), TImportField::None);
    chosenSet_.assign(preview_.mapping.columns.size(), false);
    bind(kImportMappingTable, &TImportDialog::selectColumn);
    bind(kImportFieldList, &TImportDialog::chooseField);
    onClick(kImportButton, &TImportDialog::importRecords);
}

void TImportDialog::SetupWindow() {
    TDialog::SetupWindow();
    // The file's whole path as the tool tip; a long one is cut in the middle.
    file_.SetElidedText(path_);
    for (int f = 0; f < static_cast<int>(TImportField::Count); ++f)
        field_.AddString(importFieldName(static_cast<TImportField>(f)));
    mapping_.SetColumns({"Column", "Field"});
    showMapping();
    mapping_.SetSelIndex(mapping_.GetRowCount() > 0 ? 0 : -1);
    field_.SetSelIndex(mapping_.GetRowCount() > 0 ? static_cast<int>(shownField(0)) : -1);
    field_.EnableWindow(mapping_.GetRowCount() > 0);
    showRows();
}

TImportField TImportDialog::shownField(size_t column) const {
    if (column < chosenSet_.size() && chosenSet_[column])
        return chosen_[column];
    const std::vector<TImportField>& fields = preview_.mapping.fields;
    return column < fields.size() ? fields[column] : TImportField::None;
}

void TImportDialog::showMapping() {
    const std::vector<std::string>& columns = preview_.mapping.columns;
    const int selected = mapping_.GetSelIndex();
    mapping_.ClearRows();
    for (size_t c = 0; c < columns.size(); ++c)
        mapping_.AddRow({columnName(columns, c), importFieldName(shownField(c))});
    mapping_.SetSelIndex(selected < mapping_.GetRowCount() ? selected : -1);
    mapping_.FitColumns();
    const bool mapped = preview_.mappingError.empty();
    mappingError_.SetUnicodeText(mapped ? std::string()
                                        : "Cannot import: " + preview_.mappingError + ".");
    import_.EnableWindow(mapped);
}

void TImportDialog::showRows() {
    std::vector<std::string> headers = {"Line", "Check"};
    // Each column of the file under its header and the field it fills.
    for (size_t c = 0; c < preview_.mapping.columns.size(); ++c) {
        headers.push_back(columnName(preview_.mapping.columns, c) + "\n" +
                          importFieldName(shownField(c)));
    }
    rows_.SetColumns(headers);
    for (size_t r = 0; r < preview_.rows.size(); ++r) {
        const TCsvRow& row = preview_.rows[r];
        const std::string& reason = r < preview_.reasons.size() ? preview_.reasons[r] : "";
        std::vector<std::string> cells = {std::to_string(row.line),
                                          reason.empty() ? "OK" : "Rejected: " + shown(reason)};
        for (const std::string& value : row.fields)
            cells.push_back(shown(value));
        rows_.AddRow(cells);
    }
    rows_.FitColumns();
}

std::vector<TColumnChoice> TImportDialog::choices() const {
    const std::vector<std::string>& header = preview_.mapping.columns;
    std::vector<TColumnChoice> result;
    for (size_t c = 0; c < header.size() && c < chosenSet_.size(); ++c) {
        if (!chosenSet_[c])
            continue;
        // A column is named by its header where no earlier column has the
        // same one, else by its number.
        bool first = true;
        for (size_t i = 0; i < c && first; ++i)
            first = header[i] != header[c];
        result.emplace_back(first ? header[c] : std::to_string(c + 1), importFieldName(chosen_[c]));
    }
    return result;
}

void TImportDialog::selectColumn(TMessage& msg) {
    if (msg.code != LBN_SELCHANGE)
        return;
    const int column = mapping_.GetSelIndex();
    field_.SetSelIndex(column < 0 ? -1 : static_cast<int>(shownField(static_cast<size_t>(column))));
}

void TImportDialog::chooseField(TMessage& msg) {
    if (msg.code != CBN_SELCHANGE)
        return;
    const int column = mapping_.GetSelIndex();
    const int field = field_.GetSelIndex();
    if (column < 0 || field < 0)
        return;
    const auto c = static_cast<size_t>(column);
    if (shownField(c) == static_cast<TImportField>(field))
        return;
    const std::vector<TImportField> chosenBefore = chosen_;
    const std::vector<bool> setBefore = chosenSet_;
    // A field fills one column: choosing it for this one takes it from the
    // column that had it (the header's mapping does the same by itself).
    const auto chosenField = static_cast<TImportField>(field);
    for (size_t i = 0; i < chosen_.size(); ++i) {
        if (chosenField != TImportField::None && chosenSet_[i] && chosen_[i] == chosenField)
            chosen_[i] = TImportField::None;
    }
    chosen_[c] = chosenField;
    chosenSet_[c] = true;
    TImportPreview again;
    TFailure failure;
    int read;
    {
        TWaitCursor wait;
        read = previewCsvFile(path_, choices(), kImportPreviewRows, again, &failure);
    }
    if (!read) {
        // The file went away or changed under the panel: the mapping and
        // the rows stay as they were last read.
        chosen_ = chosenBefore;
        chosenSet_ = setBefore;
        field_.SetSelIndex(static_cast<int>(shownField(c)));
        reportFailure(failure, "Could not read the file.");
        return;
    }
    preview_ = std::move(again);
    showMapping();
    showRows();
}

void TImportDialog::importRecords() {
    // The import writes the records in memory over the file: another
    // program's changes to it are merged first.
    switch (pullDatabaseChanges(this)) {
    case TPullResult::Cancelled:
    case TPullResult::Failed:
        return;
    case TPullResult::Merged:
        setMergedNotice();
        break;
    case TPullResult::Unchanged:
        break;
    }
    TImportOptions options;
    options.choices = choices();
    options.update = update_.GetCheck() == BF_CHECKED;
    TFailure failure;
    int imported;
    {
        TWaitCursor wait;
        imported = importCsvFile(path_, options, result_, &failure);
    }
    if (!imported) {
        // Nothing was stored: the user may put the reason right and import
        // again, or cancel.
        reportFailure(failure, "Could not import the records.");
        return;
    }
    CloseWindow(IDOK);
}
