// Placeholder bodies of the layer's interface, replaced module by module.
#include "platform/qt/application.h"
#include "platform/qt/checkbox.h"
#include "platform/qt/combobox.h"
#include "platform/qt/customcontrols.h"
#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/filedialogs.h"
#include "platform/qt/help.h"
#include "platform/qt/listbox.h"
#include "platform/qt/messagebox.h"
#include "platform/qt/modalobserver.h"
#include "platform/qt/qthost.h"

#include <cstdlib>

// Gives the layer's interface bodies that link but mostly do nothing: setters drop their arguments
// and getters return fixed neutral values such as 0, -1, false or null. A few bodies do real work,
// among them the unit conversion, the host's registration, the end of the process and the stored
// observer. A function may be defined only once in a program, so a body here has to go when the
// module that really implements it joins the build.
struct TDialog::TData {};
class TListBoxModel {};

TDialogUnits TDialogUnits::fromFont(const QFont&) { return {}; }
// Horizontal units are quarters of baseX and vertical ones eighths of baseY. The product is formed
// before the division to keep precision, and the division drops the fraction: with baseX 7, 3
// units give 21 / 4 = 5 pixels.
int TDialogUnits::toPixelsX(int u) const { return u * baseX / 4; }
int TDialogUnits::toPixelsY(int u) const { return u * baseY / 8; }
QRect TDialogUnits::toPixels(int x, int y, int cx, int cy) const {
    // Position and size are converted separately, so the right edge can differ from a converted x
    // + cx. With baseX 7, x 1 and cx 1 give 1 + 1 = 2 pixels, while 2 units give 3.
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
}
QFont dialogFont(const char*, int) { return QFont(); }

// TData must be a complete type here, since the constructor allocates one; its definition
// therefore stands above.
TDialog::TDialog(TWindow* parent, const char*) : TWindow(parent), d_(new TData) {}
TDialog::~TDialog() = default;
void TDialog::CloseWindow(int) {}
void TDialog::bindHandler(int, std::function<void(TMessage&)>) {}
void TDialog::notify(int, int) {}
void TDialog::Create() {}
// Stays false even after Create, which builds no window; the widget getters accordingly return
// null.
bool TDialog::isCreated() const { return false; }
void TDialog::Show() {}
void TDialog::AttachMenu(const char*) {}
QMenuBar* TDialog::menuBar() const { return nullptr; }
QWidget* TDialog::widget() const { return nullptr; }
QWidget* TDialog::clientWidget() const { return nullptr; }
const char* TDialog::GetClassName() { return ""; }
const std::string& TDialog::resourceName() const {
    // The method returns a reference, so the string has to outlive the call. This one object is
    // shared by all dialogs.
    static std::string s;
    return s;
}
// There is no template to refer to, and a reference cannot be null, so a call ends the program.
const TDialogTemplate& TDialog::dialogTemplate() const { std::abort(); }
const TDialogUnits& TDialog::dialogUnits() const {
    static TDialogUnits u;
    return u;
}
QWidget* TDialog::controlWidget(int) const { return nullptr; }
bool TDialog::hasControl(int) const { return false; }
bool TDialog::isModal() const { return false; }
void TDialog::registerControl(TControl*) {}
void TDialog::unregisterControl(TControl*) {}
void TDialog::keyCommand(bool) {}
void TDialog::closeRequested() {}
// Takes ownership: the dialog is deleted without having been run, and the caller's pointer is
// invalid afterwards. The result is the same for every dialog.
int ExecDialog(TDialog* dialog) {
    delete dialog;
    return 2;
}

TControl::TControl(TDialog* parent, int id) : parent_(parent), id_(id) {}
TControl::~TControl() = default;
bool TControl::EnableWindow(bool) { return false; }
bool TControl::IsWindowEnabled() const { return false; }
void TControl::SetFocus() {}
void TControl::attach(QWidget* w) { widget_ = w; }

