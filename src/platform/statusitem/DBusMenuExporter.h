#pragma once

#include "platform/statusitem/StatusMenuItem.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <functional>

namespace tarvel {

// Exports a menu over com.canonical.dbusmenu at one object path, for the tray host to
// draw. The menu is asked of the provider again each time the host is about to show it.
class DBusMenuExporter final : public QObject {
    Q_OBJECT
public:
    using Provider = std::function<StatusMenu()>;

    DBusMenuExporter(QDBusConnection connection, QString objectPath, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    [[nodiscard]] bool isRegistered() const { return m_registered; }
    [[nodiscard]] const QString &objectPath() const { return m_objectPath; }
    void setProvider(Provider provider);

    // Asks the provider for the menu and publishes it: a new layout as LayoutUpdated,
    // changed properties of the same items as ItemsPropertiesUpdated. Answers whether
    // anything changed.
    bool refresh();

    // The menu label of a Qt mnemonic text: "&&" is a literal "&", "&x" marks the
    // mnemonic, which dbusmenu writes "_x"; a literal "_" becomes "__".
    [[nodiscard]] static QString labelFromMnemonicText(const QString &text);
    // ["Control", "Alt", "comma"] for Ctrl+Alt+,: the modifiers, then the key's X name.
    [[nodiscard]] static QStringList shortcutParts(QKeyCombination combination);

    // The com.canonical.dbusmenu calls, used by the adaptor.
    [[nodiscard]] uint revision() const { return m_revision; }
    [[nodiscard]] DBusMenuLayoutItem layout(int parentId, int depth,
                                            const QStringList &propertyNames) const;
    [[nodiscard]] DBusMenuItemPropertiesList groupProperties(const QList<int> &ids,
                                                             const QStringList &names) const;
    [[nodiscard]] QVariant property(int id, const QString &name) const;
    // Answers false for an id the menu does not have.
    bool activate(int id, const QString &eventId);
    // The ids of the events whose item the menu does not have.
    QList<int> activateGroup(const DBusMenuEventList &events);
    // The host is about to show these submenus: the ids whose menu must be read again.
    QList<int> aboutToShow(const QList<int> &ids, QList<int> &unknownIds);

Q_SIGNALS:
    void layoutUpdated(uint revision, int parentId);
    void itemsPropertiesUpdated(const tarvel::DBusMenuItemPropertiesList &updated,
                                const tarvel::DBusMenuItemKeysList &removed);

private:
    struct Node {
        QVariantMap properties;
        QList<int> children;
        std::function<void()> action;
    };
    void addItems(int parentId, const StatusMenu &items, int &nextId,
                  QHash<int, Node> &nodes) const;
    [[nodiscard]] static QVariantMap propertiesOf(const StatusMenuItem &item);

    QDBusConnection m_connection;
    QString m_objectPath;
    Provider m_provider;
    QHash<int, Node> m_nodes;
    uint m_revision = 1;
    bool m_registered = false;
};

} // namespace tarvel
