// The panel driver: runs the real panels on real Qt widgets (under
// QT_QPA_PLATFORM=offscreen) and acts on each modal run as it starts, from a
// script of steps written before the run. Controls are named by the ids of
// their panel family (resources/wizardids.h for the search wizard).
//
//     TPanelDriver driver;
//     driver.onPanel("TypesPanel", [&](TPanelView& p) {
//         p.doubleClick(kAvailableList, "Clubs");
//         p.click(kNextButton);    // opens the music types panel: the next step
//     });
//     driver.onPanel("MusicTypesPanel", [&](TPanelView& p) { p.click(kNextButton); });
//     driver.answerMessage(IDOK);  // "Sorry, no businesses match ..."
//     driver.runScript([&] { ExecDialog(new TTypesPanelDlg(&main, "TypesPanel")); });
//     EXPECT_EQ(driver.messages().at(0).text, "Sorry, no businesses match these music types");
//
// Steps. Every modal run takes the next step of the script when it starts,
// in the order the runs start: onPanel for a panel (matched by its template
// name without regard to case), answerMessage for a message box, chooseFile
// or cancelFileDialog for a file dialog, onPrint for a print preview or a
// print dialog. A panel's script runs while the
// panel is open and takes input; runs that it causes (a next panel, a
// message) start and end inside the call that causes them, each taking its
// own step. Steps added while a panel's script runs are used first, before
// the steps added outside it, so a script may say what comes of its clicks:
//
//     driver.onPanel("TypesPanel", [&](TPanelView& p) {
//         driver.answerMessage(IDOK);   // for the click below
//         p.click(kNextButton);         // "Error:  no business types selected"
//         p.click(kBackButton);         // CANCEL SEARCH
//     });
//
// Failures. Each is recorded in failures() and reported to GoogleTest (a
// non-fatal failure naming it), and the driver then ends the run so that the
// test goes on instead of hanging:
// - a run starts for which the next step is of another kind or another panel,
//   or no step is left: the run is ended (a panel through a close request, a
//   message box with its No or OK button, a file dialog cancelled);
// - a panel's script returns while the panel is still open: it is closed
//   through a close request (result 2);
// - a run stays open longer than the watchdog's time (a script blocked in a
//   window the layer does not know): the top modal window is closed;
// - runScript ends with steps left unused;
// - the script acts on a control that the panel lacks, that is disabled or
//   hidden, or on a list item that is not there.
//
// Acting is through the widgets with real input events: mouse clicks and
// double clicks, key events for typing, Enter, Escape and Tab, and a
// QCloseEvent for a close request.
//
// Records. The driver records, from the windows as they were shown: every
// message box (text and caption back in the Windows character set, and the
// style read from its icon and buttons), every file dialog's settings (title,
// filter, initial directory, default extension, save or open, and the file
// name it started with), the panels with their results in the order they
// ended (so the panel at the bottom of a chain comes last), the help calls,
// and the alert sounds. transcript() lists all of these in order, panels
// both when they open and when they end.
//
// A save dialog that stays open after its replace question was answered No
// takes the next step again: chooseFile for another name, or
// cancelFileDialog.
//
// For its lifetime the driver installs its own host: the program's Qt host
// (message boxes, clipboard, wait cursor), except that alert sounds are
// recorded instead of played. exitProgram ends the process as in the program;
// test the Exit command with a death test.
#pragma once

class QListView;
class QPoint;

#include "base/host.h"
#include "platform/qt/modalobserver.h"
#include "platform/qt/qthost.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;
class TDialog;
class TPanelDriver;

// A message box as the driver saw it.
struct TSeenMessage {
    std::string text;    // Windows character set
    std::string caption; // Windows character set
    TMessageStyle style;
    int answer; // the answer the script gave
};

// A file dialog as the driver saw it, read from the dialog's widgets.
struct TSeenFileDialog {
    bool save;
    std::string title;
    std::string filter;           // as shown: "Tourbook search files (*.tbs)"
    std::string initialDir;       // absolute path
    std::string defaultExtension; // "tbs"
    std::string initialFileName;  // the file name field when the dialog opened
    std::string answer;           // the path chosen, empty when cancelled
};

struct TSeenPanel {
    std::string name;
    int result;
};

struct TSeenHelp {
    std::string file;
    unsigned command;
};

// A panel while it is open, given to its script.
class TPanelView {
  public:
    TPanelView(TPanelDriver& driver, TDialog& dialog);

    TDialog& dialog() const { return *dialog_; }
    const std::string& name() const;
    QWidget* window() const;
    // The window title (Windows character set).
    std::string title() const;
    // False once the panel has ended.
    bool isOpen() const;

