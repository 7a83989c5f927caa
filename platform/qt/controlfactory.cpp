// The template-to-widget factory: one function per kind of control.
#include "platform/qt/controlfactory.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/customcontrolapi.h"
#include "platform/qt/dialog.h"
#include "platform/qt/dialogtemplate.h"
#include "platform/qt/lineedit.h"
#include "platform/qt/listview.h"
#include "platform/qt/qttext.h"
#include "platform/qt/resourceimages.h"
#include "platform/qt/tableview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// What every builder needs: the template, the parent and the dialog that
// hears the notifications.
struct TBuild {
    TDialog* dialog;
    const TControlTemplate& c;
    QWidget* client;
    // May be null; the builders then make plain Qt widgets.
    const TCustomControlTable* table;

    // Sends code under the control's id.
    std::function<void()> sender(int code) const {
        // The lambda copies the dialog pointer and the id and does not capture this: the TBuild is
        // a temporary of buildControl, long gone when a signal fires. The dialog must outlive the
        // connection.
        TDialog* to = dialog;
        const int id = c.id;
        return [to, id, code] { to->notify(id, code); };
    }
};

Qt::Alignment textAlignment(TControlKind kind) {
    switch (kind) {
    case TControlKind::LeftText:
        return Qt::AlignTop | Qt::AlignLeft;
    case TControlKind::RightText:
        return Qt::AlignTop | Qt::AlignRight;
    // Centred text comes here; buildText is the only caller, so no other kinds arrive.
    default:
        return Qt::AlignTop | Qt::AlignHCenter;
    }
}

QWidget* buildText(const TBuild& b) {
    auto* label = new QLabel(labelText(b.c.text), b.client);
    label->setAlignment(textAlignment(b.c.kind));
    label->setWordWrap(true);
    return label;
}

QWidget* buildPushButton(const TBuild& b) {
    auto* button = new QPushButton(toQt(b.c.text), b.client);
    // An auto-default button takes over as the default when it gets the focus. Turning that off
    // leaves Enter with the template's DefPushButton.
    button->setAutoDefault(false);
    button->setDefault(b.c.kind == TControlKind::DefPushButton);
    // The client is the context object of the connection, so no notification is sent once it is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, b.client, b.sender(BN_CLICKED));
    return button;
}

QWidget* buildCheckBox(const TBuild& b) {
    auto* box = new QCheckBox(toQt(b.c.text), b.client);
    // Qt emits clicked for the user's clicks but not for setChecked, so a state set by the program
    // sends no BN_CLICKED.
    QObject::connect(box, &QCheckBox::clicked, b.client, b.sender(BN_CLICKED));
    return box;
}

// Gives a button only when there is a table and the template's style has the kCustomLook bit; on
// null, buildRadioButton falls back to a QRadioButton.
QAbstractButton* customRadioButton(const TBuild& b) {
    if (!b.table || !(b.c.style & kCustomLook)) {
        return nullptr;
    }
    // The UTF-8 text is a temporary that lives until the end of this statement, so the pointer is
    // good only during the call.
    return qobject_cast<QAbstractButton*>(b.table->createControl(
        "BorRadio", b.client, b.c.id, toQt(b.c.text).toUtf8().constData(), 0));
}

QWidget* buildRadioButton(const TBuild& b) {
    QAbstractButton* radio = customRadioButton(b);
    if (!radio) {
        radio = new QRadioButton(toQt(b.c.text), b.client);
    }
    // The dialog's button groups decide which radio buttons clear each
    // other; auto-exclusive stays on, so that accessibility tools still see
    // radio buttons.
    QObject::connect(radio, &QAbstractButton::clicked, b.client, b.sender(BN_CLICKED));
    return radio;
}

QWidget* buildListBox(const TBuild& b) {
    // Nothing is connected here: the list view is given the dialog and the control id itself.
    return new TListView(b.dialog, b.c.id, b.client);
}

QWidget* buildComboBox(const TBuild& b) {
    auto* combo = new QComboBox(b.client);
    if (b.c.kind == TControlKind::SortedEditCombo) {
        // Has to come before the lines below, because a combo box has no line edit until it is
        // editable.
        combo->setEditable(true);
        // Otherwise Enter in the field would add the typed text to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // No completion: the field holds what the user typed.
        combo->setCompleter(nullptr);
        // Qt emits textEdited for typing only, so a text set by the program sends no
        // CBN_EDITCHANGE.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, b.client,
                         b.sender(CBN_EDITCHANGE));
    }
    // Qt emits activated only for a choice by the user, even when the same entry is chosen again;
    // setting the index in code sends nothing.
    QObject::connect(combo, &QComboBox::activated, b.client, b.sender(CBN_SELCHANGE));
    return combo;
}

