// The panel PRINT RECORDS: the choices of each kind of pages, and the
// pages made from them for the preview, a PDF file or the printer.
#include "shell/printpanel.h"

#include "base/charset.h"
#include "base/host.h"
#include "formats/printlayout.h"
#include "platform/qt/failurebox.h"
#include "platform/qt/printdialogs.h"
#include "platform/qt/printpages.h"
#include "platform/qt/settings.h"
#include "search/searchparameters.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

// Turns the choices of a panel into page layouts of the last search's records, and hands them to a
// preview, a PDF file or a printer. Setup fills the controls from the program's settings, and the
// handlers keep the sheet, the return address and the letter template there as soon as they
// change. Preview, PDF and print each start from makeLayout, which reads the controls of the
// chosen kind anew; it tells the user itself when something stands in the way and returns null, on
// which they stop. Both file dialogs share one record and its buffers.
TSettings programSettings() {
    return TSettings("Tourbook", "Tourbook");
}

// A size large enough for any path of this system.
constexpr size_t kPathSize = 4096;

// A text the user typed, lower-case for a search without regard to case.
std::string lowered(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for a negative char, which
    // bytes above 127 can be.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// How well a sheet's name answers what was typed: 2 when a word of it is
// the text, 1 when a word starts with it, 0 when neither. A part number is
// a word of its own ("Avery 5160"), so typing it finds the sheet.
int matchOf(const std::string& name, const std::string& typed) {
    const std::string lower = lowered(name);
    int best = 0;
    for (size_t at = lower.find(typed); at != std::string::npos; at = lower.find(typed, at + 1)) {
        // A hit inside a word does not count: "160" in "Avery 5160" follows a 5 and is passed
        // over. "516" starts the word and gives 1; "5160" also ends it and gives 2.
        if (at > 0 && std::isalnum(static_cast<unsigned char>(lower[at - 1])))
            continue;
        const size_t end = at + typed.size();
        const bool whole =
            end == lower.size() || !std::isalnum(static_cast<unsigned char>(lower[end]));
        best = std::max(best, whole ? 2 : 1);
    }
    return best;
}

std::string countText(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The date as the user's locale writes it.
std::string localDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    // strftime returns 0 when the text does not fit, which makes the result an empty string.
    const size_t length = std::strftime(text, sizeof text, "%x", &local);
    return std::string(text, length);
}

// The PDF file's name with its extension, which the save dialog adds only
// to a name typed without any.
std::string withPdfExtension(std::string path) {
    // The test ignores case, so "labels.PDF" stays as it is, while "labels" becomes "labels.pdf"
    // and "list.v2" becomes "list.v2.pdf".
    if (!lowered(path).ends_with(".pdf"))
        path += ".pdf";
    return path;
}

} // namespace

// The sheets and the records are fetched once, as the panel is built; the methods below work from
// these members and do not ask for them again.
TPrintPanelDlg::TPrintPanelDlg(TWindow* parent, const char* resourceName, std::time_t searchTime)
    : TDialog(parent, resourceName), sheets_(labelCatalogue()), records_(selectedPrintRecords()),
      searchTime_(searchTime), labels_(this, kPrintLabelsRadio),
      envelopes_(this, kPrintEnvelopesRadio), letters_(this, kPrintLettersRadio),
      list_(this, kPrintListRadio), sheetFind_(this, kPrintSheetFind),
      sheetList_(this, kPrintSheetList), sheetInfo_(this, kPrintSheetInfo),
      start_(this, kPrintStartEdit), contact_(this, kPrintContactCheck),
      envelope_(this, kPrintEnvelopeList), templateButton_(this, kPrintTemplateButton),
      templateText_(this, kPrintTemplateText), status_(this, kPrintStatus),
      recordsText_(this, kPrintRecordsText), path_(kPathSize), name_(kPathSize),
      initialDir_(kPathSize) {
    // The ids of the return lines must follow kPrintReturnLine1 without a gap, since both the edit
    // control and its handler are tied to that id plus the line's index.
    for (int line = 0; line < kPrintReturnLines; ++line) {
        returnLines_[line] = std::make_unique<TEdit>(this, kPrintReturnLine1 + line);
        bind(kPrintReturnLine1 + line, &TPrintPanelDlg::returnAddressChanged);
    }
    for (int id : {kPrintLabelsRadio, kPrintEnvelopesRadio, kPrintLettersRadio, kPrintListRadio})
        bind(id, &TPrintPanelDlg::kindChosen);
    bind(kPrintSheetFind, &TPrintPanelDlg::findSheet);
    bind(kPrintSheetList, &TPrintPanelDlg::sheetChosen);
    onClick(kPrintTemplateButton, &TPrintPanelDlg::chooseTemplate);
    onClick(kPrintPreviewButton, &TPrintPanelDlg::preview);
    onClick(kPrintPdfButton, &TPrintPanelDlg::writePdf);
    onClick(kPrintPrintButton, &TPrintPanelDlg::print);
    onClick(kPrintCloseButton, &TPrintPanelDlg::close);
}

