// Dialogs built from templates: the window, its controls and menu, the
// binding of handlers to ids, the keyboard and the modal run.
#include "platform/qt/dialog.h"

#include "platform/qt/control.h"
#include "platform/qt/customcontrolsinternal.h"
#include "platform/qt/dialogwidgets.h"
#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"
#include "platform/qt/dialogtemplate.h"
#include "platform/qt/resourceimages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// The margin of a window without a title bar, in which it draws its frame.
constexpr int kFrameMargin = 2;

bool isPassive(TControlKind kind) {
    switch (kind) {
    case TControlKind::LeftText:
    case TControlKind::CentredText:
    case TControlKind::RightText:
    case TControlKind::GroupBox:
    case TControlKind::ShadeFrame:
        return true;
    default:
        return false;
    }
}

bool isPushButton(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w);
}

} // namespace

struct TDialog::TData {
    std::string resourceName;
    const TDialogTemplate* tmpl = nullptr;
    QFont font;
    TDialogUnits units;
    std::map<int, std::function<void(TMessage&)>> handlers;
    std::vector<TControl*> controls;
    QPointer<TDialogWindow> window;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    std::map<int, QWidget*> widgets; // by id: the control that acts under it
    std::map<QWidget*, int> ids;
    std::set<QWidget*> passive;
    std::vector<QButtonGroup*> groups;
    bool created = false;
    bool modal = false;
    int defaultId = 1;
};

TDialog::TDialog(TWindow* parent, const char* resourceName)
    : TWindow(parent), d_(std::make_unique<TData>()) {
    d_->resourceName = resourceName ? resourceName : "";
    d_->tmpl = findDialogTemplate(d_->resourceName);
    if (!d_->tmpl) {
        layerFailure("there is no dialog template named \"" + d_->resourceName + "\"");
    }
    for (const TControlTemplate& c : d_->tmpl->controls) {
        if (c.kind == TControlKind::DefPushButton) {
            d_->defaultId = c.id;
            break;
        }
    }
}

TDialog::~TDialog() {
    for (TControl* control : d_->controls) {
        control->parent_ = nullptr;
        control->widget_ = nullptr;
    }
    delete d_->window.data();
}

void TDialog::bindHandler(int id, std::function<void(TMessage&)> handler) {
    d_->handlers[id] = std::move(handler);
}

void TDialog::notify(int id, int code) {
    auto it = d_->handlers.find(id);
    if (it != d_->handlers.end()) {
        // A copy: the handler may bind again while it runs.
        auto handler = it->second;
        TMessage msg{id, code};
        handler(msg);
        return;
    }
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL) && d_->modal) {
        CloseWindow(id);
    }
}

void TDialog::CloseWindow(int result) {
    if (!d_->window) {
        return;
    }
    if (d_->modal) {
        d_->window->done(result);
    } else {
        d_->window->close();
    }
}

bool TDialog::isCreated() const {
    return d_->created;
}
bool TDialog::isModal() const {
    return d_->modal;
}
QWidget* TDialog::widget() const {
    return d_->window.data();
}
QWidget* TDialog::clientWidget() const {
    return d_->client;
}
QMenuBar* TDialog::menuBar() const {
    return d_->menuBar;
}
const std::string& TDialog::resourceName() const {
    return d_->resourceName;
}
const TDialogTemplate& TDialog::dialogTemplate() const {
    return *d_->tmpl;
}
const TDialogUnits& TDialog::dialogUnits() const {
    return d_->units;
}

const char* TDialog::GetClassName() {
    return d_->tmpl->className ? d_->tmpl->className : "";
}

void TDialog::registerControl(TControl* control) {
    d_->controls.push_back(control);
    if (d_->created) {
        control->attach(controlWidget(control->Id()));
    }
}

void TDialog::unregisterControl(TControl* control) {
    auto& v = d_->controls;
    v.erase(std::remove(v.begin(), v.end(), control), v.end());
}

bool TDialog::hasControl(int id) const {
    for (const TControlTemplate& c : d_->tmpl->controls) {
        if (c.id == id && id != kNoId) {
            return true;
        }
    }
    return false;
}

QWidget* TDialog::controlWidget(int id) const {
    if (!hasControl(id)) {
        layerFailure("the dialog \"" + d_->resourceName + "\" has no control with id " +
                     std::to_string(id));
    }
    if (!d_->created) {
        layerFailure("control " + std::to_string(id) + " of the dialog \"" + d_->resourceName +
                     "\" was used before the dialog's window exists");
    }
    return d_->widgets.at(id);
}

