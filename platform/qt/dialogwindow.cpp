// The top-level window of a dialog: its frame, its keys and its close
// requests.
#include "platform/qt/dialogwindow.h"

#include "platform/qt/dialog.h"
#include "platform/qt/dialogtemplate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The margin of a window without a title bar, in which it draws its frame.
constexpr int kFrameMargin = 2;

// CustomizeWindowHint switches off the window system's default decorations, so a button appears
// only when its style bit asks for it. A style of kTitleBar and kSystemMenu gives a close button
// but no minimize or maximize button.
Qt::WindowFlags titleBarFlags(unsigned style) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & kSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (style & kMinimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (style & kMaximizeBox) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// Without kTitleBar the button styles have no effect, as the window is frameless.
Qt::WindowFlags flagsOf(const TDialogTemplate& tmpl, bool hasParent) {
    const Qt::WindowFlags kind = hasParent ? Qt::Dialog : Qt::Window;
    if (tmpl.style & kTitleBar) {
        return kind | titleBarFlags(tmpl.style);
    }
    return kind | Qt::FramelessWindowHint;
}

// The Enter key of the numeric keypad arrives with KeypadModifier set, so that modifier alone
// still counts as plain; Ctrl+Enter does not.
bool isPlainKey(const QKeyEvent* event) {
    return event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
}

} // namespace

TDialogWindow::TDialogWindow(TDialog* dialog, const TDialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent, flagsOf(tmpl, parent != nullptr)), dialog_(dialog),
      framed_(!(tmpl.style & kTitleBar)) {
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    const int margin = framed_ ? kFrameMargin : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    layout->addWidget(client_);
}

void TDialogWindow::setMenuBar(QMenuBar* bar, bool sizing) {
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    refit(sizing);
}

// An earlier setFixedSize() left the minimum and maximum equal. Both limits must be lifted first,
// or the window could not follow its new contents.
void TDialogWindow::refit(bool sizing) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    fitToContents(sizing);
}

void TDialogWindow::fitToContents(bool sizing) {
    adjustSize();
    if (!sizing) {
        setFixedSize(sizeHint());
    }
}

void TDialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    if (isPlainKey(event) && (enter || escape)) {
        // The argument is true for Escape and false for Enter.
        dialog_->keyCommand(escape);
        return;
    }
    // Not QDialog's handler: it would end the dialog on Escape.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QWidget::keyPressEvent(event);
}

void TDialogWindow::closeEvent(QCloseEvent* event) {
    // In a modal run the window stays open, and the dialog decides what the request means.
    if (dialog_->isModal()) {
        event->ignore();
        dialog_->closeRequested();
        return;
    }
    if (!dialog_->CanClose()) {
        event->ignore();
        return;
    }
    // onClosed runs last, only after CanClose() has agreed.
    event->accept();
    if (onClosed) {
        onClosed();
    }
}

void TDialogWindow::reject() {
    if (dialog_->isModal()) {
        dialog_->closeRequested();
    } else {
        // close() leads to closeEvent(), so CanClose() and onClosed apply here as well. That
        // handler does not call QDialog's, which would call reject() again.
        close();
    }
}

void TDialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!framed_) {
        return;
    }
    // A window without a title bar draws its own raised frame.
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height. For a window
    // 100 wide, the reduced width of 99 puts the right edge on column 99, the last one.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    painter.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    // Drawn after the light lines, these take over the two corners they share with them.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}
