#include "shared/CutPaste.h"

#include "platform/FileSystem.h"
#include "shared/FileNaming.h"

#include <QSet>

namespace {

QString cutPasteParent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString cutPasteLastComponent(const QString &path)
{
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString cutPasteJoin(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

namespace CutPaste {

QString standardizePath(const QString &path)
{
    const QString expanded = FileSystem::expandHome(path, FileSystem::homeFolder());
    const bool absolute = expanded.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString &part : expanded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..") && absolute) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined.isEmpty() && !expanded.isEmpty() ? QStringLiteral(".") : joined;
}

std::vector<MoveStep> plan(const QStringList &paths, const QString &folder,
                           const std::function<bool(const QString &)> &exists)
{
    const QString target = standardizePath(folder);
    QSet<QString> chosen;
    std::vector<MoveStep> steps;
    for (const QString &path : paths) {
        const QString source = standardizePath(path);
        if (cutPasteParent(source) == target)
            continue; // already there
        if (target == source)
            continue; // a folder cannot move into itself
        const QString sourcePrefix =
            source.endsWith(QLatin1Char('/')) ? source : QString(source + QLatin1Char('/'));
        if (target.startsWith(sourcePrefix))
            continue; // nor into its own descendant
        const FileNaming::Parts name = FileNaming::split(cutPasteLastComponent(source));
        const QString free = FileNaming::uniqueName(name.stem, name.ext, [&](const QString &candidate) {
            return chosen.contains(candidate) || exists(cutPasteJoin(target, candidate));
        });
        chosen.insert(free);
        steps.push_back({source, cutPasteJoin(target, free)});
    }
    return steps;
}

QString clipboardText(const QStringList &paths)
{
    return paths.join(QLatin1Char('\n'));
}

} // namespace CutPaste