namespace {

// Builds the widget of one control template as a child of client.
QWidget* buildControl(TDialog* dialog, const TControlTemplate& c, QWidget* client, bool custom) {
    const TCustomControlTable* table = custom ? customControlTable() : nullptr;
    const int id = c.id;
    auto clicked = [dialog, id] { dialog->notify(id, BN_CLICKED); };
    QWidget* w = nullptr;
    switch (c.kind) {
    case TControlKind::LeftText:
    case TControlKind::CentredText:
    case TControlKind::RightText: {
        auto* label = new QLabel(labelText(c.text), client);
        Qt::Alignment align = Qt::AlignTop;
        align |= c.kind == TControlKind::LeftText    ? Qt::AlignLeft
                 : c.kind == TControlKind::RightText ? Qt::AlignRight
                                                     : Qt::AlignHCenter;
        label->setAlignment(align);
        label->setWordWrap(true);
        w = label;
        break;
    }
    case TControlKind::PushButton:
    case TControlKind::DefPushButton: {
        auto* button = new QPushButton(toQt(c.text), client);
        button->setAutoDefault(false);
        button->setDefault(c.kind == TControlKind::DefPushButton);
        QObject::connect(button, &QPushButton::clicked, client, clicked);
        w = button;
        break;
    }
    case TControlKind::AutoCheckBox: {
        auto* box = new QCheckBox(toQt(c.text), client);
        QObject::connect(box, &QCheckBox::clicked, client, clicked);
        w = box;
        break;
    }
    case TControlKind::AutoRadioButton: {
        QAbstractButton* radio = nullptr;
        if (table && (c.style & kCustomLook)) {
            radio = qobject_cast<QAbstractButton*>(
                table->createControl("BorRadio", client, id, toQt(c.text).toUtf8().constData(), 0));
        }
        if (!radio) {
            radio = new QRadioButton(toQt(c.text), client);
        }
        // The dialog's button groups decide which radio buttons clear each
        // other; auto-exclusive stays on, so that accessibility tools still
        // see radio buttons.
        QObject::connect(radio, &QAbstractButton::clicked, client, clicked);
        w = radio;
        break;
    }
    case TControlKind::SortedListBox: {
        auto* view = new TListView(dialog, id, client);
        w = view;
        break;
    }
    case TControlKind::DropDownList:
    case TControlKind::SortedEditCombo: {
        auto* combo = new QComboBox(client);
        if (c.kind == TControlKind::SortedEditCombo) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // No completion: the field holds what the user typed.
            combo->setCompleter(nullptr);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, client,
                             [dialog, id] { dialog->notify(id, CBN_EDITCHANGE); });
        }
        QObject::connect(combo, &QComboBox::activated, client,
                         [dialog, id] { dialog->notify(id, CBN_SELCHANGE); });
        w = combo;
        break;
    }
    case TControlKind::Edit: {
        auto* edit = new TLineEdit(dialog, id, client);
        QObject::connect(edit, &QLineEdit::textChanged, client,
                         [dialog, id] { dialog->notify(id, EN_CHANGE); });
        w = edit;
        break;
    }
    case TControlKind::GroupBox:
        w = new QGroupBox(toQt(c.text), client);
        break;
    case TControlKind::ShadeFrame:
        if (table) {
            w = table->createControl("BorShade", client, id, "",
                                     (c.style & kShadeRaised) ? kBwccShadeRaised : 0u);
        }
        if (!w) {
            auto* frame = new QFrame(client);
            frame->setFrameStyle(QFrame::StyledPanel |
                                 ((c.style & kShadeRaised) ? QFrame::Raised : QFrame::Sunken));
            w = frame;
        }
        // A passive decoration behind the other controls.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
    case TControlKind::BitmapButton:
        if (table) {
            w = table->createControl("BorBtn", client, id, "", 0);
        }
        if (!w) {
            // A plain button that shows the picture edge to edge.
            auto* button = new QPushButton(client);
            const QPixmap picture = resourceBitmap(1000 + id);
            button->setIcon(QIcon(picture));
            button->setIconSize(picture.size());
            button->setFlat(true);
            button->setAutoDefault(false);
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
            button->setFixedSize(picture.isNull() ? QSize(64, 32) : picture.size());
            w = button;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QObject::connect(button, &QAbstractButton::clicked, client, clicked);
        }
        // The picture carries no text, so accessibility tools read the
        // template's text as its name.
        if (c.text && *c.text) {
            w->setAccessibleName(toQt(c.text));
        }
        break;
    }
    return w;
}

