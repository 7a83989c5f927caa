// Error messages of the search wizard's panels.
#include "wizard/wizardmessages.h"

#include "base/host.h"

void showPanelError(const char* text) {
    alertSound(TSound::Asterisk);
    messageBox(text, TMessageStyle::ExclamationOk);
}
