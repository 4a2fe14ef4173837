#include "mouse/MouseSettings.h"

#include "platform/EnumText.h"
#include "platform/HIDManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

QString registryString(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

const char *const kSettingsMembers[] = {"reverseVertical", "reverseHorizontal", "linesPerNotch",
                                        "scrollSpeed",     "smoothScroll",      "managePointer",
                                        "pointerSpeed",    "disableAcceleration", "sideButtons"};

std::optional<QJsonObject> settingsToJson(const MouseDeviceSettings &s)
{
    if (!std::isfinite(s.scrollSpeed) || !std::isfinite(s.pointerSpeed))
        return std::nullopt;
    return QJsonObject{{QStringLiteral("reverseVertical"), s.reverseVertical},
                       {QStringLiteral("reverseHorizontal"), s.reverseHorizontal},
                       {QStringLiteral("linesPerNotch"), s.linesPerNotch},
                       {QStringLiteral("scrollSpeed"), s.scrollSpeed},
                       {QStringLiteral("smoothScroll"), s.smoothScroll},
                       {QStringLiteral("managePointer"), s.managePointer},
                       {QStringLiteral("pointerSpeed"), s.pointerSpeed},
                       {QStringLiteral("disableAcceleration"), s.disableAcceleration},
                       {QStringLiteral("sideButtons"), s.sideButtons}};
}

std::optional<MouseDeviceSettings> settingsFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const char *member : kSettingsMembers)
        if (!object.contains(QLatin1String(member)))
            return std::nullopt;
    bool ok = true;
    const auto flag = [&](const char *name) {
        const QJsonValue v = object.value(QLatin1String(name));
        ok = ok && v.isBool();
        return v.toBool();
    };
    const auto number = [&](const char *name) {
        const QJsonValue v = object.value(QLatin1String(name));
        ok = ok && v.isDouble();
        return v.toDouble();
    };
    MouseDeviceSettings s;
    s.reverseVertical = flag("reverseVertical");
    s.reverseHorizontal = flag("reverseHorizontal");
    const QJsonValue lines = object.value(QLatin1String("linesPerNotch"));
    const double linesValue = lines.toDouble();
    // An integer: a whole number within the signed 64-bit range.
    ok = ok && lines.isDouble() && std::trunc(linesValue) == linesValue && linesValue >= -9.2e18
         && linesValue <= 9.2e18;
    s.linesPerNotch = lines.toInteger(qint64(linesValue));
    s.scrollSpeed = number("scrollSpeed");
    s.smoothScroll = flag("smoothScroll");
    s.managePointer = flag("managePointer");
    s.pointerSpeed = number("pointerSpeed");
    s.disableAcceleration = flag("disableAcceleration");
    s.sideButtons = flag("sideButtons");
    if (!ok)
        return std::nullopt;
    return s;
}

} // namespace

namespace {

constexpr auto kPointingKindNames = std::to_array<EnumText<PointingKind>>({
    {PointingKind::mouse, u"mouse"},
    {PointingKind::trackpad, u"trackpad"},
});

} // namespace

namespace PointingKinds {

QString rawValue(PointingKind kind)
{
    return EnumTexts::toText(kPointingKindNames, kind);
}

std::optional<PointingKind> fromRaw(const QString &raw)
{
    return EnumTexts::fromText(kPointingKindNames, raw);
}

} // namespace PointingKinds

MouseDeviceSettings MouseDeviceSettings::defaults(PointingKind kind)
{
    if (kind == PointingKind::mouse)
        return MouseDeviceSettings{};
    MouseDeviceSettings s;
    s.reverseVertical = false;
    s.reverseHorizontal = false;
    s.linesPerNotch = 0;
    s.smoothScroll = false;
    s.disableAcceleration = false;
    s.sideButtons = false;
    return s;
}

bool MouseDeviceSettings::isPassthrough() const
{
    return !reverseVertical && !reverseHorizontal && linesPerNotch == 0 && scrollSpeed == 1.0 && !smoothScroll;
}

PointingKind PointingDeviceInfo::kindFor(const QString &name, bool builtIn)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("trackpad")) || lower.contains(QLatin1String("touchpad")))
        return PointingKind::trackpad;
    if (builtIn && !lower.contains(QLatin1String("mouse")))
        return PointingKind::trackpad;
    return PointingKind::mouse;
}

