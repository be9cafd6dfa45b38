#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QImage;

namespace tarvel {

// The D-Bus structures of org.kde.StatusNotifierItem and com.canonical.dbusmenu.

// (iiay): width, height, ARGB32 pixels in network byte order.
struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    [[nodiscard]] static SniIconPixmap fromImage(const QImage &image);
    [[nodiscard]] QImage toImage() const;
};
using SniIconPixmapList = QList<SniIconPixmap>;

// (sa(iiay)ss): icon name, icon pixmaps, title, description.
struct SniToolTip {
    QString iconName;
    SniIconPixmapList iconPixmaps;
    QString title;
    QString description;
};

// (ia{sv}av): one menu node with its children, each child wrapped in a variant.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// (ia{sv}): the properties of one item, as GetGroupProperties answers.
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// (ias): the removed properties of one item, as ItemsPropertiesUpdated carries.
struct DBusMenuItemKeys {
    int id = 0;
    QStringList keys;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// (isvu): one event of EventGroup: item id, event id, its data, the host's timestamp.
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// Registers the types with Qt D-Bus; safe to call more than once.
void registerStatusNotifierTypes();

QDBusArgument &operator<<(QDBusArgument &arg, const SniIconPixmap &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, SniIconPixmap &value);
QDBusArgument &operator<<(QDBusArgument &arg, const SniToolTip &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, SniToolTip &value);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuLayoutItem &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuLayoutItem &value);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItemProperties &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItemProperties &value);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItemKeys &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItemKeys &value);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuEvent &value);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuEvent &value);

} // namespace tarvel

Q_DECLARE_METATYPE(tarvel::SniIconPixmap)
Q_DECLARE_METATYPE(tarvel::SniToolTip)
Q_DECLARE_METATYPE(tarvel::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(tarvel::DBusMenuItemProperties)
Q_DECLARE_METATYPE(tarvel::DBusMenuItemKeys)
Q_DECLARE_METATYPE(tarvel::DBusMenuEvent)
