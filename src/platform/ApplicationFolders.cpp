#include "platform/ApplicationFolders.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/FolderNames.h"

#include <QDir>

namespace ApplicationFolders {

QStringList standard()
{
    return {FileSystem::systemPath(QStringLiteral("/Applications")),
            FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
            FileSystem::systemPath(QStringLiteral("/System/Applications")),
            FileSystem::systemPath(QStringLiteral("/System/Applications/Utilities")),
            FileSystem::homePath(QStringLiteral("Applications"))};
}

QStringList bundles(const QStringList &folders)
{
    QStringList apps;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList names = FolderNames::endingWith(dir, QLatin1StringView(".app"),
                                                          QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            apps.append(dir.filePath(name));
    }
    return apps;
}

std::optional<QString> find(const QStringList &bundles, const QString &bundleID)
{
    if (bundleID.isEmpty())
        return std::nullopt;
    for (const QString &path : bundles)
        if (const auto bundle = Bundle::atPath(path); bundle && bundle->identifier() == bundleID)
            return bundle->path();
    return std::nullopt;
}

} // namespace ApplicationFolders
