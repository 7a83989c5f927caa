// A dialog built from a named dialog template, with handlers bound to the
// ids of its controls and menu commands, run modally with ExecDialog or shown
// as the application's main window.
//
// A panel derives from TDialog, constructs its control objects (TListBox,
// TEdit, ...) and binds its handlers in its constructor, and fills its
// controls in SetupWindow:
//
//     TTypesPanelDlg::TTypesPanelDlg(TWindow* parent, const char* name)
//         : TDialog(parent, name), available(this, kAvailableList),
//           selected(this, kSelectedList) {
//         onClick(IDOK, &TTypesPanelDlg::Ok);
//         bind(kAvailableList, &TTypesPanelDlg::AddType);
//     }
//     void TTypesPanelDlg::AddType(TMessage& msg) {
//         if (msg.code != LBN_DBLCLK) return;
//         ...
//     }
//
// Keyboard: the Enter key sends a click of the focused push button, or else
// of the template's default push button, or else of command 1 (the OK
// command). The Escape key sends a click of control 2 when the template has
// a control with id 2 and does nothing otherwise. A click of 1 or 2 that no
// handler takes ends a modal dialog with that id as result.
//
// A close request from the window system (close box, window menu, a
// QCloseEvent) ends a modal dialog with 2 and changes nothing else; for the
// main window it ends the application's run, unless CanClose says no.
#pragma once

#include "base/host.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/message.h"
#include "platform/qt/textline.h"
#include "platform/qt/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenuBar;
class TControl;
struct TDialogState;
struct TDialogTemplate;

class TDialog : public TWindow {
  public:
    // Looks the template up by name (without regard to case); a name with no
    // template aborts the program with a message naming it.
    TDialog(TWindow* parent, const char* resourceName);
    ~TDialog() override;

    // Runs once, after the window and its controls exist and before the
    // window is shown. Derived panels call the base first.
    virtual void SetupWindow() {}

    // Ends the modal run with result, which ExecDialog returns. On a window
    // shown modelessly (the main window) it closes the window.
    void CloseWindow(int result = IDOK);

    // Asked before a window shown modelessly closes, by the window system
    // or by CloseWindow: false keeps it open. The default lets it close.
    virtual bool CanClose() { return true; }

    // Replaces the template's caption (Windows character set), before or
    // after the window exists.
    void SetCaption(const std::string& caption);

    // Binds a handler of the derived dialog to a control or menu command id.
    // The handler receives every notification sent under that id and acts on
    // the codes it wants. A later binding of the same id replaces it.
    template <class D> void bind(int id, void (D::*handler)(TMessage&)) {
        bindHandler(id, [this, handler](TMessage& msg) { (static_cast<D*>(this)->*handler)(msg); });
    }
    void bindHandler(int id, std::function<void(TMessage&)> handler);

    // Binds a handler that runs on clicks only (BN_CLICKED, also the code
    // of menu commands); every other notification under the id is ignored.
    template <class D> void onClick(int id, void (D::*handler)()) {
        bindHandler(id, [this, handler](TMessage& msg) {
            if (msg.code == BN_CLICKED)
                (static_cast<D*>(this)->*handler)();
        });
    }
    template <class D> void onClick(int id, void (D::*handler)(TMessage&)) {
        bindHandler(id, [this, handler](TMessage& msg) {
            if (msg.code == BN_CLICKED)
                (static_cast<D*>(this)->*handler)(msg);
        });
    }

    // Binds a key combination, in Qt's portable form ("Ctrl+Z"), to a
    // handler while the dialog's window is active; it wins over the same
    // keys of the focused control (an edit field's own undo). The window
    // must exist (SetupWindow or later).
    void addShortcut(const char* keys, std::function<void()> handler);
    template <class D> void onKeys(const char* keys, void (D::*handler)()) {
        addShortcut(keys, [this, handler] { (static_cast<D*>(this)->*handler)(); });
    }

    // Sends a notification to the handler bound to id, as the control or
    // the menu command does; nothing happens when no handler is bound
    // (except the default of commands 1 and 2, above).
    void notify(int id, int code);

    // Creates the window and its controls from the template, attaches the
    // control objects and runs SetupWindow once; does not show the window.
    // ExecDialog calls it; the application calls it for the main window.
    void Create();
    bool isCreated() const;
    // Shows a created window modelessly.
    void Show();

    // Builds the menu bar from the menu template of that name and attaches it
    // to the window, above the client area. Menu command ids are bound like
    // control ids. An unknown name aborts the program with a message.
    void AttachMenu(const char* menuName);
    // The attached menu bar, or null.
    QMenuBar* menuBar() const;
    // Shows texts (Windows character set) as menu items with the command ids
    // firstId, firstId + 1, ... before the menu item beforeId, in the same
    // menu, with a separator after them; they replace the items an earlier
    // call put there. Bound like the template's items.
    void SetMenuList(int beforeId, int firstId, const std::vector<std::string>& texts);

    QWidget* widget() const override;
    QWidget* clientWidget() const override;
    // The template's class name ("bordlg", "MainWindow", ...).
    const char* GetClassName() override;

    // The name the dialog was made with, as given ("TypesPanel").
    const std::string& resourceName() const;
    const TDialogTemplate& dialogTemplate() const;
    const TDialogUnits& dialogUnits() const;

    // The widget of the control with that id. Aborts the program with a
    // message naming the dialog and the id when the template has no such
    // control or the window does not exist yet.
    QWidget* controlWidget(int id) const;
    bool hasControl(int id) const;

    // True while the dialog runs modally.
    bool isModal() const;

    // Adds a line of text below the template's controls, across the client
    // area, in the dialog's font: the client area and the window grow by the
    // line's height and every control keeps its place. Each call adds a
    // line under the last. A window not shown yet is placed again, inside the
    // screen. The line belongs to the window and carries name as its object
    // name; the window must exist (SetupWindow or later).
    TTextLine addLineBelow(const std::string& name = {});

  private:
    friend class TControl;
    friend class TDialogWindow;
    friend int ExecDialog(TDialog* dialog);

    void registerControl(TControl* control);
    void unregisterControl(TControl* control);
    void keyCommand(bool escape);
    void closeRequested();

    std::unique_ptr<TDialogState> d_;
};

// Creates the dialog's window and controls, binds the control objects, calls
// SetupWindow once, blocks input to every other window of the program, runs
// the dialog modally and returns the result given to CloseWindow (2 after a
// close request from the window system). Deletes the dialog object.
int ExecDialog(TDialog* dialog);
