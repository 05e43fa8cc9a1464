/*
 * Marshals the tray and dbusmenu structures to and from QDBusArgument, and converts a QImage into
 * the packed pixel form. Each operator<< and operator>> pair writes and reads fields in one order,
 * and that order must match the struct's D-Bus signature. registerDBusTrayTypes has to run before
 * any of these types is used in a property, argument or reply. It registers each struct and,
 * separately, each list type those calls use.
 */
#include "shells/qt/tray/DBusTrayTypes.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

DBusImage DBusImage::fromImage(const QImage& image) {
    // After conversion each pixel is one 32-bit 0xAARRGGBB value in host byte order.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    DBusImage picture;
    picture.width = argb.width();
    picture.height = argb.height();
    // The size is computed in qsizetype so a large image cannot overflow int. For example, a 16x16
    // picture needs 1024 bytes.
    picture.pixels.resize(qsizetype(argb.width()) * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        // Rows are copied one at a time because a scan line may be padded past width*4 bytes. On a
        // little-endian host, 0xFF102030 is stored as 30 20 10 FF and is written out as FF 10 20
        // 30, that is A R G B.
        qToBigEndian<quint32>(argb.constScanLine(y), argb.width(),
                              picture.pixels.data() + qsizetype(y) * argb.width() * 4);
    }
    return picture;
}

void registerDBusTrayTypes() {
    qDBusRegisterMetaType<DBusImage>();
    qDBusRegisterMetaType<QList<DBusImage>>();
    qDBusRegisterMetaType<DBusToolTip>();
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<QList<DBusMenuItem>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusImage& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.images << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.images >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

// The children travel as variants, each holding a layout of its own.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // Passing the QDBusVariant type id makes the array's signature "av" even when there are no
    // children.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayout& child : layout.children) {
        // Each child becomes a variant holding a DBusMenuLayout, which this same operator writes
        // again, one level deeper.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // Clearing first stops a reused layout from keeping children read earlier.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The received variant holds a raw QDBusArgument, and qdbus_cast reads it back through
        // this operator.
        layout.children.append(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    // The fields are read in the order operator<< wrote them, matching the signature (isvu).
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}
