// The main window and its menu commands.
#include "shell/mainwindow.h"

#include "base/atomicfile.h"
#include "base/charset.h"
#include "base/host.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "datastore/sessionchanges.h"
#include "formats/csvexport.h"
#include "formats/csvimport.h"
#include "formats/vcardexport.h"
#include "formats/xlsxexport.h"
#include "platform/qt/failurebox.h"
#include "platform/qt/help.h"
#include "platform/qt/settings.h"
#include "platform/qt/static.h"
#include "resources/duplicateids.h"
#include "resources/importids.h"
#include "resources/printids.h"
#include "resources/wizardids.h"
#include "search/savedsearch.h"
#include "search/searchparameters.h"
#include "shell/fatalerror.h"
#include "shell/importdialog.h"
#include "shell/options.h"
#include "shell/printpanel.h"
#include "shell/statusline.h"

#include "editor/databasesave.h"
#include "editor/duplicatespanel.h"
#include "editor/editpanel.h"
#include "wizard/typespanel.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The file dialogs take and give texts in the Windows character set, while
// the file system names files in UTF-8: paths are converted on the way in
// and out.
void copyPathForDialog(char* buffer, int size, const char* path) {
    std::string text = utf8ToWindows(path);
    std::strncpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
}

std::string pathFromDialog(const char* text) {
    return windowsToUtf8(text);
}

// The folder the data files are read from and written to.
std::string dataFolderInUse() {
    if (!dataDirectory().empty())
        return dataDirectory();
    char cwd[kPathBufferSize];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

int countRecords(rec* first, rec* rec::*link) {
    int count = 0;
    for (rec* r = first; r; r = r->*link)
        ++count;
    return count;
}

// The program's settings, in the desktop's config folder.
TSettings programSettings() {
    return TSettings("Tourbook", "Tourbook");
}

constexpr const char* kPlaceKey = "MainWindow/geometry";

} // namespace

TMainWindow::TMainWindow(TWindow* parent, const char* resourceName)
    : TDialog(parent, resourceName), picture_(this, IDC_LOGOPICTURE) {
    onClick(CM_NEWSEARCH, &TMainWindow::NEWSEARCH);
    onClick(CM_OPENSAVEDSEARCH, &TMainWindow::OPENSAVEDSEARCH);
    onClick(CM_SAVESEARCH, &TMainWindow::SAVESEARCH);
    onClick(CM_EXPORTRECORDS, &TMainWindow::EXPORTRECORDS);
    onClick(CM_PRINTRECORDS, &TMainWindow::PRINTRECORDS);
    onClick(CM_IMPORTRECORDS, &TMainWindow::IMPORTRECORDS);
    onClick(CM_QUIT, &TMainWindow::QUIT);
    onClick(CM_ADDITEMTODATABASE, &TMainWindow::ADDITEMTODATABASE);
    onClick(CM_FINDDUPLICATES, &TMainWindow::FINDDUPLICATES);
    onClick(CM_OPTIONS, &TMainWindow::OpenOptionsPanel);
    onClick(CM_HELP, &TMainWindow::HELP);
    onClick(CM_ABOUTTOURBOOK, &TMainWindow::ABOUTTOURBOOK);
    onClick(IDC_LOGOPICTURE, &TMainWindow::TMainWindow201);
    for (int i = 0; i < kRecentSearchItems; ++i)
        onClick(CM_RECENTSEARCH1 + i, &TMainWindow::RECENTSEARCH);
}

TMainWindow::~TMainWindow() {
    WinHelp(this, kHelpFile, HELP_QUIT, 0);
    // The program ends in order: what was unsaved was saved, or the user
    // chose to leave it.
    closeSessionJournal();
}

void TMainWindow::GetWindowClass(TWindowClass& windowClass) {
    TDialog::GetWindowClass(windowClass);
    windowClass.iconName = kIconResource;
}

const char* TMainWindow::GetClassName() {
    return "MainWindow";
}

void TMainWindow::SetupWindow() {
    TDialog::SetupWindow();
    // The picture is the window's only control and does nothing: it takes no
    // keyboard focus, so no focus frame is drawn over it.
    picture_.RefuseFocus();
    AttachMenu(kMainMenuResource);
    recent_ = TRecentSearches(programSettings().texts(kRecentSearchesKey));
    showRecent();
    // A missing reference file ends the program.
    TFailure failure;
    if (!loadReferenceTables(&failure))
        endProgramWith(failure);
    bool loaded;
    {
        TWaitCursor wait;
        loaded = readDatabase(&failure) != 0;
        // What the file was when read, so that a save sees another writer.
        rememberDatabaseFile();
        clearDatabaseChanged();
    }
    // A database that exists but cannot be read ends the program: going on
    // empty would let the next save write over the file.
    if (!loaded)
        endProgramWith(failure);
    initializeSearchParameters();
    statusLine_ = std::make_unique<TStatusLine>(*this);
    showTotals();
    restorePlace();
    startJournal();
}

