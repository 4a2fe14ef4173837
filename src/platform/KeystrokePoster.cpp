#include "platform/KeystrokePoster.h"

#include <QMutex>

namespace {

QMutex g_keystrokeMutex;
QList<KeystrokePoster::Event> g_keystrokes;
bool g_keystrokesUnavailable = false;
KeystrokePoster::Backend g_keystrokeBackend;

} // namespace

namespace KeystrokePoster {

bool post(qint32 pid, int keyCode, quint64 flags, bool keyDown)
{
    const Event event{pid, keyCode, flags, keyDown};
    Backend backend;
    {
        QMutexLocker lock(&g_keystrokeMutex);
        if (g_keystrokesUnavailable)
            return false;
        backend = g_keystrokeBackend;
    }
    if (backend && !backend(event))
        return false;
    QMutexLocker lock(&g_keystrokeMutex);
    g_keystrokes.append(event);
    return true;
}

void setBackend(Backend backend)
{
    QMutexLocker lock(&g_keystrokeMutex);
    g_keystrokeBackend = std::move(backend);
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
