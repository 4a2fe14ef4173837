#pragma once

#include "taskmanager/StartupItem.h"

#include <QHash>
#include <QImage>

class Desktop;
class StartupStore;

// The pictures of the startup tab, 32 × 32 and cached: the theme icon an item's desktop entry
// names, else the icon of its owner application (else its helper); null when there is none or
// nothing is at the path.
class StartupImages
{
public:
    StartupImages(const StartupStore &store, const Desktop &desktop) : m_store(store), m_desktop(desktop) {}

    QImage image(const StartupItem &item);

private:
    const StartupStore &m_store;
    const Desktop &m_desktop;
    QHash<QString, QImage> m_images;
};