void TMainWindow::startJournal() {
    const std::string database = dataFilePath(kDatabaseFileName);
    // What writes killed before their rename left beside the file.
    removeStaleTemporaries(database);
    // The journals of sessions that ended without saving come first, so
    // that this session's journal starts with what the user recovers.
    std::vector<TOrphanJournal> orphans = findOrphanJournals(database, journalFolder());
    openSessionJournal(database);
    tellJournalTrouble();
    if (!orphans.empty())
        offerRecovery(orphans);
    releaseOrphans(orphans);
}

void TMainWindow::offerRecovery(std::vector<TOrphanJournal>& orphans) {
    std::vector<TRecordChange> changes;
    for (const TOrphanJournal& orphan : orphans)
        changes.insert(changes.end(), orphan.changes.begin(), orphan.changes.end());
    const std::string count = std::to_string(changes.size());
    const std::string question = "Tourbook was closed without saving " + count +
                                 (changes.size() == 1 ? " change" : " changes") +
                                 " to the database.\nRecover them?";
    alertSound(TSound::Question);
    if (messageBox(question.c_str(), TMessageStyle::QuestionYesNo) == IDYES) {
        std::vector<TRecordChange> applied;
        prepareRecordLookups();
        if (replayWithChoices(this, changes, applied)) {
            // In this session's journal first, then the old files go.
            noteChanges(applied, false);
            markDatabaseChanged();
            for (const TOrphanJournal& orphan : orphans)
                ::unlink(orphan.path.c_str());
            selectAll();
            showTotals();
            statusLine_->showNotice(count + (changes.size() == 1 ? " change" : " changes") +
                                    " recovered");
            return;
        }
        // MERGE CHANGES was cancelled: the records as loaded come back, and
        // the changes are kept aside as for No.
        TFailure failure;
        if (!readDatabase(&failure))
            endProgramWith(failure);
        rememberDatabaseFile();
    }
    std::string kept;
    for (const TOrphanJournal& orphan : orphans) {
        TFailure failure;
        std::string aside =
            keepJournalAside(orphan.path, dataFilePath(kDatabaseFileName), &failure);
        kept += "\n" + (aside.empty() ? orphan.path : aside);
    }
    alertSound(TSound::Information);
    messageBox(utf8ToWindows("The changes were not recovered. They are kept in" + kept).c_str(),
               TMessageStyle::InformationOk);
}

void TMainWindow::showTotals() {
    statusLine_->showTotals(countRecords(recordList, &rec::next), dataFolderInUse(), regionsToUse);
}

void TMainWindow::rememberPlace() {
    programSettings().savePlace(*this, kPlaceKey);
}

void TMainWindow::restorePlace() {
    programSettings().restorePlace(*this, kPlaceKey);
}

bool TMainWindow::CanClose() {
    // Closing the main window through the window system asks about unsaved
    // records first; Cancel keeps the window open.
    if (!mayLeaveWithChanges())
        return false;
    rememberPlace();
    return true;
}

void TMainWindow::setupOFN() {
    char cwd[kPathBufferSize];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    copyPathForDialog(szInitialDir, sizeof szInitialDir, cwd);
    szPath[0] = '\0';
    ofn = TOpenFileName{};
    ofn.filterLabel = "Tourbook search files";
    ofn.filterPattern = "*.tbs";
    ofn.filterIndex = 1;
    ofn.file = szPath;
    ofn.maxFile = sizeof szPath;
    ofn.fileTitle = szFileTitle;
    ofn.maxFileTitle = sizeof szFileTitle;
    ofn.initialDir = szInitialDir;
    ofn.flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.defExt = "tbs";
}

void TMainWindow::NEWSEARCH(TMessage&) {
    // A finished search exported the records it left selected.
    if (ExecDialog(new TTypesPanelDlg(this, kTypesPanelResource)) == kSearchFinished) {
        noteSearch();
        statusLine_->showCopied(countRecords(selectedRecordList, &rec::nextSelected));
    }
}

void TMainWindow::OPENSAVEDSEARCH(TMessage&) {
    setupOFN();
    ofn.title = "Open Saved Search";
    if (!GetOpenFileName(ofn))
        return;
    runSavedSearch(pathFromDialog(szPath));
}

bool TMainWindow::runSavedSearch(const std::string& path) {
    TFailure failure;
    const int32_t copied = loadSearchParameters(path.c_str(), &failure);
    if (copied == kSearchTablesFailed)
        endProgramWith(failure);
    if (copied < 0) {
        alertSound(TSound::Asterisk);
        messageBox("Could not open the saved search file.", TMessageStyle::ExclamationOk);
    } else {
        noteSearch();
        noteRecent(path);
    }
    statusLine_->showCopied(copied);
    showTotals();
    return copied >= 0;
}

