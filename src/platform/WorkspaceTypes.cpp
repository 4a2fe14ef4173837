#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {

QIcon wtThemeIcon(const QStringList &names)
{
    for (const QString &name : names)
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return QIcon::fromTheme(QStringLiteral("text-x-generic"));
}

} // namespace

QIcon Workspace::drawnIconForContentType(const QString &type) const
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    if (!mime.isValid())
        return wtThemeIcon({});
    return wtThemeIcon({mime.iconName(), mime.genericIconName()});
}

QIcon Workspace::drawnIconForFolder() const
{
    return wtThemeIcon({QStringLiteral("folder")});
}

QIcon Workspace::drawnIconForFile(const QString &path) const
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.isDir())
        return wtThemeIcon({QStringLiteral("folder-remote"), QStringLiteral("inode-symlink"), QStringLiteral("folder")});
    if (info.isSymLink())
        return wtThemeIcon({QStringLiteral("inode-symlink"), QStringLiteral("emblem-symbolic-link")});
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    return wtThemeIcon({mime.iconName(), mime.genericIconName()});
}
