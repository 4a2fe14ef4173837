#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <optional>

class QKeyEvent;

// A key-down event of the application's own windows, in the terms macOS reports it: the
// layout-independent virtual key code and the modifier flags of NSEvent.
struct KeyDownEvent
{
    quint32 keyCode = 0;
    quint64 modifierFlags = 0;
    QString characters;

    static constexpr quint64 capsLockFlag = 0x10000;
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 controlFlag = 0x40000;
    static constexpr quint64 optionFlag = 0x80000;
    static constexpr quint64 commandFlag = 0x100000;
    static constexpr quint64 numericPadFlag = 0x200000;
    static constexpr quint64 functionFlag = 0x800000;
};

// Local monitors of key-down events (addLocalMonitorForEvents for key-down): each handler sees
// every key press of our own windows before they do, and can swallow it. On this machine the
// presses come from a Qt event filter on the application; tests feed events through dispatch().
namespace KeyDownMonitor {

// Returns true when the event is consumed (no view or menu receives it).
using Handler = std::function<bool(const KeyDownEvent &)>;
using Token = quint64;

Token add(Handler handler);
void remove(Token token);
int count();

// Offers the event to the monitors in the order they were added; the first that consumes it
// ends the walk. Returns whether one consumed it.
bool dispatch(const KeyDownEvent &event);

// Translation of a Qt key press: the macOS key code of the physical key (from the X11 key code,
// else from the Qt key), and the flags with Ctrl as Control, Alt as Option, Super as Command.
std::optional<KeyDownEvent> fromQt(const QKeyEvent &event);
std::optional<quint32> macKeyCodeForX11(quint32 x11KeyCode);
std::optional<quint32> macKeyCodeForQtKey(int qtKey);
quint64 flagsFromQt(Qt::KeyboardModifiers modifiers);

} // namespace KeyDownMonitor
