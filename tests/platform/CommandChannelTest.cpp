#include "platform/CommandChannel.h"

#include "../support/TempHome.h"
#include "../support/TestWait.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class CommandChannelTest : public TempHomeTest
{
protected:
    QString socketPath() const
    {
        return runtime() + QStringLiteral("/tessaran/commands.sock");
    }

    static int modeOf(const QString &path)
    {
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return static_cast<int>(st.st_mode & 07777);
    }

    // Runs a client on another thread while this one runs the event loop the server needs;
    // whether the client finished.
    static bool runPumping(const std::function<void()> &client)
    {
        std::atomic<bool> done = false;
        std::thread thread([&] {
            client();
            done = true;
        });
        TestWait::until([&] { return done.load(); });
        thread.join();
        return done;
    }

    static std::optional<FileSystem::Error> sendPumping(const QString &url, const QString &path)
    {
        std::optional<FileSystem::Error> result;
        runPumping([&] { result = CommandChannel::send(url, path); });
        return result;
    }
};

TEST_F(CommandChannelTest, DeliversOneUrlWithItsSender)
{
    CommandChannel channel;
    EXPECT_EQ(channel.socketPath(), socketPath());
    std::vector<CommandChannel::Request> received;
    bool pidfdAlive = false;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &request) {
        received.push_back(request);
        pidfdAlive = request.peer.pidfd >= 0 && ::fcntl(request.peer.pidfd, F_GETFD) >= 0;
    }));
    EXPECT_EQ(modeOf(QFileInfo(socketPath()).absolutePath()), 0700);

    const QString url = QStringLiteral("quorrendel://new?type=txt&dir=/Users/ali/Masa%C3%BCst%C3%BC&t=abc");
    EXPECT_FALSE(sendPumping(url, socketPath()));
    EXPECT_FALSE(sendPumping(QStringLiteral("quorrendel://settings"), socketPath()));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].url, url);
    EXPECT_EQ(received[0].peer.pid, ::getpid());
    EXPECT_EQ(received[0].peer.uid, ::geteuid());
    EXPECT_TRUE(pidfdAlive);
    EXPECT_EQ(received[1].url, QStringLiteral("quorrendel://settings"));

    channel.stop();
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    const auto error = CommandChannel::send(url, socketPath());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOENT);
}

// A command the handler refuses is answered with the refusal and its reason, on one line
// however the reason reads; a client of an earlier release, which waits for "ok" alone, reads it
// as a failure too.
TEST_F(CommandChannelTest, ARefusedCommandIsAnsweredWithItsReason)
{
    CommandChannel channel;
    QString reason;
    ASSERT_FALSE(channel.start([&](CommandChannel::Request &request) {
        if (!reason.isEmpty())
            request.refusal = reason;
    }));
    const struct
    {
        const char *name;
        QString reason;
        QString heard;
    } cases[] = {
        {"a reason", QStringLiteral("oturum belirteci yok ya da yanlış"), QStringLiteral("oturum belirteci yok ya da yanlış")},
        {"line breaks stay on the line", QStringLiteral("a\nb\tc\r\n"), QStringLiteral("a b\tc  ")},
        {"a long one is cut whole characters at a time", QString(2000, QChar(u'ş')),
         QString((CommandChannel::maxReplyBytes - 8 - 1 - 3) / 2, QChar(u'ş')) + QStringLiteral("…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reason = c.reason;
        const auto error = sendPumping(QStringLiteral("quorrendel://settings"), socketPath());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, CommandChannel::refusedCode);
        EXPECT_EQ(error->message, c.heard);
    }

    // The bytes on the wire, as an earlier client reads them: not "ok".
    reason = QStringLiteral("gönderen doğrulanamadı");
    QByteArray heard;
    runPumping([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::write(fd, "quorrendel://settings\n", 22) == 22) {
            char buffer[256];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                heard.append(buffer, n);
        }
        ::close(fd);
    });
    EXPECT_EQ(heard, QByteArray("refused\tgönderen doğrulanamadı\n"));

    reason.clear();
    EXPECT_FALSE(sendPumping(QStringLiteral("quorrendel://settings"), socketPath()));
}

TEST_F(CommandChannelTest, NarrowsItsFolderAndWorksBeyondTheSocketPathLimit)
{
    const QString deep = home() + QLatin1Char('/') + QString(120, QLatin1Char('d')) + QStringLiteral("/run");
    QDir().mkpath(deep);
    ::chmod(QFile::encodeName(deep).constData(), 0755);
    CommandChannel channel(deep + QStringLiteral("/commands.sock"));
    int count = 0;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &) { ++count; }));
    EXPECT_EQ(modeOf(deep), 0700);
    EXPECT_FALSE(sendPumping(QStringLiteral("quorrendel://settings"), channel.socketPath()));
    EXPECT_EQ(count, 1);
}

