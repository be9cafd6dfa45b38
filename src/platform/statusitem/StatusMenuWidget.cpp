/*
 * Turns a StatusMenu value into a live QMenu by walking the list recursively, with a nested QMenu
 * for each submenu entry.
 */
#include "platform/statusitem/StatusMenuWidget.h"

#include <QKeySequence>
#include <QMenu>

namespace tarvel {
namespace {

void addItems(QMenu *menu, const StatusMenu &items) {
    for (const StatusMenuItem &item : items) {
        switch (item.kind) {
        case StatusMenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case StatusMenuItem::Kind::Submenu:
            addItems(menu->addMenu(item.title), item.children);
            break;
        case StatusMenuItem::Kind::Action: {
            QAction *action = menu->addAction(item.title);
            if (item.shortcut) action->setShortcut(QKeySequence(*item.shortcut));
            action->setEnabled(item.enabled);
            // An action shows as checked only if it is checkable, so checked alone is enough to
            // make it so.
            action->setCheckable(item.checkable || item.checked);
            action->setChecked(item.checked);
            if (item.action) QObject::connect(action, &QAction::triggered, menu, item.action);
            break;
        }
        }
    }
}

} // namespace

QMenu *makeStatusMenuWidget(const StatusMenu &items, QWidget *parent) {
    auto *menu = new QMenu(parent);
    // Submenus are children of this menu and go with it; one never shown never closes, so without
    // a parent its caller must delete it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addItems(menu, items);
    return menu;
}

} // namespace tarvel
