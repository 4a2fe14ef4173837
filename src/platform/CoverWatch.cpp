#include "platform/CoverWatch.h"

#include "platform/x11/X11CoverWatch.h"

std::unique_ptr<CoverWatch> CoverWatch::watch(quint32 window, Compositor *compositor)
{
    return X11CoverWatch::watch(window, compositor);
}
