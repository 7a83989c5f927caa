// Combo boxes: the drop-down list and the sorted editable kind.
#include "platform/qt/combobox.h"

#include "base/sortedstringlist.h"
#include "platform/qt/qttext.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Each entry keeps its text of the Windows character set as user data, so
// that a text comes back byte for byte.
constexpr int kTextRole = Qt::UserRole + 1;

QComboBox* comboOf(const TControl& c) {
    auto* combo = qobject_cast<QComboBox*>(c.widget());
    if (!combo) {
        layerFailure(
            "control " + std::to_string(c.Id()) +
            (c.widget() ? " is not a combo box" : " was used before its dialog's window exists"));
    }
    return combo;
}

// Reads the bytes stored by AddString instead of converting the displayed text back, which could
// alter characters.
std::string entryText(QComboBox* combo, int index) {
    return combo->itemData(index, kTextRole).toByteArray().toStdString();
}
} // namespace

int TComboBox::AddString(const char* text) {
    QComboBox* combo = comboOf(*this);
    const std::string value = text ? text : "";
    int at = combo->count();
    if (combo->isEditable()) {
        // Sorted: after every entry that is not greater, as list boxes do.
        int lo = 0, hi = combo->count();
        // Finds the first entry greater than value. With Austin, Boston, Boston, Denver and a new
        // Boston, mid 2 is not greater, so lo becomes 3; mid 3 is greater, so hi becomes 3 and the
        // text goes in at 3, behind its equals.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (TSortedStringList::less(value, entryText(combo, mid))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        at = lo;
    }
    const bool keepEdit = combo->isEditable();
    // Inserting into an empty combo box makes Qt select the new item and overwrite the edit field,
    // so the typed text is saved first and put back below.
    const QString edited = keepEdit ? combo->currentText() : QString();
    combo->insertItem(at, toQt(value));
    combo->setItemData(at, QByteArray::fromStdString(value), kTextRole);
    if (keepEdit && combo->currentText() != edited) {
        combo->setEditText(edited);
    }
    return at;
}

int TComboBox::GetCount() const {
    return comboOf(*this)->count();
}

void TComboBox::ClearList() {
    QComboBox* combo = comboOf(*this);
    // Qt's clear also empties the edit field, hence the copy taken before it.
    const QString edited = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    if (combo->isEditable()) {
        combo->setEditText(edited);
    }
}

void TComboBox::SetText(const char* text) {
    QComboBox* combo = comboOf(*this);
    const std::string value = text ? text : "";
    for (int i = 0; i < combo->count(); ++i) {
        // The first equal entry wins, and its own spelling is what appears: setting BOSTON shows
        // Boston if the list holds that.
        if (TSortedStringList::compare(value, entryText(combo, i)) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // The selection goes first because dropping it can blank the edit field; the other order could
    // lose the new text.
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) {
        combo->setEditText(toQt(value));
    }
}

int TComboBox::GetText(char* buffer, int maxChars) const {
    QComboBox* combo = comboOf(*this);
    std::string shown;
    // Typed text need not match an entry, so the edit field is read directly. A drop-down list
    // uses the stored bytes, or gives an empty text when nothing is selected.
    if (combo->isEditable()) {
        shown = fromQt(combo->currentText());
    } else if (combo->currentIndex() >= 0) {
        shown = entryText(combo, combo->currentIndex());
    }
    return copyToBuffer(shown, buffer, maxChars);
}

int TComboBox::GetSelIndex() const {
    QComboBox* combo = comboOf(*this);
    const int index = combo->currentIndex();
    if (index >= 0 && combo->isEditable() && combo->currentText() != combo->itemText(index)) {
        return -1; // the user typed another text over the selected entry
    }
    return index;
}

int TComboBox::SetSelIndex(int index) {
    QComboBox* combo = comboOf(*this);
    // An index of -1 is valid and deselects, so a result of -1 does not by itself mean a refusal.
    if (index < -1 || index >= combo->count()) {
        return -1;
    }
    combo->setCurrentIndex(index);
    if (index == -1 && combo->isEditable()) {
        combo->setEditText(QString());
    }
    return index;
}

int TComboBox::GetString(char* buffer, int maxChars, int index) const {
    QComboBox* combo = comboOf(*this);
    if (index < 0 || index >= combo->count()) {
        return -1;
    }
    copyToBuffer(entryText(combo, index), buffer, maxChars);
    // The length is that of the whole entry, not of the part copied, so a result of maxChars or
    // more tells the caller the text was cut.
    return static_cast<int>(entryText(combo, index).size());
}
