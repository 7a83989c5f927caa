// The panel driver: scripted steps for the modal runs of the program, acted
// out through the real widgets.
#include "support/qt/paneldriver.h"

#include "base/charset.h"
#include "platform/qt/dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the program's modal windows from a queue of steps written beforehand, mostly through
// simulated mouse clicks and keys. modalStarted takes the next step for each window and passes
// both to the run method for its kind; a window that does not fit its step is reported and closed,
// so that the program can go on. A panel's script works through a TPanelView, and what it does may
// open further windows, which re-enter modalStarted before the script's call returns. What was
// seen is recorded for the test to check, and a watchdog closes windows that stay open too long.
QString qt(const std::string& windowsText) {
    return QString::fromStdString(windowsToUtf8(windowsText.data(), windowsText.size()));
}

std::string windows(const QString& text) {
    return utf8ToWindows(text.toStdString());
}

// Panel names match without regard to case; runPrint compares the names of print windows exactly.
bool sameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

const char* soundName(TSound s) {
    switch (s) {
    case TSound::Asterisk:
        return "asterisk";
    case TSound::Question:
        return "question";
    case TSound::Information:
        return "information";
    }
    return "?";
}

// The buttons decide before the icon: Yes with Cancel is the three-way question and Yes without it
// the two-way one, whatever the icon. Only a box without Yes is judged by its icon.
TMessageStyle styleOf(QMessageBox* box) {
    if (box->button(QMessageBox::Yes) && box->button(QMessageBox::Cancel)) {
        return TMessageStyle::QuestionYesNoCancel;
    }
    if (box->button(QMessageBox::Yes)) {
        return TMessageStyle::QuestionYesNo;
    }
    switch (box->icon()) {
    case QMessageBox::Warning:
        return TMessageStyle::ExclamationOk;
    case QMessageBox::Information:
        return TMessageStyle::InformationOk;
    case QMessageBox::Critical:
        return TMessageStyle::StopOk;
    case QMessageBox::Question:
        return TMessageStyle::QuestionYesNo;
    default:
        return TMessageStyle::Ok;
    }
}

// A point inside the part of a button that takes clicks.
QPoint clickPoint(QWidget* w) {
    // These take clicks on their mark and text only, so the centre of a wide one with a short text
    // could miss. A width of 200 gives x = 8, a width of 10 gives x = 5.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        return QPoint(std::min(8, w->width() / 2), w->height() / 2);
    }
    return w->rect().center();
}

} // namespace

// One queued answer to one window. The kind tells which fields count: script for Panel, answer for
// Message, printScript for Print, and name for Panel, File and Print. The queuing methods fill the
// fields by position, so their order must not change without them.
struct TPanelDriver::TStep {
    enum Kind { Panel, Message, File, CancelFile, Print } kind;
    std::string name; // panel name, the path of a file, or the print window's name
    std::function<void(TPanelView&)> script;
    int answer = IDOK;
    std::function<void(QDialog&)> printScript = {};

    // The text completes the failure messages that end in "the script expected".
    std::string describe() const {
        switch (kind) {
        case Panel:
            return "panel \"" + name + "\"";
        case Message:
            return "message box answered " + std::to_string(answer);
        case File:
            return "file dialog choosing \"" + name + "\"";
        case CancelFile:
            return "file dialog cancelled";
        case Print:
            return "print window \"" + name + "\"";
        }
        return "?";
    }
};

// Records the program's alert sounds instead of playing them, in the transcript too, where their
// order among the windows can be seen.
struct TPanelDriver::TDriverHost : TQtHost {
    explicit TDriverHost(TPanelDriver& d) : driver(d) {}
    void alertSound(TSound sound) override {
        driver.sounds_.push_back(sound);
        driver.transcript_.push_back(std::string("sound ") + soundName(sound));
    }
    TPanelDriver& driver;
};

struct TPanelDriver::TWatchdog {
    QTimer timer;
};

TPanelDriver::TPanelDriver(int watchdogMilliseconds)
    : host_(std::make_unique<TDriverHost>(*this)), watchdog_(std::make_unique<TWatchdog>()),
      watchdogMs_(watchdogMilliseconds) {
    // Fires once for each start; watchdogFired starts it again itself.
    watchdog_->timer.setSingleShot(true);
    QObject::connect(&watchdog_->timer, &QTimer::timeout, [this] { watchdogFired(); });
    // Comes last, when the timer that modalStarted starts is ready.
    setModalObserver(this);
}

