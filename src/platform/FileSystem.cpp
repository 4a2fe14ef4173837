#include "platform/FileSystem.h"
#include "platform/FileWriteBatch.h"

#include "platform/CopyCore.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

QMutex g_rootsMutex;
QString g_homeOverride;
QString g_systemRoot;

QMutex g_fsLinklessMutex;
FileSystem::LinklessVolume g_fsLinkless;

// The seam's own hook, called by the plain copy code (which knows no std::function).
void fsNameTaken(void *, const char *to)
{
    std::function<void(const QByteArray &)> nameTaken;
    {
        QMutexLocker lock(&g_fsLinklessMutex);
        if (g_fsLinkless.on)
            nameTaken = g_fsLinkless.nameTaken;
    }
    if (nameTaken)
        nameTaken(QByteArray(to));
}

FileSystem::Error errnoError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

bool writeFully(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

namespace FileSystem {

Stamp Stamp::of(const struct ::stat &st)
{
    const CopyCore::Stamp plain = CopyCore::stampOf(st);
    return {plain.device, plain.inode, plain.size, plain.changed};
}

QString passwordHomeFolder()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QString::fromLocal8Bit(pw->pw_dir);
    return QStringLiteral("/");
}

QString homeFolder()
{
    {
        QMutexLocker lock(&g_rootsMutex);
        if (!g_homeOverride.isEmpty())
            return g_homeOverride;
    }
    const QByteArray env = qgetenv("HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    return passwordHomeFolder();
}

void setHomeFolder(const QString &path)
{
    QMutexLocker lock(&g_rootsMutex);
    g_homeOverride = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString systemRoot()
{
    QMutexLocker lock(&g_rootsMutex);
    return g_systemRoot;
}

void setSystemRoot(const QString &path)
{
    QMutexLocker lock(&g_rootsMutex);
    g_systemRoot = (path.isEmpty() || path == QLatin1String("/")) ? QString() : QDir::cleanPath(path);
}

QString systemPath(const QString &absolutePath)
{
    const QString root = systemRoot();
    if (root.isEmpty())
        return absolutePath;
    return root + (absolutePath.startsWith(QLatin1Char('/')) ? absolutePath : QLatin1Char('/') + absolutePath);
}

QString homePath(const QString &relativePath)
{
    QString rel = relativePath;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return rel.isEmpty() ? homeFolder() : homeFolder() + QLatin1Char('/') + rel;
}

QString abbreviateHome(const QString &path, const QString &home)
{
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString expandHome(const QString &path, const QString &home)
{
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

QString resolvedPath(const QString &path)
{
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString result = QFile::decodeName(resolved);
    ::free(resolved);
    return result;
}

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

namespace {

// A complete file beside `path` under a new hidden name, for a rename into its place: synced and
// closed, or (with `keepOpen`) written and left open for the caller to sync.
struct Temporary
{
    QByteArray name;
    quint64 device = 0;
    quint64 inode = 0;
};

std::variant<Temporary, Error> writeTemporaryFile(const QString &path, const QByteArray &bytes, int mode,
                                                  int *keepOpen)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // The temporary name is random and opened with O_EXCL|O_NOFOLLOW, so a planted link or file
    // can neither be followed nor reused.
    int fd = -1;
    QString tmp;
    // A dot file is hidden already: ".zprofile.tmp-…", not "..zprofile.tmp-…".
    const QString hidden =
        info.fileName().startsWith(QLatin1Char('.')) ? info.fileName() : QLatin1Char('.') + info.fileName();
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = dir + QLatin1Char('/') + hidden + QLatin1String(".tmp-") +
              QString::number(QRandomGenerator::system()->generate64(), 36);
        fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST)
            return errnoError(errno);
    }
    if (fd < 0)
        return errnoError(EEXIST);
    // The umask must not widen or narrow the mode the caller asked for.
    ::fchmod(fd, static_cast<mode_t>(mode));
    Temporary made{QFile::encodeName(tmp)};
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        made.device = quint64(st.st_dev);
        made.inode = quint64(st.st_ino);
    }
    if (!writeFully(fd, bytes) || (!keepOpen && ::fsync(fd) != 0)) {
        const int code = errno;
        ::close(fd);
        ::unlink(made.name.constData());
        return errnoError(code);
    }
    if (keepOpen) {
        *keepOpen = fd;
        return made;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(made.name.constData());
        return errnoError(code);
    }
    return made;
}

} // namespace

std::variant<QByteArray, Error> writeTemporary(const QString &path, const QByteArray &bytes, int mode, int *keepOpen)
{
    auto made = writeTemporaryFile(path, bytes, mode, keepOpen);
    if (Error *error = std::get_if<Error>(&made))
        return *error;
    return std::get<Temporary>(made).name;
}

std::optional<Error> atomicWrite(const QString &path, const QByteArray &bytes, int mode,
                                 const std::function<bool()> &beforeRename)
{
    auto made = writeTemporaryFile(path, bytes, mode, nullptr);
    if (const Error *error = std::get_if<Error>(&made))
        return *error;
    const QByteArray tmpName = std::get<Temporary>(made).name;
    if (beforeRename && !beforeRename()) {
        ::unlink(tmpName.constData());
        return errnoError(ECANCELED);
    }
    if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(tmpName.constData());
        return errnoError(code);
    }
    return std::nullopt;
}

