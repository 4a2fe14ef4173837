#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>

class HIDDevice;

enum class PointingKind
{
    mouse,
    trackpad
};

namespace PointingKinds {
QString rawValue(PointingKind kind);
std::optional<PointingKind> fromRaw(const QString &raw);
} // namespace PointingKinds

// The settings of one device, or of every device of a kind.
struct MouseDeviceSettings
{
    bool reverseVertical = true;
    bool reverseHorizontal = true;
    qint64 linesPerNotch = 3; // 0: the system's own scrolling
    double scrollSpeed = 1.0;
    bool smoothScroll = true;
    bool managePointer = false;
    double pointerSpeed = 0.5; // 0 to 1
    bool disableAcceleration = true;
    bool sideButtons = true;

    static MouseDeviceSettings defaults(PointingKind kind);
    // Scroll events pass untouched. Pointer fields and side buttons play no part.
    bool isPassthrough() const;

    friend bool operator==(const MouseDeviceSettings &, const MouseDeviceSettings &) = default;
};

// A connected pointing device as the HID registry describes it.
struct PointingDeviceInfo
{
    qint64 vendorID = 0;
    qint64 productID = 0;
    qint64 locationID = 0;
    QString name;
    QString manufacturer;
    QString transport;
    PointingKind kind = PointingKind::mouse;

    static inline const QString unnamed = QStringLiteral("Adsız cihaz");

    // Reads the registry properties; a missing one, or one of another type, takes its fallback.
    static PointingDeviceInfo fromDevice(const HIDDevice &device);
    // The kind a name and the built-in flag give.
    static PointingKind kindFor(const QString &name, bool builtIn);

    // "vendor:product:name": the device model's identity everywhere (lists, stored settings,
    // saved pointer values). Identical devices share it.
    QString key() const;
    QString id() const { return key(); }
    QString transportLabel() const;

    friend bool operator==(const PointingDeviceInfo &, const PointingDeviceInfo &) = default;
};
size_t qHash(const PointingDeviceInfo &info, size_t seed = 0);

// The stored settings: per device model, and per kind (honoured when a stored document has it).
struct MouseSettingsBook
{
    QHash<QString, MouseDeviceSettings> perDevice;
    QMap<PointingKind, MouseDeviceSettings> perKind;

    // The record in force: the device's own, else its kind's, else the kind's defaults.
    MouseDeviceSettings settings(const std::optional<QString> &key, PointingKind kind) const;

    // The stored JSON form; nullopt when a value cannot be written (a number that is not finite).
    std::optional<QByteArray> toJson() const;
    // Strict: any missing member, wrong type, unknown kind or odd "perKind" voids the document.
    static std::optional<MouseSettingsBook> fromJson(const QByteArray &json);

    friend bool operator==(const MouseSettingsBook &, const MouseSettingsBook &) = default;
};
