/*
 * Publishes a menu built by a provider function as a D-Bus object with the com.canonical.dbusmenu
 * interface. A refresh asks the provider for the items, flattens them into nodes keyed by id and
 * compares these with the previous nodes to choose between a layout signal, a property signal and
 * none. The adaptor keeps no menu data: it passes bus calls to the exporter and relays its
 * signals. A host's about-to-show call leads back into the refresh, and a click runs the node's
 * action later from the event loop.
 */
#include "platform/statusitem/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QKeySequence>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

namespace tarvel {
namespace {

constexpr uint kDBusMenuVersion = 3;
constexpr int kRootId = 0;
const QString kClickedEvent = QStringLiteral("clicked");

// Filters a property map to the names asked for; no names means all of them.
QVariantMap filtered(const QVariantMap &properties, const QStringList &names) {
    if (names.isEmpty()) return properties;
    QVariantMap result;
    for (const QString &name : names) {
        const auto found = properties.constFind(name);
        if (found != properties.constEnd()) result.insert(name, *found);
    }
    return result;
}

} // namespace

class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    DBusMenuAdaptor(DBusMenuExporter *exporter, QObject *host)
        : QDBusAbstractAdaptor(host)
        , m_exporter(exporter) {
        connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
        connect(exporter, &DBusMenuExporter::itemsPropertiesUpdated, this,
                &DBusMenuAdaptor::ItemsPropertiesUpdated);
    }

    [[nodiscard]] uint version() const { return kDBusMenuVersion; }
    [[nodiscard]] QString textDirection() const { return QStringLiteral("ltr"); }
    [[nodiscard]] QString status() const { return QStringLiteral("normal"); }
    [[nodiscard]] QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    // QtDBus sends the return value as the first output and non-const reference parameters after
    // it, so the reply is the revision followed by the layout.
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   tarvel::DBusMenuLayoutItem &layout) {
        layout = m_exporter->layout(parentId, recursionDepth, propertyNames);
        return m_exporter->revision();
    }
    tarvel::DBusMenuItemPropertiesList GetGroupProperties(const QList<int> &ids,
                                                          const QStringList &propertyNames) {
        return m_exporter->groupProperties(ids, propertyNames);
    }
    QDBusVariant GetProperty(int id, const QString &name) {
        return QDBusVariant(m_exporter->property(id, name));
    }
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp) {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        m_exporter->activate(id, eventId);
    }
    QList<int> EventGroup(const tarvel::DBusMenuEventList &events) {
        return m_exporter->activateGroup(events);
    }
    // True tells the host to fetch the menu again; an unknown id gives false and triggers no
    // rebuild.
    bool AboutToShow(int id) {
        QList<int> unknown;
        return !m_exporter->aboutToShow({id}, unknown).isEmpty();
    }
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors) {
        return m_exporter->aboutToShow(ids, idErrors);
    }

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const tarvel::DBusMenuItemPropertiesList &updatedProps,
                                const tarvel::DBusMenuItemKeysList &removedProps);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter *m_exporter;
};

