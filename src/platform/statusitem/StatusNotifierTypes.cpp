/*
 * Converts icon, tooltip and menu data between C++ values and their D-Bus wire form.
 * registerStatusNotifierTypes() has to run before these types cross the bus, since Qt D-Bus finds
 * the stream operators through that registration. Each << and >> pair walks the same fields in the
 * same order, because that order is the wire signature. Icons are first packed from a QImage into
 * bytes, then sent as an ordinary structure.
 */
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>

namespace tarvel {

// A null image gives zero sizes and no bytes, which toImage() turns back into a null image.
SniIconPixmap SniIconPixmap::fromImage(const QImage &image) {
    // The loop reads whole 32-bit QRgb values, so any other pixel format, premultiplied alpha
    // included, is converted first.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniIconPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Four bytes a pixel with no row padding: a 22x22 icon takes 1936 bytes.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto *out = reinterpret_cast<uchar *>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Fixes the byte order as A, R, G, B on any CPU: opaque red, 0xFFFF0000, becomes FF FF
            // 00 00.
            qToBigEndian<quint32>(line[x], out);
            out += 4;
        }
    }
    return pixmap;
}

QImage SniIconPixmap::toImage() const {
    // The size must match exactly, as the loop below reads width * height * 4 bytes unchecked; a
    // 16x16 pixmap with other than 1024 bytes gives a null image.
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) return {};
    QImage image(width, height, QImage::Format_ARGB32);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qFromBigEndian<quint32>(in);
            in += 4;
        }
    }
    return image;
}

void registerStatusNotifierTypes() {
    // A function-local static runs its initialiser once, even with concurrent callers, so later
    // calls cost almost nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniIconPixmap>();
        // A list is a type of its own to Qt D-Bus and needs registering besides its element.
        qDBusRegisterMetaType<SniIconPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        qDBusRegisterMetaType<QList<QStringList>>(); // a menu item's shortcut: aas
        // Qt D-Bus finds a signal's or slot's argument types by the names written in its
        // declaration: the list types are known under their alias too.
        qRegisterMetaType<SniIconPixmapList>("tarvel::SniIconPixmapList");
        qRegisterMetaType<DBusMenuItemPropertiesList>("tarvel::DBusMenuItemPropertiesList");
        qRegisterMetaType<DBusMenuItemKeysList>("tarvel::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("tarvel::DBusMenuEventList");
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniIconPixmap &value) {
    arg.beginStructure();
    arg << value.width << value.height << value.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, SniIconPixmap &value) {
    arg.beginStructure();
    arg >> value.width >> value.height >> value.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniToolTip &value) {
    arg.beginStructure();
    // The nested list is written through the SniIconPixmap operator, so a change to that structure
    // changes this signature too.
    arg << value.iconName << value.iconPixmaps << value.title << value.description;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, SniToolTip &value) {
    arg.beginStructure();
    arg >> value.iconName >> value.iconPixmaps >> value.title >> value.description;
    arg.endStructure();
    return arg;
}

// Recurses through the variants: streaming a child calls this operator again, one level for each
// submenu.
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuLayoutItem &value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    // The element type is declared up front, so an item without children still sends a correctly
    // typed empty array. Variants are needed because a structure containing itself has no finite
    // D-Bus signature.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem &child : value.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuLayoutItem &value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    // The loop appends, so children left in a reused value would otherwise stay in front of the
    // new ones.
    value.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant wrapped;
        arg >> wrapped;
        const QVariant inner = wrapped.variant();
        // A structure that came over the bus is still an undecoded QDBusArgument inside its
        // variant, and qdbus_cast reads it with this same operator. Otherwise the variant is asked
        // for the item directly, and one holding something else yields a default item with id 0.
        if (inner.canConvert<QDBusArgument>())
            value.children.append(qdbus_cast<DBusMenuLayoutItem>(inner.value<QDBusArgument>()));
        else
            value.children.append(inner.value<DBusMenuLayoutItem>());
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItemProperties &value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItemProperties &value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItemKeys &value) {
    arg.beginStructure();
    arg << value.id << value.keys;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItemKeys &value) {
    arg.beginStructure();
    arg >> value.id >> value.keys;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuEvent &value) {
    arg.beginStructure();
    arg << value.id << value.eventId << value.data << value.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuEvent &value) {
    arg.beginStructure();
    arg >> value.id >> value.eventId >> value.data >> value.timestamp;
    arg.endStructure();
    return arg;
}

} // namespace tarvel
