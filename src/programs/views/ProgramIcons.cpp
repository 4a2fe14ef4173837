#include "programs/views/ProgramIcons.h"

#include "platform/Desktop.h"
#include "platform/IconTheme.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramScan.h"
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
        if (!app.iconName.startsWith(QLatin1Char('/')))
            image = IconTheme::image(app.iconName, 64);
        const QString file = app.iconName.startsWith(QLatin1Char('/'))
                                 ? app.iconName
                                 : DesktopApps::iconFile(app.iconName, m_store.roots());
        if (image.isNull() && !file.isEmpty()) {
            if (const auto bytes = ProgramScan::readSmallFile(file)) {
                image = QImage::fromData(*bytes);
                if (!image.isNull())
                    image = image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        break;
    }
    if (image.isNull())
        image = m_desktop.iconForFile(path);
    m_icons.insert(path, image);
    return image;
}
