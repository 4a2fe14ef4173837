#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString apHome(const QString &home)
{
    QString base = home.isEmpty() ? FileSystem::homeFolder() : home;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The base-directory rules: a relative (or empty) value is invalid and ignored.
QString apBase(const char *variable, const QString &home, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return apHome(home) + QLatin1Char('/') + fallback;
}

QString apIn(const QString &base)
{
    return base + QLatin1Char('/') + QLatin1String(AppPaths::folderName);
}

QString apTemporaryFolder()
{
    const QString value = qEnvironmentVariable("TMPDIR");
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QStringLiteral("/tmp");
}

QString apTemporaryRuntime()
{
    return apTemporaryFolder() + QStringLiteral("/tessaran-") + QString::number(::geteuid());
}

FileSystem::Error apError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

} // namespace

namespace AppPaths {

QString configHome(const QString &home)
{
    return apBase("XDG_CONFIG_HOME", home, QStringLiteral(".config"));
}

QString dataHome(const QString &home)
{
    return apBase("XDG_DATA_HOME", home, QStringLiteral(".local/share"));
}

QString cacheHome(const QString &home)
{
    return apBase("XDG_CACHE_HOME", home, QStringLiteral(".cache"));
}

QString configDir(const QString &home)
{
    return apIn(configHome(home));
}

QString dataDir(const QString &home)
{
    return apIn(dataHome(home));
}

QString cacheDir(const QString &home)
{
    return apIn(cacheHome(home));
}

bool isPrivateFolder(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

QString runtimeDir()
{
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value) && isPrivateFolder(value))
        return apIn(QDir::cleanPath(value));
    // The session gave none we may trust: a folder of our own that no one else can enter.
    return apTemporaryRuntime();
}

std::optional<FileSystem::Error> makePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return apError(errno);
    struct stat there
    {
    };
    // A link at the name is someone's attempt to redirect us, not an error of the file system.
    if (::lstat(name.constData(), &there) != 0)
        return apError(errno);
    if (S_ISLNK(there.st_mode))
        return apError(EPERM);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return apError(errno);
    std::optional<FileSystem::Error> failure;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        failure = apError(errno);
    else if (st.st_uid != ::geteuid())
        failure = apError(EPERM);
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        failure = apError(errno);
    ::close(fd);
    return failure;
}

std::optional<QString> makeRuntimeDir(FileSystem::Error *error)
{
    const QString path = runtimeDir();
    if (const auto failure = makePrivateFolder(path)) {
        if (error)
            *error = *failure;
        return std::nullopt;
    }
    return path;
}

QStringList runtimeCandidates()
{
    QStringList folders{runtimeDir()};
    // Where the session manager puts $XDG_RUNTIME_DIR, for a client started without it.
    const QString session = QStringLiteral("/run/user/") + QString::number(::geteuid());
    if (isPrivateFolder(session))
        folders.append(apIn(session));
    folders.append(apTemporaryRuntime());
    folders.removeDuplicates();
    return folders;
}

QString legacyPreferencesDir(const QString &home)
{
    return apHome(home) + QStringLiteral("/Library/Preferences");
}

QString legacySupportDir(const QString &home)
{
    return apHome(home) + QStringLiteral("/Library/Application Support/Tessaran");
}

QString legacyCachesDir(const QString &home)
{
    return apHome(home) + QStringLiteral("/Library/Caches/Tessaran");
}

} // namespace AppPaths