TPrintPanelDlg::~TPrintPanelDlg() = default;

void TPrintPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    const TSettings settings = programSettings();
    recordsText_.SetText(countText(records_.size(), "record", "records") + " of the last search");
    labels_.Check();
    start_.SetText("1");
    // Every sheet by its name; the one used last is selected again.
    TStringBlock names;
    for (const TLabelSheet& sheet : sheets_)
        names.add(utf8ToWindows(sheet.name()));
    sheetList_.AddStrings(std::move(names));
    const std::vector<std::string> kept = settings.texts(kSheetKey);
    const std::string wanted = kept.empty() ? "Avery 5160" : kept.front();
    // The stored name is tried first, or "Avery 5160" when none was stored; a name the catalogue
    // lacks gives way to its first sheet. An empty catalogue leaves nothing selected, which
    // showSheet and makeLayout both allow for.
    const TLabelSheet* sheet = findLabelSheet(sheets_, wanted);
    if (!sheet && !sheets_.empty())
        sheet = &sheets_.front();
    if (sheet) {
        const std::string shown = utf8ToWindows(sheet->name());
        // The row is looked up by its text, so nothing here depends on the list having the
        // catalogue's order. Both sides are in the Windows character set, the form in which the
        // names were added.
        for (int i = 0; i < sheetList_.GetCount(); ++i) {
            std::vector<char> text(sheetList_.GetStringLen(i) + 1);
            sheetList_.GetString(text.data(), i);
            if (shown == text.data()) {
                sheetList_.SetSelIndex(i);
                break;
            }
        }
    }
    showSheet();
    for (const TEnvelopeSize& size : envelopeSizes())
        envelope_.AddString(size.name);
    envelope_.SetSelIndex(0);
    // While filling_ is set, returnAddressChanged stores nothing. Without it, a change notice
    // raised as the first line goes in would store an address that is only partly filled.
    filling_ = true;
    const std::vector<std::string> address = settings.texts(kReturnAddressKey);
    // The stored address can be shorter than the panel's lines, because empty lines at its end are
    // not stored; the boxes left over stay as they are.
    for (size_t line = 0; line < returnLines_.size() && line < address.size(); ++line)
        returnLines_[line]->InsertUnicode(address[line]);
    filling_ = false;
    const std::vector<std::string> letter = settings.texts(kLetterTemplateKey);
    templatePath_ = letter.empty() ? std::string() : letter.front();
    showTemplate();
    showKind();
}

// Labels is the answer when none of the other three buttons is checked, so there is a kind in
// every case.
TPrintKind TPrintPanelDlg::kind() const {
    if (envelopes_.GetCheck() == BF_CHECKED)
        return TPrintKind::Envelopes;
    if (letters_.GetCheck() == BF_CHECKED)
        return TPrintKind::Letters;
    if (list_.GetCheck() == BF_CHECKED)
        return TPrintKind::List;
    return TPrintKind::Labels;
}

void TPrintPanelDlg::kindChosen(TMessage& msg) {
    if (msg.code == BN_CLICKED)
        showKind();
}

