#include "app/SessionToken.h"

#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/SettingsFile.h"
#include "shared/CommandAuth.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kSessionTokenLimit = 1024;

// A regular file of ours, at most 1 KiB: a link, a FIFO or a device at the name is no token.
std::optional<QString> sessionTokenRead(const QString &path)
{
    const SettingsFile::ReadResult file =
        SettingsFile::readBounded(path, kSessionTokenLimit, SettingsFile::Links::refuse);
    if (file.state != SettingsFile::State::read)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(file.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

// chmod without following a link that may have been left at the token's name.
void sessionTokenRestrict(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

QString SessionToken::defaultFolder()
{
    return AppPaths::runtimeDir();
}

SessionToken::SessionToken(const QString &folder, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return Dispatch::now(); })),
      m_filePath(folder + QLatin1Char('/') + CommandAuth::tokenFileName)
{
    m_launched = m_clock();
    m_current = CommandAuth::newToken();
    // A token in a folder that someone else controls could have been put there by them.
    auto error = FileSystem::makePath(QFileInfo(folder).absolutePath(), 0700);
    if (!error)
        error = AppPaths::makePrivateFolder(folder);
    if (!error)
        m_previous = sessionTokenRead(m_filePath);
    // A fresh temporary file (exclusive, mode 600, no links followed) renamed over the old one:
    // a reader sees the old token or the new one, never a part. Not synced: the token is this
    // launch's only, and the runtime folder goes with the session.
    if (!error)
        error = FileSystem::atomicWriteUnsynced(m_filePath, m_current.toUtf8(), 0600);
    if (error) {
        // The extension cannot present this launch's token, so its commands will be refused: say why.
        const QString line =
            QStringLiteral("Oturum belirteci yazılamadı: %1: %2").arg(m_filePath, error->message);
        Log::errorToStderr(QStringLiteral("commands"), line);
        return;
    }
    sessionTokenRestrict(m_filePath);
}

bool SessionToken::accepts(const std::optional<QString> &token) const
{
    return CommandAuth::tokenMatches(token, m_current, m_previous, m_clock() - m_launched);
}
