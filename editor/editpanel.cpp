// The database editor panel.
#include "editor/editpanel.h"

#include "base/host.h"
#include "datastore/referencetables.h"
#include "datastore/sessionchanges.h"
#include "editor/databasesave.h"
#include "resources/editids.h"
#include "wizard/mtypespanel.h"

#include <cstring>
#include <string>

// Runs the record editor by moving data between the panel's fields and the chain at recordList.
// displayRecord copies currentRecord into the fields, and readEntry gathers them into a
// TRecordEntry that addItemToDatabase or changeItemInDatabase checks and stores. NEXT, PREV, NEW,
// SAVE and CLOSE go through savePendingChanges first and stop when it refuses, so an entry is not
// overwritten before it is stored. Storing changes memory only; Close then has saveDatabaseChanges
// write the file. A null currentRecord means that no record is shown, and the fields then count as
// a new entry once the name is filled.
int16_t editLockout = 0;

namespace {

// The edit field of each entry field: the name is 111, the contact 123.
int fieldId(TEntryField f) {
    // The resource ids must run on without gaps in the order of TEntryField. The contact is the
    // thirteenth field, value 12, hence 111 + 12 = 123.
    return kEditName + f;
}

// Fields are read up to this many characters for comparing and storing;
// storing cuts each to its width.
constexpr int kReadLimit = 254;
// The name search looks at the first 52 characters typed.
constexpr int kSearchLimit = 52;
// The phone and fax handlers read at most 9 characters.
constexpr int kPhoneReadLimit = 9;

const char* const kDeleteQuestion = "Are you sure you want to delete this record?";
const char* const kMusicTypesResource = "MusicTypesPanel";

// Empty text passes, so a caller that needs digits has to check the length as well, as advance
// does.
bool allDigits(const char* text) {
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

} // namespace

TEditPanelDlg::TEditPanelDlg(TWindow* parent, const char* resourceName, bool* deletedRecords)
    : TDialog(parent, resourceName), businessType_(this, kEditBusinessType),
      next_(this, kEditNextButton), prev_(this, kEditPrevButton), delete_(this, kEditDeleteButton),
      deletedRecords_(deletedRecords) {
    for (int f = 0; f < kEntryFieldCount; ++f)
        fields_[f] = std::make_unique<TEdit>(this, fieldId(static_cast<TEntryField>(f)));
    onClick(kEditNextButton, &TEditPanelDlg::nextRecord);
    onClick(kEditPrevButton, &TEditPanelDlg::previousRecord);
    onClick(kEditNewButton, &TEditPanelDlg::newRecord);
    onClick(kEditSaveButton, &TEditPanelDlg::saveRecord);
    onClick(kEditDeleteButton, &TEditPanelDlg::deleteRecord);
    onClick(kEditCloseButton, &TEditPanelDlg::Close);
    onClick(kEditMusicTypesButton, &TEditPanelDlg::SetMusicTypes);
    bind(kEditName, &TEditPanelDlg::searchForRecord);
    bind(kEditPhoneArea, &TEditPanelDlg::tabPhone1);
    bind(kEditPhonePrefix, &TEditPanelDlg::tabPhone2);
    bind(kEditPhoneNumber, &TEditPanelDlg::tabPhone3);
    bind(kEditFaxArea, &TEditPanelDlg::tabFax1);
    bind(kEditFaxPrefix, &TEditPanelDlg::tabFax2);
    bind(kEditFaxNumber, &TEditPanelDlg::tabFax3);
}

TEditPanelDlg::~TEditPanelDlg() {
    // The chain of the last search may still pass through a deleted record;
    // every search starts from all records anyway.
    if (deleted_) {
        selectAll();
        // The flag is written only here, so the caller's variable must outlive the panel.
        if (deletedRecords_)
            *deletedRecords_ = true;
    }
}

void TEditPanelDlg::SetupWindow() {
    TDialog::SetupWindow();
    currentRecord = nullptr;
    for (int i = 0; i < numBusinessTypes; ++i)
        businessType_.AddString(businessTypes[i]);
    businessType_.SetSelIndex(-1);
    currentMusicTypes = 0;
    newRecordMode = 0;
    next_.EnableWindow(false);
    prev_.EnableWindow(false);
    delete_.EnableWindow(false);
    // Before the first save, the file on disk is the one this program read.
    if (!databaseFileRemembered())
        rememberDatabaseFile();
    prepareRecordLookups();
    onKeys(kUndoKeys, &TEditPanelDlg::undo);
    onKeys(kRedoKeys, &TEditPanelDlg::redo);
    onKeys(kRedoOtherKeys, &TEditPanelDlg::redo);
}

void TEditPanelDlg::updateButtons() {
    if (currentRecord) {
        next_.EnableWindow(currentRecord->next != nullptr);
        // The head of recordList has no predecessor to go to.
        prev_.EnableWindow(currentRecord != recordList);
        delete_.EnableWindow(true);
    } else {
        next_.EnableWindow(false);
        prev_.EnableWindow(false);
        // With no record shown, DELETE stays available in a new entry, where deleteRecord only
        // abandons what was typed.
        delete_.EnableWindow(newRecordMode == 1);
    }
}

void TEditPanelDlg::displayRecord() {
    // Setting the name may start a search that makes another record
    // current; every field is read from the current record when it is set.
    for (int f = 0; f < kEntryFieldCount; ++f) {
        if (!currentRecord)
            return;
        const TEntryField ef = static_cast<TEntryField>(f);
        const rec* r = currentRecord;
        const char* text = "";
        switch (ef) {
        case kEntryName:
            text = r->name;
            break;
        case kEntryAddress1:
            text = r->address1;
            break;
        case kEntryAddress2:
            text = r->address2;
            break;
        case kEntryCity:
            text = r->city;
            break;
        case kEntryState:
            // A state outside the table, such as -1, shows as blank instead of indexing past abbr.
            text = (r->state >= 0 && r->state < kNumStates) ? abbr[r->state] : "";
            break;
        case kEntryZip:
            text = r->zip;
            break;
        case kEntryPhoneArea:
            text = r->phoneArea;
            break;
        case kEntryPhonePrefix:
            text = r->phonePrefix;
            break;
        case kEntryPhoneNumber:
            text = r->phoneNumber;
            break;
        case kEntryFaxArea:
            text = r->faxArea;
            break;
        case kEntryFaxPrefix:
            text = r->faxPrefix;
            break;
        case kEntryFaxNumber:
            text = r->faxNumber;
            break;
        case kEntryContact:
            text = r->contact;
            break;
        // This is the number of fields, not a field; the loop ends before reaching it.
        case kEntryFieldCount:
            break;
        }
        field(ef).SetText(text);
    }
    if (!currentRecord)
        return;
    // Read only after the loop, so that the type and the music types belong to the record that a
    // search started by the name may have made current.
    const int16_t type = currentRecord->businessType;
    businessType_.SetText(type >= 0 && type < numBusinessTypes ? businessTypes[type] : "");
    currentMusicTypes = currentRecord->musicTypes;
    updateButtons();
}

// Only the text fields are emptied: the business type and currentMusicTypes stay as they were.
// Callers set newRecordMode beforehand, because updateButtons reads it at the end.
void TEditPanelDlg::clearEdits() {
    for (int f = 0; f < kEntryFieldCount; ++f)
        field(static_cast<TEntryField>(f)).Clear();
    field(kEntryName).SetFocus();
    currentRecord = nullptr;
    updateButtons();
}

void TEditPanelDlg::nextRecord() {
    if (!savePendingChanges())
        return;
    // Set after the early return, so that a refused entry does not leave the name search switched
    // off. Without the lock, showing a record whose name others share could jump to a different
    // one.
    editLockout = 1;
    if (currentRecord && currentRecord->next) {
        currentRecord = currentRecord->next;
        displayRecord();
    }
    editLockout = 0;
}

void TEditPanelDlg::previousRecord() {
    if (!savePendingChanges())
        return;
    editLockout = 1;
    if (currentRecord && currentRecord != recordList) {
        // The :: picks the function that walks the chain; the bare name would mean this method,
        // which takes no argument.
        currentRecord = ::previousRecord(currentRecord);
        displayRecord();
    }
    editLockout = 0;
}

void TEditPanelDlg::searchForRecord(TMessage& msg) {
    if (editLockout != 0 || msg.code != EN_CHANGE || newRecordMode == 1)
        return;
    editLockout = 1;
    char typed[kSearchLimit + 1];
    const int length = field(kEntryName).GetText(typed, sizeof typed);
    if (length > 0) {
        currentRecord = findRecordByNamePrefix(typed, static_cast<size_t>(length));
        if (currentRecord) {
            displayRecord();
            // The completion is selected, so the next character replaces it.
            field(kEntryName).SetSelection(length, -1);
        } else {
            // Put back what was typed as it was typed: the Windows character
            // set of the layer would turn characters it lacks into "?", and
            // the save must see them to refuse them.
            const std::string unicode = field(kEntryName).GetUnicodeText(kSearchLimit);
            clearEdits();
            field(kEntryName).InsertUnicode(unicode);
        }
        field(kEntryName).SetFocus();
    }
    editLockout = 0;
}

// Moves on when a field holds exactly length digits, one more than belongs in it. With "2125" in
// the area field and length 4, "212" stays and "5" becomes the start of the prefix, replacing what
// was there. The read limit of 9 is above each length used, so longer text is seen as longer and
// left alone.
void TEditPanelDlg::advance(TEntryField from, int length, int to) {
    char text[kPhoneReadLimit + 1];
    const int n = field(from).GetText(text, sizeof text);
    if (n != length || !allDigits(text))
        return;
    // Nothing is carried over to the contact; the fax number keeps its digits and only the focus
    // moves.
    if (to == kEntryContact) {
        field(kEntryContact).SetFocus();
        return;
    }
    const char moved[2] = {text[n - 1], '\0'};
    text[n - 1] = '\0';
    field(from).SetText(text);
    TEdit& target = field(static_cast<TEntryField>(to));
    // This notifies the target's own handler too, but a single digit is short of its length, so
    // the advance does not run on through further fields.
    target.SetText(moved);
    target.SetFocus();
    // Places the caret behind the moved digit, so that typing continues after it.
    target.SetSelection(1, 2);
}

void TEditPanelDlg::tabPhone1(TMessage& msg) {
    if (msg.code == EN_CHANGE)
        advance(kEntryPhoneArea, 4, kEntryPhonePrefix);
}

void TEditPanelDlg::tabPhone2(TMessage& msg) {
    if (msg.code == EN_CHANGE)
        advance(kEntryPhonePrefix, 4, kEntryPhoneNumber);
}

void TEditPanelDlg::tabPhone3(TMessage& msg) {
    if (msg.code == EN_CHANGE)
        advance(kEntryPhoneNumber, 5, kEntryFaxArea);
}

void TEditPanelDlg::tabFax1(TMessage& msg) {
    if (msg.code == EN_CHANGE)
        advance(kEntryFaxArea, 4, kEntryFaxPrefix);
}

void TEditPanelDlg::tabFax2(TMessage& msg) {
    if (msg.code == EN_CHANGE)
        advance(kEntryFaxPrefix, 4, kEntryFaxNumber);
}

void TEditPanelDlg::tabFax3(TMessage& msg) {
    // The length is 4 here, against 5 for the phone number, because no further number field
    // follows to take a fifth digit.
    if (msg.code == EN_CHANGE)
        advance(kEntryFaxNumber, 4, kEntryContact);
}

void TEditPanelDlg::SetMusicTypes() {
    ExecDialog(new TMusicTypesPanelDlg(this, kMusicTypesResource, currentMusicTypes));
}

TRecordEntry TEditPanelDlg::readEntry() const {
    TRecordEntry entry;
    char buffer[kReadLimit + 1];
    for (int f = 0; f < kEntryFieldCount; ++f) {
        fields_[f]->GetText(buffer, sizeof buffer);
        entry.text[f] = buffer;
    }
    businessType_.GetText(buffer, sizeof buffer);
    entry.businessType = buffer;
    // The music types have no field in this panel, so they come from the member that displayRecord
    // loads.
    entry.musicTypes = currentMusicTypes;
    return entry;
}

int16_t TEditPanelDlg::recordHasChanged() {
    if (!currentRecord)
        return field(kEntryName).GetTextLen() > 0 ? 1 : 0;
    return entryDiffersFromRecord(readEntry(), currentRecord) ? 1 : 0;
}

bool TEditPanelDlg::savePendingChanges() {
    if (!recordHasChanged())
        return true;
    if (!currentRecord) {
        if (!addItemToDatabase())
            return false;
        newRecordMode = 0;
        return true;
    }
    // Both 0 and -1 count as failure, though -1 cannot come back here, since a record is known to
    // be shown.
    return changeItemInDatabase() == 1;
}

void TEditPanelDlg::refuse(const char* message) {
    alertSound(TSound::Information);
    messageBox(message, TMessageStyle::ExclamationOk);
}

bool TEditPanelDlg::entryStorable() {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        const TEntryField ef = static_cast<TEntryField>(f);
        // The state is looked up, never stored as text.
        if (ef == kEntryState)
            continue;
        // The text as the user sees it, in Unicode: the Windows character
        // set would hide the characters it lacks.
        if (firstUnstorableCharacter(field(ef).GetUnicodeText(), entryFieldWidth(ef)) >= 0) {
            refuse(unstorableCharacterMessage(ef).c_str());
            return false;
        }
    }
    return true;
}