std::optional<Error> atomicWriteUnsynced(const QString &path, const QByteArray &bytes, int mode)
{
    int fd = -1;
    auto made = writeTemporaryFile(path, bytes, mode, &fd);
    if (const Error *error = std::get_if<Error>(&made))
        return *error;
    const QByteArray tmpName = std::get<Temporary>(made).name;
    if (::close(fd) != 0 || ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(tmpName.constData());
        return errnoError(code);
    }
    return std::nullopt;
}

std::optional<Error> createExclusive(const QString &path, const QByteArray &bytes, int mode)
{
    return createExclusiveNative(QFile::encodeName(path), bytes, mode);
}

std::optional<Error> createExclusiveNative(const QByteArray &name, const QByteArray &bytes, int mode)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return errnoError(errno);
    if (!writeFully(fd, bytes)) {
        const int code = errno;
        ::close(fd);
        ::unlink(name.constData());
        return errnoError(code);
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<Error> renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
}

bool isPlainName(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
    return true;
}

QByteArray cleanNativePath(const QByteArray &path)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QByteArray joined;
    for (const QByteArray &part : std::as_const(parts))
        joined += '/' + part;
    return joined.isEmpty() ? QByteArray("/") : joined;
}

QByteArray nativePath(const QUrl &url)
{
    if (!url.isLocalFile())
        return QFile::encodeName(url.toLocalFile());
    // The encoded path keeps a byte that is no UTF-8 as "%XX"; the decoded one would not.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QUrl urlFromNative(const QByteArray &path)
{
    if (isPlainName(path))
        return QUrl::fromLocalFile(QFile::decodeName(path));
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

void setLinklessVolume(const LinklessVolume &volume)
{
    QMutexLocker lock(&g_fsLinklessMutex);
    g_fsLinkless = volume;
    CopyCore::setLinklessVolume(volume.on, volume.nameTaken ? fsNameTaken : nullptr, nullptr);
}

bool linklessVolume()
{
    return CopyCore::linklessVolume();
}

std::optional<Error> renameNoReplace(const QByteArray &a, const QByteArray &b)
{
    if (const int code = CopyCore::renameNoReplace(a.constData(), b.constData()))
        return errnoError(code);
    return std::nullopt;
}

bool folderRenameLoses(const QByteArray &path)
{
    return CopyCore::folderRenameLoses(path.constData());
}

int nameRefusal(const QByteArray &path, int code)
{
    return CopyCore::nameRefusal(path.constData(), code);
}

std::optional<Error> makePath(const QString &path, int mode)
{
    return makePath(QFile::encodeName(QDir::cleanPath(path)), mode);
}

std::optional<Error> makePath(const QByteArray &path, int mode)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    const QByteArray start = path.startsWith('/') ? QByteArray() : QByteArray(".");
    const auto prefix = [&](qsizetype count) {
        QByteArray at = start;
        for (qsizetype i = 0; i < count; ++i)
            at += '/' + parts[i];
        return at.isEmpty() ? QByteArray("/") : at;
    };
    // Mostly the folder, or most of its path, is there already: look from the end for the
    // deepest part that is, and make only the parts below it.
    qsizetype have = parts.size();
    for (; have > 0; --have) {
        struct stat st {};
        if (::stat(prefix(have).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return errnoError(ENOTDIR);
            break;
        }
    }
    for (qsizetype i = have + 1; i <= parts.size(); ++i) {
        const QByteArray current = prefix(i);
        if (::mkdir(current.constData(), static_cast<mode_t>(mode)) == 0) {
            ::chmod(current.constData(), static_cast<mode_t>(mode));
            continue;
        }
        if (errno != EEXIST)
            return errnoError(errno);
        struct stat st {};
        if (::stat(current.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return errnoError(ENOTDIR);
    }
    return std::nullopt;
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isDirectory(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExecutableFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(name.constData(), X_OK) == 0;
}

QByteArray glibFileUri(const QByteArray &path)
{
    // These stay, every other byte is written %XX in capitals.
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,-./:=@_~");
    QByteArray uri = QByteArrayLiteral("file://");
    for (const char c : path) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c)) {
            uri.append(c);
        } else {
            uri.append('%');
            uri.append("0123456789ABCDEF"[u >> 4]);
            uri.append("0123456789ABCDEF"[u & 15]);
        }
    }
    return uri;
}

std::optional<QByteArray> readAll(const QString &path)
{
    SettingsFile::ReadResult read = SettingsFile::readBounded(path, SettingsFile::settingsLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return std::move(read.bytes);
}

bool beginsWith(const QString &path, const QByteArray &prefix)
{
    const std::optional<QByteArray> start = head(path, prefix.size());
    return start && *start == prefix;
}

std::optional<QByteArray> head(const QString &path, qsizetype limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(limit, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
}

} // namespace FileSystem
