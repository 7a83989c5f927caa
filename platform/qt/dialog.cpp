// Dialogs built from templates: making the window and its controls from the
// template, the binding of handlers to ids and the lookup of controls by id.
// The widgets of each control kind, the geometry and focus rules, the menu,
// the window and the keyboard rules have files of their own.
#include "platform/qt/dialog.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/control.h"
#include "platform/qt/controlfactory.h"
#include "platform/qt/customcontrolsinternal.h"
#include "platform/qt/dialogfocus.h"
#include "platform/qt/dialoggeometry.h"
#include "platform/qt/dialogmenu.h"
#include "platform/qt/dialogrun.h"
#include "platform/qt/dialogstate.h"
#include "platform/qt/dialogtemplate.h"
#include "platform/qt/qttext.h"
#include "platform/qt/resourceimages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

namespace {

// The comparison is exact, case included. A template may have no class name, and std::string must
// not be built from null, so the pointer is tested first.
bool isCustomDialogClass(const TDialogTemplate& t) {
    return t.className && std::string(t.className) == "bordlg";
}

// Makes the window, its client area and the dialog's font and units.
TDialogWindow* makeWindow(TDialog* dialog, TDialogState& d, QWidget* parentWidget) {
    const TDialogTemplate& t = *d.tmpl;
    auto* window = new TDialogWindow(dialog, t, parentWidget);
    d.window = window;
    d.client = window->client();
    window->setObjectName(QString::fromStdString(d.resourceName));
    // Panels without a title bar still carry a title, for the task switcher
    // and for accessibility tools.
    const QString caption = toQt(t.caption);
    // A caption given to SetCaption before the window existed wins over the template's. What
    // counts is that one was set, so an empty one is used too.
    if (d.caption) {
        window->setWindowTitle(toQt(*d.caption));
    } else {
        window->setWindowTitle(caption.isEmpty() ? QString::fromStdString(d.resourceName)
                                                 : caption);
    }
    // A window of its own with the buttons of an application's window is
    // the program's main window, not a dialog.
    if (!parentWidget && (t.style & kMaximizeBox)) {
        markAsMainWindow(window);
    }
    // The units are measured from this font, and buildControls places everything in those units,
    // so both must be set before it runs.
    d.font = dialogFont(t.fontName, t.fontSize);
    d.units = TDialogUnits::fromFont(d.font);
    window->setFont(d.font);
    const TCustomControlTable* table = customControlTable();
    if (table && isCustomDialogClass(t)) {
        table->styleDialog(d.client);
    }
    return window;
}

// A control with kNoId is still built and placed, but gets no object name and cannot be looked up.
// Id 101 gives the object name "control101". The passive flag lets the map prefer an active
// control under a shared id.
void registerWidget(TDialogState& d, const TControlTemplate& c, QWidget* w) {
    if (c.id == kNoId) {
        return;
    }
    w->setObjectName(QStringLiteral("control%1").arg(c.id));
    d.widgets.add(c.id, w, isPassive(c.kind));
}

// Builds, places and registers every control of the template in order;
// returns the control that has the focus when the dialog opens, or null.
QWidget* buildControls(TDialog* dialog, TDialogState& d) {
    const TCustomControlTable* table = customControlTable();
    TBuiltControls built;
    // Starts from the template's own client size and only grows, so a control that reaches past
    // that size still fits in the client area.
    QSize extent = clientExtent(*d.tmpl, d.units);
    QWidget* firstFocus = nullptr;
    for (const TControlTemplate& c : d.tmpl->controls) {
        QWidget* w = buildControl(dialog, c, d.client, table);
        const QRect r = placeControl(c, w, d.units);
        // QRect::right() is x + width - 1, hence the + 1: a control at x 10 with width 50 has
        // right() 59 and needs an extent of 60.
        extent = extent.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
        applyControlStyle(c, w);
        if (!firstFocus && takesFirstFocus(c)) {
            firstFocus = w;
        }
        registerWidget(d, c, w);
        built.emplace_back(&c, w);
    }
    // Stacking, naming and grouping each work on the whole list, so they wait until every control
    // is built.
    lowerFrames(built);
    nameControls(built);
    d.groups = groupRadioButtons(built, d.client);
    d.client->setFixedSize(extent);
    return firstFocus;
}

} // namespace

