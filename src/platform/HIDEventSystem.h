#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// The HID event system: the services of the input devices with their properties (pointer
// resolution, acceleration…), which a client reads and writes. Simulated on this machine (see
// sim/SimHID.h); main thread only.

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
};
