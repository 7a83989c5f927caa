// The import panel: the columns of a CSV file with the field each fills,
// which the user may change, the first rows of the file each checked as the
// editor checks a record, and whether duplicates update the records they
// duplicate. Nothing is stored before IMPORT: IMPORT imports the whole file
// with the user's mapping and writes the database once; a failure is told
// with its reason and leaves the records and the file as they were.
#pragma once

#include "formats/csvimport.h"
#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/static.h"
#include "platform/qt/tableview.h"

#include <string>
#include <vector>

class TImportDialog : public TDialog {
  public:
    // path is the CSV file (UTF-8), preview what previewCsvFile read of it
    // without choices. result receives what the import did; the panel ends
    // with IDOK once the file is imported, with 2 when it is left without.
    TImportDialog(TWindow* parent, const char* resourceName, std::string path,
                  TImportPreview preview, TImportResult& result);

    void SetupWindow() override;

    // The mapping table's selection changed: the field chooser shows the
    // selected column's field.
    void selectColumn(TMessage& msg);
    // A field was chosen for the selected column: the mapping and the
    // preview are read again with it.
    void chooseField(TMessage& msg);
    // IMPORT.
    void importRecords();

    // The user's choices, as the import takes them: one for each column
    // whose field the user chose.
    std::vector<TColumnChoice> choices() const;
    const TImportPreview& preview() const { return preview_; }

  private:
    void showMapping();
    void showRows();
    // The field the column fills as shown: the user's choice, else the
    // header's.
    TImportField shownField(size_t column) const;

    std::string path_;
    TImportPreview preview_;
    TImportResult& result_;
    // For each column, the field the user chose for it; None with
    // chosenSet_ false where the header's mapping stands.
    std::vector<TImportField> chosen_;
    std::vector<bool> chosenSet_;

    TTableView mapping_;
    TTableView rows_;
    TComboBox field_;
    TCheckBox update_;
    TButton import_;
    TStatic file_;
    TStatic mappingError_;
};
