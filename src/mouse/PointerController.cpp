#include "mouse/PointerController.h"

#include "mouse/MouseLogic.h"
#include "platform/HIDManager.h"

#include <algorithm>

PointerController::PointerController(std::function<QList<PointingDeviceInfo>()> devices, HIDEventSystem &hid)
    : m_devices(std::move(devices)), m_hid(hid)
{
}

QList<HIDServiceRef> PointerController::services(const PointingDeviceInfo &device)
{
    if (!m_client)
        m_client = m_hid.createSimpleClient();
    QList<HIDServiceRef> matching;
    if (!m_client)
        return matching;
    for (const HIDServiceRef &service : m_client->services()) {
        if (!service)
            continue;
        bool match;
        if (device.vendorID == 0) {
            // Without a vendor the model cannot be told: name and location instead.
            const QVariant product = service->property(QStringLiteral("Product"));
            match = product.metaType().id() == QMetaType::QString && product.toString() == device.name
                    && HIDProperty::integer(service->property(QStringLiteral("LocationID"))) == device.locationID;
        } else {
            // Every connected device of the model.
            match = HIDProperty::integer(service->property(QStringLiteral("VendorID"))) == device.vendorID
                    && HIDProperty::integer(service->property(QStringLiteral("ProductID"))) == device.productID;
        }
        if (match)
            matching << service;
    }
    return matching;
}

void PointerController::apply(const PointingDeviceInfo &device, double speed, bool linear)
{
    const QVariant resolution = QVariant::fromValue(MouseLogic::fixed1616(MouseLogic::pointerResolution(speed)));
    const QVariant linearValue = QVariant::fromValue(qint64(linear ? 1 : 0));
    const QString key = device.key();
    for (const HIDServiceRef &service : services(device)) {
        if (!m_originals.contains(key))
            m_originals.insert(key, Original{service->property(resolutionProperty), service->property(linearProperty)});
        // A refusal is not reported; the other services still change.
        service->setProperty(resolutionProperty, resolution);
        service->setProperty(linearProperty, linearValue);
    }
}

void PointerController::restore(const PointingDeviceInfo &device)
{
    const auto it = m_originals.find(device.key());
    if (it == m_originals.end())
        return;
    const Original original = *it;
    m_originals.erase(it);
    const QVariant resolution =
        original.resolution.isValid() ? original.resolution : QVariant::fromValue(defaultResolution);
    const QVariant linear = original.linear.isValid() ? original.linear : QVariant::fromValue(qint64(0));
    for (const HIDServiceRef &service : services(device)) {
        service->setProperty(resolutionProperty, resolution);
        service->setProperty(linearProperty, linear);
    }
}

void PointerController::applyWindowsScrolling(const PointingDeviceInfo &device)
{
    const QString key = device.key();
    for (const HIDServiceRef &service : services(device)) {
        const QVariant own = service->property(naturalScrollingProperty);
        // A device without the switch is left alone.
        if (!own.isValid())
            continue;
        if (!m_scrollOriginals.contains(key))
            m_scrollOriginals.insert(key, own);
        // Every slider step saves the book: a device already there is not written again.
        if (HIDProperty::integer(own) != 0)
            service->setProperty(naturalScrollingProperty, QVariant::fromValue(qint64(0)));
    }
}

void PointerController::restoreScrolling(const PointingDeviceInfo &device)
{
    const auto it = m_scrollOriginals.find(device.key());
    if (it == m_scrollOriginals.end())
        return;
    const QVariant own = *it;
    m_scrollOriginals.erase(it);
    for (const HIDServiceRef &service : services(device))
        if (service->property(naturalScrollingProperty).isValid())
            service->setProperty(naturalScrollingProperty, own);
}

void PointerController::restoreAll()
{
    if (m_originals.isEmpty() && m_scrollOriginals.isEmpty())
        return;
    const QList<PointingDeviceInfo> connected = m_devices ? m_devices() : QList<PointingDeviceInfo>{};
    const auto find = [&](const QString &key) {
        return std::find_if(connected.cbegin(), connected.cend(),
                            [&](const PointingDeviceInfo &info) { return info.key() == key; });
    };
    for (const QString &key : m_originals.keys()) {
        const auto device = find(key);
        if (device != connected.cend())
            restore(*device);
        else
            m_originals.remove(key); // the device is gone
    }
    for (const QString &key : m_scrollOriginals.keys()) {
        const auto device = find(key);
        if (device != connected.cend())
            restoreScrolling(*device);
        else
            m_scrollOriginals.remove(key);
    }
}
