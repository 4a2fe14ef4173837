#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// The HID event system: the services of the input devices with their properties (pointer
// resolution, acceleration…), which a client reads and writes. On an X11 session the services are
// its pointing devices (x11/X11PointerDevices.h); elsewhere simulated (sim/SimHID.h). Main thread
// only.

class HIDServiceClient
{
public:
    virtual ~HIDServiceClient() = default;
    // A property of any type; invalid when the service has none.
    virtual QVariant property(const QString &name) const = 0;
    // False when the service refuses the change.
    virtual bool setProperty(const QString &name, const QVariant &value) = 0;
};
using HIDServiceRef = std::shared_ptr<HIDServiceClient>;

class HIDEventSystemClient
{
public:
    virtual ~HIDEventSystemClient() = default;
    virtual QList<HIDServiceRef> services() const = 0;
};

class HIDEventSystem
{
public:
    virtual ~HIDEventSystem() = default;

    static HIDEventSystem &shared();
    static void setShared(HIDEventSystem *system); // not owned; nullptr restores the default

    virtual std::unique_ptr<HIDEventSystemClient> createSimpleClient() = 0;
    // Whether the services are the simulation's rather than the session's devices.
    virtual bool isSimulated() const { return true; }
};
