// Check boxes and radio buttons.
#include "platform/qt/checkbox.h"

#include "platform/qt/qttext.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

namespace {
QAbstractButton* buttonOf(const TControl& c) {
    auto* button = qobject_cast<QAbstractButton*>(c.widget());
    // The cast gives null for a missing widget as well as for one of another kind; the message
    // tells the two apart.
    if (!button) {
        layerFailure("control " + std::to_string(c.Id()) +
                     (c.widget() ? " is not a check box or radio button"
                                 : " was used before its dialog's window exists"));
    }
    return button;
}
} // namespace

int TCheckBox::GetCheck() const {
    QAbstractButton* button = buttonOf(*this);
    // Only a QCheckBox has a third state, so a radio button falls through to isChecked and never
    // yields BF_GRAYED.
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        switch (box->checkState()) {
        case Qt::Checked:
            return BF_CHECKED;
        case Qt::PartiallyChecked:
            return BF_GRAYED;
        default:
            return BF_UNCHECKED;
        }
    }
    return button->isChecked() ? BF_CHECKED : BF_UNCHECKED;
}

void TCheckBox::SetCheck(int state) {
    QAbstractButton* button = buttonOf(*this);
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        if (state == BF_GRAYED) {
            box->setTristate(true);
        }
        box->setCheckState(state == BF_CHECKED  ? Qt::Checked
                           : state == BF_GRAYED ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
        return;
    }
    QButtonGroup* group = button->group();
    // For a radio button BF_GRAYED counts as unchecked, since any state but BF_CHECKED clears it.
    if (state != BF_CHECKED && group && group->exclusive()) {
        // An exclusive group keeps its checked button; clearing this one
        // alone is allowed here, as it is to the program.
        group->setExclusive(false);
        button->setChecked(false);
        // Exclusivity must be back before returning, or checking another button later would leave
        // this group with two checked.
        group->setExclusive(true);
        return;
    }
    button->setChecked(state == BF_CHECKED);
}

void TCheckBox::Toggle() {
    // A grayed box becomes checked, as an unchecked one does: 2 gives 1, 1 gives 0, 0 gives 1.
    SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED);
}