TPanelDriver::~TPanelDriver() {
    // Another observer may have taken over since; clearing the place then would cut that one off.
    if (modalObserver() == this) {
        setModalObserver(nullptr);
    }
}

// Kept in failures_ for runScript's result and in the transcript for its place among the events.
// ADD_FAILURE does not end the test, so the caller can still close the window at hand.
void TPanelDriver::fail(const std::string& what) {
    failures_.push_back(what);
    transcript_.push_back("failure: " + what);
    ADD_FAILURE() << "panel driver: " << what;
}

void TPanelDriver::push(std::unique_ptr<TStep> step) {
    // While a panel's script runs, the steps it queues go to that panel's own list, which runPanel
    // opens and removes. Outside a script they go to the main queue.
    if (!localSteps_.empty()) {
        localSteps_.back().push_back(std::move(step));
    } else {
        steps_.push_back(std::move(step));
    }
}

TPanelDriver& TPanelDriver::onPanel(const std::string& name,
                                    std::function<void(TPanelView&)> script) {
    push(std::make_unique<TStep>(TStep{TStep::Panel, name, std::move(script)}));
    return *this;
}

TPanelDriver& TPanelDriver::answerMessage(int answer) {
    push(std::make_unique<TStep>(TStep{TStep::Message, "", nullptr, answer}));
    return *this;
}

TPanelDriver& TPanelDriver::chooseFile(const std::string& path) {
    push(std::make_unique<TStep>(TStep{TStep::File, path, nullptr}));
    return *this;
}

TPanelDriver& TPanelDriver::cancelFileDialog() {
    push(std::make_unique<TStep>(TStep{TStep::CancelFile, "", nullptr}));
    return *this;
}

TPanelDriver& TPanelDriver::onPrint(const std::string& name, std::function<void(QDialog&)> script) {
    auto step = std::make_unique<TStep>(TStep{TStep::Print, name, nullptr});
    step->printScript = std::move(script);
    push(std::move(step));
    return *this;
}

