#include "programs/ProgramTrash.h"

#include "platform/Trash.h"
#include "programs/ProgramScan.h"

#include <cerrno>

namespace ProgramTrash {

QString freeURL(const QString &folder, const QString &name)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : QString(folder + QLatin1Char('/'));
    QString candidate = prefix + name;
    if (!FileSystem::exists(candidate))
        return candidate;
    // The extension as a path's extension: after the last dot, unless that dot begins the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    for (quint64 n = 2;; ++n) {
        candidate = prefix + base + QLatin1Char(' ') + QString::number(n);
        if (hasExtension)
            candidate += QLatin1Char('.') + extension;
        if (!FileSystem::exists(candidate))
            return candidate;
    }
}

Moved move(const QString &item, const QString &folder)
{
    if (auto error = FileSystem::makePath(folder))
        return {QString(), error};
    const QString name = ProgramScan::fileName(item);
    for (;;) {
        const QString target = freeURL(folder, name);
        auto error = FileSystem::renameNoReplace(item, target);
        if (!error)
            return {target, std::nullopt};
        if (error->code != EEXIST)
            return {QString(), error};
    }
}

Moved moveToTrash(const QString &item, const std::optional<QString> &fakeTrash)
{
    if (fakeTrash)
        return move(item, *fakeTrash);
    const FileSystem::Trashed trashed = FileSystem::moveToTrash(item);
    return {trashed.path, trashed.error};
}

} // namespace ProgramTrash
