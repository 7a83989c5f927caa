// The base of every window of the program: its parent and its Qt widget.
#pragma once

#include <string>

class QIcon;
class QWidget;

// What a window asks of the window system when it is created.
struct TWindowClass {
    std::string iconName; // an icon resource ("TourbookIcon"); empty for none
};

class TWindow {
  public:
    explicit TWindow(TWindow* parent) : parent_(parent) {}
    virtual ~TWindow() = default;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindow* Parent() const { return parent_; }
    // The top-level widget; null until the window exists.
    virtual QWidget* widget() const = 0;
    // The client area: the origin of the window's controls and of the
    // dialogs it opens. Null until the window exists.
    virtual QWidget* clientWidget() const = 0;

    // The window's class name and class settings, asked once when the window
    // is created. The defaults come from the dialog template.
    virtual const char* GetClassName() { return ""; }
    virtual void GetWindowClass(TWindowClass& windowClass) { (void)windowClass; }

  private:
    TWindow* parent_;
};
