#pragma once

#include <QSet>

class Desktop;

// The processes with an icon in the system tray: the user reaches them there once their windows
// are closed. Empty where no tray can be read.
namespace TrayIcons {

// Both kinds below.
QSet<qint32> owners(const Desktop &desktop);
// The icons docked in the screen's tray, as the desktop reads them (XEmbed on X11).
QSet<qint32> docked(const Desktop &desktop);
// The StatusNotifierItems the session bus's watcher lists (org.kde.StatusNotifierWatcher), each
// by the pid the bus gives for the connection that owns its name. Blocks for at most a short
// while when the watcher or the bus does not answer.
QSet<qint32> statusNotifierOwners();

} // namespace TrayIcons
