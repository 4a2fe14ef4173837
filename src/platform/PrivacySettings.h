#pragma once

#include "platform/DesktopEntry.h"

#include <optional>

// The desktop's own settings application for applications' permissions, found by its desktop
// entry: GNOME's Settings, KDE's System Settings, or Flatseal. None of them opens at one
// permission, so every link of the permissions page opens the application itself.
namespace PrivacySettings {

// Desktop file IDs, in the order they are looked for.
const QStringList &candidates();
// The first usable entry among the candidates; nullopt when the desktop has none.
std::optional<DesktopEntry> application(const XdgDirs &dirs = XdgDirs::current());

} // namespace PrivacySettings
