#include "platform/KeystrokePoster.h"

#include <QMutex>

namespace {

QMutex g_keystrokeMutex;
QList<KeystrokePoster::Event> g_keystrokes;
bool g_keystrokesUnavailable = false;

} // namespace

namespace KeystrokePoster {

bool post(qint32 pid, int keyCode, quint64 flags, bool keyDown)
{
    QMutexLocker lock(&g_keystrokeMutex);
    if (g_keystrokesUnavailable)
        return false;
    g_keystrokes.append(Event{pid, keyCode, flags, keyDown});
    return true;
}

QList<Event> posted()
{
    QMutexLocker lock(&g_keystrokeMutex);
    return g_keystrokes;
}

void reset()
{
    QMutexLocker lock(&g_keystrokeMutex);
    g_keystrokes.clear();
    g_keystrokesUnavailable = false;
}

void setUnavailable(bool unavailable)
{
    QMutexLocker lock(&g_keystrokeMutex);
    g_keystrokesUnavailable = unavailable;
}

} // namespace KeystrokePoster
