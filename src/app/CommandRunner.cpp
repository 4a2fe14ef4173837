#include "app/CommandRunner.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString loginName()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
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

// Polls the open descriptors for up to `waitMs` and hands each readable one to its handler;
// a descriptor at end of file is marked closed (-1).
void pumpOnce(std::array<int, 2> &fds, const std::array<std::function<bool(int)>, 2> &handlers, int waitMs)
{
    std::array<pollfd, 2> set{};
    int count = 0;
    std::array<int, 2> slot{-1, -1};
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0)
            continue;
        set[count] = pollfd{fds[i], POLLIN, 0};
        slot[count] = i;
        ++count;
    }
    if (count == 0) {
        if (waitMs > 0)
            ::usleep(static_cast<useconds_t>(waitMs) * 1000);
        return;
    }
    const int ready = ::poll(set.data(), static_cast<nfds_t>(count), waitMs);
    if (ready <= 0)
        return;
    for (int k = 0; k < count; ++k) {
        if (set[k].revents == 0)
            continue;
        const int i = slot[k];
        if (!handlers[i](fds[i]))
            fds[i] = -1;
    }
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

std::function<bool(int fd)> readPipeChunk(std::mutex &lock, QByteArray &buffer)
{
    return [&lock, &buffer](int fd) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                std::lock_guard guard(lock);
                buffer.append(chunk, n);
                if (static_cast<size_t>(n) < sizeof chunk)
                    return true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            return false; // end of file or a read error
        }
    };
}

CommandResult run(const QString &path, const QStringList &arguments, const std::optional<Environment> &environmentIn,
                  const std::optional<QString> &workingFolder, double timeout)
{
    CommandResult result;
    if (!FileSystem::isExecutableFile(path)) {
        result.failedToStart = true;
        return result;
    }

    Process::Spec spec;
    spec.program = path;
    spec.arguments = arguments;
    spec.environment = environmentIn ? *environmentIn : environment();
    spec.workingDirectory = workingFolder ? *workingFolder : FileSystem::homeFolder();

    std::mutex lock;
    QByteArray outBytes;
    QByteArray errBytes;
    const std::array<std::function<bool(int)>, 2> handlers{readPipeChunk(lock, outBytes), readPipeChunk(lock, errBytes)};

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Process> child = Process::spawn(spec);
    if (!child) {
        result.failedToStart = true;
        return result;
    }
    std::array<int, 2> fds{child->stdoutFd(), child->stderrFd()};
    auto elapsed = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    auto msUntil = [&](double deadline) {
        return std::clamp(static_cast<int>((deadline - elapsed()) * 1000.0), 0, 20);
    };

    // Wait, draining both pipes, until the child ends or the deadline passes.
    const double deadline = timeout;
    while (!child->poll() && elapsed() < deadline)
        pumpOnce(fds, handlers, msUntil(deadline));

    if (!child->hasExited()) {
        result.timedOut = true;
        // The whole group, so children it started end too; KILL if TERM is ignored.
        child->signalGroup(SIGTERM);
        const double killAt = elapsed() + kKillGrace;
        while (!child->poll() && elapsed() < killAt)
            pumpOnce(fds, handlers, msUntil(killAt));
        if (!child->hasExited()) {
            child->signalGroup(SIGKILL);
            child->wait();
        }
    }

    // Collect what is left. A grandchild that outlives the child may hold the pipes open, so the
    // drain ends at end of file or after a short bound, whichever comes first.
    const double drainUntil = elapsed() + kDrainLimit;
    while ((fds[0] >= 0 || fds[1] >= 0) && elapsed() < drainUntil)
        pumpOnce(fds, handlers, msUntil(drainUntil));
    child->closeOutputs();

    result.status = child->terminationStatus();
    {
        std::lock_guard guard(lock);
        result.out = decodeUtf8Lossy(outBytes);
        result.err = decodeUtf8Lossy(errBytes);
    }
    result.duration = elapsed();
    return result;
}

} // namespace CommandRunner
