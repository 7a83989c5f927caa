// The names and roles that accessibility tools read.
#include "platform/qt/accessibility.h"

#include "platform/qt/dialogtemplate.h"
#include "platform/qt/qttext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace {

// The dynamic property that gives a widget its role.
constexpr const char* kRoleProperty = "tourbookAccessibleRole";

// Controls that show no text of their own, so that a reader knows them only
// by a name given to them.
bool showsNoText(TControlKind kind) {
    switch (kind) {
    case TControlKind::SortedListBox:
    case TControlKind::DropDownList:
    case TControlKind::SortedEditCombo:
    case TControlKind::Edit:
    case TControlKind::Table:
    case TControlKind::ProgressBar:
        return true;
    default:
        return false;
    }
}

bool isLabel(TControlKind kind) {
    return kind == TControlKind::LeftText || kind == TControlKind::CentredText ||
           kind == TControlKind::RightText;
}

// Widgets marked with a role get an interface of that role; every other
// widget keeps Qt's own.
QAccessibleInterface* markedRole(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

void markRole(QWidget* widget, QAccessible::Role role) {
    // Installed once, before any marked widget is asked for; the factories
    // installed last are asked first, so this one comes before Qt's.
    static const bool installed = [] {
        QAccessible::installFactory(markedRole);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    // An interface made when the widget was created has Qt's role; it goes,
    // so that the next question makes one of the marked role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
        if (made->role() != role) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
}

} // namespace

QString nameFromLabel(const char* windowsText) {
    QString name = labelText(windowsText).simplified();
    while (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

void nameControls(const TBuiltControls& built) {
    // The text of the last static text that has named no control yet.
    QString pending;
    QLabel* label = nullptr;
    for (const auto& [c, w] : built) {
        if (isLabel(c->kind)) {
            pending = nameFromLabel(c->text);
            label = qobject_cast<QLabel*>(w);
            continue;
        }
        if (!w) {
            continue;
        }
        if (c->accessibleName) {
            w->setAccessibleName(toQt(c->accessibleName));
            pending.clear();
            continue;
        }
        if (!showsNoText(c->kind)) {
            continue;
        }
        if (w->accessibleName().isEmpty() && !pending.isEmpty()) {
            w->setAccessibleName(pending);
            // Also the relation "labelled by", which readers follow where a
            // control's name is its value (a drop-down list's choice).
            if (label) {
                label->setBuddy(w);
            }
        }
        pending.clear();
        label = nullptr;
    }
}

void markAsPicture(QWidget* widget) {
    markRole(widget, QAccessible::Graphic);
}

void markAsMainWindow(QWidget* window) {
    markRole(window, QAccessible::Window);
}
