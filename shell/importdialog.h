// The import panel: the columns of a CSV file with the field each fills,
// which the user may change, the first rows of the file each checked as the
// editor checks a record, the separator of its fields, the business type and
// music types of new records whose rows give none, and whether duplicates
// update the records they duplicate. Nothing is stored before IMPORT: IMPORT imports the whole file
// with the user's mapping and writes the database once; a failure is told
// with its reason and leaves the records and the file as they were.
#pragma once

#include "formats/csvimport.h"
#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/static.h"
#include "platform/qt/tableview.h"

#include <cstdint>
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
    // A separator or a business type for rows without one was chosen: the
    // preview is read again with it.
    void chooseSeparator(TMessage& msg);
    void chooseDefaultType(TMessage& msg);
    // "Music types for rows without any...": the music types panel, then
    // the preview read again.
    void chooseDefaultMusic();
    // IMPORT.
    void importRecords();

    // The user's choices, as the import takes them: one for each column
    // whose field the user chose.
    std::vector<TColumnChoice> choices() const;
    // The choices with the separator and the defaults.
    TImportOptions options() const;
    const TImportPreview& preview() const { return preview_; }

  private:
    void showMapping();
    void showRows();
    // The field the column fills as shown: the user's choice, else the
    // header's.
    TImportField shownField(size_t column) const;
    void showSeparator();
    // Reads the preview again with the options; false (the failure told,
    // the preview as it was) when the file cannot be read.
    bool readAgain();

    std::string path_;
    TImportPreview preview_;
    TImportResult& result_;
    // For each column, the field the user chose for it; None with
    // chosenSet_ false where the header's mapping stands.
    std::vector<TImportField> chosen_;
    std::vector<bool> chosenSet_;
    // The separator the user chose, 0 for the header's; the defaults.
    char separator_ = 0;
    std::string defaultType_;
    int32_t defaultMusic_ = 0;

    TTableView mapping_;
    TTableView rows_;
    TComboBox field_;
    TComboBox separatorList_;
    TComboBox typeList_;
    TCheckBox update_;
    TButton import_;
    TStatic file_;
    TStatic mappingError_;
    TStatic defaultMusicText_;
};
