#include "platform/AliasFile.h"

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray aliasMarker = QByteArrayLiteral("TessaranAlias 1\n");
}

namespace FileSystem {

std::optional<Error> writeAlias(const QString &path, const QString &target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0)
        return Error{errno, errorText(errno)};
    QByteArray bytes = aliasMarker;
    bytes += "url=" + QUrl::fromLocalFile(target).toEncoded() + '\n';
    bytes += "device=" + QByteArray::number(quint64(st.st_dev)) + '\n';
    bytes += "inode=" + QByteArray::number(quint64(st.st_ino)) + '\n';
    return createExclusive(path, bytes, 0644);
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
