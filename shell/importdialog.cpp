// The import panel: mapping, preview and the import itself.
#include "shell/importdialog.h"

#include "base/charset.h"
#include "base/host.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "editor/databasesave.h"
#include "platform/qt/failurebox.h"
#include "resources/importids.h"
#include "search/musictypes.h"
#include "wizard/mtypespanel.h"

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

// The separators in the order of the panel's list.
constexpr char kSeparators[] = {',', ';', '\t'};

const char* const kMusicTypesPanel = "MusicTypesPanel";

} // namespace

TImportDialog::TImportDialog(TWindow* parent, const char* resourceName, std::string path,
                             TImportPreview preview, TImportResult& result)
    : TDialog(parent, resourceName), path_(std::move(path)), preview_(std::move(preview)),
      result_(result), mapping_(this, kImportMappingTable), rows_(this, kImportPreviewTable),
      field_(this, kImportFieldList), separatorList_(this, kImportSeparatorList),
      typeList_(this, kImportDefaultTypeList), update_(this, kImportUpdateCheck),
      import_(this, kImportButton), file_(this, kImportFileText),
      mappingError_(this, kImportMappingError), defaultMusicText_(this, kImportDefaultMusicText) {
    chosen_.assign(preview_.mapping.columns.size(), TImportField::None);
    chosenSet_.assign(preview_.mapping.columns.size(), false);
    bind(kImportMappingTable, &TImportDialog::selectColumn);
    bind(kImportFieldList, &TImportDialog::chooseField);
    bind(kImportSeparatorList, &TImportDialog::chooseSeparator);
    bind(kImportDefaultTypeList, &TImportDialog::chooseDefaultType);
    onClick(kImportDefaultMusicButton, &TImportDialog::chooseDefaultMusic);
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
    for (const char* name : {"Comma", "Semicolon", "Tab"})
        separatorList_.AddString(name);
    showSeparator();
    typeList_.AddString("(none)");
    for (int t = 0; t < numBusinessTypes; ++t)
        typeList_.AddString(businessTypes[t]);
    typeList_.SetSelIndex(0);
    // The reasons of the rows name the panel's own choices for rows without
    // types; should the file be gone now, the rows stay as they were read.
    TImportPreview again;
    if (previewCsvImport(path_, options(), kImportPreviewRows, again))
        preview_ = std::move(again);
    showRows();
}

void TImportDialog::showSeparator() {
    for (size_t k = 0; k < sizeof kSeparators; ++k) {
        if (kSeparators[k] == preview_.separator)
            separatorList_.SetSelIndex(static_cast<int>(k));
    }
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
    if (!readAgain()) {
        chosen_ = chosenBefore;
        chosenSet_ = setBefore;
        field_.SetSelIndex(static_cast<int>(shownField(c)));
    }
}

TImportOptions TImportDialog::options() const {
    TImportOptions options;
    options.choices = choices();
    options.separator = separator_;
    options.defaultType = defaultType_;
    options.defaultMusic = musicTypeNames(defaultMusic_);
    options.typeOption = "in \"Business type for rows without one\"";
    options.musicOption = "in \"Music types for rows without any\"";
    return options;
}

bool TImportDialog::readAgain() {
    TImportPreview again;
    TFailure failure;
    int read;
    {
        TWaitCursor wait;
        read = previewCsvImport(path_, options(), kImportPreviewRows, again, &failure);
    }
    if (!read) {
        // The file went away or changed under the panel: the mapping and
        // the rows stay as they were last read.
        reportFailure(failure, "Could not read the file.");
        return false;
    }
    preview_ = std::move(again);
    showMapping();
    showRows();
    showSeparator();
    return true;
}

void TImportDialog::chooseSeparator(TMessage& msg) {
    const int k = separatorList_.GetSelIndex();
    if (msg.code != CBN_SELCHANGE || k < 0 || kSeparators[k] == preview_.separator)
        return;
    const char before = separator_;
    separator_ = kSeparators[k];
    // Another separator gives other columns: the user's choices of fields
    // were made for the columns as they were.
    const std::vector<TImportField> chosenBefore = chosen_;
    const std::vector<bool> setBefore = chosenSet_;
    chosen_.clear();
    chosenSet_.clear();
    if (!readAgain()) {
        separator_ = before;
        chosen_ = chosenBefore;
        chosenSet_ = setBefore;
        showSeparator();
        return;
    }
    chosen_.assign(preview_.mapping.columns.size(), TImportField::None);
    chosenSet_.assign(preview_.mapping.columns.size(), false);
    mapping_.SetSelIndex(mapping_.GetRowCount() > 0 ? 0 : -1);
    field_.SetSelIndex(mapping_.GetRowCount() > 0 ? static_cast<int>(shownField(0)) : -1);
    field_.EnableWindow(mapping_.GetRowCount() > 0);
}

void TImportDialog::chooseDefaultType(TMessage& msg) {
    const int t = typeList_.GetSelIndex();
    if (msg.code != CBN_SELCHANGE || t < 0)
        return;
    const std::string before = defaultType_;
    defaultType_ = t == 0 ? std::string() : windowsToUtf8(businessTypes[t - 1]);
    if (defaultType_ != before && !readAgain())
        defaultType_ = before;
}

void TImportDialog::chooseDefaultMusic() {
    const int32_t before = defaultMusic_;
    ExecDialog(new TMusicTypesPanelDlg(this, kMusicTypesPanel, defaultMusic_));
    if (defaultMusic_ == before)
        return;
    if (!readAgain()) {
        defaultMusic_ = before;
        return;
    }
    const std::string names = musicTypeNames(defaultMusic_);
    defaultMusicText_.SetText(names.empty() ? "(none)" : names);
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
    TImportOptions options = this->options();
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
