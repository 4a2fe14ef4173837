#include "app/SessionToken.h"

#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "shared/CommandAuth.h"
#include "shared/ContextMenuConfig.h"

#include <QFile>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QString> sessionTokenRead(const QString &path)
{
    const auto bytes = FileSystem::readAll(path);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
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

SessionToken &SessionToken::shared()
{
    static SessionToken token;
    return token;
}

QString SessionToken::defaultFolder()
{
    return ContextMenuConfig::supportDirectory();
}

SessionToken::SessionToken(const QString &folder, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return Dispatch::now(); })),
      m_filePath(folder + QLatin1Char('/') + CommandAuth::tokenFileName)
{
    m_launched = m_clock();
    m_previous = sessionTokenRead(m_filePath);
    m_current = CommandAuth::newToken();
    FileSystem::makePath(folder);
    // A fresh temporary file (exclusive, mode 600, no links followed) renamed over the old one:
    // a reader sees the old token or the new one, never a part.
    FileSystem::atomicWrite(m_filePath, m_current.toUtf8(), 0600);
    sessionTokenRestrict(m_filePath);
}

bool SessionToken::accepts(const std::optional<QString> &token) const
{
    return CommandAuth::tokenMatches(token, m_current, m_previous, m_clock() - m_launched);
}
