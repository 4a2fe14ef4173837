#include "platform/HIDManager.h"

#include "platform/sim/SimHID.h"

#include <atomic>

namespace {

std::atomic<HIDSystem *> g_installedHIDSystem{nullptr};
std::atomic<HIDEventSystem *> g_installedHIDEventSystem{nullptr};

// Without a world installed the machine has no HID devices.
SimHID &quietHIDWorld()
{
    static SimHID *const quiet = new SimHID;
    return *quiet;
}

} // namespace

HIDSystem &HIDSystem::shared()
{
    if (HIDSystem *installed = g_installedHIDSystem.load())
        return *installed;
    return quietHIDWorld();
}

void HIDSystem::setShared(HIDSystem *system)
{
    g_installedHIDSystem.store(system);
}

HIDEventSystem &HIDEventSystem::shared()
{
    if (HIDEventSystem *installed = g_installedHIDEventSystem.load())
        return *installed;
    return quietHIDWorld();
}

void HIDEventSystem::setShared(HIDEventSystem *system)
{
    g_installedHIDEventSystem.store(system);
}

std::optional<qint64> HIDProperty::integer(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
        return qint64(value.toULongLong()); // 64-bit registry values read as signed
    default:
        return std::nullopt;
    }
}
