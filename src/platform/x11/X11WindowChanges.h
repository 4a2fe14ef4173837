#pragma once

#include "platform/x11/X11WindowList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class X11DesktopState;

// What the listeners of an X11 desktop last heard of its windows, and what they are to hear next:
// each window's coming and going in the order the reads saw them. A window gone from the list
// that its client did not withdraw was let go of by a window manager that exits or restarts; it
// is held until another lists it again, and is no window closing.
class X11WindowChanges
{
public:
    struct Change
    {
        bool created = false;
        quint32 id = 0;
        qint32 pid = 0;
    };
    struct News
    {
        QList<Change> windows; // in the order to tell them
        bool activeChanged = false;
        bool frontmostChanged = false;
        std::optional<qint32> frontmost;
    };

    explicit X11WindowChanges(X11DesktopState &state) : m_state(state) {}

    // The state as read now is what the listeners know: what is there at the start was there
    // before us.
    void startFrom(std::optional<qint32> frontmost);
    // The windows (with their owners) that the latest read showed.
    void noteSeen();
    // What changed since the listeners last heard, from the state as read now; then taken as
    // heard. `frontmostNow` tells the frontmost application once the windows are settled.
    News take(const std::function<std::optional<qint32>()> &frontmostNow);
    // Whether the application's windows as listed are all it has: a window manager runs and
    // lists every window of it that was let go of.
    bool windowsKnown(qint32 pid) const;

private:
    X11DesktopState &m_state;
    QSet<quint32> m_announcedWindows;
    QHash<quint32, qint32> m_announcedOwners;
    // The windows (with their owners) that reads showed since the last announcement, with the
    // first and the last read that showed each: whoever took a window from a read hears of its
    // end even if it ends before its coming was announced, and in the order the reads saw it.
    QHash<std::pair<quint32, qint32>, std::pair<int, int>> m_seen;
    // Windows let go of, with the count of window manager changes when each was.
    struct Held
    {
        qint32 pid = 0;
        quint64 wmChanges = 0;
    };
    QHash<quint32, Held> m_held;
    quint64 m_announcedWmChanges = 0;
    quint32 m_announcedActive = 0;
    std::optional<qint32> m_announcedFrontmost;
};