// Takes a step off its queue and returns it, or null when none is left, which the run methods
// report as "nothing more" expected.
std::unique_ptr<TPanelDriver::TStep> TPanelDriver::takeStep() {
    // The innermost open script's steps first, then outer ones, then the
    // steps written before the run.
    for (auto it = localSteps_.rbegin(); it != localSteps_.rend(); ++it) {
        if (!it->empty()) {
            auto step = std::move(it->front());
            it->pop_front();
            return step;
        }
    }
    if (steps_.empty()) {
        return nullptr;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

size_t TPanelDriver::pendingSteps() const {
    size_t n = steps_.size();
    for (const auto& local : localSteps_) {
        n += local.size();
    }
    return n;
}

// Forgets what was seen but keeps the queued steps. It empties failures_ as well, whose size
// runScript compares before and after its action, so it belongs between two scripts and not inside
// one.
void TPanelDriver::clearRecords() {
    messages_.clear();
    fileDialogs_.clear();
    printWindows_.clear();
    panels_.clear();
    helpCalls_.clear();
    sounds_.clear();
    transcript_.clear();
    failures_.clear();
}

std::string TPanelDriver::clipboardText() {
    return windows(QGuiApplication::clipboard()->text());
}

bool TPanelDriver::runScript(const std::function<void()>& action) {
    // Only failures added from here on count, so an earlier failure does not make this script fail
    // too.
    const size_t before = failures_.size();
    action();
    // The action has returned, so a step still queued was meant for a window that did not open.
    if (pendingSteps() > 0) {
        std::string left;
        for (const auto& s : steps_) {
            left += (left.empty() ? "" : ", ") + s->describe();
        }
        fail(std::to_string(pendingSteps()) + " step(s) of the script left unused: " + left);
        // Dropped so that the first window of the next script does not take a step left over from
        // this one.
        steps_.clear();
    }
    return failures_.size() == before;
}

void TPanelDriver::modalStarted(TModalRun& run) {
    // Help uses no step and is not put on openRuns_. modalEnded leaves it out in the same way,
    // which keeps the two in balance.
    if (run.kind == TModalKind::Help) {
        helpCalls_.push_back({run.name, run.helpCommand});
        transcript_.push_back("help " + run.name + " " + std::to_string(run.helpCommand));
        return;
    }
    openRuns_.push_back(run.window);
    // Each window that opens starts the time afresh, also one opened from inside another.
    watchdog_->timer.start(watchdogMs_);
    // The step is used up whether or not it fits, so one wrong window does not leave it for the
    // next.
    std::unique_ptr<TStep> step = takeStep();
    switch (run.kind) {
    case TModalKind::Panel: {
        transcript_.push_back("panel " + run.name);
        if (!step || step->kind != TStep::Panel || !sameName(step->name, run.name)) {
            fail("panel \"" + run.name + "\" opened; the script expected " +
                 (step ? step->describe() : std::string("nothing more")));
            // Without this the panel would wait for input that no step provides, until the
            // watchdog closes it.
            run.window->close();
            return;
        }
        runPanel(run, *step);
        return;
    }
    case TModalKind::MessageBox:
        runMessage(run, step.get());
        return;
    case TModalKind::FileDialog:
        runFileDialog(run, step.get());
        return;
    case TModalKind::Print:
        runPrint(run, step.get());
        return;
    case TModalKind::Help:
        return;
    }
}

void TPanelDriver::runPrint(TModalRun& run, TStep* step) {
    printWindows_.push_back(run.name);
    transcript_.push_back("print window " + run.name);
    auto* dialog = qobject_cast<QDialog*>(run.window);
    if (!step || step->kind != TStep::Print || step->name != run.name) {
        fail("print window \"" + run.name + "\" shown; the script expected " +
             (step ? step->describe() : std::string("nothing more")));
    } else if (step->printScript && dialog) {
        step->printScript(*dialog);
    }
    // A print window still open after its script is cancelled without a failure, unlike a panel
    // left open.
    if (dialog && dialog->isVisible())
        dialog->reject();
}

void TPanelDriver::modalEnded(const TModalRun& run, int result) {
    if (run.kind == TModalKind::Help) {
        return;
    }
    if (!openRuns_.empty()) {
        openRuns_.pop_back();
    }
    // With no window open there is nothing to watch. Otherwise the window below is on top again
    // and gets the full time anew.
    if (openRuns_.empty()) {
        watchdog_->timer.stop();
    } else {
        watchdog_->timer.start(watchdogMs_);
    }
    if (run.kind == TModalKind::Panel) {
        // A panel's result is known only now, so a panel opened from inside another is listed
        // before the outer one.
        panels_.push_back({run.name, result});
        transcript_.push_back("panel " + run.name + " ended " + std::to_string(result));
    }
}

void TPanelDriver::runPanel(TModalRun& run, TStep& step) {
    TDialog* dialog = run.dialog;
    // Becomes null if the script's actions delete the window, so the check at the end does not
    // touch a dead widget.
    QPointer<QWidget> window = run.window;
    TPanelView view(*this, *dialog);
    // Collects the steps this script queues. Panels opened by the script add lists of their own
    // behind it, and takeStep looks into the last one first.
    localSteps_.emplace_back();
    if (step.script) {
        step.script(view);
    }
    // Counted before the list is removed; steps left in it end with the panel and cannot reach a
    // later window.
    const size_t leftHere = localSteps_.back().size();
    localSteps_.pop_back();
    if (leftHere > 0) {
        fail("the script of panel \"" + run.name + "\" left " + std::to_string(leftHere) +
             " of its own step(s) unused");
    }
    // Closing the panel is the script's task. One left open would keep the program waiting in its
    // modal loop.
    if (window && window->isVisible()) {
        fail("the script left panel \"" + run.name + "\" open; it is closed");
        window->close();
    }
}

void TPanelDriver::runMessage(TModalRun& run, TStep* step) {
    auto* box = qobject_cast<QMessageBox*>(run.window);
    TSeenMessage seen{windows(box->text()), windows(box->windowTitle()), styleOf(box), 0};
    transcript_.push_back("message \"" + seen.text + "\"");
    QAbstractButton* button = nullptr;
    if (!step || step->kind != TStep::Message) {
        fail("message box \"" + seen.text + "\" shown; the script expected " +
             (step ? step->describe() : std::string("nothing more")));
        // An unexpected box is answered No where it has that button and OK otherwise, and the
        // record says the same.
        button = box->button(QMessageBox::No) ? box->button(QMessageBox::No)
                                              : box->button(QMessageBox::Ok);
        seen.answer = box->button(QMessageBox::No) ? IDNO : IDOK;
    } else {
        // An answer other than IDYES, IDNO and IDCANCEL is looked up as the OK button.
        const QMessageBox::StandardButton wanted = step->answer == IDYES      ? QMessageBox::Yes
                                                   : step->answer == IDNO     ? QMessageBox::No
                                                   : step->answer == IDCANCEL ? QMessageBox::Cancel
                                                                              : QMessageBox::Ok;
        button = box->button(wanted);
        seen.answer = step->answer;
        if (!button) {
            fail("message box \"" + seen.text + "\" has no button for the answer " +
                 std::to_string(step->answer));
            // Some button must still close the box, so the first one is used; the record keeps the
            // answer the script asked for. value(0) gives null when the box has no buttons, which
            // the click below allows for.
            button = box->buttons().value(0);
        }
    }
    // Recorded before the click, which lets the program go on.
    messages_.push_back(seen);
    if (button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Reached with the box still open when there was no button to click or the click did not close
    // it.
    if (box->isVisible()) {
        box->done(QMessageBox::Ok);
    }
}

namespace {

// What a file dialog shows when it opens.
TSeenFileDialog seeFileDialog(const QFileDialog* dialog, const QLineEdit* nameField) {
    TSeenFileDialog seen;
    seen.save = dialog->acceptMode() == QFileDialog::AcceptSave;
    seen.title = windows(dialog->windowTitle());
    seen.filter = windows(dialog->nameFilters().join(QStringLiteral(";;")));
    seen.initialDir = windows(dialog->directory().absolutePath());
    seen.defaultExtension = windows(dialog->defaultSuffix());
    seen.initialFileName = nameField ? windows(nameField->text()) : std::string();
    return seen;
}

// Types a name into the dialog's name field and accepts it, with its Open
// or Save button where that is enabled.
void acceptFileName(QFileDialog* dialog, QLineEdit* nameField, const std::string& name, bool save) {
    // "buttonBox" and, in runFileDialog, "fileNameEdit" are the object names in Qt's own widget
    // dialog. A native system dialog has no such children.
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    nameField->setFocus();
    nameField->setText(qt(name));
    QPushButton* accept =
        buttons ? buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open) : nullptr;
    if (accept && accept->isEnabled()) {
        QTest::mouseClick(accept, Qt::LeftButton, {}, accept->rect().center());
    } else {
        // Called by name because QFileDialog declares accept as protected.
        QMetaObject::invokeMethod(dialog, "accept");
    }
}

} // namespace

void TPanelDriver::runFileDialog(TModalRun& run, TStep* firstStep) {
    // Holds the steps taken in the loop below, while the first one still belongs to modalStarted.
    std::unique_ptr<TStep> owned;
    TStep* step = firstStep;
    auto* dialog = qobject_cast<QFileDialog*>(run.window);
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    TSeenFileDialog seen = seeFileDialog(dialog, nameField);
    transcript_.push_back(std::string(seen.save ? "save" : "open") + " dialog \"" + seen.title +
                          "\"");
    // Settled by the first step alone. A cancel step or one of another kind skips the loop and
    // goes on to the reject at the end.
    const bool choose = step && step->kind == TStep::File;
    if (!step || (step->kind != TStep::File && step->kind != TStep::CancelFile)) {
        fail("file dialog \"" + seen.title + "\" shown; the script expected " +
             (step ? step->describe() : std::string("nothing more")));
    }
    if (choose) {
        seen.answer = step->name;
    }
    fileDialogs_.push_back(seen);
    // Accepting a name may close the dialog and delete it, so it is checked through this pointer
    // afterwards.
    QPointer<QFileDialog> alive(dialog);
    // With "a" and "b" queued as file steps, "b" is typed into this same dialog if it stays open
    // after "a". If "a" closes it, "b" stays queued for a later window.
    while (choose && nameField) {
        acceptFileName(dialog, nameField, step->name, seen.save);
        if (!alive || !alive->isVisible()) {
            return;
        }
        // Still open (No to the replace question, or a name it refused):
        // the dialog takes the next step again.
        owned = takeStep();
        step = owned.get();
        if (step && step->kind == TStep::File) {
            transcript_.push_back("file dialog again: \"" + step->name + "\"");
            // One dialog keeps one record, in which the last name typed replaces those before.
            fileDialogs_.back().answer = step->name;
            continue;
        }
        if (!step || step->kind != TStep::CancelFile) {
            fail("file dialog \"" + seen.title + "\" stayed open; the script expected " +
                 (step ? step->describe() : std::string("nothing more")));
        }
        // The dialog ends without a file, so the name that was tried must not stand as its answer.
        fileDialogs_.back().answer.clear();
        break;
    }
    if (alive && alive->isVisible()) {
        dialog->reject();
    }
}

void TPanelDriver::watchdogFired() {
    if (openRuns_.empty()) {
        return;
    }
    // The topmost modal window blocks those below it, so it has to go first.
    QWidget* top = QApplication::activeModalWidget();
    fail("a window stayed open longer than " + std::to_string(watchdogMs_) +
         " ms; the top modal window \"" + (top ? windows(top->windowTitle()) : std::string("?")) +
         "\" is closed");
    if (auto* dialog = qobject_cast<QDialog*>(top)) {
        dialog->reject();
    } else if (top) {
        top->close();
    }
    // The timer is single-shot, and the windows below may be stuck as well; starting it again lets
    // them be closed one after another.
    watchdog_->timer.start(watchdogMs_);
}

// The view of an open panel.

TPanelView::TPanelView(TPanelDriver& driver, TDialog& dialog)
    : driver_(&driver), dialog_(&dialog),
      shownAtStart_(dialog.widget() && dialog.widget()->isVisible()) {}

const std::string& TPanelView::name() const {
    return dialog_->resourceName();
}
QWidget* TPanelView::window() const {
    return dialog_->widget();
}
std::string TPanelView::title() const {
    return window() ? windows(window()->windowTitle()) : std::string();
}
bool TPanelView::isOpen() const {
    return window() && window()->isVisible();
}
bool TPanelView::hasControl(int id) const {
    return dialog_->hasControl(id);
}

void TPanelView::activate() const {
    // The window system activates a window that opens; without a display
    // the driver asks for it and waits, so that focus and keys work.
    QWidget* w = window();
    if (w && w->isVisible() && !w->isActiveWindow()) {
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w, 1000);
    }
}

// Finds a control for the other methods. With mustAct it must also be usable by a user: panel
// open, control enabled and not hidden, and the panel is activated first. Methods that only read
// pass false and so work on disabled and hidden controls too. Each null comes with a failure
// already reported, so callers can simply return.
QWidget* TPanelView::control(int id, bool mustAct) const {
    if (!dialog_->hasControl(id)) {
        driver_->fail("panel \"" + name() + "\" has no control " + std::to_string(id));
        return nullptr;
    }
    QWidget* w = dialog_->controlWidget(id);
    // Applies only to a panel that was visible when the view was made; a view of a panel not yet
    // shown then may still act on it.
    if (mustAct && shownAtStart_ && !isOpen()) {
        driver_->fail("panel \"" + name() + "\" is no longer open to act on control " +
                      std::to_string(id));
        return nullptr;
    }
    // isVisibleTo asks whether the control would show with its window, so a window that is itself
    // not shown does not make its controls count as hidden.
    if (mustAct && (!w->isEnabled() || !w->isVisibleTo(window()))) {
        driver_->fail("control " + std::to_string(id) + " of panel \"" + name() + "\" is " +
                      (w->isEnabled() ? "hidden" : "disabled"));
        return nullptr;
    }
    if (mustAct) {
        activate();
    }
    return w;
}

void TPanelView::click(int id) {
    QWidget* w = control(id, true);
    if (!w) {
        return;
    }
    if (!qobject_cast<QAbstractButton*>(w)) {
        driver_->fail("control " + std::to_string(id) + " of panel \"" + name() +
                      "\" is not a button");
        return;
    }
    // If the click opens a modal window, this returns only after that window has been dealt with,
    // and the panel itself may be closed by then.
    QTest::mouseClick(w, Qt::LeftButton, {}, clickPoint(w));
}

namespace {
// Null for another kind of widget and for null itself, so a failed control() can be passed
// straight in.
QListView* listOf(QWidget* w) {
    return qobject_cast<QListView*>(w);
}
} // namespace

// Takes the first item whose whole text is equal; with duplicates the later ones can be reached
// only by index.
void TPanelView::doubleClick(int listId, const std::string& text) {
    const std::vector<std::string> all = items(listId);
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == text) {
            doubleClick(listId, static_cast<int>(i));
            return;
        }
    }
    driver_->fail("list " + std::to_string(listId) + " of panel \"" + name() + "\" has no item \"" +
                  text + "\"");
}

