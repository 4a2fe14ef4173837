#pragma once

#include "platform/SettingKey.h"

// The context menu module's settings, each read and written only through its row.
namespace ContextMenuPrefs {
// The file managers' formats registered, by their ids; removed when none is.
inline const SettingKey<QStringList> registeredFileManagers{
    QStringLiteral("ContextMenuFileManagers"), {},
    +[](const QVariant &stored, const QStringList &) { return stored.toStringList(); }};
} // namespace ContextMenuPrefs
