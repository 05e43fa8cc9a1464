/*
 * Serves the top-level actions of a QMenu over the dbusmenu protocol, so a host can draw the menu
 * and send clicks back. Each item's id is its position in menu_->actions() counted from 1, and 0
 * is the menu itself. The layout, group and single-property methods all get their data from
 * properties(), and the two event methods both go through activate(). The event filter on the menu
 * raises revision_ and emits LayoutUpdated when actions are added, changed or removed, so the host
 * reads the layout again.
 */
#include "shells/qt/tray/DBusMenu.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace {
// Qt marks a mnemonic with "&" and writes a literal one as "&&"; dbusmenu uses "_" and "__".
QString dbusLabel(const QString& text) {
    // Example: "Save && E&xit_log" becomes "Save & E_xit__log". A lone "&", even a trailing one,
    // becomes "_".
    QString label;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else if (text.at(i) != QLatin1Char('&')) {
            label += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            // The pre-increment uses up the second "&", so the next pass does not read it as a
            // mnemonic.
            label += text.at(++i);
        } else {
            label += QLatin1Char('_');
        }
    }
    return label;
}
}  // namespace

DBusMenu::DBusMenu(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {
    menu->installEventFilter(this);
}

QString DBusMenu::textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

QAction* DBusMenu::action(int id) const {
    // A null menu_ means the QPointer's menu was destroyed. An id of 0 or below never names an
    // action.
    if (!menu_ || id < 1) return nullptr;
    const auto items = menu_->actions();
    // Example: id 3 is actions().at(2). An id past the end gives null.
    return id <= items.size() ? items.at(id - 1) : nullptr;
}

QVariantMap DBusMenu::properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* item = action(id)) {
        if (item->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), dbusLabel(item->text()));
        }
        // Defaults are left out, as the protocol asks.
        if (!item->isEnabled()) all.insert(QStringLiteral("enabled"), false);
        if (!item->isVisible()) all.insert(QStringLiteral("visible"), false);
    }
    // An empty name list returns every property. Otherwise only names present in the map are
    // returned, so a property left out as a default is missing from the result, not false.
    if (names.isEmpty()) return all;
    QVariantMap asked;
    for (const QString& name : names) {
        if (all.contains(name)) asked.insert(name, all.value(name));
    }
    return asked;
}

uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         DBusMenuLayout& layout) {
    // Clearing the out-parameter first keeps children from an earlier call out of the reply.
    layout = {};
    layout.id = parentId;
    layout.properties = properties(parentId, propertyNames);
    // Only the root has children, each with empty children of its own, so any nonzero depth,
    // including -1, gives one flat level. A nonzero parentId returns just that node.
    if (parentId == 0 && recursionDepth != 0 && menu_) {
        for (int id = 1; id <= menu_->actions().size(); ++id) {
            layout.children.append({id, properties(id, propertyNames), {}});
        }
    }
    return revision_;
}

QList<DBusMenuItem> DBusMenu::GetGroupProperties(const QList<int>& ids,
                                                 const QStringList& propertyNames) {
    QList<DBusMenuItem> items;
    for (const int id : ids) {
        // Unknown ids are left out of the reply instead of failing the call.
        if (id == 0 || action(id)) items.append({id, properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    // An absent property comes back as an empty QVariant.
    return QDBusVariant(properties(id, {name}).value(name));
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    activate(id, eventId);
}

QList<int> DBusMenu::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (!activate(event.id, event.eventId)) unknown.append(event.id);
    }
    return unknown;
}

// After the reply: what a chosen item does may take a while, and the host waits for the answer.
bool DBusMenu::activate(int id, const QString& eventId) {
    QAction* item = action(id);
    // Id 0 counts as known, though an event on it does nothing.
    if (id != 0 && !item) return false;
    if (item && eventId == QLatin1String("clicked") && item->isEnabled() && !item->isSeparator()) {
        // The action is the timer's context, so if the action is destroyed before the timer fires,
        // the trigger is dropped.
        QTimer::singleShot(0, item, [item] { item->trigger(); });
    }
    return true;
}

bool DBusMenu::AboutToShow(int) { return false; }

QList<int> DBusMenu::AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
    idErrors.clear();
    return {};
}

bool DBusMenu::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == menu_ && (type == QEvent::ActionAdded || type == QEvent::ActionChanged ||
                             type == QEvent::ActionRemoved)) {
        // The pre-increment makes the first update revision 2. The event still passes on to the
        // base filter, so the menu handles it too.
        emit LayoutUpdated(++revision_, 0);
    }
    return QObject::eventFilter(watched, event);
}
