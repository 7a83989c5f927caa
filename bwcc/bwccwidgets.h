// The widgets of the custom-control library.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <QRadioButton>

// "BorShade": a shaded frame, recessed (the group style) or raised.
class TShadeFrame : public QFrame {
  public:
    TShadeFrame(QWidget* parent, bool raised);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool raised_;
};

// "BorBtn": a button that shows a picture, sized to it.
class TPictureButton : public QAbstractButton {
  public:
    TPictureButton(QWidget* parent, const QPixmap& picture);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

// "BorRadio": a radio button with a diamond in place of the circle.
class TDiamondRadio : public QRadioButton {
  public:
    TDiamondRadio(const QString& text, QWidget* parent);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// Colours of the dialog look.
namespace bwcc {
QColor face();   // dialog background
QColor light();  // lit edge
QColor shadow(); // shaded edge
QColor recess(); // inside of a recessed frame
QColor accent(); // the checked diamond
} // namespace bwcc
