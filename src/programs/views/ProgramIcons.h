#pragma once

#include <QHash>
#include <QImage>
#include <QString>

class Desktop;
class ProgramsStore;

// The icons of the store's applications: an entry's own icon by its name or file, else what the
// desktop shows for the item; asked once per path and kept.
class ProgramIcons
{
public:
    ProgramIcons(const ProgramsStore &store, const Desktop &desktop) : m_store(store), m_desktop(desktop) {}

    QImage icon(const QString &path);

private:
    const ProgramsStore &m_store;
    const Desktop &m_desktop;
    QHash<QString, QImage> m_icons;
};