// Checks the index against the rows and brings the row into view. centre is set only when a list
// is returned.
QListView* TPanelView::rowOf(int listId, int index, QPoint& centre) {
    QListView* view = listOf(control(listId, true));
    if (!view || !view->model() || index < 0 || index >= view->model()->rowCount()) {
        driver_->fail("list " + std::to_string(listId) + " of panel \"" + name() +
                      "\" has no item " + std::to_string(index));
        return nullptr;
    }
    const QModelIndex at = view->model()->index(index, 0);
    // Must come before visualRect, which measures the row as currently scrolled: a row out of
    // sight would give a point outside the viewport, where no click reaches it.
    view->scrollTo(at);
    centre = view->visualRect(at).center();
    return view;
}

void TPanelView::doubleClick(int listId, int index) {
    QPoint centre;
    if (QListView* view = rowOf(listId, index, centre))
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void TPanelView::doubleClickEmpty(int listId) {
    QListView* view = listOf(control(listId, true));
    if (!view) {
        return;
    }
    // Two pixels above the lower edge, where a row appears last. If one lies even there, the list
    // is full and the call fails instead of hitting that row.
    const QPoint bottom(view->viewport()->width() / 2, view->viewport()->height() - 2);
    if (view->indexAt(bottom).isValid()) {
        driver_->fail("list " + std::to_string(listId) + " has no empty place to double-click");
        return;
    }
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, bottom);
}

