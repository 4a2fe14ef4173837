#pragma once

#include <QString>

#include <optional>

// The window manager running on the display now, as it announces itself (EWMH): the name on its
// check window, the number of desktops it keeps, and, for openbox, the configuration file it
// read (_OB_CONFIG_FILE on the root). Read afresh on a connection of its own at every call.
struct X11WindowManager
{
    QString name;           // _NET_WM_NAME of the check window ("Openbox", "IceWM 3.3.1 (Linux/x86_64)")
    int desktops = 0;       // _NET_NUMBER_OF_DESKTOPS; 0 when not published
    QString openboxConfig;  // empty when not published

    // nullopt when no display answers or no window manager announces itself.
    static std::optional<X11WindowManager> running();
    // Whether a compositing manager owns _NET_WM_CM_S<screen> on $DISPLAY now; nullopt without a
    // display. Asked at each call on a connection kept for the purpose (main thread only); what
    // follows it as it changes has an X11CompositorWatch.
    static std::optional<bool> compositorRunning();
};
