// Inside the layer: the Qt widgets a dialog is made of.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListView>

#include <functional>

class TDialog;

// The top-level window of a dialog: a menu bar (optional) above the client
// area that holds the controls. It takes the Enter and Escape keys and the
// close requests of the window system for its dialog.
class TDialogWindow : public QDialog {
  public:
    TDialogWindow(TDialog* dialog, QWidget* parent, Qt::WindowFlags flags, bool framed);

    // Called when a window shown without a modal run has been closed.
    std::function<void()> onClosed;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  public:
    void reject() override;

  private:
    TDialog* dialog_;
    bool framed_;
};

// The view of a sorted list box: double clicks and the user's changes of the
// selection become notifications.
class TListView : public QListView {
  public:
    TListView(TDialog* dialog, int id, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int selectedRow() const;
    void notifyIfChanged(int before);
    TDialog* dialog_;
    int id_;
};

// An edit field that reports gaining and losing the focus.
class TLineEdit : public QLineEdit {
  public:
    TLineEdit(TDialog* dialog, int id, QWidget* parent);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    TDialog* dialog_;
    int id_;
};