QWidget* buildEdit(const TBuild& b) {
    auto* edit = new TLineEdit(b.dialog, b.c.id, b.client);
    // Unlike the combo box's textEdited, textChanged also fires when the program sets the text, so
    // handlers of EN_CHANGE must expect notifications caused by their own changes.
    QObject::connect(edit, &QLineEdit::textChanged, b.client, b.sender(EN_CHANGE));
    return edit;
}

QWidget* buildGroupBox(const TBuild& b) {
    return new QGroupBox(toQt(b.c.text), b.client);
}

QWidget* buildShadeFrame(const TBuild& b) {
    const bool raised = b.c.style & kShadeRaised;
    QWidget* w = nullptr;
    if (b.table) {
        w = b.table->createControl("BorShade", b.client, b.c.id, "",
                                   raised ? kBwccShadeRaised : 0u);
    }
    // Reached without a table and also when the table makes no such control; the plain frame keeps
    // the raised or sunken look.
    if (!w) {
        auto* frame = new QFrame(b.client);
        frame->setFrameStyle(QFrame::StyledPanel | (raised ? QFrame::Raised : QFrame::Sunken));
        w = frame;
    }
    // A passive decoration behind the other controls.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// A plain button that shows the picture edge to edge.
QWidget* plainPictureButton(const TBuild& b) {
    auto* button = new QPushButton(b.client);
    // The picture's resource number follows from the control id: id 1 shows bitmap 1001.
    const QPixmap picture = resourceBitmap(1000 + b.c.id);
    // The size in layout units, not in stored pixels: a picture of 128 by 64 pixels with a device
    // pixel ratio of 2 gives a button of 64 by 32.
    const QSize size = picture.deviceIndependentSize().toSize();
    button->setIcon(QIcon(picture));
    button->setIconSize(size);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    // A missing picture has an empty size, which would leave a button of no extent; a fixed 64 by
    // 32 keeps it visible and clickable.
    button->setFixedSize(picture.isNull() ? QSize(64, 32) : size);
    return button;
}

QWidget* buildBitmapButton(const TBuild& b) {
    QWidget* w = b.table ? b.table->createControl("BorBtn", b.client, b.c.id, "", 0) : nullptr;
    if (!w) {
        w = plainPictureButton(b);
    }
    // The table may return a widget that is not a QAbstractButton; it is kept, but no BN_CLICKED
    // is connected for it.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, b.client, b.sender(BN_CLICKED));
    }
    // The picture carries no text, so accessibility tools read the
    // template's text as its name, and know it as a picture: clicking it
    // does nothing.
    if (b.c.text && *b.c.text) {
        w->setAccessibleName(toQt(b.c.text));
    }
    markAsPicture(w);
    return w;
}

QWidget* buildTable(const TBuild& b) {
    // The table widget gets the dialog and the id directly, so no signal is connected here.
    QWidget* w = makeTableWidget(b.dialog, b.c.id, b.client);
    // The template's text names the table for accessibility tools.
    if (b.c.text && *b.c.text) {
        w->setAccessibleName(toQt(b.c.text));
    }
    return w;
}

QWidget* buildProgressBar(const TBuild& b) {
    auto* bar = new QProgressBar(b.client);
    bar->setTextVisible(true);
    return bar;
}

using TBuilder = QWidget* (*)(const TBuild&);

// Maps each kind to its builder; kinds that differ only in a detail share one, which looks at the
// kind again. There is no default case, so that compilers that check switches can point out a kind
// added to the enumeration but not here.
TBuilder builderOf(TControlKind kind) {
    switch (kind) {
    case TControlKind::LeftText:
    case TControlKind::CentredText:
    case TControlKind::RightText:
        return buildText;
    case TControlKind::PushButton:
    case TControlKind::DefPushButton:
        return buildPushButton;
    case TControlKind::AutoCheckBox:
        return buildCheckBox;
    case TControlKind::AutoRadioButton:
        return buildRadioButton;
    case TControlKind::SortedListBox:
        return buildListBox;
    case TControlKind::DropDownList:
    case TControlKind::SortedEditCombo:
        return buildComboBox;
    case TControlKind::Edit:
        return buildEdit;
    case TControlKind::GroupBox:
        return buildGroupBox;
    case TControlKind::ShadeFrame:
        return buildShadeFrame;
    case TControlKind::BitmapButton:
        return buildBitmapButton;
    case TControlKind::Table:
        return buildTable;
    case TControlKind::ProgressBar:
        return buildProgressBar;
    }
    // Reached only by a value outside the listed kinds.
    return nullptr;
}

} // namespace

// Makes the widget as a child of client, which then owns it. The result is null for a kind without
// a builder, so the caller has to check it.
QWidget* buildControl(TDialog* dialog, const TControlTemplate& c, QWidget* client,
                      const TCustomControlTable* table) {
    const TBuilder builder = builderOf(c.kind);
    return builder ? builder({dialog, c, client, table}) : nullptr;
}
