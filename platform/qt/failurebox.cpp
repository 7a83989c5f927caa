// Failure boxes.
#include "platform/qt/failurebox.h"

#include "base/charset.h"
#include "base/host.h"

void reportFailure(const TFailure& failure, const std::string& lead) {
    // A message is worded for the user in the Windows character set; the
    // description is made of the system's texts, in UTF-8.
    const std::string reason =
        failure.message.empty() ? utf8ToWindows(failure.describe()) : failure.message;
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
