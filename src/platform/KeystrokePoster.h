#pragma once

#include <QList>
#include <QtGlobal>

// Keyboard events posted to another application's process, as the window server's
// post-to-process call does. There is no window server here: posting records the event, and
// tests and the simulated world read what was sent.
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

// What was posted so far, oldest first.
QList<Event> posted();
void reset();
// Makes every following post fail, as when no event source can be had.
void setUnavailable(bool unavailable);

} // namespace KeystrokePoster
