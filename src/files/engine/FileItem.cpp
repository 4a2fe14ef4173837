#include "files/engine/FileItem.h"

#include "files/engine/ConflictNaming.h"
#include "platform/AliasFile.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QHash>

#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime fiTime(qint64 seconds, qint64 nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

struct FiType
{
    std::optional<QString> contentType;
    QString description;
};

// Type and description by extension, shared by every read: a folder of thousands of files of a
// few kinds asks the MIME database a few times.
FiType fiTypeForName(const QString &name)
{
    // Keyed from the first dot, so "a.tar.gz" and "b.gz" are told apart.
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString key = dot > 0 ? name.mid(dot) : QString();
    static std::mutex mutex;
    static QHash<QString, FiType> cache;
    if (!key.isEmpty()) {
        std::lock_guard lock(mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    FiType type;
    type.contentType = Workspace::contentTypeForName(name, false);
    if (type.contentType)
        type.description = Workspace::localizedTypeDescription(*type.contentType);
    if (!key.isEmpty()) {
        std::lock_guard lock(mutex);
        cache.insert(key, type);
    }
    return type;
}

} // namespace

std::optional<FileItem::Values> FileItem::Values::read(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx sx {};
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    Values v;
    const bool folder = S_ISDIR(sx.stx_mode);
    const bool link = S_ISLNK(sx.stx_mode);
    const QString name = path.section(QLatin1Char('/'), -1);
    v.isDirectory = folder;
    v.isPackage = folder && Workspace::shared().isFilePackage(path);
    v.isHidden = name.startsWith(QLatin1Char('.'));
    v.isSymlink = link;
    v.isAliasFile = link
                    || (S_ISREG(sx.stx_mode) && sx.stx_size <= quint64(FileSystem::aliasMaxSize)
                        && sx.stx_size > 0 && FileSystem::isAliasFile(path));
    if (!folder) {
        v.fileSize = qint64(sx.stx_size);
        v.totalFileAllocatedSize = qint64(sx.stx_blocks) * 512;
    }
    v.contentModificationDate = fiTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (sx.stx_mask & STATX_BTIME)
        v.creationDate = fiTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    if (folder && !*v.isPackage) {
        v.contentType = QStringLiteral("inode/directory");
    } else if (link) {
        v.contentType = QStringLiteral("inode/symlink");
    } else if (*v.isPackage) {
        const bool app = name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                         || name.endsWith(QLatin1String(".appex"), Qt::CaseInsensitive);
        v.localizedTypeDescription = app ? QStringLiteral("Uygulama") : QStringLiteral("Paket");
    } else {
        const FiType type = fiTypeForName(name);
        v.contentType = type.contentType;
        if (!type.description.isEmpty())
            v.localizedTypeDescription = type.description;
    }
    if (v.contentType && !v.localizedTypeDescription) {
        const QString description = Workspace::localizedTypeDescription(*v.contentType);
        if (!description.isEmpty())
            v.localizedTypeDescription = description;
    }
    return v;
}

const QDateTime &FileItem::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

FileItem::FileItem(const QUrl &itemUrl, const std::optional<Values> &values)
    : url(itemUrl)
{
    const QString path = url.toLocalFile();
    name = path.section(QLatin1Char('/'), -1);
    const Values v = values.value_or(Values{});
    const bool rawFolder = v.isDirectory.value_or(false);
    isPackage = v.isPackage.value_or(false);
    isDirectory = rawFolder && !isPackage;
    isHidden = v.isHidden.value_or(name.startsWith(QLatin1Char('.')));
    isSymlink = v.isSymlink.value_or(false);
    isAlias = v.isAliasFile.value_or(false) && !isSymlink;
    size = v.fileSize.value_or(0);
    modified = v.contentModificationDate.value_or(distantPast());
    created = v.creationDate;
    contentType = v.contentType;
    kind = rawFolder && !isPackage ? QStringLiteral("Klasör") : v.localizedTypeDescription.value_or(QStringLiteral("Belge"));
}

FileItem::FileItem(const QUrl &itemUrl)
    : FileItem(itemUrl, Values::read(itemUrl.toLocalFile()))
{
}

QString FileItem::displayName(bool showExtensions) const
{
    if (showExtensions || isDirectory)
        return name;
    const ConflictNaming::SplitName parts = ConflictNaming::split(name, false);
    if (!parts.base.isEmpty() && !parts.extension.isEmpty())
        return parts.base;
    return name;
}

SortableEntry FileItem::sortEntry() const
{
    return {name, isDirectory, modified, kind, isDirectory ? -1 : size};
}

namespace DirectoryReader {

Result readNow(const QUrl &folder)
{
    const QString path = folder.toLocalFile();
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return FileError::reading(errno, path);
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    QList<FileItemPtr> items;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        const QString child = prefix + QFile::decodeName(n);
        items.append(std::make_shared<FileItem>(QUrl::fromLocalFile(child), FileItem::Values::read(child)));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return FileError::reading(readError, path);
    return items;
}

void read(const QUrl &folder, Completion completion)
{
    Dispatch::globalAsync([folder, completion = std::move(completion)] {
        auto result = std::make_shared<Result>(readNow(folder));
        Dispatch::mainAsync([completion, result] { completion(*result); });
    });
}

} // namespace DirectoryReader
