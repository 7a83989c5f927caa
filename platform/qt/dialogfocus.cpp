// The focus, default button and radio group rules of a dialog.
#include "platform/qt/dialogfocus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

// Passive kinds take no focus, are never focused first, and give way to an active control that
// shares their id. A kind not listed counts as active.
bool isPassive(TControlKind kind) {
    switch (kind) {
    case TControlKind::LeftText:
    case TControlKind::CentredText:
    case TControlKind::RightText:
    case TControlKind::GroupBox:
    case TControlKind::ShadeFrame:
    case TControlKind::ProgressBar:
        return true;
    default:
        return false;
    }
}

// Check boxes and radio buttons also derive from QAbstractButton, so they are ruled out
// explicitly. Null gives false.
bool isPushButton(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && !qobject_cast<const QCheckBox*>(w) && !qobject_cast<const QRadioButton*>(w);
}

// The first such button in template order wins; without one, Enter falls back to command 1.
int defaultButtonId(const TDialogTemplate& tmpl) {
    for (const TControlTemplate& c : tmpl.controls) {
        if (c.kind == TControlKind::DefPushButton) {
            return c.id;
        }
    }
    return 1;
}

void applyControlStyle(const TControlTemplate& c, QWidget* w) {
    if (isPassive(c.kind)) {
        w->setFocusPolicy(Qt::NoFocus);
    } else if (!(c.style & kTabStop)) {
        // Tab skips the control, but a mouse click can still focus it.
        w->setFocusPolicy(Qt::ClickFocus);
    }
    if (c.style & kDisabled) {
        w->setEnabled(false);
    }
    if (c.style & kHidden) {
        w->hide();
    }
}

bool takesFirstFocus(const TControlTemplate& c) {
    return !isPassive(c.kind) && (c.style & kTabStop) && !(c.style & (kDisabled | kHidden));
}

// Each lower() goes to the very bottom, so a later frame ends up beneath an earlier one.
void lowerFrames(const TBuiltControls& built) {
    for (const auto& [c, w] : built) {
        if (c->kind == TControlKind::ShadeFrame || c->kind == TControlKind::GroupBox) {
            w->lower();
        }
    }
}

// A kGroup control of any kind ends the current group: radio A with kGroup, radio B, a text with
// kGroup, then radio C gives the groups A, B and C alone.
std::vector<QButtonGroup*> groupRadioButtons(const TBuiltControls& built, QWidget* client) {
    std::vector<QButtonGroup*> groups;
    QButtonGroup* group = nullptr;
    for (const auto& [c, w] : built) {
        if (c->style & kGroup) {
            group = nullptr;
        }
        if (c->kind != TControlKind::AutoRadioButton) {
            continue;
        }
        if (!group) {
            group = new QButtonGroup(client);
            group->setExclusive(true);
            groups.push_back(group);
        }
        group->addButton(static_cast<QAbstractButton*>(w));
    }
    return groups;
}
