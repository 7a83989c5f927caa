// Writing the changed records, with its question and its error box.
#include "editor/databasesave.h"

#include "base/failure.h"
#include "base/host.h"
#include "datastore/recordedit.h"

#include <string>

int saveDatabaseChanges() {
    if (!databaseChangedSinceWrite())
        return 1;
    if (databaseFileChangedElsewhere()) {
        alertSound(TSound::Question);
        if (messageBox(kReplaceChangedFileQuestion, TMessageStyle::QuestionYesNo) != IDYES)
            return 0;
    }
    TFailure failure;
    int saved;
    {
        TWaitCursor wait;
        saved = saveDatabase(&failure);
    }
    if (!saved) {
        alertSound(TSound::Asterisk);
        std::string text = std::string(kSaveFailedMessage) + "\n" + failure.text();
        // A message worded for the user still gets the system's reason.
        if (!failure.message.empty() && failure.error != 0 &&
            failure.message.find(failure.reason()) == std::string::npos)
            text += "\n(" + failure.reason() + ")";
        messageBox(text.c_str(), TMessageStyle::StopOk);
        return 0;
    }
    return 1;
}
