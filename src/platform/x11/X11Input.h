#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>
struct xkb_keymap;
struct xkb_state;
class KeyboardLayout;
class LoopDescriptor;
namespace x11input {
class XkbConnection;
}

// The keyboard and pointer side of an X11 session: one xcb connection of its own (hot-key grabs
// and the switcher's keyboard grab must come from the same client, or the passive grab of the
// hot key would refuse the active one), the XKB keymap, and the translation between the virtual
// key codes the rest of the program speaks and the server's key codes. Key codes are matched by
// XKB key name (AC01 …), never by a fixed table of X key codes. Main thread only, apart from
// connection() which xcb lets any thread use.
class X11Input : public QObject
{
    Q_OBJECT

public:
    // nullptr when no X display answers or it lacks XKB; `display` nullptr means $DISPLAY.
    static X11Input *open(const char *display = nullptr, QObject *parent = nullptr);
    ~X11Input() override;

    xcb_connection_t *connection() const;
    quint32 root() const;
    quint8 xinputOpcode() const { return m_xinputOpcode; }
    bool hasXInput2() const { return m_xinputOpcode != 0; }
    bool hasXTest() const { return m_hasXTest; }

    // Virtual key code ↔ X key code through the current keymap; nullopt when the keymap has no
    // key of that name (or the virtual code has none).
    std::optional<quint8> xKeyCode(quint32 virtualKey) const;
    std::optional<quint32> virtualKey(quint8 xKeyCode) const;
    // The XKB key name a virtual key code stands for ("AC01"); empty when none.
    static QString keyName(quint32 virtualKey);

    // Core modifier masks: ⌘ = Super (Mod4), ⌥ = Alt (Mod1), ⌃ = Control, ⇧ = Shift.
    static quint16 xModifiers(quint32 carbonModifiers);
    static quint64 eventFlags(quint16 xState);
    // The real modifier that Num Lock sets in this keymap (Mod2 on most).
    quint16 numLockMask() const { return m_numLockMask; }
    // The session-flag bit a modifier key sets (maskAlternate for Alt_L …), 0 for other keys.
    quint64 modifierFlag(quint8 xKeyCode) const;

    // The modifier flags of the server's keyboard state now (one round trip).
    quint64 currentFlags() const;

    // Key caps of the current keymap and group: the characters of each virtual key without
    // modifiers, under the group's name.
    KeyboardLayout currentLayout() const;
    QString layoutShortName() const; // "tr", "us" from the rules names; empty when unknown

    // Every event of the connection that is not XKB's own goes to the listeners, in order.
    using Listener = std::function<void(const xcb_generic_event_t *event)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // True while the switcher's tap holds the whole keyboard: key presses are then its alone.
    bool keyboardGrabbed() const { return m_keyboardGrabbed; }
    void setKeyboardGrabbed(bool grabbed) { m_keyboardGrabbed = grabbed; }

    // Whether the connection's socket wakes the program; events that arrive meanwhile wait in it.
    void setWatching(bool watching);
    // Adds events to those this connection selects on the root (each part of the session asks for
    // its own; the server keeps one mask per client).
    void selectRootEvents(quint32 mask);
    // Takes events back out of that mask.
    void unselectRootEvents(quint32 mask);

    // Reads what the connection has queued (also what a synchronous request left behind), after
    // `queued`, an event already taken from xcb's queue, when given.
    void dispatchPending(xcb_generic_event_t *queued = nullptr);

Q_SIGNALS:
    // The keymap or the group changed (setxkbmap, a new keyboard): key codes and caps are new.
    void keymapChanged();

private:
    X11Input(std::unique_ptr<x11input::XkbConnection> xkb, QObject *parent);
    bool setUp();
    void reloadKeymap();
    void handleXkb(const xcb_generic_event_t *event);

    std::unique_ptr<x11input::XkbConnection> m_xkb;
    quint8 m_xinputOpcode = 0;
    bool m_hasXTest = false;
    bool m_keyboardGrabbed = false;
    quint32 m_rootEvents = 0;
    xkb_keymap *m_keymap = nullptr;
    xkb_state *m_state = nullptr;
    quint16 m_numLockMask = 0x10;
    std::vector<qint16> m_virtualToX; // -1: none
    std::vector<qint32> m_xToVirtual; // -1: none
    std::vector<quint64> m_modifierFlags;
    LoopDescriptor *m_notifier = nullptr;
    struct Entry
    {
        int id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    int m_nextListener = 1;
};
