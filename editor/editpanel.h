// The database editor: one record of recordList at a time, or a new entry.
// The user browses with NEXT and PREV, finds a record by typing the start of
// its name, edits its fields and saves them; NEW, SAVE, DELETE and CLOSE
// add, store and remove records, and CLOSE writes the database file when
// records changed since it was last written.
#pragma once

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "platform/qt/combobox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"

#include <cstdint>
#include <memory>

// While 1, a change of the editor's name field starts no search: the panel
// sets it around the changes it makes to that field itself.
extern int16_t editLockout;

// The keys of undo and redo in the editor.
inline constexpr const char* kUndoKeys = "Ctrl+Z";
inline constexpr const char* kRedoKeys = "Ctrl+Shift+Z";
inline constexpr const char* kRedoOtherKeys = "Ctrl+Y";

class TEditPanelDlg : public TDialog {
  public:
    // When deletedRecords is given, it is set when the panel closes after
    // deleting a record: the selection then holds every record again.
    TEditPanelDlg(TWindow* parent, const char* resourceName, bool* deletedRecords = nullptr);
    ~TEditPanelDlg() override;

    void SetupWindow() override;

    // Fills the fields from currentRecord.
    void displayRecord();
    // Empties the text fields; afterwards no record is shown.
    void clearEdits();

    void nextRecord();
    void previousRecord();
    void searchForRecord(TMessage& msg);
    void tabPhone1(TMessage& msg);
    void tabPhone2(TMessage& msg);
    void tabPhone3(TMessage& msg);
    void tabFax1(TMessage& msg);
    void tabFax2(TMessage& msg);
    void tabFax3(TMessage& msg);
    void SetMusicTypes();

    // 1 when the fields differ from the shown record, or, with no record
    // shown, when the name field is not empty.
    int16_t recordHasChanged();
    // Saves the fields when they hold changes; false when they were refused.
    bool savePendingChanges();
    // 1 when a new record was built from the fields and inserted, 0 when it
    // was refused.
    int16_t addItemToDatabase();
    // 1 when the shown record was updated, 0 when refused, -1 when no record
    // is shown.
    int16_t changeItemInDatabase();

    void newRecord();
    void saveRecord();
    void deleteRecord();
    void Close();

    // Ctrl+Z: undoes what was typed and not stored, else the last stored
    // change of the session; Ctrl+Shift+Z and Ctrl+Y redo. Each shows the
    // record it restored, or the neighbour of a record it took out.
    void undo();
    void redo();

    // The state the tests look at.
    rec* shownRecord() const { return currentRecord; }
    int32_t musicTypes() const { return currentMusicTypes; }
    bool inNewRecordMode() const { return newRecordMode == 1; }

  private:
    TEdit& field(TEntryField f) { return *fields_[f]; }
    TRecordEntry readEntry() const;
    // Refuses characters that the file cannot hold, naming the field.
    bool entryStorable();
    // Refuses to empty the name of a record that has one, naming the field.
    bool nameKept();
    // Makes r the shown record (none: the fields are emptied).
    void showRecord(rec* r);
    void stepThroughChanges(bool back);
    void refuse(const char* message);
    // The automatic advance of a phone or fax field.
    void advance(TEntryField from, int length, int to);
    void updateButtons();

    std::unique_ptr<TEdit> fields_[kEntryFieldCount];
    TComboBox businessType_;
    TButton next_, prev_, delete_;

    rec* currentRecord = nullptr;
    int32_t currentMusicTypes = 0;
    int16_t newRecordMode = 0;
    int16_t databaseUnchanged = 1;
    // The record the last save added, if it added one.
    rec* added_ = nullptr;
    // A record was deleted while the panel was open.
    bool deleted_ = false;
    bool* deletedRecords_ = nullptr;
};