DBusMenuExporter::DBusMenuExporter(QDBusConnection connection, QString objectPath, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_objectPath(std::move(objectPath)) {
    registerStatusNotifierTypes();
    // The root exists from the start, so a layout request for id 0 gets an empty submenu even
    // before a provider is set.
    m_nodes.insert(kRootId,
                   Node{{{QStringLiteral("children-display"), QStringLiteral("submenu")}}, {}, {}});
    // The adaptor hangs off a child object, so that only the menu interface is exported there.
    auto *host = new QObject(this);
    new DBusMenuAdaptor(this, host);
    m_registered = m_connection.registerObject(m_objectPath, host, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter() {
    // Registration fails if the path is already taken, and another object's registration must not
    // be undone here.
    if (m_registered) m_connection.unregisterObject(m_objectPath);
}

void DBusMenuExporter::setProvider(Provider provider) {
    m_provider = std::move(provider);
    refresh();
}

// Rebuilds the nodes and signals how they differ from the current ones; returns whether anything
// changed. If only a title differs, the ids still match and a property update is enough, whereas
// an added item changes the node count and makes a new layout.
bool DBusMenuExporter::refresh() {
    QHash<int, Node> nodes;
    nodes.insert(kRootId, m_nodes.value(kRootId));
    nodes[kRootId].children.clear();
    int nextId = kRootId + 1;
    if (m_provider) addItems(kRootId, m_provider(), nextId, nodes);

    // Ids are handed out in menu order, so the same shape gives the same ids.
    bool layoutChanged = nodes.size() != m_nodes.size();
    for (auto it = nodes.cbegin(); !layoutChanged && it != nodes.cend(); ++it) {
        const auto old = m_nodes.constFind(it.key());
        // With equal counts and equal child lists under each id the two trees have the same shape,
        // so the property comparison below sets like against like.
        layoutChanged = old == m_nodes.cend() || old->children != it->children;
    }
    DBusMenuItemPropertiesList updated;
    DBusMenuItemKeysList removed;
    if (!layoutChanged) {
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            // Binding to a member of the temporary Node keeps the whole Node alive for this pass
            // of the loop.
            const QVariantMap &before = m_nodes.value(it.key()).properties;
            QVariantMap changed;
            for (auto p = it->properties.cbegin(); p != it->properties.cend(); ++p)
                if (before.value(p.key()) != p.value()) changed.insert(p.key(), p.value());
            // An item that turns into a separator in the same place gains type and loses label:
            // the first goes into changed, the second in here.
            QStringList gone;
            for (auto p = before.cbegin(); p != before.cend(); ++p)
                if (!it->properties.contains(p.key())) gone.append(p.key());
            if (!changed.isEmpty()) updated.append({it.key(), changed});
            if (!gone.isEmpty()) removed.append({it.key(), gone});
        }
    }
    // The handlers are always the new ones: the menu is built afresh for each showing.
    m_nodes = std::move(nodes);
    if (layoutChanged) {
        ++m_revision;
        Q_EMIT layoutUpdated(m_revision, kRootId);
    } else if (!updated.isEmpty() || !removed.isEmpty()) {
        Q_EMIT itemsPropertiesUpdated(updated, removed);
    }
    return layoutChanged || !updated.isEmpty() || !removed.isEmpty();
}

// Adds the items depth first. For an item, a submenu with one child and another item, the ids are
// 1, 2, 3 and 4, with 1, 2 and 4 under the root. nextId is shared by reference through the
// recursion, which keeps the ids unique; the parent must already be in nodes.
void DBusMenuExporter::addItems(int parentId, const StatusMenu &items, int &nextId,
                                QHash<int, Node> &nodes) const {
    for (const StatusMenuItem &item : items) {
        const int id = nextId++;
        // The parent is looked up on each use, since the insert below can rehash the table and
        // would leave a kept reference dangling.
        nodes[parentId].children.append(id);
        QVariantMap properties = propertiesOf(item);
        // The items of a disabled submenu are disabled with it.
        if (!nodes[parentId].properties.value(QStringLiteral("enabled"), true).toBool())
            properties.insert(QStringLiteral("enabled"), false);
        nodes.insert(id, Node{std::move(properties), {}, item.action});
        // Comes after the insert, because the children read this node's enabled property; that is
        // how a disabled state passes down through deeper levels.
        if (item.kind == StatusMenuItem::Kind::Submenu) addItems(id, item.children, nextId, nodes);
    }
}

QVariantMap DBusMenuExporter::propertiesOf(const StatusMenuItem &item) {
    // Only values that differ from the protocol's defaults are sent.
    QVariantMap properties;
    if (item.kind == StatusMenuItem::Kind::Separator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), labelFromMnemonicText(item.title));
    if (!item.enabled) properties.insert(QStringLiteral("enabled"), false);
    if (item.checkable || item.checked) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), item.checked ? 1 : 0);
    }
    if (item.kind == StatusMenuItem::Kind::Submenu)
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    if (item.shortcut) {
        // The protocol takes a list of chords, each a list of key names. There is one chord here,
        // so Ctrl+Q becomes [[Control, q]].
        const QStringList parts = shortcutParts(*item.shortcut);
        properties.insert(QStringLiteral("shortcut"),
                          QVariant::fromValue(QList<QStringList>{parts}));
    }
    return properties;
}

