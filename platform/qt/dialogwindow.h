// Inside the layer: the top-level window of a dialog, a menu bar (optional)
// above the client area that holds the controls. It takes the Enter and
// Escape keys and the close requests of the window system for its dialog.
#pragma once

#include <QDialog>

#include <functional>

class QMenuBar;
class TDialog;
struct TDialogTemplate;

class TDialogWindow : public QDialog {
  public:
    // The window of a template: a title bar with the buttons its style asks
    // for, or no title bar and a frame drawn by the window itself.
    TDialogWindow(TDialog* dialog, const TDialogTemplate& tmpl, QWidget* parent);

    // The client area, below the menu bar.
    QWidget* client() const { return client_; }
    // Sets the menu bar above the client area and sizes the window anew.
    void setMenuBar(QMenuBar* bar, bool sizing);
    // Sizes the window to its contents; a window without a sizing border
    // keeps that size.
    void fitToContents(bool sizing);
    // Sizes the window anew after its contents grew or shrank.
    void refit(bool sizing);

    // Called when a window shown without a modal run has been closed.
    std::function<void()> onClosed;

    // Every way Qt has of rejecting a dialog is a close request.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    TDialog* dialog_;
    bool framed_;
    QWidget* client_ = nullptr;
};