// Enables just the controls that makeLayout reads for the chosen kind. The status line is emptied
// because its message may speak of the kind chosen before.
void TPrintPanelDlg::showKind() {
    const TPrintKind chosen = kind();
    const bool labels = chosen == TPrintKind::Labels;
    sheetFind_.EnableWindow(labels);
    sheetList_.EnableWindow(labels);
    start_.EnableWindow(labels);
    // The contact is a line of the address on labels and envelopes alike.
    contact_.EnableWindow(labels || chosen == TPrintKind::Envelopes);
    envelope_.EnableWindow(chosen == TPrintKind::Envelopes);
    for (const auto& line : returnLines_)
        line->EnableWindow(chosen == TPrintKind::Envelopes);
    templateButton_.EnableWindow(chosen == TPrintKind::Letters);
    status_.SetText("");
}

// Finds the sheet through the text of the selected row, turned back to UTF-8, in which the sheets
// are named. The result is null when no row is selected or no sheet has that name, so callers must
// test it.
const TLabelSheet* TPrintPanelDlg::selectedSheet() const {
    const int index = sheetList_.GetSelIndex();
    if (index < 0)
        return nullptr;
    std::vector<char> text(sheetList_.GetStringLen(index) + 1);
    sheetList_.GetString(text.data(), index);
    return findLabelSheet(sheets_, windowsToUtf8(text.data()));
}

void TPrintPanelDlg::findSheet(TMessage& msg) {
    if (msg.code != EN_CHANGE)
        return;
    const std::string typed = lowered(sheetFind_.GetUnicodeText());
    // Emptying the search box leaves the selected sheet as it was.
    if (typed.empty())
        return;
    // The first sheet in the list's order whose name has the text as a
    // word, else the first with a word that starts with it.
    int best = -1;
    int bestMatch = 0;
    // The loop ends at the first whole-word match, as nothing can beat a 2. Among weaker matches
    // the strict comparison below keeps the earliest row: "516" gives 1 at "Avery 5160" and the
    // search goes on, "5160" gives 2 and it stops there.
    for (int i = 0; i < sheetList_.GetCount() && bestMatch < 2; ++i) {
        std::vector<char> text(sheetList_.GetStringLen(i) + 1);
        sheetList_.GetString(text.data(), i);
        const int match = matchOf(windowsToUtf8(text.data()), typed);
        if (match > bestMatch) {
            best = i;
            bestMatch = match;
        }
    }
    if (best < 0) {
        status_.SetUnicodeText("No sheet has \"" + sheetFind_.GetUnicodeText() + "\" in its name.");
        return;
    }
    status_.SetText("");
    sheetList_.SetSelIndex(best);
    // The call also stores the sheet found, as a choice made in the list would.
    showSheet();
}

void TPrintPanelDlg::sheetChosen(TMessage& msg) {
    if (msg.code == LBN_SELCHANGE || msg.code == LBN_DBLCLK)
        showSheet();
}

// Describes the selected sheet and stores it as the one used last. Setup comes through here too,
// so when the stored name was not in the catalogue, the sheet selected in its place replaces it in
// the settings.
void TPrintPanelDlg::showSheet() {
    const TLabelSheet* sheet = selectedSheet();
    if (!sheet) {
        sheetInfo_.SetText("");
        return;
    }
    std::string info = countText(static_cast<size_t>(sheet->labelsPerSheet()), "label", "labels") +
                       " a sheet, " + sheet->paper;
    if (!sheet->description.empty())
        info += "; " + sheet->description;
    info += "\n" + (sheet->source == "built in" ? sheet->source : "from " + sheet->source);
    sheetInfo_.SetUnicodeText(info);
    programSettings().setTexts(kSheetKey, {sheet->name()});
}

std::string TPrintPanelDlg::returnAddress() const {
    // The lines as typed, the empty ones at the end left out.
    std::vector<std::string> lines;
    for (const auto& line : returnLines_)
        lines.push_back(line->GetUnicodeText());
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string address;
    // The line break is added only once there is some text, so empty lines at the start drop out
    // while those in between stay: "", "Main", "", "Town" gives "Main", an empty line and "Town".
    for (const std::string& line : lines)
        address += (address.empty() ? "" : "\n") + line;
    return address;
}

// Each change stores all the lines, not only the one edited. Empty lines before the last filled
// one are kept in the list, so that setup puts every line back into its own box.
void TPrintPanelDlg::returnAddressChanged(TMessage& msg) {
    if (msg.code != EN_CHANGE || filling_)
        return;
    std::vector<std::string> lines;
    for (const auto& line : returnLines_)
        lines.push_back(line->GetUnicodeText());
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    programSettings().setTexts(kReturnAddressKey, lines);
}

