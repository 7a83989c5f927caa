// The include panel.
#include "wizard/includepanel.h"

#include "base/host.h"
#include "resources/wizardids.h"
#include "search/choicelists.h"
#include "search/clipboardexport.h"
#include "search/searchparameters.h"
#include "wizard/countsoption.h"
#include "wizard/panelcounts.h"

#include <cstdio>

namespace {
// Ok passes the shown text, not its index, to delimiterCode, so a word changed here must also be
// one that function knows. The longest, "newline", has 7 characters and fits the 9 that are read.
constexpr const char* kDelimiterItems[] = {"comma", "newline", "tab", "space"};
// The shown text is read up to this many characters.
constexpr int kDelimiterTextChars = 9;
} // namespace

// The order of both arrays matters: a box's index is its bit in includeFlags, and the same index
// picks its delimiter list. Contact comes last because it has no list.
TIncludePanelDlg::TIncludePanelDlg(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), boxes_{{this, kIncludeNameBox},
                                            {this, kIncludeAddressBox},
                                            {this, kIncludePhoneBox},
                                            {this, kIncludeFaxBox},
                                            {this, kIncludeContactBox}},
      delimiterLists_{{this, kNameDelimiterList},
                      {this, kAddressDelimiterList},
                      {this, kPhoneDelimiterList},
                      {this, kFaxDelimiterList}} {
    onClick(kNextButton, &TIncludePanelDlg::Ok);
    onClick(kBackButton, &TIncludePanelDlg::RTIncludePanel122);
    // A box's list follows it on every notification, not only on clicks.
    bind(kIncludeNameBox, &TIncludePanelDlg::Check1);
    bind(kIncludeAddressBox, &TIncludePanelDlg::Check2);
    bind(kIncludePhoneBox, &TIncludePanelDlg::Check3);
    bind(kIncludeFaxBox, &TIncludePanelDlg::Check4);
}

void TIncludePanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    for (TComboBox& list : delimiterLists_) {
        for (const char* item : kDelimiterItems)
            list.AddString(item);
        // The first item is selected so that a list the user never touches still gives a text to
        // read.
        list.SetSelIndex(0);
        list.EnableWindow(false);
    }
    if (showRecordCounts())
        addCountLine(*this, countLineText(countSelectedRecords(), allRecordsCount()));
}

// Valid for groups 0 to 3 only; 4, the contact box, would index past delimiterLists_.
void TIncludePanelDlg::followBox(int group) {
    delimiterLists_[group].EnableWindow(boxes_[group].GetCheck() == BF_CHECKED);
}

void TIncludePanelDlg::Check1(TMessage&) {
    followBox(0);
}
void TIncludePanelDlg::Check2(TMessage&) {
    followBox(1);
}
void TIncludePanelDlg::Check3(TMessage&) {
    followBox(2);
}
void TIncludePanelDlg::Check4(TMessage&) {
    followBox(3);
}

void TIncludePanelDlg::Ok(TMessage&) {
    int16_t flags = 0;
    for (int group = 0; group < 5; ++group) {
        // Name (bit 0) and phone (bit 2) ticked give 1 | 4 = 5.
        if (boxes_[group].GetCheck() == BF_CHECKED)
            flags = static_cast<int16_t>(flags | (1 << group));
    }
    searchParameters.includeFlags = flags;
    // Lists of groups left out are read too; the export uses an entry only
    // when its group is included.
    for (int entry = 0; entry < 4; ++entry) {
        char text[kDelimiterTextChars + 1] = {};
        delimiterLists_[entry].GetText(text, sizeof text);
        searchParameters.delimiters[entry] = delimiterCode(text);
    }
    // With no box ticked the panel stays open and nothing is copied, though the flags and
    // delimiters above are already stored.
    if (flags == 0) {
        alertSound(TSound::Asterisk);
        messageBox("Error:\nNo information selected.", TMessageStyle::InformationOk);
        return;
    }
    int32_t copied;
    {
        // The block ends the wait cursor before the message box opens.
        TWaitCursor wait;
        copied = copySelectedDataToClipboard();
    }
    // The fixed text takes 29 characters and a 32-bit number at most 11, so 64 is enough.
    char message[64];
    std::snprintf(message, sizeof message, "Copied %d records to clipboard.",
                  static_cast<int>(copied));
    messageBox(message, TMessageStyle::InformationOk);
    // A list picker that opened this panel closes with the same code, and so on down the chain.
    CloseWindow(kSearchFinished);
}

void TIncludePanelDlg::RTIncludePanel122(TMessage&) {
    // Restores the selection first, so the list picker returned to recounts the restored records.
    applySearchParameters(static_cast<int16_t>(searchParameters.searchFlags & kBackMaskInclude));
    CloseWindow(kBackRestored);
}
