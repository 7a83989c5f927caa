#include "shell/fatalerror.h"

#include "base/host.h"

void endProgramWith(const TFailure& failure) {
    alertSound(TSound::Asterisk);
    messageBox(failure.text().c_str(), TMessageStyle::ExclamationOk);
    exitProgram(1);
}