PointingDeviceInfo PointingDeviceInfo::fromDevice(const HIDDevice &device)
{
    PointingDeviceInfo info;
    info.vendorID = HIDProperty::integer(device.property(QStringLiteral("VendorID"))).value_or(0);
    info.productID = HIDProperty::integer(device.property(QStringLiteral("ProductID"))).value_or(0);
    info.locationID = HIDProperty::integer(device.property(QStringLiteral("LocationID"))).value_or(0);
    info.name = registryString(device.property(QStringLiteral("Product")));
    if (info.name.isEmpty())
        info.name = unnamed;
    info.manufacturer = registryString(device.property(QStringLiteral("Manufacturer")));
    info.transport = registryString(device.property(QStringLiteral("Transport")));
    const QVariant builtIn = device.property(QStringLiteral("Built-In"));
    info.kind = kindFor(info.name, builtIn.metaType().id() == QMetaType::Bool && builtIn.toBool());
    return info;
}

QString PointingDeviceInfo::key() const
{
    return QString::number(vendorID) + u':' + QString::number(productID) + u':' + name;
}

QString PointingDeviceInfo::transportLabel() const
{
    const QString lower = transport.toLower();
    if (lower == QLatin1String("usb"))
        return QStringLiteral("USB");
    if (lower == QLatin1String("bluetooth") || lower == QLatin1String("bluetooth low energy")
        || lower == QLatin1String("bluetoothle"))
        return QStringLiteral("Bluetooth");
    if (lower == QLatin1String("fifo") || lower == QLatin1String("spi") || lower == QLatin1String("i2c"))
        return QStringLiteral("Dahili");
    if (transport.isEmpty())
        return QStringLiteral("—");
    return transport;
}

size_t qHash(const PointingDeviceInfo &info, size_t seed)
{
    return qHashMulti(seed, info.vendorID, info.productID, info.locationID, info.name, info.manufacturer,
                      info.transport, int(info.kind));
}

MouseDeviceSettings MouseSettingsBook::settings(const std::optional<QString> &key, PointingKind kind) const
{
    if (key) {
        const auto it = perDevice.constFind(*key);
        if (it != perDevice.constEnd())
            return *it;
    }
    const auto it = perKind.constFind(kind);
    if (it != perKind.constEnd())
        return *it;
    return MouseDeviceSettings::defaults(kind);
}

std::optional<QByteArray> MouseSettingsBook::toJson() const
{
    QJsonObject devices;
    for (auto it = perDevice.cbegin(); it != perDevice.cend(); ++it) {
        const auto settings = settingsToJson(*it);
        if (!settings)
            return std::nullopt;
        devices.insert(it.key(), *settings);
    }
    QJsonArray kinds;
    for (auto it = perKind.cbegin(); it != perKind.cend(); ++it) {
        const auto settings = settingsToJson(*it);
        if (!settings)
            return std::nullopt;
        kinds.append(PointingKinds::rawValue(it.key()));
        kinds.append(*settings);
    }
    const QJsonObject root{{QStringLiteral("perDevice"), devices}, {QStringLiteral("perKind"), kinds}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<MouseSettingsBook> MouseSettingsBook::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue devices = root.value(QLatin1String("perDevice"));
    const QJsonValue kinds = root.value(QLatin1String("perKind"));
    if (!devices.isObject() || !kinds.isArray())
        return std::nullopt;
    MouseSettingsBook book;
    const QJsonObject deviceObject = devices.toObject();
    for (auto it = deviceObject.constBegin(); it != deviceObject.constEnd(); ++it) {
        const auto settings = settingsFromJson(it.value());
        if (!settings)
            return std::nullopt;
        book.perDevice.insert(it.key(), *settings);
    }
    const QJsonArray kindArray = kinds.toArray();
    if (kindArray.size() % 2 != 0)
        return std::nullopt;
    for (qsizetype i = 0; i < kindArray.size(); i += 2) {
        if (!kindArray.at(i).isString())
            return std::nullopt;
        const auto kind = PointingKinds::fromRaw(kindArray.at(i).toString());
        const auto settings = settingsFromJson(kindArray.at(i + 1));
        if (!kind || !settings)
            return std::nullopt;
        book.perKind.insert(*kind, *settings);
    }
    return book;
}