void TMainWindow::RECENTSEARCH(TMessage& msg) {
    const size_t index = static_cast<size_t>(msg.id - CM_RECENTSEARCH1);
    if (index >= recent_.paths().size())
        return;
    const std::string path = recent_.paths()[index];
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        recent_.forget(path);
        keepRecent();
        alertSound(TSound::Asterisk);
        messageBox(utf8ToWindows("The saved search " + path +
                                 " is no longer there; it is taken off the recent searches.")
                       .c_str(),
                   TMessageStyle::ExclamationOk);
        return;
    }
    runSavedSearch(path);
}

void TMainWindow::noteRecent(const std::string& path) {
    // Kept whole, so that the entry runs from whatever folder is current.
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(path, error);
    recent_.note(error ? path : whole.lexically_normal().string());
    keepRecent();
}

void TMainWindow::keepRecent() {
    programSettings().setTexts(kRecentSearchesKey, recent_.paths());
    showRecent();
}

void TMainWindow::showRecent() {
    std::vector<std::string> items;
    for (size_t i = 0; i < recent_.paths().size(); ++i)
        items.push_back(utf8ToWindows(TRecentSearches::menuText(i, recent_.paths()[i])));
    SetMenuList(CM_QUIT, CM_RECENTSEARCH1, items);
}

void TMainWindow::SAVESEARCH(TMessage&) {
    setupOFN();
    ofn.title = "Save Search";
    // A search is saved under a new name as often as over an old one: the
    // save dialog takes names of files that do not exist yet, and asks
    // before it replaces one that does.
    ofn.flags = (ofn.flags & ~OFN_FILEMUSTEXIST) | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileName(ofn))
        return;
    TFailure failure;
    const std::string path = pathFromDialog(szPath);
    if (!saveSearchParameters(path.c_str(), &failure)) {
        // The reason follows, so that the user can put it right and save
        // again; the old search is still there.
        reportFailure(failure, "Could not save the search.");
        return;
    }
    noteRecent(path);
}

namespace {

// Whether a file name asks for vCards: it ends in ".vcf" or ".vcard", in
// any case.
bool namesVCardFile(const std::string& path) {
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.ends_with(".vcf") || lower.ends_with(".vcard");
}

// Whether a file name asks for a workbook: it ends in ".xlsx", in any case.
bool namesWorkbook(const std::string& path) {
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.ends_with(".xlsx");
}

} // namespace

void TMainWindow::EXPORTRECORDS(TMessage&) {
    if (!searched_) {
        alertSound(TSound::Asterisk);
        messageBox("There is no search yet. Run a new search or open a saved one first.",
                   TMessageStyle::ExclamationOk);
        return;
    }
    setupOFN();
    ofn.title = "Export Records";
    ofn.filterLabel = "CSV, vCard or workbook files";
    ofn.filterPattern = "*.csv *.vcf *.xlsx";
    ofn.defExt = "csv";
    ofn.flags = (ofn.flags & ~OFN_FILEMUSTEXIST) | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileName(ofn))
        return;
    const std::string path = pathFromDialog(szPath);
    const int16_t includeFlags = searchParameters.includeFlags;
    TFailure failure;
    int32_t written;
    {
        TWaitCursor wait;
        if (namesWorkbook(path)) {
            written = writeXlsxFile(path, xlsxSheetName(path), includeFlags, &failure);
        } else {
            written = namesVCardFile(path) ? writeVCardFile(path, includeFlags, &failure)
                                           : writeCsvFile(path, includeFlags, true, &failure);
        }
    }
    if (written < 0) {
        // The file as it was is still there; the reason tells what to put
        // right before exporting again.
        reportFailure(failure, "Could not export the records.");
        return;
    }
    statusLine_->showNotice(TStatusLine::exportedText(written, path));
}

void TMainWindow::PRINTRECORDS(TMessage&) {
    if (!searched_) {
        alertSound(TSound::Asterisk);
        messageBox("There is no search yet. Run a new search or open a saved one first.",
                   TMessageStyle::ExclamationOk);
        return;
    }
    ExecDialog(new TPrintPanelDlg(this, kPrintPanelResource, searchTime_));
}

void TMainWindow::noteSearch() {
    searched_ = true;
    searchTime_ = std::time(nullptr);
}