bool TEditPanelDlg::nameKept() {
    // A record that has a name never loses it to an emptied field.
    if (!currentRecord || currentRecord->name[0] == '\0' || field(kEntryName).GetTextLen() > 0)
        return true;
    refuse(emptyNameMessage().c_str());
    return false;
}

int16_t TEditPanelDlg::addItemToDatabase() {
    if (!entryStorable())
        return 0;
    const TRecordEntry entry = readEntry();
    const TEntryCheck check = checkNewEntry(entry);
    if (check != TEntryCheck::Ok) {
        refuse(entryCheckMessage(check, true));
        return 0;
    }
    rec* r = allocateRecord();
    initRecord(r);
    r->nextSelected = nullptr;
    storeEntry(entry, r);
    insertRecordInNameOrder(r);
    added_ = r;
    noteAdded(r);
    databaseUnchanged = 0;
    markDatabaseChanged();
    tellJournalTrouble();
    return 1;
}

int16_t TEditPanelDlg::changeItemInDatabase() {
    if (!currentRecord)
        return -1;
    if (!nameKept() || !entryStorable())
        return 0;
    const TRecordEntry entry = readEntry();
    const TEntryCheck check = checkChangedEntry(entry);
    if (check != TEntryCheck::Ok) {
        refuse(entryCheckMessage(check, false));
        return 0;
    }
    const rec before = *currentRecord;
    changeRecord(entry, currentRecord);
    noteChanged(before, currentRecord);
    databaseUnchanged = 0;
    markDatabaseChanged();
    tellJournalTrouble();
    return 1;
}

