#pragma once

#include "platform/HIDEventSystem.h"
#include "platform/HIDManager.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

// The pointing devices of an X11 session through XInput 2, as the HID registry and the HID event
// system see them. Every slave pointer is one device and one service; the XTEST pointer of each
// master is left out (it only carries synthetic input) and so are floating devices. Properties:
// - "Product": the device's name; "VendorID" and "ProductID": the driver's "Device Product ID"
//   when it gives one, else absent, so the device is then matched by name and location;
// - "Transport": USB, Bluetooth, PS/2, I2C or SPI, the kernel's bus of the driver's "Device
//   Node" (/sys/class/input/eventN/device/id/bustype); absent when neither tells;
// - "Built-In": true for a touchpad (a device with libinput's tapping switch), so that one whose
//   name does not say so ("Synaptics TM3276-022", "bcm5974") is still a trackpad; else absent;
// - "LocationID": the XInput device id, the device's place in the server for as long as it stays
//   attached (a device plugged in again may get another id);
// - "HIDPointerResolution": the device's acceleration on the pointer scale (PointerScale), as a
//   16.16 resolution. libinput's "libinput Accel Speed" −1…1 runs with speed 0…1; the server's
//   own acceleration divides motion by "Device Accel Constant Deceleration" as a resolution
//   does, 1 standing for the resolution of speed 0.5;
// - "HIDUseLinearScalingMouseAcceleration": 1 while libinput's flat profile, or the server's
//   profile without acceleration (−1), is in force; written 0 it selects adaptive or classic.
// - "NaturalScrolling": libinput's "libinput Natural Scrolling Enabled", 1 or 0, one switch for
//   both scroll axes; absent on a device of another driver.
// A value that a read handed out and that is written back puts the device's own value back
// exactly, so a restore never drifts through the scale's rounding. Devices that come and go are
// heard from the server's hierarchy events; a manager newly scheduled hears of those already
// there. No manager opens: the raw input of other programs' devices is not attributed here. Main
// thread only.
class X11PointerDevices final : public QObject, public HIDSystem, public HIDEventSystem
{
public:
    // nullptr when the display does not answer or lacks XInput 2.2; `display` empty means $DISPLAY.
    static X11PointerDevices *open(const QByteArray &display = {}, QObject *parent = nullptr);
    ~X11PointerDevices() override;

    std::unique_ptr<HIDManager> createManager() override;
    std::unique_ptr<HIDEventSystemClient> createSimpleClient() override;
    bool isSimulated() const override { return false; }

    // The pointing devices attached now, in the server's order.
    QList<HIDServiceRef> services() const;
    // Reads what the connection has queued, `queued` (taken from xcb already) first; hierarchy
    // changes reach the managers.
    void dispatchPending(xcb_generic_event_t *queued);

    struct Core;
    class Pointer;

private:
    class Manager;
    class Client;

    explicit X11PointerDevices(std::shared_ptr<Core> core, QObject *parent);
    QList<std::shared_ptr<Pointer>> list() const;
    void hierarchyChanged();
    // The devices attached now reach `manager`'s matching callback on a later turn of the loop.
    void announcePresent(Manager *manager);

    std::shared_ptr<Core> m_core;
    std::vector<Manager *> m_managers;
    QList<std::shared_ptr<Pointer>> m_known;
    quint64 m_serials = 0;
};
