// Message boxes over QMessageBox.
#include "platform/qt/messagebox.h"

#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// A box at least as wide as its caption with the title bar's buttons, so
// that the window system does not cut the caption ("Tourbo... Setup").
void widenForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    QFont title = box.font();
    title.setBold(true);
    // The title bar's buttons and margins, which the window system draws.
    constexpr int kTitleBarExtra = 140;
    const int wanted =
        QFontMetrics(title).horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarExtra;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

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

    widenForCaption(box);

    TModalRun run;
    run.kind = TModalKind::MessageBox;
    run.window = &box;
    run.text = text ? text : "";
    run.caption = caption ? caption : "";
    run.style = style;
    runModal(&box, run);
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
