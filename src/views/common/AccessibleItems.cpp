/*
 * Presents what a view shows as separate accessible children, although these are no widgets. The
 * factory set by install wraps a view that is also an AccessibleItemSource in a SourceAccessible,
 * which caches the source's items until the next paint, resize or notification. It makes an
 * ItemAccessible for an index on request and keeps its id; that object holds just owner, kind and
 * index, and looks its item up when asked. Views report changes through focusMoved and
 * nameChanged, which drop the cache before they send events.
 */
#include "views/common/AccessibleItems.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarvel {

namespace {

class SourceAccessible;

// Interfaces alive now, by view, so events for a view nobody has asked about cost a look-up.
QHash<const QWidget *, SourceAccessible *> &alive() {
    static QHash<const QWidget *, SourceAccessible *> views;
    return views;
}

// Drops the cached items whenever the view paints: every change of what it shows goes
// through a repaint, so the cache never outlives the picture.
class PaintWatch final : public QObject {
public:
    // As a child of the view the watch dies with it at the latest. A scroll area shows its
    // contents in the viewport, a widget with paint events of its own, so both are watched.
    PaintWatch(QWidget *view, std::function<void()> changed)
        : QObject(view)
        , m_changed(std::move(changed)) {
        view->installEventFilter(this);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
            area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Resize) m_changed();
        // False lets the event travel on to the view; the filter only listens.
        return false;
    }

private:
    std::function<void()> m_changed;
};

// Stands for a position, not for a fixed item: when the source's list changes, the same object
// speaks for whatever is at that index now, and it is invalid while the list is too short.
class ItemAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTableCellInterface {
public:
    enum class Kind { item, columnHeader };

    ItemAccessible(SourceAccessible *owner, Kind kind, int index)
        : m_owner(owner)
        , m_kind(kind)
        , m_index(index) {}

    // For the owner's destructor. From then on item finds nothing, and the methods answer with
    // empty values instead of reaching for the owner.
    void detach() { m_owner = nullptr; }

    bool isValid() const override;
    // No QObject stands behind an item, so Qt knows it by the id from its registration.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // actions
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // table cell
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    [[nodiscard]] std::optional<AccessibleItem> item() const;
    [[nodiscard]] bool isCell() const;

    SourceAccessible *m_owner;
    Kind m_kind;
    int m_index;
};

