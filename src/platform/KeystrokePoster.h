#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

// Keyboard events posted to another application's process, as the window server's
// post-to-process call does. Every post is recorded (tests and the simulated world read what was
// sent); on an X11 session a backend also types it through XTEST into the focused window.
namespace KeystrokePoster {

// Modifier masks of the posted events (the window server's event flags).
inline constexpr quint64 flagShift = 0x00020000;
inline constexpr quint64 flagControl = 0x00040000;
inline constexpr quint64 flagOption = 0x00080000;
inline constexpr quint64 flagCommand = 0x00100000;

struct Event
{
    qint32 pid = 0;
    int keyCode = 0; // virtual key code
    quint64 flags = 0;
    bool keyDown = true;

    bool operator==(const Event &) const = default;
};

// Posts one key event to the process; false when the event could not be made (it is then not
// sent).
bool post(qint32 pid, int keyCode, quint64 flags, bool keyDown);

// The real poster of the session; false from it means the event was not sent. Empty: none.
using Backend = std::function<bool(const Event &event)>;
void setBackend(Backend backend);

// What was posted so far, oldest first.
QList<Event> posted();
void reset();
// Makes every following post fail, as when no event source can be had.
void setUnavailable(bool unavailable);

} // namespace KeystrokePoster
