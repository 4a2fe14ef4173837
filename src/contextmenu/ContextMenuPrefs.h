#pragma once

#include "platform/SettingKey.h"

#include <optional>

// The context menu module's settings, each read and written only through its row.
namespace ContextMenuPrefs {
// The file managers' formats registered, by their ids; removed when none is.
inline const SettingKey<QStringList> registeredFileManagers{
    QStringLiteral("ContextMenuFileManagers"), {},
    +[](const QVariant &stored, const QStringList &) { return stored.toStringList(); }};
// In Finder's domain, not ours: whether it shows hidden files; anything but a Boolean says nothing.
inline const SettingKey<std::optional<bool>> finderShowsAllFiles{
    QStringLiteral("AppleShowAllFiles"), std::nullopt,
    +[](const QVariant &stored, const std::optional<bool> &) {
        return stored.typeId() == QMetaType::Bool ? std::optional<bool>(stored.toBool()) : std::nullopt;
    },
    +[](const std::optional<bool> &shown) { return shown ? QVariant(*shown) : QVariant(); }};
} // namespace ContextMenuPrefs
