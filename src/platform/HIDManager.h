#pragma once

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The HID devices of the machine (mice, trackpads…) as the HID registry lists them, and managers
// that watch them: which devices match, which arrive and leave, and the raw input values of their
// elements. On an X11 session the devices are its pointing devices (x11/X11PointerDevices.h),
// whose raw input no manager may watch; elsewhere the simulation in sim/SimHID.h, which tests and
// demo flags drive. Everything runs on the main thread.

// One device interface. A physical device may expose several, at the same location.
class HIDDevice
{
public:
    virtual ~HIDDevice() = default;
    // A registry property ("VendorID", "Product", "Built-In"…) as the registry holds it, of any
    // type; invalid when the device has none.
    virtual QVariant property(const QString &name) const = 0;
};
using HIDDeviceRef = std::shared_ptr<const HIDDevice>;

// Registry values are loosely typed: a number property may hold anything.
namespace HIDProperty {
// The value as a whole number when it is one of the integer types; nothing otherwise.
std::optional<qint64> integer(const QVariant &value);
} // namespace HIDProperty

// One raw input value and the device whose element produced it.
struct HIDValue
{
    HIDDeviceRef device;
    quint32 usagePage = 0;
    quint32 usage = 0;
    qint64 value = 0;
};

// A device manager. It sees the devices that match one of its device dictionaries
// ({"DeviceUsagePage": page, "DeviceUsage": usage}) and, while open, the input values that match
// one of its value dictionaries ({"UsagePage": page} with an optional "Usage"). Callbacks run only
// while it is scheduled on the main run loop.
class HIDManager
{
public:
    using DeviceCallback = std::function<void(const HIDDeviceRef &device)>;
    using ValueCallback = std::function<void(const HIDValue &value)>;

    virtual ~HIDManager() = default;
    virtual void setDeviceMatching(const QList<QVariantMap> &dictionaries) = 0;
    virtual void setInputValueMatching(const QList<QVariantMap> &dictionaries) = 0;
    virtual void setDeviceMatchingCallback(DeviceCallback callback) = 0;
    virtual void setDeviceRemovalCallback(DeviceCallback callback) = 0;
    virtual void setInputValueCallback(ValueCallback callback) = 0;
    virtual void schedule() = 0;
    virtual void unschedule() = 0;
    // False when the system refuses (no permission, device busy).
    virtual bool open() = 0;
    virtual void close() = 0;
    // The matching devices connected now.
    virtual QList<HIDDeviceRef> devices() const = 0;
};

class HIDSystem
{
public:
    virtual ~HIDSystem() = default;

    static HIDSystem &shared();
    static void setShared(HIDSystem *system); // not owned; nullptr restores the default

    virtual std::unique_ptr<HIDManager> createManager() = 0;
    // Whether the devices are the simulation's rather than the session's.
    virtual bool isSimulated() const { return true; }
};