TEST_F(CommandChannelTest, OneListenerAtATimeAndStaleSocketsAreTakenOver)
{
    CommandChannel first;
    ASSERT_FALSE(first.start([](const CommandChannel::Request &) {}));
    CommandChannel second;
    const auto busy = second.start([](const CommandChannel::Request &) {});
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->code, EADDRINUSE);
    EXPECT_TRUE(first.isListening());

    // A socket left behind by a crashed instance: bound, nobody listening.
    first.stop();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    ASSERT_LT(path.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    int count = 0;
    ASSERT_FALSE(second.start([&](const CommandChannel::Request &) { ++count; }));
    EXPECT_FALSE(sendPumping(QStringLiteral("quorrendel://settings"), socketPath()));
    EXPECT_EQ(count, 1);
}

// A client that finds the socket the moment it appears (an extension started with the
// application) must find it answering: the name is never there before the channel listens.
TEST_F(CommandChannelTest, TheSocketAppearsOnlyOnceItListens)
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    std::atomic<bool> stop = false;
    std::atomic<int> refused = 0;
    // Counts the channels that began to stop. A file system that hands a freed inode number to
    // the next socket (ext4 does) makes the name's inode no proof that the channel is the same.
    std::atomic<int> stopping = 0;
    std::atomic<int> stopped = 0;
    std::thread watcher([&] {
        while (!stop) {
            // Read in this order, equal only when no channel was stopping at the time.
            const int done = stopped.load();
            const int before = stopping.load();
            struct stat st
            {
            };
            if (::stat(path.constData(), &st) != 0)
                continue;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool wasRefused =
                ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 &&
                errno == ECONNREFUSED;
            ::close(fd);
            // A channel that stops while we connect refuses us too (its name goes before its
            // socket closes, but our connect may have found the name first); that is not the fault
            // looked for. Only a refusal while the channel seen under the name ran throughout counts.
            if (wasRefused && done == before && stopping.load() == before)
                ++refused;
        }
    });
    for (int i = 0; i < 300; ++i) {
        CommandChannel channel;
        ASSERT_FALSE(channel.start([](const CommandChannel::Request &) {}));
        ++stopping;
        channel.stop();
        ++stopped;
    }
    stop = true;
    watcher.join();
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(CommandChannelTest, ClientRefusesAFolderOthersCanWriteInto)
{
    CommandChannel channel;
    ASSERT_FALSE(channel.start([](const CommandChannel::Request &) {}));
    const QByteArray folder = QFile::encodeName(QFileInfo(socketPath()).absolutePath());
    ::chmod(folder.constData(), 0777);
    const auto error = CommandChannel::send(QStringLiteral("quorrendel://settings"), socketPath());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EPERM);
}

TEST_F(CommandChannelTest, RefusesUnfinishedAndOversizedRequests)
{
    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    CommandChannel channel;
    int count = 0;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &) { ++count; }));

    // A client that never finishes its line is cut off after the time-out, unanswered.
    const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::write(slow, "quorrendel://sett", 17), 17);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    scheduler.advance(CommandChannel::requestTimeout + 0.1);
    char reply[8];
    EXPECT_EQ(::read(slow, reply, sizeof reply), 0);
    ::close(slow);

    // Past the size limit the server hangs up without reading the rest or answering.
    QByteArray reply2;
    const bool done = runPumping([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const QByteArray huge =
                "quorrendel://cut?path=/" + QByteArray(CommandChannel::maxRequestBytes + 16, 'a') + '\n';
            ::send(fd, huge.constData(), static_cast<size_t>(huge.size()), MSG_NOSIGNAL);
            char buffer[8];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                reply2.append(buffer, n);
        }
        ::close(fd);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(reply2, QByteArray());
    EXPECT_EQ(count, 0);
}

TEST_F(CommandChannelTest, ClientRefusesWhatCannotBeOneRequest)
{
    CommandChannel channel;
    ASSERT_FALSE(channel.start([](const CommandChannel::Request &) {}));
    const QString huge = QStringLiteral("quorrendel://cut?path=/") +
                         QString(CommandChannel::maxRequestBytes, QLatin1Char('a'));
    for (const QString &url :
         {huge, QStringLiteral("quorrendel://settings\nquorrendel://paste?dir=/x"), QString()}) {
        const auto error = CommandChannel::send(url, socketPath());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, EINVAL);
    }
}