// Only finds the template and works out the default button; no window is made until Create. A null
// name is looked up as an empty one. layerFailure ends the program, so the template pointer is
// never null afterwards.
TDialog::TDialog(TWindow* parent, const char* resourceName)
    : TWindow(parent), d_(std::make_unique<TDialogState>()) {
    d_->resourceName = resourceName ? resourceName : "";
    d_->tmpl = findDialogTemplate(d_->resourceName);
    if (!d_->tmpl) {
        layerFailure("there is no dialog template named \"" + d_->resourceName + "\"");
    }
    d_->defaultId = defaultButtonId(*d_->tmpl);
}

TDialog::~TDialog() {
    // Control objects still registered here outlive the dialog, so their pointers to it and to its
    // widgets are cleared before the window is deleted.
    for (TControl* control : d_->controls) {
        control->parent_ = nullptr;
        control->widget_ = nullptr;
    }
    delete d_->window.data();
}

// The id is not checked against the template, so menu commands can be bound too, and binding works
// before the window exists.
void TDialog::bindHandler(int id, std::function<void(TMessage&)> handler) {
    d_->handlers[id] = std::move(handler);
}

// A bound handler takes every code sent under its id, even one it ignores. So once IDOK has a
// handler, a click on it no longer closes a modal dialog by itself; the handler must call
// CloseWindow.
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
    // Only the modal path carries result on; a modeless window is just asked to close, and result
    // is dropped.
    if (d_->modal) {
        d_->window->done(result);
    } else {
        d_->window->close();
    }
}

