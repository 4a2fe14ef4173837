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
    // The device's natural scrolling (content follows the fingers), one switch for both axes; a
    // device that has none cannot change its scroll direction.
    static inline const QString naturalScrollingProperty = QStringLiteral("NaturalScrolling");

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
    // Scrolls the device in Windows' direction (wheel down, page down): natural scrolling off.
    // The device's own value is kept from the first change until it is restored.
    void applyWindowsScrolling(const PointingDeviceInfo &device);
    void restoreScrolling(const PointingDeviceInfo &device);
    // Restores every device still connected, speed and scrolling; forgets the ones that are gone.
    void restoreAll();

    const QHash<QString, Original> &originals() const { return m_originals; }
    const QHash<QString, QVariant> &scrollOriginals() const { return m_scrollOriginals; }

private:
    QList<HIDServiceRef> services(const PointingDeviceInfo &device);

    std::function<QList<PointingDeviceInfo>()> m_devices;
    HIDEventSystem &m_hid;
    QHash<QString, Original> m_originals;
    QHash<QString, QVariant> m_scrollOriginals;
    std::unique_ptr<HIDEventSystemClient> m_client;
};
