#include "files/engine/TransferPaths.h"

#include "files/engine/ConflictNaming.h"

#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TransferPaths {

Path tjJoin(const Path &folder, const Path &name)
{
    return (folder.endsWith('/') ? folder : folder + '/') + name;
}

Path tjNameBytes(const Path &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString tjName(const Path &path)
{
    return QFile::decodeName(tjNameBytes(path));
}

const char *tjLastName(const Path &path)
{
    return path.constData() + path.lastIndexOf('/') + 1;
}

Path tjParent(const Path &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? Path("/") : path.left(slash);
}

QString tjDisplay(const Path &path)
{
    return QFile::decodeName(path);
}

bool tjSameOrInside(const Path &path, const Path &ancestor)
{
    if (path == ancestor)
        return true;
    if (ancestor == "/")
        return path.startsWith('/');
    return path.startsWith(QByteArray(ancestor + '/'));
}

std::optional<QList<Path>> tjList(const Path &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    QList<Path> names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        names.append(Path(n));
    }
    ::closedir(dir);
    return names;
}

bool tjExists(const Path &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

std::optional<Path> tjCaseTwin(const Path &path)
{
    const Path name = tjNameBytes(path);
    if (!FileSystem::isPlainName(name))
        return std::nullopt;
    const QString text = QFile::decodeName(name);
    QString turned = text;
    for (QChar &c : turned)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    if (turned == text || !tjExists(path.left(path.size() - name.size()) + QFile::encodeName(turned)))
        return std::nullopt;
    const Path folder = path.left(path.lastIndexOf('/') + 1);
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return std::nullopt;
    std::optional<Path> twin;
    bool own = false;
    while (const dirent *entry = ::readdir(dir)) {
        const Path listed(entry->d_name);
        if (listed == name) {
            own = true;
            break;
        }
        if (!twin && QFile::decodeName(listed).compare(text, Qt::CaseInsensitive) == 0)
            twin = listed;
    }
    ::closedir(dir);
    if (own || !twin)
        return std::nullopt;
    return folder + *twin;
}

bool tjReallyInside(const Path &destination, const Path &source)
{
    struct stat src {};
    if (::lstat(source.constData(), &src) != 0 || !S_ISDIR(src.st_mode))
        return false;
    char *resolved = ::realpath(destination.constData(), nullptr);
    if (!resolved)
        return false;
    Path current(resolved);
    ::free(resolved);
    for (;;) {
        struct stat st {};
        if (::stat(current.constData(), &st) == 0 && st.st_dev == src.st_dev && st.st_ino == src.st_ino)
            return true;
        if (current == "/")
            return false;
        current = tjParent(current);
    }
}

bool tjReplacesItself(const Path &source, const Path &existing)
{
    struct stat old {};
    if (::lstat(existing.constData(), &old) != 0)
        return false;
    struct stat st {};
    if (::lstat(source.constData(), &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino)
        return true;
    if (!S_ISDIR(old.st_mode))
        return false;
    char *resolved = ::realpath(tjParent(source).constData(), nullptr);
    if (!resolved)
        return false;
    Path current(resolved);
    ::free(resolved);
    for (;;) {
        if (::stat(current.constData(), &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino)
            return true;
        if (current == "/")
            return false;
        current = tjParent(current);
    }
}

int tjExchange(const Path &a, const Path &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

bool tjAcrossMounts(const Path &source, const Path &target)
{
    const auto mount = [](const Path &item) -> std::optional<quint64> {
        struct statx sx {};
        if (::statx(AT_FDCWD, tjParent(item).constData(), 0, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID))
            return std::nullopt;
        return quint64(sx.stx_mnt_id);
    };
    const std::optional<quint64> from = mount(source);
    const std::optional<quint64> to = mount(target);
    return from && to && *from != *to;
}

bool tjNoExchangeHere(int code)
{
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

bool tjNoLinkHere(int code)
{
    return code == EXDEV || code == EPERM || code == EMLINK || code == EOPNOTSUPP || code == ENOSYS;
}

bool tjSameItem(const Path &path, const struct stat &known)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && st.st_dev == known.st_dev && st.st_ino == known.st_ino;
}

TjStaging tjStagingMake(const Path &target, int &error)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray tag = QByteArrayLiteral(".tessaran-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random(6, '\0');
        for (char &c : random)
            c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
        const Path folder = tjJoin(tjParent(target), '.' + tjNameBytes(target).left(255 - 1 - tag.size() - 6) + tag + random);
        if (::mkdir(folder.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            error = errno;
            return {};
        }
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            error = errno;
            if (fd >= 0)
                ::close(fd);
            ::rmdir(folder.constData());
            return {};
        }
        return {folder, fd};
    }
    error = EEXIST;
    return {};
}

void tjStagingDone(TjStaging &staging)
{
    if (!staging)
        return;
    FileSystem::removeTree(staging.folder);
    ::close(staging.fd); // the lock goes last
    staging = {};
}

int tjPlaceFolder(const Path &built, const Path &target)
{
    if (!FileSystem::linklessVolume()) {
        if (::renameat2(AT_FDCWD, built.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
    }
    if (::mkdir(target.constData(), 0700) != 0)
        return errno;
    if (::rename(built.constData(), target.constData()) == 0)
        return 0;
    const int error = errno == ENOTEMPTY ? EEXIST : errno;
    ::rmdir(target.constData()); // ours, and only while it is empty
    return error;
}

void tjRemoveStaleStaging(const Path &folder)
{
    const auto names = tjList(folder);
    if (!names)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const Path &name : *names) {
        if (!CopyFile::isTemporaryName(name))
            continue;
        const Path staging = tjJoin(folder, name);
        const int fd = ::open(staging.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue; // a copy's temporary file: CopyFile's clean-up
        struct stat st {};
        const auto inside = tjList(staging);
        // Locked: its job lives. Empty and new: a job that has not locked it yet.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !inside
            || (inside->isEmpty() && now.tv_sec - st.st_ctim.tv_sec < 5)) {
            ::close(fd);
            continue;
        }
        const Path item = staging + tjStagingItem;
        const Path swap = staging + tjStagingSwap;
        bool keep = false;
        if (tjExists(swap)) {
            // "device inode name": the old item, swapped out before its job could trash it.
            const std::optional<QByteArray> marker = FileSystem::readAll(QFile::decodeName(swap));
            const QList<QByteArray> fields = marker ? marker->trimmed().split(' ') : QList<QByteArray>();
            struct stat there {};
            if (fields.size() != 3) {
                keep = true; // cannot tell: never removed
            } else if (::lstat(item.constData(), &there) == 0 && quint64(there.st_dev) == fields[0].toULongLong()
                       && quint64(there.st_ino) == fields[1].toULongLong()) {
                const Path original = tjJoin(folder, QByteArray::fromPercentEncoding(fields[2]));
                keep = bool(FileSystem::moveToTrashAs(item, original).error);
            }
        }
        if (!keep)
            FileSystem::removeTree(staging);
        ::close(fd);
    }
}

namespace {

using TextualName = std::optional<QString> (*)(const QString &, bool, const ConflictNaming::ExistsTest &);

// Names are made from the text; a name that is no UTF-8 keeps its bytes and takes `suffix(n)`
// after them, n counting from `first`.
std::optional<Path> tjFreeName(const Path &folder, const Path &name, bool isFolder, TextualName textual,
                               Path (*suffix)(int n), int first)
{
    if (FileSystem::isPlainName(name)) {
        const std::optional<QString> made = textual(QFile::decodeName(name), isFolder, [&](const QString &candidate) {
            return tjExists(tjJoin(folder, QFile::encodeName(candidate)));
        });
        if (!made)
            return std::nullopt;
        return tjJoin(folder, QFile::encodeName(*made));
    }
    for (int n = first; n < ConflictNaming::maxCandidates; ++n) {
        const Path candidate = tjJoin(folder, name + suffix(n));
        if (!tjExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<Path> tjNumberedName(const Path &taken, bool isFolder)
{
    return tjFreeName(tjParent(taken), tjNameBytes(taken), isFolder, ConflictNaming::uniqueName,
                      [](int n) -> Path { return " (" + Path::number(n) + ')'; }, 2);
}

std::optional<Path> tjCopyName(const Path &path, bool isFolder)
{
    return tjFreeName(tjParent(path), tjNameBytes(path), isFolder, ConflictNaming::copyName,
                      [](int n) -> Path { return n == 1 ? Path(" - Kopya") : " - Kopya (" + Path::number(n) + ')'; }, 1);
}

} // namespace TransferPaths