void TPrintPanelDlg::showTemplate() {
    if (templatePath_.empty()) {
        templateText_.SetText("(none)");
    } else {
        templateText_.SetElidedText(templatePath_);
    }
}

// Sets up the file dialog of the letter template and of the PDF file: it
// opens in the current folder with no name chosen.
void TPrintPanelDlg::prepareFileDialog(const char* title, const char* filterLabel,
                                       const char* filterPattern, const char* defExt,
                                       unsigned long flags) {
    char cwd[kPathSize];
    // When the current folder cannot be had, for instance because its path exceeds the buffer, the
    // initial folder is left empty.
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    const std::string start = utf8ToWindows(cwd);
    std::snprintf(initialDir_.data(), initialDir_.size(), "%s", start.c_str());
    // Clears the path of the dialog before, as the template and the PDF file use the same buffer.
    path_[0] = '\0';
    // Starting from a fresh record keeps settings of the previous dialog from carrying over into
    // this one.
    ofn_ = TOpenFileName{};
    ofn_.title = title;
    ofn_.filterLabel = filterLabel;
    ofn_.filterPattern = filterPattern;
    ofn_.filterIndex = 1;
    // The record points into the panel's own buffers, so these must keep their size and place
    // while the dialog runs; the callers read the chosen path from path_ afterwards.
    ofn_.file = path_.data();
    ofn_.maxFile = static_cast<int>(path_.size());
    ofn_.fileTitle = name_.data();
    ofn_.maxFileTitle = static_cast<int>(name_.size());
    ofn_.initialDir = initialDir_.data();
    ofn_.flags = flags;
    ofn_.defExt = defExt;
}

