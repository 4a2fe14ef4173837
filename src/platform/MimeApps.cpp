#include "platform/MimeApps.h"

#include "platform/SettingsFile.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>

namespace {

constexpr qint64 kMaListLimit = 1024 * 1024;
constexpr qint64 kMaCacheLimit = 8 * 1024 * 1024;

using MaGroups = QHash<QString, QHash<QString, QStringList>>; // group -> type -> desktop IDs

MaGroups maRead(const QString &path, qint64 limit)
{
    MaGroups groups;
    const SettingsFile::ReadResult read = SettingsFile::readBounded(path, limit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return groups;
    QString group;
    for (const QByteArray &raw : read.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        QStringList &ids = groups[group][line.left(eq).trimmed()];
        for (const QString &id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!id.trimmed().isEmpty() && !ids.contains(id.trimmed()))
                ids.append(id.trimmed());
    }
    return groups;
}

struct MaLevel
{
    QString folder;         // where the association files are
    bool applications = false; // a data folder's "applications": it also holds desktop files
};

QList<MaLevel> maLevels(const XdgDirs &dirs)
{
    QList<MaLevel> levels{{dirs.configHome, false}};
    for (const QString &dir : dirs.configDirs)
        levels.append({dir, false});
    for (const QString &folder : dirs.applicationFolders())
        levels.append({folder, true});
    return levels;
}

// What one data folder's entries declare, type by type, read once per change of the folder or
// its cache (a right click must not read every desktop file again).
struct MaFolderScan
{
    QDateTime folderTime;
    QDateTime cacheTime;
    QHash<QString, QStringList> cache;    // mimeinfo.cache
    QHash<QString, QStringList> declared; // type -> IDs of entries with MimeType, by ID
};

MaFolderScan maScan(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, MaFolderScan> scans;
    QMutexLocker lock(&mutex);
    const QDateTime folderTime = QFileInfo(folder).lastModified();
    const QDateTime cacheTime = QFileInfo(folder + QStringLiteral("/mimeinfo.cache")).lastModified();
    MaFolderScan &scan = scans[folder];
    if (scan.folderTime == folderTime && scan.cacheTime == cacheTime && folderTime.isValid())
        return scan;
    scan = MaFolderScan{folderTime, cacheTime, {}, {}};
    scan.cache = maRead(folder + QStringLiteral("/mimeinfo.cache"), kMaCacheLimit).value(QStringLiteral("MIME Cache"));
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString id = path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
        if (const std::optional<DesktopEntry> e = DesktopEntry::load(path, id))
            for (const QString &type : e->mimeTypes)
                scan.declared[type].append(id);
    }
    for (QStringList &list : scan.declared)
        std::sort(list.begin(), list.end());
    return scan;
}

// The entries of one data folder that declare the type: those of its cache first, in its order,
// then the others (a folder without an up-to-date cache, as a user's often is), by ID.
QStringList maDeclared(const QString &folder, const QString &type)
{
    const MaFolderScan scan = maScan(folder);
    QStringList ids = scan.cache.value(type);
    for (const QString &id : scan.declared.value(type))
        if (!ids.contains(id))
            ids.append(id);
    return ids;
}

QStringList maAssociatedIds(const QString &type, const XdgDirs &dirs)
{
    QStringList result;
    QSet<QString> removed;
    for (const MaLevel &level : maLevels(dirs)) {
        const MaGroups list = maRead(level.folder + QStringLiteral("/mimeapps.list"), kMaListLimit);
        const QStringList gone = list.value(QStringLiteral("Removed Associations")).value(type);
        for (const QString &id : list.value(QStringLiteral("Added Associations")).value(type))
            if (!removed.contains(id) && !gone.contains(id) && !result.contains(id))
                result.append(id);
        for (const QString &id : gone)
            removed.insert(id);
        if (!level.applications)
            continue;
        for (const QString &id : maDeclared(level.folder, type))
            if (!removed.contains(id) && !result.contains(id))
                result.append(id);
    }
    return result;
}

QList<DesktopEntry> maUsable(const QStringList &ids, const XdgDirs &dirs, QSet<QString> &seen)
{
    QList<DesktopEntry> entries;
    for (const QString &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (std::optional<DesktopEntry> e = DesktopEntry::find(id, dirs); e && e->isUsable())
            entries.append(std::move(*e));
    }
    return entries;
}

QStringList maTypeAndAncestors(const QString &type)
{
    QStringList types{type};
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    if (mime.isValid()) {
        if (mime.name() != type)
            types.append(mime.name());
        for (const QString &parent : mime.allAncestors())
            if (!types.contains(parent))
                types.append(parent);
    }
    return types;
}

} // namespace

namespace MimeApps {

QList<DesktopEntry> applications(const QString &mimeType, const XdgDirs &dirs)
{
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString &type : maTypeAndAncestors(mimeType))
        entries += maUsable(maAssociatedIds(type, dirs), dirs, seen);
    return entries;
}

std::optional<DesktopEntry> defaultApplication(const QString &mimeType, const XdgDirs &dirs)
{
    for (const QString &type : maTypeAndAncestors(mimeType)) {
        QSet<QString> removed;
        for (const MaLevel &level : maLevels(dirs)) {
            QStringList names;
            for (const QString &desktop : dirs.desktops)
                names.append(desktop + QStringLiteral("-mimeapps.list"));
            names.append(QStringLiteral("mimeapps.list"));
            for (const QString &name : std::as_const(names)) {
                const MaGroups list = maRead(level.folder + QLatin1Char('/') + name, kMaListLimit);
                for (const QString &id : list.value(QStringLiteral("Default Applications")).value(type)) {
                    if (removed.contains(id))
                        continue;
                    if (std::optional<DesktopEntry> e = DesktopEntry::find(id, dirs); e && e->isUsable())
                        return e;
                }
                for (const QString &id : list.value(QStringLiteral("Removed Associations")).value(type))
                    removed.insert(id);
            }
        }
        QSet<QString> seen;
        const QList<DesktopEntry> associated = maUsable(maAssociatedIds(type, dirs), dirs, seen);
        if (!associated.isEmpty())
            return associated.first();
    }
    return std::nullopt;
}

} // namespace MimeApps
