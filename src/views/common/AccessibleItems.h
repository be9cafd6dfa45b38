#pragma once

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace tarvel {

// What assistive technology reads of one painted piece of a view: a row, a day, a button.
struct AccessibleItem {
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    QString description;
    QRect rect; // in the view's own coordinates
    QAccessible::State state;
    // What a click on it does; none for an item nothing happens to. A check box toggles.
    std::function<void()> activate;
};

// A view that paints its own items instead of holding a widget each offers them to
// assistive technology through this. They are asked for only while a client reads the
// tree, so a view pays nothing for them otherwise.
class AccessibleItemSource {
public:
    virtual ~AccessibleItemSource() = default;

    [[nodiscard]] virtual QAccessible::Role accessibleRole() const { return QAccessible::Grouping; }
    // In reading order.
    [[nodiscard]] virtual QList<AccessibleItem> accessibleItems() const = 0;
    // Whether the view's child widgets (a text field) come before its painted items; a
    // scroll area's viewport and bars are none of the reader's business.
    [[nodiscard]] virtual bool accessibleKeepsWidgets() const { return false; }

    // A table's shape: its first rows × columns items fill it row by row; the items after
    // them (a button under a table) are plain children. No columns: not a table.
    [[nodiscard]] virtual int accessibleColumns() const { return 0; }
    [[nodiscard]] virtual int accessibleRows() const { return 0; }
    [[nodiscard]] virtual QList<AccessibleItem> accessibleColumnHeaders() const { return {}; }
};

namespace accessibility {

// Installs the factory that gives each item source its accessible interface. Once, before
// the first window shows.
void install();

// The painted item at `index` of `view` took the keyboard focus (the selection moved to it): the
// events that make a screen reader read it. Nothing is sent while no client listens.
void focusMoved(QWidget *view, int index);

// The name of the item at `index` changed (a toast came or went).
void nameChanged(QWidget *view, int index);

} // namespace accessibility

} // namespace tarvel
