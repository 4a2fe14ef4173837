#include "programs/views/ProgramIcons.h"

#include "platform/Desktop.h"
#include "platform/IconTheme.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramsStore.h"

QImage ProgramIcons::icon(const QString &path)
{
    const auto found = m_icons.constFind(path);
    if (found != m_icons.constEnd())
        return *found;
    QImage image;
    // An entry's own icon by its name (or file), when the desktop does not know the entry.
    for (const ProgramInfo &app : m_store.apps()) {
        if (app.path != path || app.iconName.isEmpty())
            continue;
        image = IconTheme::image(app.iconName, 64);
        // The store's own folders (Flatpak's exports among them), through the same reader.
        if (const QString file = DesktopApps::iconFile(app.iconName, m_store.roots()); image.isNull() && !file.isEmpty()) {
            image = IconTheme::readPicture(file, 64);
            if (!image.isNull() && image.width() != 64 && image.height() != 64)
                image = image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        break;
    }
    if (image.isNull())
        image = m_desktop.iconForFile(path);
    m_icons.insert(path, image);
    return image;
}