// A static text that its box cannot hold at the dialog's font gets a smaller
// font, so that no word of it is lost to a substitute font that runs wider
// than the template's.
void fitText(QLabel* label, const QRect& box) {
    QFont font = label->font();
    const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
    for (qreal size = font.pointSizeF(); size >= 6.0; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect need =
            QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 100000), flags, label->text());
        if (need.width() <= box.width() && need.height() <= box.height()) {
            break;
        }
    }
    if (font.pointSizeF() != label->font().pointSizeF()) {
        label->setFont(font);
    }
}

// Gives each run of controls from one kGroup control to the next its own
// exclusive group of radio buttons.
void groupRadioButtons(const std::vector<std::pair<const TControlTemplate*, QWidget*>>& built,
                       QWidget* client, std::vector<QButtonGroup*>& groups) {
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
}

} // namespace

void TDialog::Create() {
    if (d_->created) {
        return;
    }
    const TDialogTemplate& t = *d_->tmpl;
    QWidget* parentWidget = Parent() ? Parent()->widget() : nullptr;

    Qt::WindowFlags flags = parentWidget ? Qt::Dialog : Qt::Window;
    const bool titled = t.style & kTitleBar;
    if (titled) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (t.style & kSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (t.style & kMinimizeBox) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (t.style & kMaximizeBox) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    auto* window = new TDialogWindow(this, parentWidget, flags, !titled);
    d_->window = window;
    window->setObjectName(QString::fromStdString(d_->resourceName));
    // Panels without a title bar still carry a title, for the task switcher
    // and for accessibility tools.
    const QString caption = toQt(t.caption);
    window->setWindowTitle(caption.isEmpty() ? QString::fromStdString(d_->resourceName) : caption);
    window->setSizeGripEnabled(false);

    d_->font = dialogFont(t.fontName, t.fontSize);
    d_->units = TDialogUnits::fromFont(d_->font);
    window->setFont(d_->font);

    auto* layout = new QVBoxLayout(window);
    const int margin = titled ? 0 : kFrameMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    d_->client = new QWidget(window);
    d_->client->setObjectName(QStringLiteral("client"));
    layout->addWidget(d_->client);

    const bool customLook = customControlTable() != nullptr;
    if (customLook && t.className && std::string(t.className) == "bordlg") {
        customControlTable()->styleDialog(d_->client);
    }

    std::vector<std::pair<const TControlTemplate*, QWidget*>> built;
    QSize extent = d_->units.toPixels(0, 0, t.cx, t.cy).size();
    QWidget* firstTabStop = nullptr;
    for (const TControlTemplate& c : t.controls) {
        QWidget* w = buildControl(this, c, d_->client, customLook);
        QRect r = d_->units.toPixels(c.x, c.y, c.cx, c.cy);
        if (c.kind == TControlKind::BitmapButton) {
            // Picture buttons take the size of their picture.
            r.setSize(w->sizeHint().isValid() ? w->sizeHint() : w->size());
        } else if (c.kind == TControlKind::DropDownList ||
                   c.kind == TControlKind::SortedEditCombo) {
            // The template's height includes the dropped-down list.
            r.setHeight(w->sizeHint().height());
        }
        w->setGeometry(r);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            fitText(label, r);
        }
        extent = extent.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
        if (isPassive(c.kind)) {
            w->setFocusPolicy(Qt::NoFocus);
        } else if (!(c.style & kTabStop)) {
            w->setFocusPolicy(Qt::ClickFocus);
        } else if (!firstTabStop && !(c.style & (kDisabled | kHidden))) {
            firstTabStop = w;
        }
        if (c.style & kDisabled) {
            w->setEnabled(false);
        }
        if (c.style & kHidden) {
            w->hide();
        }
        if (c.id != kNoId) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            // Under an id shared by a frame and a button, the button acts.
            auto it = d_->widgets.find(c.id);
            if (it == d_->widgets.end() || (d_->passive.count(it->second) && !isPassive(c.kind))) {
                d_->widgets[c.id] = w;
            }
            d_->ids[w] = c.id;
            if (isPassive(c.kind)) {
                d_->passive.insert(w);
            }
        }
        built.emplace_back(&c, w);
    }
    // Frames stand behind the controls they hold.
    for (const auto& [c, w] : built) {
        if (c->kind == TControlKind::ShadeFrame || c->kind == TControlKind::GroupBox) {
            w->lower();
        }
    }
    groupRadioButtons(built, d_->client, d_->groups);
    d_->client->setFixedSize(extent);
    window->adjustSize();
    if (!(t.style & kSizingBorder)) {
        window->setFixedSize(window->sizeHint());
    }

    TWindowClass windowClass;
    GetWindowClass(windowClass);
    if (!windowClass.iconName.empty()) {
        window->setWindowIcon(resourceIcon(windowClass.iconName.c_str()));
    }

    d_->created = true;
    for (TControl* control : d_->controls) {
        control->attach(controlWidget(control->Id()));
    }
    if (firstTabStop) {
        firstTabStop->setFocus(Qt::OtherFocusReason);
    }

    // The place: the template's x, y from the parent's client origin; a
    // window without a parent is centred on the screen.
    if (parentWidget && Parent()->clientWidget()) {
        const QPoint origin = Parent()->clientWidget()->mapToGlobal(QPoint(0, 0));
        window->move(origin + QPoint(d_->units.toPixelsX(t.x), d_->units.toPixelsY(t.y)));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }

    SetupWindow();
}

