#pragma once

#include <QSet>

class Desktop;

// The processes with an icon in the system tray: the user reaches them there once their windows
// are closed. On X11 the icons docked in the screen's tray (XEmbed); empty where no tray can be
// read.
namespace TrayIcons {

QSet<qint32> owners(const Desktop &desktop);

} // namespace TrayIcons
