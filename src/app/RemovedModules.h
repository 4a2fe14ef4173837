#pragma once

#include <QSet>
#include <QString>
#include <optional>

// Modules that earlier versions had and that no longer exist: their stored switches and
// shortcuts are dropped at launch.
namespace RemovedModules {

const QSet<QString> &ids();

// The module id of a shortcut id (before its first full stop) is a removed module.
bool isRemoved(const QString &shortcutID);

// The map without the removed module ids; nullopt when nothing was removed.
template <typename Map> std::optional<Map> strip(const Map &map)
{
    Map stripped = map;
    bool removed = false;
    for (const QString &id : ids())
        removed |= stripped.remove(id) > 0;
    if (!removed)
        return std::nullopt;
    return stripped;
}

// The map without the shortcut ids of removed modules; nullopt when nothing was removed.
template <typename Map> std::optional<Map> stripShortcuts(const Map &map)
{
    Map stripped;
    bool removed = false;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (isRemoved(it.key()))
            removed = true;
        else
            stripped.insert(it.key(), it.value());
    }
    if (!removed)
        return std::nullopt;
    return stripped;
}

} // namespace RemovedModules