// Idle connections from one process cannot keep the extension out: that process gets at most a
// few, each closed unless it speaks at once.
TEST_F(CommandChannelTest, IdleClientsNeverKeepOthersOut)
{
    CommandChannel channel;
    int count = 0;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &) { ++count; }));
    const int folder = ::open(QFile::encodeName(QFileInfo(socketPath()).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(folder) + "/commands.sock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t idler = ::fork();
    if (idler == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        for (int i = 0; i < 2 * CommandChannel::maxConnections; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
        (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(idler, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::optional<FileSystem::Error> result = FileSystem::Error{};
    runPumping(
        [&] { result = CommandChannel::send(QStringLiteral("quorrendel://settings"), socketPath(), 1000); });
    EXPECT_FALSE(result) << (result ? result->message.toStdString() : "");
    EXPECT_EQ(count, 1);
    ::kill(idler, SIGKILL);
    ::waitpid(idler, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(folder);
}

// A connection that has said nothing when the first-byte limit passes is closed unanswered.
TEST_F(CommandChannelTest, ASilentConnectionIsClosedAfterTheFirstByteLimit)
{
    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    CommandChannel channel;
    ASSERT_FALSE(channel.start([](const CommandChannel::Request &) {}));
    const int folder = ::open(QFile::encodeName(QFileInfo(socketPath()).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(folder) + "/commands.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int talking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::connect(talking, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::write(talking, "quorrendel://sett", 17), 17);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    scheduler.advance(CommandChannel::firstByteTimeout + 0.01);
    pollfd polls[2] = {{silent, POLLIN, 0}, {talking, POLLIN, 0}};
    ASSERT_EQ(::poll(polls, 2, 0), 1);
    char reply[8];
    EXPECT_EQ(::read(silent, reply, sizeof reply), 0) << "closed";
    EXPECT_EQ(polls[1].revents, 0) << "still waiting for the rest of its line";
    ::close(silent);
    ::close(talking);
    ::close(folder);
}

// Several processes of the user keep connections half sent and open new ones whenever one is
// closed: a slow flood. The extension's commands still go through, each the first time.
TEST_F(CommandChannelTest, ASlowFloodFromSeveralProcessesNeverKeepsTheExtensionOut)
{
    CommandChannel channel;
    QStringList received;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &request) { received.append(request.url); }));
    const int folder = ::open(QFile::encodeName(QFileInfo(socketPath()).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(folder) + "/commands.sock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    constexpr int kFlooders = 6;
    constexpr int kHeld = 8;
    std::vector<pid_t> flooders;
    for (int f = 0; f < kFlooders; ++f) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            int fds[kHeld];
            std::fill(std::begin(fds), std::end(fds), -1);
            bool told = false;
            for (;;) {
                for (int &fd : fds) {
                    if (fd >= 0)
                        continue;
                    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                        ::close(fd);
                        fd = -1;
                        continue;
                    }
                    // Half a line, the rest never comes.
                    (void)!::send(fd, "quorrendel://sett", 17, MSG_NOSIGNAL);
                }
                if (!told) {
                    (void)!::write(ready[1], "r", 1);
                    told = true;
                }
                pollfd polls[kHeld];
                for (int i = 0; i < kHeld; ++i)
                    polls[i] = {fds[i], POLLIN, 0};
                ::poll(polls, kHeld, 5);
                for (int i = 0; i < kHeld; ++i) {
                    char byte;
                    if (fds[i] >= 0 && (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                        ::read(fds[i], &byte, 1) <= 0) {
                        ::close(fds[i]);
                        fds[i] = -1;
                    }
                }
            }
        }
        ASSERT_GT(pid, 0);
        flooders.push_back(pid);
    }
    for (int f = 0; f < kFlooders; ++f) {
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    }
    // The server holds all the flood may hold before the extension comes.
    const qsizetype full = std::min<qsizetype>(CommandChannel::maxConnections,
                                               kFlooders * CommandChannel::maxConnectionsPerPeer);
    ASSERT_TRUE(TestWait::until([&] { return channel.openConnections() >= full; }));

    for (int i = 0; i < 3; ++i) {
        const QString url = QStringLiteral("quorrendel://settings?n=%1").arg(i);
        std::optional<FileSystem::Error> result = FileSystem::Error{};
        runPumping([&] { result = CommandChannel::send(url, socketPath()); });
        EXPECT_FALSE(result) << i << ": " << (result ? result->message.toStdString() : "");
    }
    EXPECT_EQ(received.size(), 3);
    for (const pid_t pid : flooders) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(folder);
}
