// The captions, texts and progress bar that the installer's dialogs change.
#include "setup/setupwidgets.h"

#include "base/charset.h"
#include "base/failure.h"
#include "base/host.h"
#include "platform/qt/dialog.h"
#include "platform/qt/qttext.h"

#include <QLabel>
#include <QProgressBar>

// Small helpers that change an open dialog through its Qt widgets, converting text with toQt, and
// one that words a failure for a message box.
void setDialogCaption(TDialog& dialog, const std::string& caption) {
    dialog.widget()->setWindowTitle(toQt(caption));
}

void setControlText(TDialog& dialog, int id, const std::string& text) {
    // The cast gives null for a control that is no label, and the text is then dropped silently.
    if (auto* label = qobject_cast<QLabel*>(dialog.controlWidget(id)))
        label->setText(toQt(text));
}

void setProgress(TDialog& dialog, int id, int done, int count) {
    QWidget* place = dialog.controlWidget(id);
    // The first call makes the bar as a child of the control, later calls find it there, and Qt
    // deletes it along with the control.
    auto* bar = place->findChild<QProgressBar*>();
    if (!bar) {
        // The bar lies over the text control, which keeps its place and id.
        bar = new QProgressBar(place);
        bar->setGeometry(place->rect());
        bar->setTextVisible(true);
        // A child added to a window already on screen stays hidden until shown.
        bar->show();
    }
    // The range comes before the value because QProgressBar ignores a value outside it; a range of
    // 0 to 0 would show a busy bar.
    bar->setRange(0, count > 0 ? count : 1);
    bar->setValue(count > 0 ? done : 1);
}

void showFailure(const std::string& caption, const TFailure& failure) {
    std::string text = utf8ToWindows(failure.text());
    TMessageStyle style = TMessageStyle::StopOk;
    if (!failure.message.empty() && !failure.step.empty()) {
        text += "\n\n" + utf8ToWindows(failure.describe());
        style = TMessageStyle::ExclamationOk;
    }
    messageBox(text.c_str(), style, caption.c_str());
}
