// The panel "PRINT RECORDS" (File > Print Records...): the records of the
// last search laid out as mailing labels on a sheet of the catalogue,
// envelopes with a return address, letters from a template file, or a
// list, then shown in the preview, written to a PDF file or printed. The
// pages are laid out anew for each of PREVIEW, PDF... and PRINT...; what
// the layout refuses (a record that cannot fit, an unknown placeholder) is
// told before anything is made. The return address, the sheet and the
// letter's template are kept in the program's settings for the next time.
#pragma once

#include "formats/labelcatalogue.h"
#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/filedialogs.h"
#include "platform/qt/listbox.h"
#include "platform/qt/static.h"
#include "resources/printids.h"

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class TPrintLayout;
struct TPrintRecord;

// The kinds of pages, in the order of the panel's buttons.
enum class TPrintKind { Labels, Envelopes, Letters, List };

class TPrintPanelDlg : public TDialog {
  public:
    // Where the program's settings keep the panel's choices.
    static constexpr const char* kReturnAddressKey = "Print/returnAddress";
    static constexpr const char* kSheetKey = "Print/labelSheet";
    static constexpr const char* kLetterTemplateKey = "Print/letterTemplate";

    // searchTime is when the last search ran, for the list's footer; the
    // records are those the search left in selectedRecordList.
    TPrintPanelDlg(TWindow* parent, const char* resourceName, std::time_t searchTime);
    ~TPrintPanelDlg() override;

    void SetupWindow() override;

    void preview();
    void writePdf();
    void print();
    void close();
    void chooseTemplate();

    // The state the tests look at.
    TPrintKind kind() const;
    // The sheet selected in the list, null when none is.
    const TLabelSheet* selectedSheet() const;
    std::string returnAddress() const;

  private:
    void kindChosen(TMessage& msg);
    void findSheet(TMessage& msg);
    void sheetChosen(TMessage& msg);
    void returnAddressChanged(TMessage& msg);
    // Enables the choices of the kind chosen, the others disabled.
    void showKind();
    void showSheet();
    void showTemplate();
    // The pages of the kind chosen, or null once the user is told why there
    // are none.
    std::unique_ptr<TPrintLayout> makeLayout();
    // Tells the user what went wrong, and the status line too.
    void refuse(const std::string& utf8);
    void prepareFileDialog(const char* title, const char* filterLabel, const char* filterPattern,
                           const char* defExt, unsigned long flags);

    const std::vector<TLabelSheet>& sheets_;
    std::vector<TPrintRecord> records_;
    std::time_t searchTime_;
    std::string templatePath_;

    TRadioButton labels_, envelopes_, letters_, list_;
    TEdit sheetFind_;
    TListBox sheetList_;
    TStatic sheetInfo_;
    TEdit start_;
    TCheckBox contact_;
    TComboBox envelope_;
    std::array<std::unique_ptr<TEdit>, kPrintReturnLines> returnLines_;
    TButton templateButton_;
    TStatic templateText_;
    TStatic status_;
    TStatic recordsText_;

    TOpenFileName ofn_;
    std::vector<char> path_;
    std::vector<char> name_;
    std::vector<char> initialDir_;
    // Set while the panel fills the return address, whose changes are then
    // not the user's.
    bool filling_ = false;
};
