#include "taskmanager/views/StartupImages.h"

#include "platform/Desktop.h"
#include "platform/IconTheme.h"
#include "shared/FileExists.h"
#include "taskmanager/StartupStore.h"

QImage StartupImages::image(const StartupItem &item)
{
    if (const std::optional<QString> named = m_store.iconName(item)) {
        const QString key = QStringLiteral("icon:") + *named;
        if (const auto it = m_images.constFind(key); it != m_images.constEnd())
            return *it;
        const QImage image = named->startsWith(u'/') ? QImage() : IconTheme::image(*named, 32);
        if (!image.isNull()) {
            m_images.insert(key, image);
            return image;
        }
    }
    const std::optional<QString> path = item.ownerAppPath ? item.ownerAppPath : item.helperPath;
    if (!path)
        return {};
    if (const auto it = m_images.constFind(*path); it != m_images.constEnd())
        return *it;
    if (!fileExists(*path))
        return {};
    QImage image = m_desktop.iconForFile(*path);
    if (image.isNull())
        return {};
    image = image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_images.insert(*path, image);
    return image;
}
