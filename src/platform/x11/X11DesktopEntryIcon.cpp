// The entries' icons: pictures, so apart from the entries themselves, which read on Qt Core alone.
#include "platform/x11/X11DesktopEntries.h"

#include "platform/IconTheme.h"

#include <QImage>

QImage X11DesktopEntries::icon(const QString &icon, int pixels)
{
    return IconTheme::image(icon, pixels);
}
