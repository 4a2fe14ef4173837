#pragma once

#include <QSet>

class XcbConnection;

// The processes whose icons sit in the screen's system tray (XEmbed): windows of other clients
// that the owner of _NET_SYSTEM_TRAY_S<n> has taken into its own windows, each carrying
// _XEMBED_INFO. The owner is the X resource extension's client pid, else the icon's _NET_WM_PID.
// Empty when no tray runs. A few round trips, each a batch; the walk is bounded.
namespace X11TrayIcons {

QSet<qint32> owners(XcbConnection &x);

} // namespace X11TrayIcons
