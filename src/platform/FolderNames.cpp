#include "platform/FolderNames.h"

#include <QDirIterator>

namespace {

bool endsWith(const QString &name, QLatin1StringView ending)
{
    return name.endsWith(ending, Qt::CaseInsensitive);
}

} // namespace

namespace FolderNames {

QStringList endingWith(const QDir &folder, QLatin1StringView ending, QDir::Filters filters,
                       QDir::SortFlags sort)
{
    QStringList names = folder.entryList(filters, sort);
    names.removeIf([ending](const QString &name) { return !endsWith(name, ending); });
    return names;
}

void forEachFile(const QString &folder, QLatin1StringView ending, QDir::Filters filters,
                 const std::function<bool(const QString &path)> &visit)
{
    QDirIterator it(folder, filters, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (endsWith(it.fileName(), ending) && !visit(path))
            return;
    }
}

} // namespace FolderNames