void TPanelView::select(int listId, int index) {
    QPoint centre;
    if (QListView* view = rowOf(listId, index, centre))
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void TPanelView::focus(int id) {
    if (QWidget* w = control(id, true)) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

void TPanelView::type(int editId, const std::string& text) {
    QWidget* w = control(editId, true);
    if (!w) {
        return;
    }
    // With the reason of the Tab key a line edit would select its text, and the keys would replace
    // it instead of adding to it.
    w->setFocus(Qt::OtherFocusReason);
    QWidget* target = w;
    // The keys belong to the line edit inside an editable combo box; one without a line edit takes
    // them itself.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
        target = combo->lineEdit();
    }
    QTest::keyClicks(target, qt(text));
}

void TPanelView::replaceText(int editId, const std::string& text) {
    QWidget* w = control(editId, true);
    if (!w) {
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
    QWidget* target = w;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
        target = combo->lineEdit();
    }
    // Selects everything, so that the first key typed replaces the old text.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    // An empty text has no keys to send, so the selection has to be deleted explicitly.
    if (text.empty()) {
        QTest::keyClick(target, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(target, qt(text));
    }
}

void TPanelView::tick(int checkId, bool ticked) {
    QWidget* w = control(checkId, true);
    if (!w) {
        return;
    }
    // A click toggles, so it is made only when the state differs from the wanted one.
    if (isChecked(checkId) != ticked) {
        click(checkId);
    }
}

void TPanelView::choose(int comboId, const std::string& item) {
    auto* combo = qobject_cast<QComboBox*>(control(comboId, true));
    if (!combo) {
        return;
    }
    const int index = combo->findText(qt(item), Qt::MatchExactly);
    if (index < 0) {
        driver_->fail("combo box " + std::to_string(comboId) + " of panel \"" + name() +
                      "\" has no entry \"" + item + "\"");
        return;
    }
    // As the user does with the keyboard: open the list, walk to the entry
    // and take it with Enter.
    combo->setFocus(Qt::OtherFocusReason);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // Home gives a known starting point whatever was current. The entry at index 2 is then reached
    // with two Down keys.
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
    }
    QTest::keyClick(view, Qt::Key_Return);
    if (view->isVisible()) {
        combo->hidePopup();
    }
}

void TPanelView::pressKey(int qtKey) {
    if (shownAtStart_ && !isOpen()) {
        driver_->fail("panel \"" + name() + "\" is no longer open for a key");
        return;
    }
    activate();
    QWidget* focus = QApplication::focusWidget();
    // The focus may lie in another window or nowhere; the key then goes to the panel's window
    // itself.
    QWidget* target = focus && focus->window() == window() ? focus : window();
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
}

void TPanelView::pressKeys(const char* keys) {
    if (shownAtStart_ && !isOpen()) {
        driver_->fail("panel \"" + name() + "\" is no longer open for keys");
        return;
    }
    activate();
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == window() ? focus : window();
    const QKeySequence sequence(QString::fromLatin1(keys));
    // Only the first combination of the sequence is sent: "Ctrl+S" becomes the S key with Control
    // held.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void TPanelView::pressEnter() {
    pressKey(Qt::Key_Return);
}
void TPanelView::pressEscape() {
    pressKey(Qt::Key_Escape);
}
void TPanelView::pressTab() {
    pressKey(Qt::Key_Tab);
}

void TPanelView::closeWindow() {
    if (shownAtStart_ && !isOpen()) {
        driver_->fail("panel \"" + name() + "\" is not open to be closed");
        return;
    }
    // Asks the window to close as its title bar would, so the panel's own handling of closing
    // takes part.
    window()->close();
}

void TPanelView::menu(int commandId) {
    QMenuBar* bar = dialog_->menuBar();
    if (!bar) {
        driver_->fail("panel \"" + name() + "\" has no menu bar");
        return;
    }
    for (QAction* action : bar->findChildren<QAction*>()) {
        // An action's data holds its command number. An action without data would read as 0, hence
        // the check for validity before the comparison.
        if (action->data().isValid() && action->data().toInt() == commandId &&
            !action->isSeparator()) {
            if (!action->isEnabled()) {
                driver_->fail("menu command " + std::to_string(commandId) + " is disabled");
                return;
            }
            // Runs the command without opening the menu on screen and returns when its handler has
            // finished, modal windows included. The loop is left at once, since the handler may
            // have changed the menu's actions.
            action->trigger();
            return;
        }
    }
    driver_->fail("the menu of \"" + name() + "\" has no command " + std::to_string(commandId));
}

std::string TPanelView::text(int id) const {
    QWidget* w = control(id, false);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return windows(edit->text());
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return windows(combo->currentText());
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return windows(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // As shown: without the mnemonic marks.
        QString shown;
        const QString text = button->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Skips a mark and keeps the character after it: "&Save" is read as "Save" and "r&&b"
            // as "r&b". A lone "&" at the very end stays.
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
                ++i;
            }
            shown += text[i];
        }
        return windows(shown);
    }
    return {};
}

