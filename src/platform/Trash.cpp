#include "platform/Trash.h"

#include "platform/DesktopEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileSystem::Error trashError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

// A folder of the Trash: created 0700 when missing; an existing one must be a real folder of ours.
std::optional<FileSystem::Error> trashEnsureFolder(const QByteArray &name)
{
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

// The mount an item lies on: a bind mount is a mount of its own on the same device, and no
// rename crosses from one to the other. Nullopt where the system does not say.
std::optional<quint64> trashMountOf(const QByteArray &path, int flags)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.constData(), flags, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return quint64(sx.stx_mnt_id);
}

// The root of the mount that holds `path`: the last ancestor on the same device and mount.
QByteArray trashMountRoot(const QByteArray &path, dev_t device, std::optional<quint64> mount)
{
    QByteArray current = path;
    for (;;) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : current.left(slash);
        struct stat st
        {
        };
        if (parent == current || ::stat(parent.constData(), &st) != 0 || st.st_dev != device
            || (mount && trashMountOf(parent, 0) != mount))
            return current;
        current = parent;
    }
}

std::optional<FileSystem::Error> trashEnsureSubfolders(const QByteArray &trash)
{
    for (const char *sub : {"/files", "/info"})
        if (auto error = trashEnsureFolder(trash + sub))
            return error;
    return std::nullopt;
}

QByteArray trashCandidate(const QByteArray &name, int n)
{
    if (n <= 1)
        return name;
    const QByteArray number = " (" + QByteArray::number(n) + ')';
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

} // namespace

namespace FileSystem {

QString homeTrashFolder()
{
    // The one reading of the data home, so a test's own folders hold its Trash too.
    return QDir::cleanPath(XdgDirs::current().dataHome) + QStringLiteral("/Trash");
}

Trashed moveToTrash(const QString &pathIn)
{
    return moveToTrash(QFile::encodeName(QDir(pathIn).absolutePath()));
}

} // namespace FileSystem

