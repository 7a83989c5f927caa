// Control objects: each is bound to a control id of its dialog. A panel
// constructs them in its constructor, before the window exists (as members
// or owned by the panel); the dialog attaches each to its widget when it
// creates the window, and looks the id up in its template then, failing
// loudly when the id is missing. Texts cross the layer in the Windows
// character set.
#pragma once

class QWidget;
class TDialog;

class TControl {
  public:
    TControl(TDialog* parent, int id);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int Id() const { return id_; }
    TDialog* dialog() const { return parent_; }
    // The control's widget; null until the dialog's window exists.
    QWidget* widget() const { return widget_; }

    // Enables or disables the control; returns whether it was disabled before.
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // Shows or hides the control (a template's control may start hidden).
    void ShowWindow(bool show);
    void SetFocus();
    // From now on the control takes no keyboard focus (a picture that does
    // nothing), and it gives up the focus it has.
    void RefuseFocus();

  protected:
    // Called once when the dialog's window and this control's widget exist.
    virtual void attach(QWidget* widget);

  private:
    friend class TDialog;
    TDialog* parent_;
    int id_;
    QWidget* widget_ = nullptr;
};

// A push button (or picture button): enabling, disabling and the focus.
class TButton : public TControl {
  public:
    using TControl::TControl;
};
