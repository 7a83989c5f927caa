// The modal run of a dialog and the keys that click its buttons.
#include "platform/qt/dialogrun.h"

#include "platform/qt/dialog.h"
#include "platform/qt/dialogfocus.h"
#include "platform/qt/dialogstate.h"
#include "platform/qt/modalrun.h"

int enterCommand(const TControlMap& widgets, const QWidget* focus, int defaultId) {
    if (focus && isPushButton(focus)) {
        const int id = widgets.idOf(focus);
        if (id != kNoId) {
            // A disabled push button that has the focus swallows Enter; the key does not pass on
            // to the default button.
            return focus->isEnabled() ? id : kNoId;
        }
    }
    const QWidget* button = widgets.find(defaultId);
    if (button && !button->isEnabled()) {
        return kNoId;
    }
    // The id is returned even when no widget carries it: with defaultId 1 and no control 1, Enter
    // still yields command 1.
    return defaultId;
}

int escapeCommand(const TDialog& dialog) {
    return dialog.hasControl(IDCANCEL) ? IDCANCEL : kNoId;
}

int ExecDialog(TDialog* dialog) {
    dialog->Create();
    dialog->d_->modal = true;
    TDialogWindow* window = dialog->d_->window;
    window->setWindowModality(Qt::ApplicationModal);
    TModalRun run;
    run.kind = TModalKind::Panel;
    run.window = window;
    run.dialog = dialog;
    run.name = dialog->resourceName();
    const int result = runModal(window, run);
    dialog->d_->modal = false;
    // ExecDialog owns the dialog, so it must have been made with new, and the caller's pointer
    // dangles after the return.
    delete dialog;
    return result;
}