void TDialog::Show() {
    Create();
    d_->window->show();
    d_->window->raise();
    d_->window->activateWindow();
}

void TDialog::AttachMenu(const char* menuName) {
    const TMenuTemplate* menu = findMenuTemplate(menuName ? menuName : "");
    if (!menu) {
        layerFailure(std::string("there is no menu template named \"") +
                     (menuName ? menuName : "") + "\"");
    }
    if (!d_->window) {
        layerFailure("the menu \"" + std::string(menuName) +
                     "\" was attached before the window exists");
    }
    delete d_->menuBar;
    auto* bar = new QMenuBar(d_->window);
    bar->setObjectName(QStringLiteral("menuBar"));
    for (const TPopupTemplate& popup : menu->popups) {
        // Menus marked to stand at the right end follow the others: Qt's
        // menu bars keep one row in order on every desktop style.
        QMenuBar* into = bar;
        QMenu* m = into->addMenu(toQt(popup.text));
        for (const TMenuItemTemplate& item : popup.items) {
            if (!item.text) {
                m->addSeparator();
                continue;
            }
            QAction* action = m->addAction(toQt(item.text));
            action->setData(item.id);
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, d_->window,
                             [this, id] { notify(id, BN_CLICKED); });
        }
    }
    d_->menuBar = bar;
    auto* layout = static_cast<QVBoxLayout*>(d_->window->layout());
    layout->setMenuBar(bar);
    const bool sizing = d_->tmpl->style & kSizingBorder;
    d_->window->setMinimumSize(0, 0);
    d_->window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    d_->window->adjustSize();
    if (!sizing) {
        d_->window->setFixedSize(d_->window->sizeHint());
    }
}

void TDialog::keyCommand(bool escape) {
    if (escape) {
        if (hasControl(IDCANCEL)) {
            notify(IDCANCEL, BN_CLICKED);
        }
        return;
    }
    // Enter: the focused push button, else the default button, else OK.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isPushButton(focus) && d_->ids.count(focus)) {
        if (focus->isEnabled()) {
            notify(d_->ids.at(focus), BN_CLICKED);
        }
        return;
    }
    const int id = d_->defaultId;
    if (hasControl(id) && !d_->widgets.at(id)->isEnabled()) {
        return;
    }
    notify(id, BN_CLICKED);
}

void TDialog::closeRequested() {
    // The one place a close request of the window system becomes result 2.
    if (d_->modal) {
        CloseWindow(IDCANCEL);
    }
}

int ExecDialog(TDialog* dialog) {
    dialog->Create();
    dialog->d_->modal = true;
    TDialogWindow* window = dialog->d_->window;
    window->setWindowModality(Qt::ApplicationModal);
    TModalRun run;
    run.kind = TModalKind::Panel;
    run.window = window;
    run.dialog = dialog;
    run.name = dialog->resourceName();
    const int result = runModal(window, run);
    dialog->d_->modal = false;
    delete dialog;
    return result;
}

// The dialog's window.

TDialogWindow::TDialogWindow(TDialog* dialog, QWidget* parent, Qt::WindowFlags flags, bool framed)
    : QDialog(parent, flags), dialog_(dialog), framed_(framed) {}

void TDialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        dialog_->keyCommand(false);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        dialog_->keyCommand(true);
        return;
    }
    // Not QDialog's handler: it would end the dialog on Escape.
    QWidget::keyPressEvent(event);
}

void TDialogWindow::closeEvent(QCloseEvent* event) {
    if (dialog_->isModal()) {
        event->ignore();
        dialog_->closeRequested();
        return;
    }
    event->accept();
    if (onClosed) {
        onClosed();
    }
}

void TDialogWindow::reject() {
    // Every way Qt has of rejecting a dialog is a close request.
    if (dialog_->isModal()) {
        dialog_->closeRequested();
    } else {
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
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    painter.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}
