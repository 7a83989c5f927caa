// The main window: the Tourbook picture and the menu. Setting it up loads
// the reference tables and the database; its menu commands run the search
// wizard, the saved-search file dialogs, the export of the records found to
// a file, the import of records from a CSV file, the editor, the options
// panel, help and the about box.
#pragma once

#include "datastore/journal.h"

#include "platform/qt/control.h"
#include "platform/qt/dialog.h"
#include "platform/qt/filedialogs.h"
#include "resources/tourbkid.h"
#include "shell/recentsearches.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class TStatusLine;
struct TImportResult;

// File-dialog buffers. Paths on this system can be far longer than a name,
// so the path buffer holds the longest path the system accepts.
inline constexpr int kPathBufferSize = 4096;
inline constexpr int kNameBufferSize = 256;

class TMainWindow : public TDialog {
  public:
    // Where the program's settings keep the recent searches.
    static constexpr const char* kRecentSearchesKey = "File/recentSearches";

    TMainWindow(TWindow* parent, const char* resourceName);
    // Tells the help window to close.
    ~TMainWindow() override;

    void GetWindowClass(TWindowClass& windowClass) override;
    const char* GetClassName() override;
    void SetupWindow() override;
    // Closing the window through the window system asks about unsaved
    // records first, and keeps the window's place for the next start.
    bool CanClose() override;

    // Prepares the file-dialog record shared by the open and save dialogs.
    virtual void setupOFN();

    void NEWSEARCH(TMessage& msg);
    void OPENSAVEDSEARCH(TMessage& msg);
    void SAVESEARCH(TMessage& msg);
    // Writes the records of the last search to a file chosen in the save
    // dialog: vCards when its name ends in ".vcf", CSV otherwise.
    void EXPORTRECORDS(TMessage& msg);
    // The panel PRINT RECORDS over the records of the last search: labels,
    // envelopes, letters or a list, previewed, to a PDF file or a printer.
    void PRINTRECORDS(TMessage& msg);
    // Adds the records of a CSV file chosen in the open dialog, through the
    // import panel's mapping and preview; then tells what the import did
    // and offers to save the rows it rejected.
    void IMPORTRECORDS(TMessage& msg);
    void QUIT(TMessage& msg);
    void ADDITEMTODATABASE(TMessage& msg);
    // The panel DUPLICATES, over every record.
    void FINDDUPLICATES(TMessage& msg);
    void OpenOptionsPanel(TMessage& msg);
    void HELP(TMessage& msg);
    void ABOUTTOURBOOK(TMessage& msg);
    // Asks whether to write records changed since the last write before the
    // program ends: true to go on ending it (written, or the user said No),
    // false to stay (Cancel, or the write failed).
    bool mayLeaveWithChanges();

    // The picture: clicking it does nothing.
    void TMainWindow201(TMessage& msg);

    // Runs the saved search at path as "Open Saved Search" does once a file
    // is chosen: the search goes to the clipboard, or the message says why.
    // A search that ran heads the recent searches. True when it ran.
    bool runSavedSearch(const std::string& path);
    // A recent search of the File menu: run as when opened, or, when its
    // file is gone, said so and taken off the list.
    void RECENTSEARCH(TMessage& msg);
    // The recent searches, newest first.
    const TRecentSearches& recentSearches() const { return recent_; }
    // The status line below the picture.
    const TStatusLine& statusLine() const { return *statusLine_; }

    // The record the last file dialog was given (tests read its settings).
    const TOpenFileName& fileDialogRecord() const { return ofn; }

  private:
    TButton picture_;
    std::unique_ptr<TStatusLine> statusLine_;
    // Shows the records, the data folder and the scheme in use.
    void showTotals();
    // The summary of an import, and the rejected rows saved where the user
    // says.
    void tellImport(const TImportResult& result);
    // Opens the journal of edits, after offering back the changes of
    // sessions that ended without saving them.
    void startJournal();
    void offerRecovery(std::vector<TOrphanJournal>& orphans);
    // After a save or an import that merged another program's changes.
    void showMerged();
    // After an import changed the records: the last search keeps what it
    // keeps of them, for Export Records.
    void runLastSearchAgain();
    // The window's place and size, kept for the next start.
    void rememberPlace();
    void restorePlace();
    // The recent searches: kept in the settings, listed in the File menu.
    void noteRecent(const std::string& path);
    // Stores the list and shows it; shows it only.
    void keepRecent();
    void showRecent();
    TRecentSearches recent_;
    // Whether a search has run, so that selectedRecordList holds its records.
    bool searched_ = false;
    // When that search ran, for the date of a printed list.
    std::time_t searchTime_ = 0;
    // Notes that a search has just run.
    void noteSearch();
    TOpenFileName ofn;
    char szPath[kPathBufferSize] = {};
    char szFileTitle[kNameBufferSize] = {};
    char szInitialDir[kPathBufferSize] = {};
};
