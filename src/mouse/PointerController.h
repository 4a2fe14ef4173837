#pragma once

#include "mouse/MouseSettings.h"
#include "platform/HIDEventSystem.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

// Sets pointer resolution and linear acceleration of each pointing device through the HID event
// system, remembers the values it replaced and puts them back. Main thread only.
class PointerController
{
public:
    static inline const QString resolutionProperty = QStringLiteral("HIDPointerResolution");
    static inline const QString linearProperty = QStringLiteral("HIDUseLinearScalingMouseAcceleration");
    // Written back when a service had no value of its own: 400.0 in 16.16, and acceleration on.
    static constexpr qint64 defaultResolution = 26214400;

    // The values before the first change, exactly as read (invalid: the service had none).
    struct Original
    {
        QVariant resolution;
        QVariant linear;
    };

    // `devices` gives the owning service's connected devices (read by restoreAll()); `hid` the
    // pointer services whose speed is set.
    PointerController(std::function<QList<PointingDeviceInfo>()> devices, HIDEventSystem &hid);

    void apply(const PointingDeviceInfo &device, double speed, bool linear);
    void restore(const PointingDeviceInfo &device);
    // Restores every device still connected; forgets the ones that are gone.
    void restoreAll();

    const QHash<QString, Original> &originals() const { return m_originals; }

private:
    QList<HIDServiceRef> services(const PointingDeviceInfo &device);

    std::function<QList<PointingDeviceInfo>()> m_devices;
    HIDEventSystem &m_hid;
    QHash<QString, Original> m_originals;
    std::unique_ptr<HIDEventSystemClient> m_client;
};
