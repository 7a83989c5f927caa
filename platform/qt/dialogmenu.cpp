// Menu bars from menu templates.
#include "platform/qt/dialogmenu.h"

#include "platform/qt/dialogtemplate.h"
#include "platform/qt/qttext.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Turns a menu template into a QMenuBar and later replaces a run of items inside one of its menus.
// Each item's action holds its command id as data, by which setMenuList finds the item to insert
// before. Triggering an action passes the id to command, with window as the connection's context,
// so nothing is called once window is destroyed. The bar must be built before setMenuList can find
// its place; the items that adds are tagged with the id they stand before, and the next call for
// that id removes them by the tag.
void addItem(QMenu* menu, const TMenuItemTemplate& item, QWidget* window,
             const std::function<void(int id)>& command) {
    if (!item.text) {
        menu->addSeparator();
        return;
    }
    QAction* action = menu->addAction(toQt(item.text));
    action->setData(item.id);
    if (item.shortcut) {
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    }
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, window, [command, id] { command(id); });
}

} // namespace

QMenuBar* buildMenuBar(const TMenuTemplate& menu, QWidget* window,
                       const std::function<void(int id)>& command) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    // Menus marked to stand at the right end follow the others: Qt's menu
    // bars keep one row in order on every desktop style.
    for (const TPopupTemplate& popup : menu.popups) {
        QMenu* m = bar->addMenu(toQt(popup.text));
        for (const TMenuItemTemplate& item : popup.items) {
            addItem(m, item, window, command);
        }
    }
    return bar;
}

namespace {

// What marks the items of a list, so that the next list replaces them.
constexpr const char* kListProperty = "tourbookMenuList";

QAction* findItem(QMenuBar* bar, int id, QMenu** in) {
    for (QAction* popup : bar->actions()) {
        QMenu* menu = popup->menu();
        if (!menu) {
            continue;
        }
        for (QAction* item : menu->actions()) {
            // A separator has no data, which would read as id 0, so it is ruled out by kind first.
            if (!item->isSeparator() && item->data().toInt() == id) {
                *in = menu;
                return item;
            }
        }
    }
    return nullptr;
}

} // namespace

void setMenuList(QMenuBar* bar, int beforeId, int firstId, const std::vector<std::string>& texts,
                 QWidget* window, const std::function<void(int id)>& command) {
    QMenu* menu = nullptr;
    QAction* before = bar ? findItem(bar, beforeId, &menu) : nullptr;
    if (!before) {
        return;
    }
    // actions() returns a list of its own, so the menu can lose items while the loop runs.
    for (QAction* item : menu->actions()) {
        if (item->property(kListProperty).toInt() == beforeId) {
            menu->removeAction(item);
            delete item;
        }
    }
    // The old list is already gone here, so empty texts clear it.
    if (texts.empty()) {
        return;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const int id = firstId + static_cast<int>(i);
        auto* action = new QAction(toQt(texts[i]), menu);
        action->setData(id);
        action->setProperty(kListProperty, beforeId);
        QObject::connect(action, &QAction::triggered, window, [command, id] { command(id); });
        // Inserting before the same item keeps the order: two texts with firstId 100 become 100,
        // 101, then before.
        menu->insertAction(before, action);
    }
    QAction* separator = menu->insertSeparator(before);
    // The separator is tagged too, so it leaves with its list.
    separator->setProperty(kListProperty, beforeId);
}
