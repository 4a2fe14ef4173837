#include "app/CommandRunner.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

namespace {

// Looked up once: our user id does not change, and each lookup reads the user database anew.
QString loginName()
{
    static const QString fromDatabase = [] {
        const passwd *pw = ::getpwuid(::getuid());
        return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
    }();
    return fromDatabase.isEmpty() ? QString::fromLocal8Bit(qgetenv("USER")) : fromDatabase;
}

QString decodeUtf8Lossy(const QByteArray &bytes)
{
    // QStringDecoder substitutes U+FFFD for every invalid sequence and never fails.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString CommandResult::firstLine() const
{
    qsizetype start = 0;
    const qsizetype n = out.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !isLineBreak(out.at(end)))
            ++end;
        if (end > start) {
            qsizetype a = start, b = end;
            while (a < b && isBlank(out.at(a)))
                ++a;
            while (b > a && isBlank(out.at(b - 1)))
                --b;
            return out.mid(a, b - a);
        }
        start = end + 1;
    }
    return QString();
}

namespace CommandRunner {

Environment environment()
{
    const QString user = loginName();
    Environment env{
        {QStringLiteral("HOME"), FileSystem::homeFolder()},
        {QStringLiteral("USER"), user},
        {QStringLiteral("LOGNAME"), user},
        {QStringLiteral("PATH"), QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ENV_HINTS"), QStringLiteral("1")},
        {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
        {QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8")},
        {QStringLiteral("TERM"), QStringLiteral("dumb")},
    };
    if (qEnvironmentVariableIsSet("SSH_AUTH_SOCK"))
        env.insert(QStringLiteral("SSH_AUTH_SOCK"), qEnvironmentVariable("SSH_AUTH_SOCK"));
    return env;
}

CommandResult run(const QString &path, const QStringList &arguments, const std::optional<Environment> &environmentIn,
                  const std::optional<QString> &workingFolder, double timeout, Session session)
{
    CommandResult result;
    if (!FileSystem::isExecutableFile(path)) {
        result.failedToStart = true;
        return result;
    }

    Process::Launch launch;
    launch.program = path;
    launch.arguments = arguments;
    launch.environment = environmentIn ? *environmentIn : environment();
    launch.workingDirectory = workingFolder ? *workingFolder : FileSystem::homeFolder();
    launch.newSession = session == Session::own;

    std::mutex lock;
    QByteArray outBytes;
    QByteArray errBytes;

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Process> child = Process::spawn(launch);
    if (!child) {
        result.failedToStart = true;
        return result;
    }
    result.timedOut = child->waitCollecting(timeout, child->cappedReader(outBytes, &lock),
                                            child->cappedReader(errBytes, &lock), kKillGrace, kDrainLimit);
    result.outputTooLarge = child->outputOverflowed();
    result.status = child->terminationStatus();
    {
        std::lock_guard guard(lock);
        result.out = decodeUtf8Lossy(outBytes);
        result.err = decodeUtf8Lossy(errBytes);
    }
    result.duration = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace CommandRunner
