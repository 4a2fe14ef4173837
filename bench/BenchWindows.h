#pragma once
// What the desktop benches ask of their private X session.

#include "XSession.h"

#include <QList>

// Processes Qt events for a while (the clients' output is read meanwhile).
inline void pause(int ms)
{
    XSession::waitUntil([] { return false; }, ms);
}

// The windows of a process, as wmctrl lists them.
inline QList<quint32> windowsOf(qint64 pid)
{
    QList<quint32> ids;
    for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
        if (w.pid == pid)
            ids.append(w.id);
    return ids;
}
