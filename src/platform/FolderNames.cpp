#include "platform/FolderNames.h"

#include "platform/SettingsFile.h"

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

QSet<QByteArray> hiddenNames(const QString &folder)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(folder + QStringLiteral("/.hidden"), 1024 * 1024, SettingsFile::Links::follow);
    QSet<QByteArray> names;
    if (read.state != SettingsFile::State::read)
        return names;
    for (const QByteArray &line : read.bytes.split('\n')) {
        const QByteArray name = line.endsWith('\r') ? line.chopped(1) : line;
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

} // namespace FolderNames
