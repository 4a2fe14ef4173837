#include "platform/sim/SimHID.h"

#include <algorithm>

namespace {

bool simHIDUsageMatches(const QVariantMap &dictionary, const QString &pageKey, const QString &usageKey,
                        quint32 page, quint32 usage)
{
    if (dictionary.contains(pageKey) && dictionary.value(pageKey).toUInt() != page)
        return false;
    return !dictionary.contains(usageKey) || dictionary.value(usageKey).toUInt() == usage;
}

} // namespace

class SimHID::Manager final : public HIDManager
{
public:
    explicit Manager(SimHID *world) : world(world) { world->m_managers.push_back(this); }
    ~Manager() override { detach(); }

    void detach()
    {
        if (!world)
            return;
        auto &managers = world->m_managers;
        managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
        world = nullptr;
    }

    void setDeviceMatching(const QList<QVariantMap> &dictionaries) override { deviceMatching = dictionaries; }
    void setInputValueMatching(const QList<QVariantMap> &dictionaries) override { valueMatching = dictionaries; }
    void setDeviceMatchingCallback(DeviceCallback callback) override { matched = std::move(callback); }
    void setDeviceRemovalCallback(DeviceCallback callback) override { removed = std::move(callback); }
    void setInputValueCallback(ValueCallback callback) override { input = std::move(callback); }
    // As a HID manager does, a newly scheduled one hears of the devices already there.
    void schedule() override
    {
        if (scheduled)
            return;
        scheduled = true;
        if (!world)
            return;
        // A callback may drop this manager.
        SimHID *const w = world;
        const QList<std::shared_ptr<Device>> present = w->m_devices;
        for (const auto &device : present)
            if (std::find(w->m_managers.begin(), w->m_managers.end(), this) != w->m_managers.end() &&
                scheduled && matched && matches(*device))
                matched(device);
    }
    void unschedule() override { scheduled = false; }
    bool open() override
    {
        if (!world || world->m_openFails)
            return false;
        ++world->m_opens;
        opened = true;
        return true;
    }
    void close() override { opened = false; }
    QList<HIDDeviceRef> devices() const override
    {
        QList<HIDDeviceRef> list;
        if (world)
            for (const auto &device : std::as_const(world->m_devices))
                if (matches(*device))
                    list << device;
        return list;
    }

    bool matches(const Device &device) const
    {
        if (deviceMatching.isEmpty())
            return true;
        for (const QVariantMap &dictionary : deviceMatching)
            for (const Usage &usage : device.usages)
                if (simHIDUsageMatches(dictionary, QStringLiteral("DeviceUsagePage"), QStringLiteral("DeviceUsage"),
                                       usage.first, usage.second))
                    return true;
        return false;
    }
    bool valueMatches(quint32 page, quint32 usage) const
    {
        if (valueMatching.isEmpty())
            return true;
        return std::any_of(valueMatching.cbegin(), valueMatching.cend(), [&](const QVariantMap &dictionary) {
            return simHIDUsageMatches(dictionary, QStringLiteral("UsagePage"), QStringLiteral("Usage"), page, usage);
        });
    }

    SimHID *world;
    QList<QVariantMap> deviceMatching;
    QList<QVariantMap> valueMatching;
    DeviceCallback matched;
    DeviceCallback removed;
    ValueCallback input;
    bool scheduled = false;
    bool opened = false;
};

class SimHID::Client final : public HIDEventSystemClient
{
public:
    explicit Client(const SimHID *world) : world(world) {}
    QList<HIDServiceRef> services() const override
    {
        QList<HIDServiceRef> list;
        for (const auto &service : world->m_services)
            list << service;
        return list;
    }
    const SimHID *world;
};

bool SimHID::Service::setProperty(const QString &name, const QVariant &value)
{
    if (refused.contains(name))
        return false;
    properties.insert(name, value);
    ++writes;
    return true;
}

SimHID::~SimHID()
{
    for (Manager *manager : m_managers)
        manager->world = nullptr;
}

QVariantMap SimHID::pointerProperties(qint64 vendor, qint64 product, qint64 location, const QString &name,
                                      const QString &transport, const QString &manufacturer)
{
    QVariantMap properties{{QStringLiteral("VendorID"), vendor},
                           {QStringLiteral("ProductID"), product},
                           {QStringLiteral("LocationID"), location},
                           {QStringLiteral("Product"), name}};
    if (!transport.isEmpty())
        properties.insert(QStringLiteral("Transport"), transport);
    if (!manufacturer.isEmpty())
        properties.insert(QStringLiteral("Manufacturer"), manufacturer);
    return properties;
}

std::shared_ptr<SimHID::Device> SimHID::plug(const QVariantMap &properties, const QList<Usage> &usages)
{
    auto device = std::make_shared<Device>();
    device->properties = properties;
    device->usages = usages;
    m_devices << device;
    // A callback may create or drop managers.
    const std::vector<Manager *> managers = m_managers;
    for (Manager *manager : managers)
        if (std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end() && manager->scheduled
            && manager->matched && manager->matches(*device))
            manager->matched(device);
    return device;
}

std::shared_ptr<SimHID::Device> SimHID::plugPointer(const QVariantMap &properties, const QList<Usage> &usages)
{
    QVariantMap identity;
    for (const char *key : {"VendorID", "ProductID", "Product", "LocationID"})
        if (properties.contains(QLatin1String(key)))
            identity.insert(QLatin1String(key), properties.value(QLatin1String(key)));
    addService(identity);
    return plug(properties, usages);
}

void SimHID::unplug(const HIDDeviceRef &device)
{
    const auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end())
        return;
    const std::shared_ptr<Device> gone = *it;
    m_devices.erase(it);
    const std::vector<Manager *> managers = m_managers;
    for (Manager *manager : managers)
        if (std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end() && manager->scheduled
            && manager->removed && manager->matches(*gone))
            manager->removed(gone);
}

void SimHID::play(const HIDDeviceRef &device, quint32 usagePage, quint32 usage, qint64 value)
{
    const auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end())
        return;
    const std::shared_ptr<Device> source = *it;
    const std::vector<Manager *> managers = m_managers;
    for (Manager *manager : managers)
        if (std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end() && manager->scheduled
            && manager->opened && manager->input && manager->matches(*source)
            && manager->valueMatches(usagePage, usage))
            manager->input(HIDValue{source, usagePage, usage, value});
}

int SimHID::openManagers() const
{
    return int(std::count_if(m_managers.begin(), m_managers.end(), [](const Manager *m) { return m->opened; }));
}

std::shared_ptr<SimHID::Service> SimHID::addService(const QVariantMap &properties)
{
    auto service = std::make_shared<Service>();
    service->properties = properties;
    m_services << service;
    return service;
}

void SimHID::removeService(const std::shared_ptr<Service> &service)
{
    m_services.removeAll(service);
}

std::unique_ptr<HIDManager> SimHID::createManager()
{
    return std::make_unique<Manager>(this);
}

std::unique_ptr<HIDEventSystemClient> SimHID::createSimpleClient()
{
    ++m_clients;
    return std::make_unique<Client>(this);
}
