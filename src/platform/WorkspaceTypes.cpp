#include "platform/Workspace.h"

#include "platform/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {

// The first of the names the themes have, read through their one reader (a theme in the user's
// folders is another program's files too).
QIcon wtThemeIcon(QStringList names)
{
    names.append(QStringLiteral("text-x-generic"));
    return IconTheme::firstIcon(names);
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
