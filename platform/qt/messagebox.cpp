// Message boxes over QMessageBox.
#include "platform/qt/messagebox.h"

#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"

#include <QMessageBox>

// Turns a style of the program into a QMessageBox, runs it and translates the button clicked into
// one of the program's answer codes. The switch picks icon and buttons, the branches below it set
// the default and escape buttons, and runModal does the waiting so that an installed observer sees
// the box start and end. The call returns after the box is gone.
int showMessageBox(const char* text, const char* caption, TMessageStyle style) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (style) {
    case TMessageStyle::Ok:
        break;
    case TMessageStyle::ExclamationOk:
        icon = QMessageBox::Warning;
        break;
    case TMessageStyle::InformationOk:
        icon = QMessageBox::Information;
        break;
    case TMessageStyle::QuestionYesNo:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case TMessageStyle::QuestionYesNoCancel:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case TMessageStyle::StopOk:
        icon = QMessageBox::Critical;
        break;
    }
    // No owner window: the box stands on its own and blocks every window.
    QMessageBox box(icon, toQt(caption), toQt(text), buttons, nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (style == TMessageStyle::QuestionYesNoCancel) {
        // Escape and the close box answer Cancel.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (style != TMessageStyle::QuestionYesNo) {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    } else {
        // Yes and No: the box ends only with an answer.
        box.setDefaultButton(QMessageBox::Yes);
    }

    // The record refers to the box on the stack, so its window pointer is valid during this call
    // and no longer.
    TModalRun run;
    run.kind = TModalKind::MessageBox;
    run.window = &box;
    // A std::string must not be built from a null pointer, so a null text or caption is recorded
    // as empty.
    run.text = text ? text : "";
    run.caption = caption ? caption : "";
    run.style = style;
    runModal(&box, run);
    // The answer is read from the button, not from the result of runModal. In a box with OK alone,
    // Yes and No do not exist and their lookups give null, so a click on OK falls through to IDOK.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes)) {
        return IDYES;
    }
    if (clicked == box.button(QMessageBox::No)) {
        return IDNO;
    }
    if (style == TMessageStyle::QuestionYesNoCancel) {
        return IDCANCEL;
    }
    return IDOK;
}
