// Failure boxes.
#include "platform/qt/failurebox.h"

#include "base/charset.h"
#include "base/host.h"

void reportFailure(const TFailure& failure, const std::string& lead) {
    // The texts of a failure are UTF-8; the box takes the Windows character
    // set.
    const std::string reason = utf8ToWindows(failure.text());
    alertSound(TSound::Asterisk);
    messageBox((lead.empty() ? reason : lead + "\n" + reason).c_str(),
               TMessageStyle::ExclamationOk);
}

void reportStop(const TFailure& failure, const std::string& caption) {
    std::string text = utf8ToWindows(failure.text());
    TMessageStyle style = TMessageStyle::StopOk;
    if (!failure.message.empty() && !failure.step.empty()) {
        text += "\n\n" + utf8ToWindows(failure.describe());
        style = TMessageStyle::ExclamationOk;
    }
    messageBox(text.c_str(), style, caption.c_str());
}