    // Acting. id is a control id of the panel's template.
    void click(int id);                                    // a button, check box or radio button
    void doubleClick(int listId, const std::string& text); // the first item equal to text
    void doubleClick(int listId, int index);
    void doubleClickEmpty(int listId);              // where the list has no item
    void select(int listId, int index);             // a single click on the item
    void type(int editId, const std::string& text); // focuses the field and types at the caret
    void replaceText(int editId, const std::string& text); // selects all with the keyboard, types
    void tick(int checkId, bool ticked = true);            // clicks the box when its state differs
    void choose(int comboId, const std::string& item);     // picks a list entry of a combo box
    void focus(int id);                                    // gives the control the focus
    void pressKey(int qtKey);                              // to the focused control
    void
    pressKeys(const char* keys); // a combination in Qt's form ("Ctrl+Z"), to the focused control
    void pressEnter();
    void pressEscape();
    void pressTab();
    void closeWindow(); // a close request from the window system
    // Triggers a command of the menu bar attached to the window.
    void menu(int commandId);

    // Reading.
    // The text as shown: of an edit field, combo box, static text or button
    // (without its mnemonic marks: "R&&B" reads "R&B").
    std::string text(int id) const;
    std::vector<std::string> items(int id) const; // list box or combo box entries
    int selectedIndex(int id) const;              // list box or combo box, -1 none
    bool isChecked(int id) const;
    bool isEnabled(int id) const;
    bool isVisible(int id) const;
    bool hasFocus(int id) const;
    bool hasControl(int id) const;

  private:
    QWidget* control(int id, bool mustAct) const;
    // Scrolls list listId to the item at index and gives the view and the
    // item's centre; none (and a failure) when the list has no such item.
    QListView* rowOf(int listId, int index, QPoint& centre);
    void activate() const;
    TPanelDriver* driver_;
    TDialog* dialog_;
    bool shownAtStart_; // a view of a shown window fails once the window is gone
};

class TPanelDriver : public TModalObserver {
  public:
    explicit TPanelDriver(int watchdogMilliseconds = 10000);
    ~TPanelDriver() override;
    TPanelDriver(const TPanelDriver&) = delete;
    TPanelDriver& operator=(const TPanelDriver&) = delete;

    // Steps of the script.
    TPanelDriver& onPanel(const std::string& name, std::function<void(TPanelView&)> script);
    // Answers the next message box with IDOK, IDYES, IDNO or IDCANCEL, through its
    // button.
    TPanelDriver& answerMessage(int answer = IDOK);
    // Types path into the next file dialog's file name field and accepts it.
    TPanelDriver& chooseFile(const std::string& path);
    TPanelDriver& cancelFileDialog();
    // Runs script on the next print preview ("preview") or print dialog
    // ("print") while it is open; the window is then closed as cancelled
    // when the script has left it open.
    TPanelDriver& onPrint(const std::string& name, std::function<void(QDialog&)> script = {});

    // Runs action, which opens the first run (ExecDialog of a panel, a menu
    // command of the main window, ...), then reports the steps left unused.
    // Returns true when the script went as written (no failure recorded).
    bool runScript(const std::function<void()>& action);

    // A view of a window that is not a modal run, e.g. the main window.
    TPanelView view(TDialog& dialog) { return TPanelView(*this, dialog); }

    // Records.
    const std::vector<TSeenMessage>& messages() const { return messages_; }
    const std::vector<TSeenFileDialog>& fileDialogs() const { return fileDialogs_; }
    // The print windows shown: "preview" or "print", in order.
    const std::vector<std::string>& printWindows() const { return printWindows_; }
    const std::vector<TSeenPanel>& panels() const { return panels_; }
    const std::vector<TSeenHelp>& helpCalls() const { return helpCalls_; }
    const std::vector<TSound>& sounds() const { return sounds_; }
    const std::vector<std::string>& transcript() const { return transcript_; }
    const std::vector<std::string>& failures() const { return failures_; }
    // Steps not used yet.
    size_t pendingSteps() const;
    void clearRecords();

    // The clipboard's text in the Windows character set.
    static std::string clipboardText();

    // Records a failure (also for the view's checks).
    void fail(const std::string& what);

    void modalStarted(TModalRun& run) override;
    void modalEnded(const TModalRun& run, int result) override;

  private:
    struct TStep;
    struct TDriverHost;
    struct TWatchdog;

    std::unique_ptr<TStep> takeStep();
    void runPanel(TModalRun& run, TStep& step);
    void runMessage(TModalRun& run, TStep* step);
    void runFileDialog(TModalRun& run, TStep* step);
    void runPrint(TModalRun& run, TStep* step);
    void watchdogFired();
    void push(std::unique_ptr<TStep> step);

    std::unique_ptr<TDriverHost> host_;
    std::unique_ptr<TWatchdog> watchdog_;
    int watchdogMs_;
    std::deque<std::unique_ptr<TStep>> steps_;
    // Steps added by the scripts of the open panels, innermost last.
    std::vector<std::deque<std::unique_ptr<TStep>>> localSteps_;
    std::vector<QWidget*> openRuns_;

    std::vector<TSeenMessage> messages_;
    std::vector<TSeenFileDialog> fileDialogs_;
    std::vector<std::string> printWindows_;
    std::vector<TSeenPanel> panels_;
    std::vector<TSeenHelp> helpCalls_;
    std::vector<TSound> sounds_;
    std::vector<std::string> transcript_;
    std::vector<std::string> failures_;

    friend class TPanelView;
};
