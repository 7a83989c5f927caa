// Inside the layer: the widget of an edit field, which reports gaining and
// losing the focus to its dialog.
#pragma once

#include <QLineEdit>

class TDialog;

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
