#pragma once

#include "platform/XSettings.h"

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class LoopDescriptor;
class XcbConnection;

// The display's XSETTINGS manager (the desktop's settings daemon: GNOME's, Xfce's, MATE's,
// Cinnamon's, KDE's xsettingsd) and the settings on its window, followed live: a change of the
// property, the manager going away, a new one announcing itself with MANAGER on the root. One
// connection of its own. open() may run on any thread (it costs round trips); the object then
// belongs to the thread that calls watch().
class X11XSettings final : public QObject
{
    Q_OBJECT

public:
    // nullptr when no display answers. `display` empty: $DISPLAY.
    static std::unique_ptr<X11XSettings> open(const QByteArray &display = {});
    ~X11XSettings() override;

    // Starts hearing the display's events on the calling thread's event loop; what changed since
    // open() is read at once.
    void watch();

    bool hasManager() const { return m_owner != XCB_WINDOW_NONE; }
    // The manager's settings; nullopt when there is no manager or its property is missing, too
    // large or malformed.
    const std::optional<XSettings::Settings> &settings() const { return m_settings; }

    // The largest property read; a longer one counts as malformed.
    static constexpr quint32 maxPropertyBytes = 256 * 1024;

    // Reads the events the connection holds, `queued` (taken from xcb already) first; the
    // notifier does this on its own.
    void dispatchPending(xcb_generic_event_t *queued = nullptr);

Q_SIGNALS:
    // The manager or its settings changed.
    void changed();

private:
    explicit X11XSettings(std::unique_ptr<XcbConnection> connection);
    bool setUp();
    // Asks who owns the selection now and reads its settings; true when anything differs.
    bool findManager();
    bool readSettings();

    std::unique_ptr<XcbConnection> m_x;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QByteArray m_bytes; // the property as last read
    std::optional<XSettings::Settings> m_settings;
    LoopDescriptor *m_notifier = nullptr;
};