void TEditPanelDlg::newRecord() {
    if (!savePendingChanges())
        return;
    // Set before clearEdits, so that updateButtons leaves DELETE enabled for the new entry.
    newRecordMode = 1;
    clearEdits();
}

void TEditPanelDlg::saveRecord() {
    if (!savePendingChanges())
        return;
    newRecordMode = 0;
    clearEdits();
}

void TEditPanelDlg::deleteRecord() {
    if (!currentRecord) {
        newRecordMode = 0;
        clearEdits();
        return;
    }
    alertSound(TSound::Question);
    if (messageBox(kDeleteQuestion, TMessageStyle::QuestionYesNo) != IDYES)
        return;
    rec* doomed = currentRecord;
    rec* successor = doomed->next;
    rec* predecessor = ::previousRecord(doomed);
    const rec before = *doomed;
    // Out of the selection too: the counts of the panels it opens walk it.
    deleteRecordFromList(doomed);
    noteDeleted(before);
    deleted_ = true;
    currentRecord = successor ? successor : predecessor;
    databaseUnchanged = 0;
    markDatabaseChanged();
    tellJournalTrouble();
    if (currentRecord) {
        // Not locked: showing the name searches for it, as typing it would.
        displayRecord();
    } else {
        // The only record is gone: nothing is left to show.
        newRecordMode = 0;
        clearEdits();
    }
}

