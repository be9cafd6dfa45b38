#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tarvel {

// One entry of a menu the status item shows, as a plain value so that menus can be built
// and tested without widgets (Qt Core only). `title` uses Qt's mnemonic form: callers escape a
// literal
// "&" as "&&".
struct StatusMenuItem {
    enum class Kind { Action, Separator, Submenu };

    Kind kind = Kind::Action;
    QString title;
    std::optional<QKeyCombination> shortcut; // shown next to the title
    bool checkable = false; // shows a check mark when checked, room for one when not
    bool checked = false;
    bool enabled = true;
    QList<StatusMenuItem> children; // for Kind::Submenu
    std::function<void()> action;   // for Kind::Action

    [[nodiscard]] static StatusMenuItem command(QString title, std::function<void()> action,
                                                std::optional<QKeyCombination> shortcut = {}) {
        StatusMenuItem item;
        item.title = std::move(title);
        item.action = std::move(action);
        item.shortcut = std::move(shortcut);
        return item;
    }
    // An item of a group of which one is chosen.
    [[nodiscard]] static StatusMenuItem choice(QString title, bool checked,
                                               std::function<void()> action) {
        StatusMenuItem item = command(std::move(title), std::move(action));
        item.checkable = true;
        item.checked = checked;
        return item;
    }
    [[nodiscard]] static StatusMenuItem submenu(QString title, QList<StatusMenuItem> children) {
        StatusMenuItem item;
        item.kind = Kind::Submenu;
        item.title = std::move(title);
        item.children = std::move(children);
        return item;
    }
    [[nodiscard]] static StatusMenuItem separator() {
        StatusMenuItem item;
        item.kind = Kind::Separator;
        return item;
    }
};

using StatusMenu = QList<StatusMenuItem>;

} // namespace tarvel
