#include "platform/MimeApps.h"

#include "platform/FolderNames.h"
#include "platform/LookupMemo.h"
#include "platform/SettingsFile.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr qint64 kMaListLimit = 1024 * 1024;
constexpr qint64 kMaCacheLimit = 8 * 1024 * 1024;

using MaGroups = MimeApps::Resolver::Groups;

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
// A modification time in nanoseconds; -1 when there is no such file. Read with stat: a QDateTime
// in local time reads the zone file again at every question.
qint64 maTime(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct MaFolderScan
{
    qint64 folderTime = -1;
    qint64 cacheTime = -1;
    QHash<QString, QStringList> cache;    // mimeinfo.cache
    QHash<QString, QStringList> declared; // type -> IDs of entries with MimeType, by ID
};

MaFolderScan maScanFiles(const QString &folder);

// Within one run of lookups (LookupMemo) a folder is looked at once, there or not.
MaFolderScan maScan(const QString &folder)
{
    struct RunScans
    {
        quint64 run = 0;
        QHash<QString, MaFolderScan> scans;
    };
    thread_local RunScans t_scans;
    const quint64 run = LookupMemo::run();
    if (run == 0)
        return maScanFiles(folder);
    if (t_scans.run != run)
        t_scans = RunScans{run, {}};
    auto it = t_scans.scans.constFind(folder);
    if (it == t_scans.scans.cend())
        it = t_scans.scans.insert(folder, maScanFiles(folder));
    return it.value();
}

MaFolderScan maScanFiles(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, MaFolderScan> scans;
    QMutexLocker lock(&mutex);
    const qint64 folderTime = maTime(folder);
    const qint64 cacheTime = maTime(folder + QStringLiteral("/mimeinfo.cache"));
    const auto known = scans.constFind(folder);
    // A missing folder is remembered too (-1): lookups run by the dozen, and it is seen once made.
    if (known != scans.cend() && known->folderTime == folderTime && known->cacheTime == cacheTime)
        return *known;
    MaFolderScan &scan = scans[folder];
    scan = MaFolderScan{folderTime, cacheTime, {}, {}};
    scan.cache = maRead(folder + QStringLiteral("/mimeinfo.cache"), kMaCacheLimit).value(QStringLiteral("MIME Cache"));
    FolderNames::forEachFile(
        folder, QLatin1StringView(".desktop"), QDir::Files | QDir::Readable, [&](const QString &path) {
            const QString id = path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (const std::optional<DesktopEntry> e = DesktopEntry::load(path, id))
                for (const QString &type : e->mimeTypes)
                    scan.declared[type].append(id);
            return true;
        });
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
    return Resolver(dirs).applications(mimeType);
}

std::optional<DesktopEntry> defaultApplication(const QString &mimeType, const XdgDirs &dirs)
{
    return Resolver(dirs).defaultApplication(mimeType);
}

const Resolver::Groups &Resolver::list(const QString &path)
{
    auto it = m_lists.find(path);
    if (it == m_lists.end())
        it = m_lists.insert(path, maRead(path, kMaListLimit));
    return it.value();
}

const std::optional<DesktopEntry> &Resolver::usable(const QString &id)
{
    auto it = m_usable.find(id);
    if (it == m_usable.end()) {
        std::optional<DesktopEntry> e = DesktopEntry::find(id, m_dirs);
        if (e && !e->isUsable())
            e.reset();
        it = m_usable.insert(id, std::move(e));
    }
    return it.value();
}

QStringList Resolver::associatedIds(const QString &type)
{
    QStringList result;
    QSet<QString> removed;
    for (const MaLevel &level : maLevels(m_dirs)) {
        const MaGroups &groups = list(level.folder + QStringLiteral("/mimeapps.list"));
        const QStringList gone = groups.value(QStringLiteral("Removed Associations")).value(type);
        for (const QString &id : groups.value(QStringLiteral("Added Associations")).value(type))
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

QList<DesktopEntry> Resolver::usableOf(const QStringList &ids, QSet<QString> &seen)
{
    QList<DesktopEntry> entries;
    for (const QString &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (const std::optional<DesktopEntry> &e = usable(id))
            entries.append(*e);
    }
    return entries;
}

QList<DesktopEntry> Resolver::applications(const QString &mimeType)
{
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString &type : maTypeAndAncestors(mimeType))
        entries += usableOf(associatedIds(type), seen);
    return entries;
}

std::optional<DesktopEntry> Resolver::defaultApplication(const QString &mimeType)
{
    for (const QString &type : maTypeAndAncestors(mimeType)) {
        QSet<QString> removed;
        for (const MaLevel &level : maLevels(m_dirs)) {
            QStringList names;
            for (const QString &desktop : m_dirs.desktops)
                names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
            names.append(QStringLiteral("mimeapps.list"));
            for (const QString &name : std::as_const(names)) {
                const MaGroups &groups = list(level.folder + QLatin1Char('/') + name);
                for (const QString &id : groups.value(QStringLiteral("Default Applications")).value(type)) {
                    if (removed.contains(id))
                        continue;
                    if (const std::optional<DesktopEntry> &e = usable(id))
                        return e;
                }
                for (const QString &id : groups.value(QStringLiteral("Removed Associations")).value(type))
                    removed.insert(id);
            }
        }
        QSet<QString> seen;
        const QList<DesktopEntry> associated = usableOf(associatedIds(type), seen);
        if (!associated.isEmpty())
            return associated.first();
    }
    return std::nullopt;
}

} // namespace MimeApps