void TMainWindow::IMPORTRECORDS(TMessage&) {
    setupOFN();
    ofn.title = "Import Records";
    ofn.filterLabel = "CSV files";
    ofn.filterPattern = "*.csv";
    ofn.defExt = "csv";
    if (!GetOpenFileName(ofn))
        return;
    const std::string path = pathFromDialog(szPath);
    TImportPreview preview;
    TFailure failure;
    int read;
    {
        TWaitCursor wait;
        read = previewCsvFile(path, {}, kImportPreviewRows, preview, &failure);
    }
    if (!read) {
        reportFailure(failure, "Could not read the file.");
        return;
    }
    TImportResult result;
    if (ExecDialog(new TImportDialog(this, kImportDialogResource, path, std::move(preview),
                                     result)) != IDOK) {
        return;
    }
    const bool hadSearch = searched_;
    const bool changed = result.added > 0 || result.updated > 0;
    if (changed) {
        // The import selected every record again: the last search's
        // records are gone from the selection until the search runs again.
        searched_ = false;
        statusLine_->showCopied(-1);
    }
    showMerged();
    if (changed && hadSearch)
        runLastSearchAgain();
    showTotals();
    tellImport(result);
}

void TMainWindow::runLastSearchAgain() {
    // The search as a saved search runs it, on the records as they are now,
    // so that Export Records writes what the search keeps of them.
    applySearchParameters(searchParameters.searchFlags);
    noteSearch();
    statusLine_->showNotice(
        TStatusLine::searchAgainText(countRecords(selectedRecordList, &rec::nextSelected)));
}

void TMainWindow::tellImport(const TImportResult& result) {
    const std::string leftOut = result.leftOut();
    const std::string summary =
        result.summary() + (leftOut.empty() ? "" : "\n" + utf8ToWindows(leftOut));
    if (result.rejected == 0) {
        alertSound(TSound::Information);
        messageBox(summary.c_str(), TMessageStyle::InformationOk);
        return;
    }
    alertSound(TSound::Question);
    if (messageBox((summary + "\n\nSave the rejected rows, each with its line and reason, to a "
                              "CSV file?")
                       .c_str(),
                   TMessageStyle::QuestionYesNo) != IDYES) {
        return;
    }
    setupOFN();
    ofn.title = "Save Rejected Rows";
    ofn.filterLabel = "CSV files";
    ofn.filterPattern = "*.csv";
    ofn.defExt = "csv";
    ofn.flags = (ofn.flags & ~OFN_FILEMUSTEXIST) | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileName(ofn))
        return;
    TFailure failure;
    if (!writeRejectedRows(pathFromDialog(szPath), result, &failure))
        reportFailure(failure, "Could not save the rejected rows.");
}

void TMainWindow::QUIT(TMessage&) {
    if (!mayLeaveWithChanges())
        return;
    rememberPlace();
    closeSessionJournal();
    exitProgram(0);
}

bool TMainWindow::mayLeaveWithChanges() {
    // Records saved in the editor but not yet written are asked about.
    if (!databaseChangedSinceWrite())
        return true;
    alertSound(TSound::Question);
    const int answer = messageBox(kSaveChangesQuestion, TMessageStyle::QuestionYesNoCancel);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    const bool saved = saveDatabaseChanges(this) == 1;
    showMerged();
    showTotals();
    return saved;
}

void TMainWindow::ADDITEMTODATABASE(TMessage&) {
    bool deleted = false;
    ExecDialog(new TEditPanelDlg(this, kEditPanelResource, &deleted));
    if (deleted) {
        // The selection holds every record again: the last search's
        // records are gone from it, as after an import.
        searched_ = false;
        statusLine_->showCopied(-1);
    }
    showMerged();
    showTotals();
}

void TMainWindow::FINDDUPLICATES(TMessage&) {
    bool deleted = false;
    ExecDialog(new TDuplicatesPanelDlg(this, kDuplicatesResource, &deleted));
    if (deleted) {
        searched_ = false;
        statusLine_->showCopied(-1);
    }
    showTotals();
}

void TMainWindow::showMerged() {
    if (!takeMergedNotice())
        return;
    // The merge read the file again and selected every record.
    searched_ = false;
    statusLine_->showNotice(kMergedStatus);
}

void TMainWindow::OpenOptionsPanel(TMessage&) {
    ExecDialog(new TOptionsPanelDlg(this, kOptionsResource));
    showTotals();
}

void TMainWindow::HELP(TMessage&) {
    WinHelp(this, kHelpFile, HELP_INDEX, 0);
}

void TMainWindow::ABOUTTOURBOOK(TMessage&) {
    auto* about = new TDialog(this, kAboutResource);
    about->Create();
    // The folder in use, under the box's own texts; a long one is cut in
    // the middle and shown whole as the tool tip.
    {
        TStatic folder(about, IDC_ABOUTDATAFOLDER);
        folder.SetElidedText(TStatusLine::folderText(dataFolderInUse()));
    }
    ExecDialog(about);
}

void TMainWindow::TMainWindow201(TMessage&) {}
