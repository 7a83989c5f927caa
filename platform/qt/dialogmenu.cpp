// Menu bars from menu templates.
#include "platform/qt/dialogmenu.h"

#include "platform/qt/dialogtemplate.h"
#include "platform/qt/qttext.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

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
