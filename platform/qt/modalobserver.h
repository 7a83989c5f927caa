// The one seam of the windowing layer: an observer told when a modal run
// starts and ends (a panel, a message box, a file dialog, a print preview or
// print dialog) and when the help window is shown, so that a test driver can
// act on it.
//
// modalStarted is called from inside the run's event loop, once the window
// is shown and takes input; whatever the observer does there (clicks, typing,
// closing) happens while the run is going on, and runs that it causes start
// and end inside the call. For the help window it is called right after the
// window is shown.
#pragma once

#include "base/host.h"

#include <string>

class QWidget;
class TDialog;

// Print: the preview window of a print job (name "preview") or its print
// dialog (name "print").
enum class TModalKind { Panel, MessageBox, FileDialog, Help, Print };

// The settings a file dialog was given.
struct TFileDialogSettings {
    bool save = false;
    std::string title;
    std::string filterLabel;
    std::string filterPattern;
    int filterIndex = 0;
    std::string initialDir;
    std::string defaultExtension;
    unsigned long flags = 0;
};

struct TModalRun {
    TModalKind kind = TModalKind::Panel;
    QWidget* window = nullptr; // the dialog, message box, file dialog or help window
    TDialog* dialog = nullptr; // panels
    std::string name;          // panels: the template name as given; help: the help file
    // Message boxes, in the Windows character set.
    std::string text;
    std::string caption;
    TMessageStyle style = TMessageStyle::Ok;
    TFileDialogSettings fileDialog;
    unsigned helpCommand = 0;
};

class TModalObserver {
  public:
    virtual ~TModalObserver() = default;
    virtual void modalStarted(TModalRun& run) = 0;
    // result: the panel's result, the message box's answer, 1 for a chosen
    // file and 0 for a cancelled file dialog.
    virtual void modalEnded(const TModalRun& run, int result) {
        (void)run;
        (void)result;
    }
};

// Installs the observer (not owned); nullptr removes it.
void setModalObserver(TModalObserver* observer);
TModalObserver* modalObserver();
