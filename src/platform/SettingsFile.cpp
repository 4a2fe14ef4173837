#include "platform/SettingsFile.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SettingsFile::ReadResult settingsDamaged(const QString &reason)
{
    return SettingsFile::ReadResult{SettingsFile::State::damaged, {}, reason};
}

} // namespace

SettingsFile::ReadResult SettingsFile::readBounded(const QString &path, qint64 limit, Links links)
{
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || (code == ENOTDIR && links == Links::follow))
            return {};
        if (code == ELOOP && links == Links::refuse)
            return settingsDamaged(QStringLiteral("a symbolic link"));
        return settingsDamaged(FileSystem::errorText(code));
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return settingsDamaged(QStringLiteral("not a regular file"));
    }
    if (st.st_size > limit) {
        ::close(fd);
        return settingsDamaged(QStringLiteral("larger than %1 bytes").arg(limit));
    }
    // The size may change while reading: never more than the cap, whatever the file does.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (bytes.size() + n > limit) {
                ::close(fd);
                return settingsDamaged(QStringLiteral("larger than %1 bytes").arg(limit));
            }
            bytes.append(chunk, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        const int code = errno;
        ::close(fd);
        return settingsDamaged(FileSystem::errorText(code));
    }
    ::close(fd);
    return ReadResult{State::read, bytes, {}};
}

std::optional<QString> SettingsFile::moveAside(const QString &path, const QString &logCategory,
                                               const QString &reason, FileSystem::Error *error)
{
    const QString stem = path + QStringLiteral(".bozuk-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    FileSystem::Error last{EEXIST, FileSystem::errorText(EEXIST)};
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        const auto failed = FileSystem::renameNoReplace(path, target);
        if (!failed) {
            const QString line = QStringLiteral("Ayar dosyası okunamadı (%1); kenara alındı: %2 → %3")
                                     .arg(reason, path, target);
            Log::errorToStderr(logCategory, line);
            return target;
        }
        last = *failed;
        if (failed->code != EEXIST)
            break;
    }
    Log::error(logCategory, QStringLiteral("Ayar dosyası kenara alınamadı: %1: %2").arg(path, last.message));
    if (error)
        *error = last;
    return std::nullopt;
}

SettingsFile::SettingsFile(QString path, QString logCategory, qint64 limit, Links links)
    : m_path(std::move(path)), m_category(std::move(logCategory)), m_limit(limit), m_links(links)
{
}

std::optional<QByteArray> SettingsFile::read()
{
    ReadResult result = readBounded(m_path, m_limit, m_links);
    m_state = result.state;
    m_reason = result.reason;
    if (m_state != State::read)
        return std::nullopt;
    return std::move(result.bytes);
}

void SettingsFile::setDamaged(const QString &reason)
{
    m_state = State::damaged;
    m_reason = reason;
}

std::optional<FileSystem::Error> SettingsFile::prepareWrite()
{
    if (m_state != State::damaged)
        return std::nullopt;
    FileSystem::Error error;
    if (!moveAside(m_path, m_category, m_reason, &error)) {
        // Gone meanwhile: nothing left to keep.
        if (error.code != ENOENT)
            return error;
    }
    m_state = State::missing;
    return std::nullopt;
}
