#include "platform/Compositor.h"

#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11WindowManager.h"

Compositor *Compositor::create(QObject *parent)
{
    return new X11CompositorWatch(parent);
}

std::optional<bool> Compositor::runningNow()
{
    return X11WindowManager::compositorRunning();
}
