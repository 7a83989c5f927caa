// The common part of the control objects.
#include "platform/qt/control.h"

#include "platform/qt/dialog.h"
#include "platform/qt/qttext.h"

#include <QWidget>

#include <string>

// Ties a control object to its dialog: construction registers it, attach later hands it the
// widget, and destruction unregisters it. The operations on the widget fetch it through mustExist,
// so that use before the window exists ends in layerFailure and not in a null pointer.
TControl::TControl(TDialog* parent, int id) : parent_(parent), id_(id) {
    if (!parent_) {
        layerFailure("control " + std::to_string(id) + " was made without a dialog");
    }
    parent_->registerControl(this);
}

TControl::~TControl() {
    if (parent_) {
        parent_->unregisterControl(this);
    }
}

void TControl::attach(QWidget* widget) {
    widget_ = widget;
}

namespace {
QWidget* mustExist(const TControl& c) {
    if (!c.widget()) {
        layerFailure("control " + std::to_string(c.Id()) +
                     " was used before its dialog's window exists");
    }
    return c.widget();
}
} // namespace

bool TControl::EnableWindow(bool enable) {
    QWidget* w = mustExist(*this);
    // Read before the change, as the result is the former state. Qt also reports a widget as
    // disabled while its parent is.
    const bool wasDisabled = !w->isEnabled();
    w->setEnabled(enable);
    return wasDisabled;
}

bool TControl::IsWindowEnabled() const {
    return mustExist(*this)->isEnabled();
}

void TControl::ShowWindow(bool show) {
    mustExist(*this)->setVisible(show);
}

void TControl::SetFocus() {
    mustExist(*this)->setFocus(Qt::OtherFocusReason);
}

void TControl::RefuseFocus() {
    QWidget* w = mustExist(*this);
    // The policy only keeps new focus away; focus already held has to be cleared separately.
    w->setFocusPolicy(Qt::NoFocus);
    w->clearFocus();
}