// Reads the rows of a list or the entries of a combo box; another kind of control gives an empty
// result without a failure.
std::vector<std::string> TPanelView::items(int id) const {
    std::vector<std::string> out;
    QWidget* w = control(id, false);
    if (QListView* view = listOf(w); view && view->model()) {
        const int n = view->model()->rowCount();
        out.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            out.push_back(windows(view->model()->index(i, 0).data().toString()));
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) {
            out.push_back(windows(combo->itemText(i)));
        }
    }
    return out;
}

int TPanelView::selectedIndex(int id) const {
    QWidget* w = control(id, false);
    if (QListView* view = listOf(w); view && view->selectionModel()) {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        // -1 stands for no selection, as it does for a combo box without a current entry.
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentIndex();
    }
    return -1;
}

bool TPanelView::isChecked(int id) const {
    QWidget* w = control(id, false);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // A partly checked box counts as not checked here, whereas its isChecked() would be true.
        return box->checkState() == Qt::Checked;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button && button->isChecked();
}

bool TPanelView::isEnabled(int id) const {
    QWidget* w = control(id, false);
    return w && w->isEnabled();
}

// Tells whether the control is hidden within its panel, not whether the panel itself is on screen.
bool TPanelView::isVisible(int id) const {
    QWidget* w = control(id, false);
    return w && w->isVisibleTo(window());
}

bool TPanelView::hasFocus(int id) const {
    QWidget* w = control(id, false);
    return w && w->hasFocus();
}
