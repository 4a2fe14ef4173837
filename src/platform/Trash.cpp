#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileSystem::Error trashError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

// A folder of the Trash: created 0700 when missing; an existing one must be a real folder of ours.
std::optional<FileSystem::Error> trashEnsureFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return std::nullopt;
    if (errno != EEXIST)
        return trashError(errno);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return trashError(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return trashError(EPERM);
    return std::nullopt;
}

// The root of the mount that holds `path`: the last ancestor on the same device.
QString trashMountRoot(const QString &path, dev_t device)
{
    QString current = QDir::cleanPath(path);
    for (;;) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash <= 0 ? QStringLiteral("/") : current.left(slash);
        struct stat st
        {
        };
        if (parent == current || ::stat(QFile::encodeName(parent).constData(), &st) != 0 ||
            st.st_dev != device)
            return current;
        current = parent;
    }
}

std::optional<FileSystem::Error> trashEnsureSubfolders(const QString &trash)
{
    for (const QString &sub : {QStringLiteral("/files"), QStringLiteral("/info")})
        if (auto error = trashEnsureFolder(trash + sub))
            return error;
    return std::nullopt;
}

QString trashCandidate(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral(" (%1)").arg(n);
    return name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot);
}

} // namespace

namespace FileSystem {

QString homeTrashFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base =
        dataHome.startsWith(QLatin1Char('/')) ? dataHome : homeFolder() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Trash");
}

} // namespace FileSystem

namespace {

// The Trash of the item's volume, made ready: the home trash on the home's file system, else
// "$topdir/.Trash/$uid" or "$topdir/.Trash-$uid". `recordedPath` is what the info file names.
struct TrashFolder
{
    QString folder;
    QString recordedPath;
    std::optional<FileSystem::Error> error;
    bool noTrash = false;
};

TrashFolder trashFolderFor(const QString &path)
{
    using namespace FileSystem;
    struct stat item
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0)
        return {{}, {}, trashError(errno)};

    QString trash = homeTrashFolder();
    QString recordedPath = path; // absolute in the home trash, relative to the mount elsewhere
    if (auto error = makePath(QFileInfo(trash).absolutePath(), 0700))
        return {{}, {}, error};
    if (auto error = trashEnsureFolder(trash))
        return {{}, {}, error};
    struct stat trashStat
    {
    };
    if (::stat(QFile::encodeName(trash).constData(), &trashStat) != 0)
        return {{}, {}, trashError(errno)};
    if (trashStat.st_dev != item.st_dev) {
        const QString top = trashMountRoot(path, item.st_dev);
        const QString topPrefix = top == QStringLiteral("/") ? QString() : top;
        const QString uid = QString::number(::getuid());
        recordedPath = path.mid(top == QStringLiteral("/") ? 1 : top.size() + 1);
        // The shared "$topdir/.Trash" counts only as a real, sticky folder (no link).
        const QString shared = topPrefix + QStringLiteral("/.Trash");
        struct stat sharedStat
        {
        };
        std::optional<Error> failure;
        trash.clear();
        if (::lstat(QFile::encodeName(shared).constData(), &sharedStat) == 0 && S_ISDIR(sharedStat.st_mode) &&
            (sharedStat.st_mode & S_ISVTX)) {
            const QString candidate = shared + QLatin1Char('/') + uid;
            failure = trashEnsureFolder(candidate);
            if (!failure)
                failure = trashEnsureSubfolders(candidate);
            if (!failure)
                trash = candidate;
        }
        if (trash.isEmpty()) {
            const QString candidate = topPrefix + QStringLiteral("/.Trash-") + uid;
            failure = trashEnsureFolder(candidate);
            if (!failure)
                failure = trashEnsureSubfolders(candidate);
            if (failure)
                return {{}, {}, failure, true};
            trash = candidate;
        }
    } else if (auto error = trashEnsureSubfolders(trash)) {
        return {{}, {}, error};
    }
    return {trash, recordedPath, std::nullopt};
}

QByteArray trashInfo(const QString &recordedPath)
{
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recordedPath, "/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
}

} // namespace

namespace FileSystem {

Trashed moveToTrash(const QString &pathIn)
{
    const QString path = QDir::cleanPath(QDir(pathIn).absolutePath());
    const TrashFolder where = trashFolderFor(path);
    if (where.error) {
        Trashed none{{}, where.error};
        none.noTrash = where.noTrash;
        return none;
    }
    const QString trash = where.folder;
    const QString recordedPath = where.recordedPath;

    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray info = trashInfo(recordedPath);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = trashCandidate(name, n);
        const QString infoPath = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        if (auto error = createExclusive(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        const QString target = trash + QStringLiteral("/files/") + candidate;
        if (auto error = renameNoReplace(path, target)) {
            QFile::remove(infoPath);
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        return {target, std::nullopt};
    }
    return {{}, trashError(EEXIST)};
}

TrashSlot reserveTrashSlot(const QString &pathIn, const QString &name)
{
    const QString path = QDir::cleanPath(QDir(pathIn).absolutePath());
    const TrashFolder where = trashFolderFor(path);
    if (where.error)
        return {{}, {}, where.error};
    const QByteArray info = trashInfo(where.recordedPath);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = trashCandidate(name, n);
        const QString infoPath = where.folder + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        const QString target = where.folder + QStringLiteral("/files/") + candidate;
        struct stat taken
        {
        };
        if (::lstat(QFile::encodeName(target).constData(), &taken) == 0)
            continue;
        if (auto error = createExclusive(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, {}, error};
        }
        return {target, infoPath, std::nullopt};
    }
    return {{}, {}, trashError(EEXIST)};
}

bool isInTrash(const QString &pathIn)
{
    const QString path = QDir::cleanPath(pathIn);
    if (path.startsWith(homeTrashFolder() + QStringLiteral("/files/")))
        return true;
    const QString uid = QString::number(::getuid());
    return path.contains(QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/")) ||
           path.contains(QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/"));
}

void forgetTrashed(const QString &trashedPath)
{
    const QString path = QDir::cleanPath(trashedPath);
    const qsizetype files = path.lastIndexOf(QStringLiteral("/files/"));
    if (files < 0 || !isInTrash(path))
        return;
    const QString rest = path.mid(files + 7);
    if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
        return; // only a top-level entry of the Trash has an info file
    QFile::remove(path.left(files) + QStringLiteral("/info/") + rest + QStringLiteral(".trashinfo"));
}

} // namespace FileSystem
