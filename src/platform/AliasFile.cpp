#include "platform/AliasFile.h"

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray aliasMarker = QByteArrayLiteral("TessaranAlias 1\n");

// What a link at `path` to `target` holds.
QString aliasLinkText(const QString &path, const QString &target)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    const QString whole = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString inside = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    return whole.startsWith(inside) ? whole.mid(inside.size()) : whole;
}

} // namespace

namespace FileSystem {

std::optional<Error> makeAlias(const QString &path, const QString &target)
{
    // The target must be there: a link to nothing is no alias.
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return Error{errno, errorText(errno)};
    if (::symlink(QFile::encodeName(aliasLinkText(path, target)).constData(), QFile::encodeName(path).constData()) != 0)
        return Error{errno, errorText(errno)};
    return std::nullopt;
}

bool isAliasFile(const QString &path)
{
    return readAlias(path).has_value();
}

bool isAliasFileAt(int folder, const char *name, const QString &path)
{
    // Never blocks on a FIFO, never follows a link.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char head[64];
    const bool marked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= aliasMaxSize
                        && st.st_size >= aliasMarker.size() && size_t(aliasMarker.size()) <= sizeof head
                        && ::read(fd, head, size_t(aliasMarker.size())) == aliasMarker.size()
                        && std::memcmp(head, aliasMarker.constData(), size_t(aliasMarker.size())) == 0;
    ::close(fd);
    return marked && readAlias(path).has_value();
}

std::optional<AliasTarget> parseAlias(const QByteArray &bytes)
{
    if (bytes.size() > aliasMaxSize || !bytes.startsWith(aliasMarker))
        return std::nullopt;
    AliasTarget target;
    for (const QByteArray &line : bytes.mid(aliasMarker.size()).split('\n')) {
        if (line.startsWith("url="))
            target.path = QUrl::fromEncoded(line.mid(4)).toLocalFile();
        else if (line.startsWith("device="))
            target.device = dev_t(line.mid(7).toULongLong());
        else if (line.startsWith("inode="))
            target.inode = ino_t(line.mid(6).toULongLong());
    }
    if (target.path.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<AliasTarget> readAlias(const QString &path)
{
    // Anyone may have put a FIFO or a link where the alias was: never block, never follow.
    const SettingsFile::ReadResult read = SettingsFile::readBounded(path, aliasMaxSize, SettingsFile::Links::refuse);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return parseAlias(read.bytes);
}

std::optional<QString> resolveAlias(const QString &path)
{
    const std::optional<AliasTarget> target = readAlias(path);
    if (!target)
        return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(target->path).constData(), &st) != 0 || st.st_dev != target->device
        || st.st_ino != target->inode)
        return std::nullopt;
    return target->path;
}

} // namespace FileSystem
