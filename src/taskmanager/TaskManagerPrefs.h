#pragma once

#include "platform/SettingKey.h"
#include "taskmanager/CPUScale.h"

// The task manager's settings, each read and written only through its row.
namespace TaskManagerPrefs {
// By raw value; anything but a known raw value reads as `total`.
inline const SettingKey<CPUScale> cpuScale{
    QStringLiteral("cpuScale"), CPUScale::total,
    +[](const QVariant &stored, const CPUScale &fallback) {
        return stored.typeId() == QMetaType::QString ? CPUScales::fromRawValue(stored.toString()).value_or(fallback)
                                                     : fallback;
    },
    +[](const CPUScale &scale) { return QVariant(CPUScales::rawValue(scale)); }};
} // namespace TaskManagerPrefs