// Serves one view and manages its item interfaces through their ids. Child numbers count the
// view's own widgets first, if it keeps any, and then the items.
class SourceAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    SourceAccessible(QWidget *view, AccessibleItemSource *source)
        : QAccessibleWidget(view)
        , m_source(source) {
        alive().insert(view, this);
        m_watch = new PaintWatch(view, [this] { m_items.reset(); });
    }

    ~SourceAccessible() override {
        // Here m_view is just a key, copied at construction; the widget behind it may already be
        // gone.
        alive().remove(m_view);
        // Null if the view has already deleted its child. Otherwise the watch must go now, because
        // its callback captures this.
        delete m_watch.data();
        for (auto *ids : {&m_children, &m_headers}) {
            // itemInterface registered these by hand, so they must be removed by hand as well.
            for (QAccessible::Id id : std::as_const(*ids)) {
                if (auto *item =
                        static_cast<ItemAccessible *>(QAccessible::accessibleInterface(id)))
                    item->detach();
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    // Asks the source once, then answers from the cache until it is reset. The reference points
    // into that cache, so do not keep it across anything that may invalidate it.
    [[nodiscard]] const QList<AccessibleItem> &items() const {
        if (!m_items) m_items = m_source->accessibleItems();
        return *m_items;
    }
    // Not cached: each call asks the source again.
    [[nodiscard]] QList<AccessibleItem> headers() const {
        return m_source->accessibleColumnHeaders();
    }
    [[nodiscard]] int columns() const { return m_source->accessibleColumns(); }
    [[nodiscard]] QWidget *view() const { return m_view; }
    void invalidate() { m_items.reset(); }

    // Gives the same object for the same index each time, so a client's handle stays good and
    // indexOfChild can compare pointers. Items and headers are numbered separately.
    QAccessibleInterface *itemInterface(ItemAccessible::Kind kind, int index) const {
        auto &ids = kind == ItemAccessible::Kind::item ? m_children : m_headers;
        if (auto found = ids.constFind(index); found != ids.cend())
            return QAccessible::accessibleInterface(*found);
        auto *made = new ItemAccessible(const_cast<SourceAccessible *>(this), kind, index);
        // Registration hands the object to Qt's cache, which keeps it until the destructor deletes
        // it by this id.
        ids.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    QAccessible::Role role() const override { return m_source->accessibleRole(); }

    // The view's own widgets, where it keeps them, come first.
    [[nodiscard]] int widgetCount() const {
        return m_source->accessibleKeepsWidgets() ? QAccessibleWidget::childCount() : 0;
    }

    int childCount() const override { return widgetCount() + int(items().size()); }
    QAccessibleInterface *child(int index) const override {
        const int widgets = widgetCount();
        // With 2 widgets and 5 items, child 1 is a widget, child 3 is item 1 and child 7 is none.
        if (index < widgets) return index < 0 ? nullptr : QAccessibleWidget::child(index);
        if (index - widgets >= int(items().size())) return nullptr;
        return itemInterface(ItemAccessible::Kind::item, index - widgets);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // Looking through the interfaces made so far is enough, since itemInterface is where they
        // come from. One left over from a longer list gives -1.
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key() < int(items().size()) ? widgetCount() + it.key() : -1;
        return widgetCount() > 0 ? QAccessibleWidget::indexOfChild(child) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        // Item rectangles are in the view's coordinates, so the screen point is mapped first. The
        // first item that contains it wins, ahead of any child widget.
        const QPoint local = m_view->mapFromGlobal(QPoint(x, y));
        const QList<AccessibleItem> &all = items();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].rect.contains(local)) return itemInterface(ItemAccessible::Kind::item, i);
        return widgetCount() > 0 ? QAccessibleWidget::childAt(x, y) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const QList<AccessibleItem> &all = items();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].state.focused) return itemInterface(ItemAccessible::Kind::item, i);
        return widgetCount() > 0 ? QAccessibleWidget::focusChild() : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        // The view is a table only while its source reports columns. The cast is needed because
        // the caller turns the void pointer straight back into the table interface, which is a
        // different base at a different address.
        if (type == QAccessible::TableInterface && columns() > 0)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // --- table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
        // Cells run row by row: with 7 columns, row 2 and column 3 give item 2 * 7 + 3 = 17. This
        // test covers a last row that the items do not fill.
        if (row * columns() + column >= int(items().size())) return nullptr;
        return itemInterface(ItemAccessible::Kind::item, row * columns() + column);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> cells;
        // Items beyond the grid are no cells and are left out; a grid larger than the list stops
        // where the list ends.
        const int count = std::min<int>(rowCount() * columnCount(), int(items().size()));
        for (int i = 0; i < count; ++i)
            if (items()[i].state.selected)
                cells.append(itemInterface(ItemAccessible::Kind::item, i));
        return cells;
    }
    QString columnDescription(int column) const override {
        const QList<AccessibleItem> all = headers();
        return column >= 0 && column < all.size() ? all[column].name : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return columns(); }
    int rowCount() const override { return m_source->accessibleRows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { m_items.reset(); }

private:
    QWidget *m_view = widget();
    AccessibleItemSource *m_source;
    QPointer<PaintWatch> m_watch;
    // No value means the items must be fetched; an empty list is a valid cached answer. Mutable
    // because Qt's query methods are const.
    mutable std::optional<QList<AccessibleItem>> m_items;
    // Item index to interface id. Entries stay when the list gets shorter and serve again when it
    // grows.
    mutable QHash<int, QAccessible::Id> m_children;
    mutable QHash<int, QAccessible::Id> m_headers;
};

bool ItemAccessible::isValid() const {
    return item().has_value();
}

QWindow *ItemAccessible::window() const {
    return m_owner ? m_owner->window() : nullptr;
}

QAccessibleInterface *ItemAccessible::parent() const {
    return m_owner;
}

// Returns a copy, so callers can go on using the item after the owner's cache is reset. None when
// detached or when the index is past the end.
std::optional<AccessibleItem> ItemAccessible::item() const {
    if (!m_owner) return std::nullopt;
    if (m_kind == Kind::columnHeader) {
        const QList<AccessibleItem> all = m_owner->headers();
        if (m_index < all.size()) return all[m_index];
        return std::nullopt;
    }
    const QList<AccessibleItem> &all = m_owner->items();
    if (m_index < all.size()) return all[m_index];
    return std::nullopt;
}

// Headers and items beyond rows times columns are no cells. The test for columns above 0 also
// keeps columnIndex and rowIndex from dividing by zero.
bool ItemAccessible::isCell() const {
    return m_owner && m_kind == Kind::item && m_owner->columns() > 0 &&
           m_index < m_owner->rowCount() * m_owner->columnCount();
}

QString ItemAccessible::text(QAccessible::Text t) const {
    const std::optional<AccessibleItem> it = item();
    if (!it) return {};
    switch (t) {
    case QAccessible::Name:
        return it->name;
    case QAccessible::Description:
        return it->description;
    default:
        return {};
    }
}

