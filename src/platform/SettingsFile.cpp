#include "platform/SettingsFile.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Problem = SettingsFile::Problem;

SettingsFile::ReadResult settingsDamaged(Problem problem, qint64 limit, int code = 0)
{
    QString reason;
    switch (problem) {
    case Problem::link:
        reason = QStringLiteral("a symbolic link");
        break;
    case Problem::notRegular:
        reason = QStringLiteral("not a regular file");
        break;
    case Problem::tooLarge:
        reason = QStringLiteral("larger than %1 bytes").arg(limit);
        break;
    case Problem::error:
    case Problem::none:
        reason = FileSystem::errorText(code);
        break;
    }
    return SettingsFile::ReadResult{SettingsFile::State::damaged, {}, reason, problem, code, limit, {}};
}

} // namespace

SettingsFile::ReadResult SettingsFile::readBounded(const QString &path, qint64 limit, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    // What is no regular file is refused without being opened: an open FIFO has a reader, for
    // whoever waits to write to it, however briefly we hold it. (A link the caller refuses is
    // left to the open below to name as such.)
    struct stat seen
    {
    };
    if ((links == Links::refuse ? ::lstat(name.constData(), &seen) : ::stat(name.constData(), &seen)) == 0 &&
        !S_ISREG(seen.st_mode) && !S_ISLNK(seen.st_mode))
        return settingsDamaged(Problem::notRegular, limit);
    // Non-blocking, so a FIFO put in its place meanwhile cannot hold open(); what was opened is
    // looked at again.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || (code == ENOTDIR && links == Links::follow))
            return ReadResult{State::missing, {}, {}, Problem::none, 0, limit, {}};
        if (code == ELOOP && links == Links::refuse)
            return settingsDamaged(Problem::link, limit);
        if (code == ENXIO) // a FIFO or socket nobody writes to
            return settingsDamaged(Problem::notRegular, limit);
        return settingsDamaged(Problem::error, limit, code);
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return settingsDamaged(Problem::notRegular, limit);
    }
    if (st.st_size > limit) {
        ::close(fd);
        return settingsDamaged(Problem::tooLarge, limit);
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
                return settingsDamaged(Problem::tooLarge, limit);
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
        return settingsDamaged(Problem::error, limit, code);
    }
    ::close(fd);
    return ReadResult{State::read, bytes, {}, Problem::none, 0, limit, FileSystem::Stamp::of(st)};
}

QString SettingsFile::problemText(const ReadResult &result)
{
    switch (result.problem) {
    case Problem::none:
        return {};
    case Problem::link:
        return QStringLiteral("dosya bir sembolik bağlantı");
    case Problem::notRegular:
        return QStringLiteral("normal bir dosya değil");
    case Problem::tooLarge:
        if (result.limit < 1024 * 1024)
            return QStringLiteral("dosya %1 KB sınırından büyük").arg(result.limit / 1024);
        return QStringLiteral("dosya %1 MB sınırından büyük").arg(result.limit / (1024 * 1024));
    case Problem::error:
        break;
    }
    return FileSystem::errorText(result.code);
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