TListBox::TListBox(TDialog* parent, int id) : TControl(parent, id) {}
TListBox::~TListBox() = default;
// Returns index 0 though nothing is stored: GetCount stays 0 and the lookups by index still answer
// -1.
int TListBox::AddString(const char*) { return 0; }
int TListBox::DeleteString(int) { return -1; }
int TListBox::GetCount() const { return 0; }
int TListBox::GetSelIndex() const { return -1; }
int TListBox::SetSelIndex(int) { return -1; }
int TListBox::GetString(char*, int) const { return -1; }
int TListBox::GetStringLen(int) const { return -1; }
void TListBox::ClearList() {}
void TListBox::AddStrings(std::vector<std::string>&&) {}
// Neither list changes, so the source keeps what it had.
void TListBox::MoveAllTo(TListBox&) {}
const TSortedStringList& TListBox::items() const {
    // A single empty list serves every list box, because the caller gets a reference.
    static TSortedStringList l;
    return l;
}
void TListBox::attach(QWidget* w) { TControl::attach(w); }

int TCheckBox::GetCheck() const { return 0; }
void TCheckBox::SetCheck(int) {}
void TCheckBox::Toggle() {}

int TEdit::GetText(char*, int) const { return 0; }
int TEdit::GetTextLen() const { return 0; }
void TEdit::SetText(const char*) {}
void TEdit::SetSelection(int, int) {}
void TEdit::Insert(const char*) {}
int TEdit::GetLineLength(int) const { return 0; }

int TComboBox::AddString(const char*) { return 0; }
int TComboBox::GetCount() const { return 0; }
void TComboBox::ClearList() {}
void TComboBox::SetText(const char*) {}
int TComboBox::GetText(char*, int) const { return 0; }
int TComboBox::GetSelIndex() const { return -1; }
int TComboBox::SetSelIndex(int) { return -1; }
int TComboBox::GetString(char*, int, int) const { return -1; }

TApplication::TApplication(const char* name) : name_(name) {}
TApplication::~TApplication() = default;
// Returns at once with the current Status; no event loop runs.
int TApplication::Run() { return Status; }

// Answers IDOK for every style, also for the ones that ask Yes or No.
int showMessageBox(const char*, const char*, TMessageStyle) { return IDOK; }

// The registration is real: code that asks for the host gets this object until its destructor
// clears the entry.
TQtHost::TQtHost() { setHost(this); }
TQtHost::~TQtHost() { setHost(nullptr); }
void TQtHost::alertSound(TSound) {}
int TQtHost::messageBox(const char* t, const char* c, TMessageStyle s) {
    return showMessageBox(t, c, s);
}
void TQtHost::setClipboardText(const char*, size_t) {}
// The method is declared noreturn and must not come back, so even this body ends the process.
void TQtHost::exitProgram(int status) { std::_Exit(status); }
int TQtHost::showWaitCursor() { return 0; }
void TQtHost::restoreCursor(int) {}
QStringList TQtHost::soundCommand(TSound) { return {}; }

bool GetOpenFileName(TOpenFileName&) { return false; }
bool GetSaveFileName(TOpenFileName&) { return false; }
// Hands the path back unchanged, without asking anything.
std::string replaceQuestion(const std::string& path) { return path; }

// Reports success although no help window opens; helpWindow stays null.
bool WinHelp(TWindow*, const char*, unsigned, unsigned long) { return true; }
QString helpDocumentPath(const char*) { return {}; }
QWidget* helpWindow() { return nullptr; }

// The loaders fail and customControlsLoaded agrees with them, so callers see one consistent state:
// no custom controls.
bool loadCustomControls() { return false; }
bool loadCustomControlsFrom(const QString&) { return false; }
void unloadCustomControls() {}
bool customControlsLoaded() { return false; }
QStringList customControlsCandidates() { return {}; }

namespace {
TModalObserver* observer = nullptr;
}
// The pointer is kept and handed back by modalObserver, but no body here calls the observer.
void setModalObserver(TModalObserver* o) { observer = o; }
TModalObserver* modalObserver() { return observer; }
