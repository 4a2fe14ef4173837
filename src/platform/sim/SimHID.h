#pragma once

#include "platform/HIDEventSystem.h"
#include "platform/HIDManager.h"

#include <QPair>
#include <QSet>

#include <vector>

// One simulated world of HID devices: device interfaces in the registry (properties of any type,
// several interfaces per device, matched by usage), managers that see them plug, unplug and
// produce input, and the event system's services with their pointer properties. Tests drive it;
// the callbacks run synchronously on the calling (main) thread.
class SimHID final : public HIDSystem, public HIDEventSystem
{
public:
    using Usage = QPair<quint32, quint32>; // usage page, usage

    static constexpr Usage mouseUsage{1, 2};
    static constexpr Usage touchPadUsage{13, 5};

    class Device final : public HIDDevice
    {
    public:
        QVariant property(const QString &name) const override { return properties.value(name); }
        QVariantMap properties;
        QList<Usage> usages;
    };

    class Service final : public HIDServiceClient
    {
    public:
        QVariant property(const QString &name) const override { return properties.value(name); }
        bool setProperty(const QString &name, const QVariant &value) override;
        QVariantMap properties;
        QSet<QString> refused; // names whose changes the service refuses
        int writes = 0;
    };

    SimHID() = default;
    ~SimHID() override;

    // The registry's view of a pointing device: "VendorID", "ProductID", "LocationID", "Product",
    // plus "Transport" and "Manufacturer" when given.
    static QVariantMap pointerProperties(qint64 vendor, qint64 product, qint64 location, const QString &name,
                                         const QString &transport = {}, const QString &manufacturer = {});

    // One device interface; matching managers hear of it.
    std::shared_ptr<Device> plug(const QVariantMap &properties, const QList<Usage> &usages = {mouseUsage});
    void unplug(const HIDDeviceRef &device);
    // A device interface plus its event-system service (same identity, no pointer values yet).
    std::shared_ptr<Device> plugPointer(const QVariantMap &properties, const QList<Usage> &usages = {mouseUsage});

    // Raw input of one element of the device; open managers that match hear it.
    void play(const HIDDeviceRef &device, quint32 usagePage, quint32 usage, qint64 value);
    void wheel(const HIDDeviceRef &device, qint64 delta) { play(device, 1, 56, delta); }
    void pan(const HIDDeviceRef &device, qint64 delta) { play(device, 12, 568, delta); }
    // Button number counted from 0, as events count them (usages count from 1).
    void button(const HIDDeviceRef &device, int number, bool down) { play(device, 9, quint32(number + 1), down); }

    void setOpenFails(bool fails) { m_openFails = fails; }
    int liveManagers() const { return int(m_managers.size()); }
    int openManagers() const;
    int opens() const { return m_opens; }

    std::shared_ptr<Service> addService(const QVariantMap &properties);
    void removeService(const std::shared_ptr<Service> &service);
    const QList<std::shared_ptr<Service>> &serviceList() const { return m_services; }
    int clientsCreated() const { return m_clients; }

    std::unique_ptr<HIDManager> createManager() override;
    std::unique_ptr<HIDEventSystemClient> createSimpleClient() override;

private:
    class Manager;
    friend class Manager;
    class Client;

    std::vector<Manager *> m_managers;
    QList<std::shared_ptr<Device>> m_devices;
    QList<std::shared_ptr<Service>> m_services;
    bool m_openFails = false;
    int m_opens = 0;
    int m_clients = 0;
};