void TDialog::SetCaption(const std::string& caption) {
    d_->caption = caption;
    if (d_->window) {
        d_->window->setWindowTitle(toQt(caption));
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

// A control object made before Create waits in the list and is attached there; one made later is
// attached at once.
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

// Searches the template, not the widgets, so it also answers before Create. Controls without an id
// carry kNoId, which therefore never counts as a match.
bool TDialog::hasControl(int id) const {
    return id != kNoId && std::any_of(d_->tmpl->controls.begin(), d_->tmpl->controls.end(),
                                      [id](const TControlTemplate& c) { return c.id == id; });
}

// An id missing from the template is reported first, even when the window does not exist yet.
// Where a passive and an active control share the id, the active one is returned.
QWidget* TDialog::controlWidget(int id) const {
    if (!hasControl(id)) {
        layerFailure("the dialog \"" + d_->resourceName + "\" has no control with id " +
                     std::to_string(id));
    }
    if (!d_->created) {
        layerFailure("control " + std::to_string(id) + " of the dialog \"" + d_->resourceName +
                     "\" was used before the dialog's window exists");
    }
    return d_->widgets.find(id);
}

void TDialog::Create() {
    if (d_->created) {
        return;
    }
    // Stays null when there is no parent or the parent has no window yet; makeWindow then treats
    // this as a window of its own.
    QWidget* parentWidget = Parent() ? Parent()->widget() : nullptr;
    TDialogWindow* window = makeWindow(this, *d_, parentWidget);
    QWidget* firstFocus = buildControls(this, *d_);
    window->fitToContents(d_->tmpl->style & kSizingBorder);

    TWindowClass windowClass;
    GetWindowClass(windowClass);
    if (!windowClass.iconName.empty()) {
        window->setWindowIcon(resourceIcon(windowClass.iconName.c_str()));
    }

    // Must be set before the loop, because controlWidget aborts while it is false. It also makes a
    // call of Create from within SetupWindow return at once.
    d_->created = true;
    for (TControl* control : d_->controls) {
        control->attach(controlWidget(control->Id()));
    }
    if (firstFocus) {
        firstFocus->setFocus(Qt::OtherFocusReason);
    }
    // Placed after fitToContents, when the window has its size, and before SetupWindow, which may
    // call addLineBelow and so place it again.
    placeWindow(window, *d_->tmpl, d_->units, parentWidget ? Parent()->clientWidget() : nullptr);
    SetupWindow();
}

namespace {

// Lets a dialog's shortcut win over the focused control: the control's
// claim on the keys (its shortcut override) is refused for them.
class TShortcutClaim : public QObject {
  public:
    TShortcutClaim(QWidget* window, QKeySequence keys)
        : QObject(window), window_(window), keys_(std::move(keys)) {
        // The filter sits on the application because any widget of the window may hold the focus.
        // As a child of the window, this object goes away with it, and Qt then drops the filter.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event to the focused widget before it tries shortcuts; a widget that
        // accepts it gets the keys as ordinary input instead.
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != window_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // One event holds one combination, so only a shortcut of a single combination matches
        // exactly.
        if (pressed.matches(keys_) != QKeySequence::ExactMatch)
            return false;
        // Ignoring the event leaves the keys unclaimed, and returning true keeps it from the
        // widget, which could otherwise accept it. Both are needed for the shortcut to fire.
        event->ignore();
        return true;
    }

  private:
    QWidget* window_;
    QKeySequence keys_;
};

} // namespace

void TDialog::addShortcut(const char* keys, std::function<void()> handler) {
    if (!d_->window)
        layerFailure(std::string("the shortcut ") + keys + " was bound before the window exists");
    const QKeySequence sequence(QString::fromLatin1(keys));
    auto* shortcut = new QShortcut(sequence, d_->window.data());
    shortcut->setContext(Qt::WindowShortcut);
    // The shortcut is also the connection's context, and it belongs to the window, so the handler
    // cannot be called through it once the window is gone.
    QObject::connect(shortcut, &QShortcut::activated, shortcut, std::move(handler));
    new TShortcutClaim(d_->window.data(), sequence);
}

void TDialog::Show() {
    // Does nothing for a window already created, so SetupWindow is not run again when Show is
    // called twice.
    Create();
    d_->window->show();
    d_->window->raise();
    d_->window->activateWindow();
}

void TDialog::AttachMenu(const char* menuName) {
    const std::string name = menuName ? menuName : "";
    const TMenuTemplate* menu = findMenuTemplate(name);
    if (!menu) {
        layerFailure("there is no menu template named \"" + name + "\"");
    }
    if (!d_->window) {
        layerFailure("the menu \"" + name + "\" was attached before the window exists");
    }
    // An earlier menu bar is replaced, not added to; on the first call the pointer is null and
    // delete does nothing.
    delete d_->menuBar;
    // Menu commands arrive as BN_CLICKED through notify, so a handler bound with onClick serves a
    // button and a menu item of the same id alike.
    d_->menuBar = buildMenuBar(*menu, d_->window, [this](int id) { notify(id, BN_CLICKED); });
    d_->window->setMenuBar(d_->menuBar, d_->tmpl->style & kSizingBorder);
}

void TDialog::SetMenuList(int beforeId, int firstId, const std::vector<std::string>& texts) {
    setMenuList(d_->menuBar, beforeId, firstId, texts, d_->window,
                [this](int id) { notify(id, BN_CLICKED); });
}

TTextLine TDialog::addLineBelow(const std::string& name) {
    if (!d_->created) {
        layerFailure("a line was added to the dialog \"" + d_->resourceName +
                     "\" before its window exists");
    }
    QWidget* client = d_->client;
    const QSize before = client->size();
    // The line's margins are those of the template's outer controls.
    const int margin = d_->units.toPixelsX(4);
    const int height = QFontMetrics(d_->font).height() + d_->units.toPixelsY(2);
    auto* line = new QLabel(client);
    line->setObjectName(QString::fromStdString(name));
    line->setFont(d_->font);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The line starts at the old bottom edge. With a client of 400 by 200, a margin of 6 and a
    // height of 18, it lies at (6, 200), 388 wide, and the client becomes 218 high, where the next
    // line starts.
    line->setGeometry(margin, before.height(), before.width() - 2 * margin, height);
    // Qt does not show a child added to a window that is already visible, so the line is shown
    // explicitly.
    line->show();
    client->setFixedSize(before.width(), before.height() + height);
    d_->window->refit(d_->tmpl->style & kSizingBorder);
    // A window not shown yet is placed again, so that the taller window
    // still lies inside the screen.
    if (!d_->window->isVisible()) {
        placeWindow(d_->window, *d_->tmpl, d_->units,
                    Parent() ? Parent()->clientWidget() : nullptr);
    }
    return TTextLine(line);
}

// The key goes through notify like a real click, so bound handlers and the default of commands 1
// and 2 apply. kNoId means that the key has no command.
void TDialog::keyCommand(bool escape) {
    const int id = escape ? escapeCommand(*this)
                          : enterCommand(d_->widgets, QApplication::focusWidget(), d_->defaultId);
    if (id != kNoId) {
        notify(id, BN_CLICKED);
    }
}

// Goes past notify, so a handler bound to IDCANCEL does not run here, although it does for the
// Escape key.
void TDialog::closeRequested() {
    // The one place a close request of the window system becomes result 2.
    if (d_->modal) {
        CloseWindow(IDCANCEL);
    }
}