void TPrintPanelDlg::chooseTemplate() {
    prepareFileDialog("Letter Template", "Text files", "*.txt", "txt",
                      OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // A cancelled dialog leaves the template in use unchanged, since templatePath_ is separate
    // from the dialog's buffer.
    if (!GetOpenFileName(ofn_))
        return;
    templatePath_ = windowsToUtf8(path_.data());
    programSettings().setTexts(kLetterTemplateKey, {templatePath_});
    showTemplate();
    status_.SetText("");
}

// Takes UTF-8: the status line shows it directly, while the message box needs it in the Windows
// character set. The text stays in the status line after the box is closed.
void TPrintPanelDlg::refuse(const std::string& utf8) {
    status_.SetUnicodeText(utf8);
    alertSound(TSound::Asterisk);
    messageBox(utf8ToWindows(utf8).c_str(), TMessageStyle::ExclamationOk);
}

// Makes the pages of the chosen kind from the controls as they stand now. A null result means that
// refuse has already told the user why, so callers return without a message of their own.
std::unique_ptr<TPrintLayout> TPrintPanelDlg::makeLayout() {
    if (records_.empty()) {
        refuse("The last search found no records to print.");
        return nullptr;
    }
    std::unique_ptr<TPagePainter> measure = makeMeasuringPainter();
    TFailure failure;
    std::unique_ptr<TPrintLayout> layout;
    switch (kind()) {
    case TPrintKind::Labels: {
        const TLabelSheet* sheet = selectedSheet();
        if (!sheet) {
            refuse("Choose the sheet of labels first.");
            return nullptr;
        }
        TLabelOptions options;
        options.sheet = *sheet;
        char* end = nullptr;
        const std::string typed = start_.GetUnicodeText();
        const long first = std::strtol(typed.c_str(), &end, 10);
        // The whole text must be a number: "3a" stops at the a, and an empty text needs its own
        // test because end then points at the closing null. A number too large for long comes back
        // as the largest long and fails the upper limit, so the cast to int below loses nothing.
        if (typed.empty() || *end != '\0' || first < 1 || first > sheet->labelsPerSheet()) {
            refuse("Start at label takes a number from 1 to " +
                   std::to_string(sheet->labelsPerSheet()) + ", the labels of a sheet of " +
                   sheet->name() + ".");
            return nullptr;
        }
        options.firstLabel = static_cast<int>(first);
        options.includeContact = contact_.GetCheck() == BF_CHECKED;
        layout = makeLabelLayout(records_, options, *measure, &failure);
        break;
    }
    case TPrintKind::Envelopes: {
        TEnvelopeOptions options;
        // Room for a size's name of up to 15 characters and the closing null.
        char size[16] = {};
        envelope_.GetText(size, sizeof size);
        options.envelope = size;
        options.returnAddress = returnAddress();
        options.includeContact = contact_.GetCheck() == BF_CHECKED;
        layout = makeEnvelopeLayout(records_, options, *measure, &failure);
        break;
    }
    case TPrintKind::Letters: {
        if (templatePath_.empty()) {
            refuse("Choose the letter's template file first.");
            return nullptr;
        }
        // The template is read anew for each layout, so changes saved to it show in the next
        // preview or print.
        std::ifstream file(templatePath_, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // The test is on file and not on text: an empty template puts text into the failed state
        // because nothing was inserted, yet it still counts as read. A file that could not be
        // opened leaves file itself failed.
        if (!file) {
            refuse("Could not read the letter template " + templatePath_ + ".");
            return nullptr;
        }
        TLetterOptions options;
        options.templateText = text.str();
        options.dateText = localDate(std::time(nullptr));
        layout = makeLetterLayout(records_, options, *measure, &failure);
        break;
    }
    case TPrintKind::List: {
        TListOptions options;
        options.includeFlags = searchParameters.includeFlags;
        // A list bears the date of the search and not today's, unlike a letter: printed a day
        // later, it still shows the day on which its records were found.
        options.dateText = localDate(searchTime_);
        layout = makeListLayout(records_, options, *measure, &failure);
        break;
    }
    }
    // Only the layout functions lead here with null; the refusals above have returned already, so
    // failure holds the text to show.
    if (!layout) {
        refuse(failure.text());
        return nullptr;
    }
    return layout;
}

void TPrintPanelDlg::preview() {
    std::unique_ptr<TPrintLayout> layout = makeLayout();
    if (!layout)
        return;
    status_.SetText("Preview of " +
                    countText(static_cast<size_t>(layout->pageCount()), "page", "pages") + ".");
    previewPages(*layout, this);
}

// The layout is made before a name is asked for, so the user does not choose a file for pages that
// cannot be made. Cancelling the dialog writes nothing.
void TPrintPanelDlg::writePdf() {
    std::unique_ptr<TPrintLayout> layout = makeLayout();
    if (!layout)
        return;
    prepareFileDialog("Save as PDF", "PDF files", "*.pdf", "pdf",
                      OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    if (!GetSaveFileName(ofn_))
        return;
    const std::string path = withPdfExtension(windowsToUtf8(path_.data()));
    TFailure failure;
    bool written;
    {
        // The block ends the wait cursor before a failure box can open.
        TWaitCursor wait;
        // The leading :: calls the free function that writes the pages; without it the name would
        // mean this method.
        written = ::writePdf(*layout, path, &failure);
    }
    if (!written) {
        status_.SetUnicodeText(failure.text());
        reportFailure(failure, "Could not write the PDF file.");
        return;
    }
    status_.SetUnicodeText("Wrote " +
                           countText(static_cast<size_t>(layout->pageCount()), "page", "pages") +
                           " to " + path + ".");
}

void TPrintPanelDlg::print() {
    std::unique_ptr<TPrintLayout> layout = makeLayout();
    if (!layout)
        return;
    TFailure failure;
    const int printed = printPages(*layout, this, &failure);
    // A negative result is a failure. Zero pages is not one: it passes both tests and leaves the
    // status line as it is.
    if (printed < 0) {
        status_.SetUnicodeText(failure.text());
        reportFailure(failure, "Could not print the records.");
        return;
    }
    if (printed > 0) {
        status_.SetText("Sent " + countText(static_cast<size_t>(printed), "page", "pages") +
                        " to the printer.");
    }
}

// The kind, the start label, the contact tick and the envelope size are not stored, so a new panel
// begins with Labels, label 1 and the first envelope size.
void TPrintPanelDlg::close() {
    CloseWindow(kPrintCloseButton);
}