void TEditPanelDlg::Close() {
    added_ = nullptr;
    if (!savePendingChanges())
        return;
    // The mark covers records saved in earlier openings of the panel too.
    // Should the write fail, the panel shows the record just stored, so
    // that a second CLOSE does not add a new entry twice.
    rec* shown = added_ ? added_ : currentRecord;
    const bool saved = saveDatabaseChanges(this, &shown) == 1;
    if (shown != currentRecord) {
        // A merge read the file again: the record shown is its copy there.
        showRecord(shown);
    }
    if (!saved)
        return;
    CloseWindow(IDOK);
}

void TEditPanelDlg::showRecord(rec* r) {
    currentRecord = r;
    newRecordMode = 0;
    if (!currentRecord) {
        clearEdits();
        return;
    }
    editLockout = 1;
    displayRecord();
    editLockout = 0;
}

void TEditPanelDlg::stepThroughChanges(bool back) {
    if (back && recordHasChanged()) {
        // What was typed and not stored is undone first.
        if (currentRecord) {
            showRecord(currentRecord);
        } else {
            newRecordMode = 0;
            clearEdits();
        }
        return;
    }
    bool done = false;
    rec* shown = back ? undoChange(done) : redoChange(done);
    if (!done)
        return;
    databaseUnchanged = 0;
    markDatabaseChanged();
    tellJournalTrouble();
    showRecord(shown);
}

void TEditPanelDlg::undo() {
    stepThroughChanges(true);
}

void TEditPanelDlg::redo() {
    stepThroughChanges(false);
}