// Turns Qt's & mnemonics into the protocol's _ form and doubles real underscores. "&Open my_file"
// becomes "_Open my__file", "A && B" becomes "A & B", and a lone & at the end is dropped.
QString DBusMenuExporter::labelFromMnemonicText(const QString &text) {
    QString label;
    label.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                label += u'&';
                ++i;
            } else if (i + 1 < text.size()) {
                label += u'_';
            }
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QStringList DBusMenuExporter::shortcutParts(QKeyCombination combination) {
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier) parts << QStringLiteral("Control");
    if (modifiers & Qt::AltModifier) parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier) parts << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier) parts << QStringLiteral("Super");
    // Hosts read the key by its X keysym name, as GTK's accelerators do: "comma", "q".
    const auto key = static_cast<xkb_keysym_t>(combination.key());
    char name[64];
    // Qt's key codes match the keysyms in this Latin-1 range. Key_Q is 0x51, lowered to 0x71 and
    // named q, while F5 lies above it and takes Qt's portable text, F5.
    if (key >= 0x20 && key <= 0xff &&
        xkb_keysym_get_name(xkb_keysym_to_lower(key), name, sizeof name) > 0)
        parts << QString::fromLatin1(name);
    else
        parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return parts;
}

// Copies a subtree for the bus. Depth 0 gives the node alone, 1 adds its direct children, and a
// negative depth is passed down unchanged and so reaches every level. An unknown id returns a
// default-constructed item.
DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, int depth,
                                            const QStringList &propertyNames) const {
    DBusMenuLayoutItem item;
    const auto node = m_nodes.constFind(parentId);
    if (node == m_nodes.cend()) return item;
    item.id = parentId;
    item.properties = filtered(node->properties, propertyNames);
    if (depth != 0) {
        for (const int child : node->children)
            item.children.append(layout(child, depth < 0 ? depth : depth - 1, propertyNames));
    }
    return item;
}

DBusMenuItemPropertiesList DBusMenuExporter::groupProperties(const QList<int> &ids,
                                                             const QStringList &names) const {
    DBusMenuItemPropertiesList result;
    for (const int id : ids) {
        const auto node = m_nodes.constFind(id);
        if (node != m_nodes.cend()) result.append({id, filtered(node->properties, names)});
    }
    return result;
}

QVariant DBusMenuExporter::property(int id, const QString &name) const {
    const auto node = m_nodes.constFind(id);
    return node == m_nodes.cend() ? QVariant() : node->properties.value(name);
}

// Tells whether the id is known, not whether something ran: a click on a disabled item also
// returns true. The action is copied into the timer's lambda, so a refresh before it runs cannot
// take it away, and destroying the exporter first cancels it.
bool DBusMenuExporter::activate(int id, const QString &eventId) {
    const auto node = m_nodes.constFind(id);
    if (node == m_nodes.cend()) return false;
    // Any peer on the bus can send an event, also for an item the menu shows disabled.
    if (eventId != kClickedEvent || !node->action ||
        !node->properties.value(QStringLiteral("enabled"), true).toBool())
        return true;
    // Run after the reply went out: the action may open windows or quit.
    QTimer::singleShot(0, this, [action = node->action] { action(); });
    return true;
}

QList<int> DBusMenuExporter::activateGroup(const DBusMenuEventList &events) {
    QList<int> unknown;
    for (const DBusMenuEvent &event : events)
        if (!activate(event.id, event.eventId)) unknown.append(event.id);
    return unknown;
}

// Ids are checked against the nodes before the rebuild. For {2, 9} with no node 9, 9 goes to
// unknownIds, and 2 is returned only if the rebuild changed something; if no id is known, nothing
// is rebuilt.
QList<int> DBusMenuExporter::aboutToShow(const QList<int> &ids, QList<int> &unknownIds) {
    QList<int> known;
    for (const int id : ids) {
        if (m_nodes.contains(id))
            known.append(id);
        else
            unknownIds.append(id);
    }
    // The whole menu is built at once, so one rebuild serves every submenu asked for.
    if (known.isEmpty() || !refresh()) return {};
    return known;
}

} // namespace tarvel

#include "DBusMenuExporter.moc"