QRect ItemAccessible::rect() const {
    const std::optional<AccessibleItem> it = item();
    if (!it || !m_owner) return {};
    // Only the corner needs mapping from the view to the screen; the size stays.
    return QRect(m_owner->view()->mapToGlobal(it->rect.topLeft()), it->rect.size());
}

QAccessible::Role ItemAccessible::role() const {
    const std::optional<AccessibleItem> it = item();
    return it ? it->role : QAccessible::NoRole;
}

QAccessible::State ItemAccessible::state() const {
    const std::optional<AccessibleItem> it = item();
    QAccessible::State s = it ? it->state : QAccessible::State();
    // The owner may be null in this case, so this has to return before m_owner is used below.
    if (!it) {
        s.invalid = true;
        return s;
    }
    if (m_owner->view()->isHidden()) s.invisible = true;
    return s;
}

void *ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        // Actions are offered just for items with an activate callback, so a client does not
        // announce plain text as something to press.
        const std::optional<AccessibleItem> it = item();
        if (it && it->activate) return static_cast<QAccessibleActionInterface *>(this);
    }
    if (type == QAccessible::TableCellInterface && isCell())
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

QStringList ItemAccessible::actionNames() const {
    const std::optional<AccessibleItem> it = item();
    if (!it || !it->activate) return {};
    // A check box offers toggle and other roles press; doAction accepts no other name.
    return {it->role == QAccessible::CheckBox ? toggleAction() : pressAction()};
}

void ItemAccessible::doAction(const QString &actionName) {
    const std::optional<AccessibleItem> it = item();
    // The callback runs from the local copy, so it survives a cache reset that it causes itself,
    // for instance through focusMoved.
    if (it && it->activate && actionNames().contains(actionName)) it->activate();
}

QList<QAccessibleInterface *> ItemAccessible::columnHeaderCells() const {
    // A source may give fewer headers than it has columns; the columns without one answer with an
    // empty list.
    if (!isCell() || columnIndex() >= m_owner->headers().size()) return {};
    return {m_owner->itemInterface(Kind::columnHeader, columnIndex())};
}

int ItemAccessible::columnIndex() const {
    // Reverses the sum in cellAt: with 7 columns, item 17 is in column 17 % 7 = 3 and row 17 / 7 =
    // 2.
    return isCell() ? m_index % m_owner->columnCount() : -1;
}
int ItemAccessible::rowIndex() const {
    return isCell() ? m_index / m_owner->columnCount() : -1;
}
QAccessibleInterface *ItemAccessible::table() const {
    return isCell() ? m_owner : nullptr;
}

QAccessibleInterface *makeInterface(const QString &, QObject *object) {
    auto *view = qobject_cast<QWidget *>(object);
    // A sideways cast from the QObject, so the view's class must inherit both QWidget and
    // AccessibleItemSource. Returning null leaves other objects to Qt's remaining factories.
    auto *source = dynamic_cast<AccessibleItemSource *>(object);
    if (!view || !source) return nullptr;
    return new SourceAccessible(view, source);
}

void send(QWidget *view, int index, QAccessible::Event type) {
    if (!view || index < 0) return;
    // With no interface alive and accessibility inactive nobody is listening, and the query below
    // would build an interface for nothing.
    if (!alive().contains(view) && !QAccessible::isActive()) return;
    // The cast is checked because the interface Qt returns for a view need not be a
    // SourceAccessible.
    auto *iface = dynamic_cast<SourceAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (!iface) return;
    QAccessibleEvent event(view, type);
    // The event counts children as child does, so items shift by the number of widgets: with 2
    // widgets, item 4 is child 6.
    event.setChild(iface->widgetCount() + index);
    QAccessible::updateAccessibility(&event);
}

} // namespace

namespace accessibility {

void install() {
    // A static local is initialised once, so further calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

// A negative index still drops the cache, but send then reports nothing.
void focusMoved(QWidget *view, int index) {
    // The selection moved, so what the items say changed before the next paint.
    if (auto found = alive().constFind(view); found != alive().cend()) (*found)->invalidate();
    send(view, index, QAccessible::Focus);
    send(view, index, QAccessible::Selection);
}

void nameChanged(QWidget *view, int index) {
    // Dropped before the event goes out, as a listener may ask for the new name while it is being
    // sent.
    if (auto found = alive().constFind(view); found != alive().cend()) (*found)->invalidate();
    send(view, index, QAccessible::NameChanged);
}

} // namespace accessibility

} // namespace tarvel