namespace {

// The Trash of the item's volume, made ready: the home trash on the home's file system, else
// "$topdir/.Trash/$uid" or "$topdir/.Trash-$uid". `recordedPath` is what the info file names.
struct TrashFolder
{
    QByteArray folder;
    QByteArray recordedPath;
    std::optional<FileSystem::Error> error;
    bool noTrash = false;
};

TrashFolder trashFolderFor(const QByteArray &path, const QByteArray &recordAs)
{
    using namespace FileSystem;
    struct stat item
    {
    };
    if (::lstat(path.constData(), &item) != 0)
        return {{}, {}, trashError(errno)};

    QByteArray trash = QFile::encodeName(homeTrashFolder());
    QByteArray recordedPath = recordAs; // absolute in the home trash, relative to the mount elsewhere
    if (auto error = makePath(QFileInfo(QFile::decodeName(trash)).absolutePath(), 0700))
        return {{}, {}, error};
    if (auto error = trashEnsureFolder(trash))
        return {{}, {}, error};
    struct stat trashStat
    {
    };
    if (::stat(trash.constData(), &trashStat) != 0)
        return {{}, {}, trashError(errno)};
    // An item on another mount of the home's device (a bind mount) cannot be renamed into the
    // home's Trash either: it goes to its mount's own.
    const std::optional<quint64> itemMount = trashMountOf(path, AT_SYMLINK_NOFOLLOW);
    const std::optional<quint64> trashMount = trashMountOf(trash, 0);
    if (trashStat.st_dev != item.st_dev || (itemMount && trashMount && *itemMount != *trashMount)) {
        const QByteArray top = trashMountRoot(path, item.st_dev, itemMount);
        const QByteArray topPrefix = top == "/" ? QByteArray() : top;
        const QByteArray uid = QByteArray::number(::getuid());
        if (top == "/")
            recordedPath = recordAs.mid(1);
        else if (recordAs.startsWith(QByteArray(top + '/')))
            recordedPath = recordAs.mid(top.size() + 1);
        // The shared "$topdir/.Trash" counts only as a real, sticky folder (no link).
        const QByteArray shared = topPrefix + "/.Trash";
        struct stat sharedStat
        {
        };
        std::optional<Error> failure;
        trash.clear();
        if (::lstat(shared.constData(), &sharedStat) == 0 && S_ISDIR(sharedStat.st_mode) && (sharedStat.st_mode & S_ISVTX)) {
            const QByteArray candidate = shared + '/' + uid;
            failure = trashEnsureFolder(candidate);
            if (!failure)
                failure = trashEnsureSubfolders(candidate);
            if (!failure)
                trash = candidate;
        }
        if (trash.isEmpty()) {
            const QByteArray candidate = topPrefix + "/.Trash-" + uid;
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

// The info file records the path's bytes, percent-encoded.
QByteArray trashInfo(const QByteArray &recordedPath)
{
    return "[Trash Info]\nPath=" + recordedPath.toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
}

QByteArray trashAbsolute(const QByteArray &pathIn)
{
    return FileSystem::cleanNativePath(pathIn.startsWith('/') ? pathIn : QFile::encodeName(QDir::currentPath()) + '/' + pathIn);
}

// Whether an info file names `recordedPath` (read through the bounded reader).
bool trashInfoRecords(const QByteArray &infoPath, const QByteArray &recordedPath)
{
    const std::optional<QByteArray> text = FileSystem::readAll(QFile::decodeName(infoPath));
    if (!text)
        return false;
    for (const QByteArray &line : text->split('\n'))
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5)) == recordedPath;
    return false;
}

} // namespace

namespace FileSystem {

Trashed moveToTrash(const QByteArray &path)
{
    return moveToTrashAs(path, path);
}

Trashed moveToTrashAs(const QByteArray &pathIn, const QByteArray &originalIn)
{
    const QByteArray path = trashAbsolute(pathIn);
    const QByteArray original = trashAbsolute(originalIn);
    const TrashFolder where = trashFolderFor(path, original);
    if (where.error) {
        Trashed none{{}, where.error};
        none.noTrash = where.noTrash;
        return none;
    }
    const QByteArray &trash = where.folder;
    const QByteArray name = original.mid(original.lastIndexOf('/') + 1);
    const QByteArray info = trashInfo(where.recordedPath);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = trashCandidate(name, n);
        const QByteArray infoPath = trash + "/info/" + candidate + ".trashinfo";
        if (auto error = createExclusiveNative(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        const QByteArray target = trash + "/files/" + candidate;
        if (auto error = renameNoReplace(path, target)) {
            ::unlink(infoPath.constData());
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        return {QFile::decodeName(target), std::nullopt, false, target};
    }
    return {{}, trashError(EEXIST)};
}

Trashed linkToTrash(const QByteArray &pathIn, bool *reused)
{
    if (reused)
        *reused = false;
    const QByteArray path = trashAbsolute(pathIn);
    struct stat item
    {
    };
    if (::lstat(path.constData(), &item) != 0)
        return {{}, trashError(errno)};
    if (S_ISDIR(item.st_mode))
        return {{}, trashError(EISDIR)};
    const TrashFolder where = trashFolderFor(path, path);
    if (where.error) {
        Trashed none{{}, where.error};
        none.noTrash = where.noTrash;
        return none;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray info = trashInfo(where.recordedPath);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = trashCandidate(name, n);
        const QByteArray infoPath = where.folder + "/info/" + candidate + ".trashinfo";
        const QByteArray target = where.folder + "/files/" + candidate;
        struct stat there
        {
        };
        if (::lstat(target.constData(), &there) == 0) {
            // Left by a replacement that died before its end: the same file, the same path.
            if (there.st_dev == item.st_dev && there.st_ino == item.st_ino && trashInfoRecords(infoPath, where.recordedPath)) {
                if (reused)
                    *reused = true;
                return {QFile::decodeName(target), std::nullopt, false, target};
            }
            continue;
        }
        if (auto error = createExclusiveNative(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        if (::linkat(AT_FDCWD, path.constData(), AT_FDCWD, target.constData(), 0) != 0) {
            const int code = errno;
            ::unlink(infoPath.constData());
            if (code == EEXIST)
                continue;
            return {{}, trashError(code)};
        }
        return {QFile::decodeName(target), std::nullopt, false, target};
    }
    return {{}, trashError(EEXIST)};
}

Trashed trashReady(const QByteArray &path)
{
    const TrashFolder where = trashFolderFor(trashAbsolute(path), trashAbsolute(path));
    Trashed result{{}, where.error};
    result.noTrash = where.noTrash;
    return result;
}

TrashSlot reserveTrashSlot(const QString &pathIn, const QString &name)
{
    const QByteArray absolute = trashAbsolute(QFile::encodeName(pathIn));
    const TrashFolder where = trashFolderFor(absolute, absolute);
    if (where.error)
        return {{}, {}, where.error};
    const QByteArray info = trashInfo(where.recordedPath);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = trashCandidate(QFile::encodeName(name), n);
        const QByteArray infoPath = where.folder + "/info/" + candidate + ".trashinfo";
        const QByteArray target = where.folder + "/files/" + candidate;
        struct stat taken
        {
        };
        if (::lstat(target.constData(), &taken) == 0)
            continue;
        if (auto error = createExclusiveNative(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, {}, error};
        }
        return {QFile::decodeName(target), QFile::decodeName(infoPath), std::nullopt};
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

void forgetTrashed(const QByteArray &trashedPath)
{
    const QByteArray path = cleanNativePath(trashedPath);
    const qsizetype files = path.lastIndexOf("/files/");
    if (files < 0 || !isInTrash(QFile::decodeName(path)))
        return;
    const QByteArray rest = path.mid(files + 7);
    if (rest.isEmpty() || rest.contains('/'))
        return; // only a top-level entry of the Trash has an info file
    ::unlink(QByteArray(path.left(files) + "/info/" + rest + ".trashinfo").constData());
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
