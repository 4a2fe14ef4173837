#include "platform/CommandChannel.h"

#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/ReadWatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h> // renameat2
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Constant from the start: the extension's code sends before any dynamic initializer has run.
// What follows the URL on a line that asks for the application to come forward.
constexpr QByteArrayView channelActivateMark("\tactivate");
// The answers: a command taken, and one refused (followed by the reason and a line feed).
constexpr QByteArrayView channelAccepted("ok\n");
constexpr QByteArrayView channelRefused("refused\t");

constexpr char kChannelSocketName[] = "commands.sock";

// SO_PEERPIDFD (Linux 6.5) is newer than some system headers.
constexpr int kChannelSoPeerPidfd = 77;

FileSystem::Error channelError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

// The socket is reached through the folder's descriptor, so a long home path never runs into the
// 108-byte limit of a socket address and the folder checked is the folder used.
std::optional<sockaddr_un> channelAddress(int folderFd, const QByteArray &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + name;
    if (name.isEmpty() || name.contains('/') || path.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

int channelRemainingMs(const QElapsedTimer &clock, int timeoutMs)
{
    return std::max(0, timeoutMs - static_cast<int>(clock.elapsed()));
}

// After a non-blocking send or read failed: 0 to try again (interrupted, or the socket is ready
// now), else the error to give up with.
int channelAwait(int fd, short events, const QElapsedTimer &clock, int timeoutMs)
{
    if (errno == EINTR)
        return 0;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return errno;
    pollfd p{fd, events, 0};
    if (::poll(&p, 1, channelRemainingMs(clock, timeoutMs)) <= 0)
        return ETIMEDOUT;
    return 0;
}

void channelClose(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// "refused", a tab, the reason on one line and a line feed, within maxReplyBytes: a reason may
// quote what the sender sent.
QByteArray channelRefusal(const QString &reason)
{
    QString line = reason.isEmpty() ? QStringLiteral("?") : reason;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const qsizetype room = CommandChannel::maxReplyBytes - channelRefused.size() - 1;
    QByteArray text = line.toUtf8();
    if (text.size() > room) {
        const QByteArray ellipsis = QStringLiteral("…").toUtf8();
        qsizetype cut = room - ellipsis.size();
        while (cut > 0 && (static_cast<unsigned char>(text.at(cut)) & 0xC0) == 0x80)
            --cut; // not inside a character
        text = text.left(cut) + ellipsis;
    }
    return channelRefused.toByteArray() + text + '\n';
}

} // namespace

struct CommandChannel::Connection
{
    int fd = -1;
    Peer peer;
    QByteArray buffer;
    LoopDescriptor *notifier = nullptr;

    ~Connection()
    {
        if (notifier) {
            // May be the notifier whose signal is running right now.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        channelClose(fd);
        channelClose(peer.pidfd);
    }
};

CommandChannel::CommandChannel(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

CommandChannel::~CommandChannel()
{
    stop();
}

QString CommandChannel::defaultSocketPath()
{
    return AppPaths::runtimeDir() + QLatin1Char('/') + QLatin1String(kChannelSocketName);
}

namespace {

// A socket file outlives a program that was killed; only one that takes a connection has a
// listener. The probe sends nothing, and the channel drops a connection that says nothing.
bool channelListening(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const bool listening = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
}

} // namespace

std::optional<QString> CommandChannel::listeningSocket()
{
    for (const QString &folder : AppPaths::runtimeCandidates()) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(kChannelSocketName);
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == ::geteuid() && channelListening(path))
            return path;
    }
    return std::nullopt;
}

bool CommandChannel::noListener(const FileSystem::Error &error)
{
    return error.code == ENOENT || error.code == ECONNREFUSED;
}

std::optional<FileSystem::Error> CommandChannel::start(Handler handler)
{
    stop();
    const QFileInfo info(m_socketPath);
    const QString folder = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());

    if (auto error = FileSystem::makePath(QFileInfo(folder).absolutePath(), 0755))
        return error;
    const QByteArray folderName = QFile::encodeName(folder);
    if (::mkdir(folderName.constData(), 0700) != 0 && errno != EEXIST)
        return channelError(errno);
    int folderFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return channelError(errno);
    struct stat st
    {
    };
    if (::fstat(folderFd, &st) != 0 || st.st_uid != ::geteuid()) {
        channelClose(folderFd);
        return channelError(EPERM);
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(folderFd, 0700) != 0) {
        const int code = errno;
        channelClose(folderFd);
        return channelError(code);
    }
    const auto address = channelAddress(folderFd, name);
    if (!address) {
        channelClose(folderFd);
        return channelError(ENAMETOOLONG);
    }

    // A socket someone still answers on belongs to a running instance; anything else is stale.
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool answered = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr *>(&*address),
                                                      sizeof *address) == 0;
        channelClose(probe);
        if (answered) {
            channelClose(folderFd);
            return channelError(EADDRINUSE);
        }
        if (S_ISDIR(st.st_mode) || ::unlinkat(folderFd, name.constData(), 0) != 0) {
            const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
            channelClose(folderFd);
            return channelError(code);
        }
    }

    // Bound and listening under a name of its own first, then moved into place: a client that
    // sees the socket appear must not be refused in between.
    const QByteArray pending = name + ".pending-" + QByteArray::number(::getpid());
    const auto pendingAddress = channelAddress(folderFd, pending);
    if (!pendingAddress) {
        channelClose(folderFd);
        return channelError(ENAMETOOLONG);
    }
    ::unlinkat(folderFd, pending.constData(), 0);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&*pendingAddress), sizeof *pendingAddress) != 0 ||
        ::listen(fd, backlog) != 0 || ::fchmodat(folderFd, pending.constData(), 0600, 0) != 0 ||
        ::renameat2(folderFd, pending.constData(), folderFd, name.constData(), RENAME_NOREPLACE) != 0) {
        // Another instance that took the name meanwhile keeps it, as a bind would have said.
        const int code = errno == EEXIST ? EADDRINUSE : errno;
        ::unlinkat(folderFd, pending.constData(), 0);
        channelClose(fd);
        channelClose(folderFd);
        return channelError(code);
    }
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        m_socketInode = st.st_ino;

    m_folderFd = folderFd;
    m_listenFd = fd;
    m_handler = std::move(handler);
    m_listenNotifier = std::make_unique<LoopDescriptor>(fd, [this] { acceptPending(); });
    return std::nullopt;
}

void CommandChannel::stop()
{
    m_connections.clear();
    if (m_listenNotifier) {
        m_listenNotifier->setEnabled(false);
        m_listenNotifier.release()->deleteLater();
    }
    if (m_listenFd >= 0 && m_folderFd >= 0) {
        // Only our own socket: a later instance may have taken the name over.
        const QByteArray name = QFile::encodeName(QFileInfo(m_socketPath).fileName());
        struct stat st
        {
        };
        if (::fstatat(m_folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_ino == m_socketInode)
            ::unlinkat(m_folderFd, name.constData(), 0);
    }
    channelClose(m_listenFd);
    channelClose(m_folderFd);
    m_socketInode = 0;
    m_handler = nullptr;
}

void CommandChannel::acceptPending()
{
    // Bounded: clients that reconnect as fast as they are closed must not keep the loop here.
    for (int accepted = 0; m_listenFd >= 0 && accepted < acceptsPerTurn; ++accepted) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
            continue;
        if (!makeRoomFor(credentials.pid))
            continue; // dropped: the client sees no acknowledgement
        connection->peer.pid = credentials.pid;
        connection->peer.uid = credentials.uid;
        int pidfd = -1;
        length = sizeof pidfd;
        if (::getsockopt(fd, SOL_SOCKET, kChannelSoPeerPidfd, &pidfd, &length) == 0 && pidfd >= 0) {
            ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
            connection->peer.pidfd = pidfd;
        }
        connection->peer.imageAtConnect = CodeIdentity::imageOf(credentials.pid, connection->peer.pidfd);
        const quint64 id = m_nextId++;
        connection->notifier = new LoopDescriptor(fd, [this, id] { readFrom(id); });
        m_connections.emplace(id, std::move(connection));
        Dispatch::mainAfter(this, firstByteTimeout, [this, id] {
            readFrom(id); // what has arrived but not yet been read counts
            const auto it = m_connections.find(id);
            if (it != m_connections.end() && it->second->buffer.isEmpty())
                drop(id);
        });
        Dispatch::mainAfter(this, requestTimeout, [this, id] {
            readFrom(id);
            drop(id);
        });
        // A client's line is usually there before it is accepted: served now, it holds no place.
        readFrom(id);
    }
}

void CommandChannel::readFrom(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection &connection = *it->second;
    bool ended = false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(connection.fd, chunk, sizeof chunk);
        if (n > 0) {
            connection.buffer.append(chunk, n);
            if (connection.buffer.size() > maxRequestBytes + 1)
                return drop(id);
            continue;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        return drop(id);
    }
    const qsizetype lineEnd = connection.buffer.indexOf('\n');
    if (lineEnd < 0 && !ended)
        return; // more to come
    const QByteArray line = lineEnd >= 0 ? connection.buffer.left(lineEnd) : connection.buffer;
    if (line.isEmpty() || line.size() > maxRequestBytes)
        return drop(id);

    // Out of the table first: the handler may stop the channel.
    std::unique_ptr<Connection> taken = std::move(it->second);
    m_connections.erase(it);
    const bool activates = line.endsWith(channelActivateMark);
    Request request{QString::fromUtf8(activates ? line.chopped(channelActivateMark.size()) : line), taken->peer,
                    activates, std::nullopt};
    if (m_handler)
        m_handler(request);
    const QByteArray reply = request.refusal ? channelRefusal(*request.refusal) : channelAccepted.toByteArray();
    ::send(taken->fd, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void CommandChannel::drop(quint64 id)
{
    m_connections.erase(id);
}

bool CommandChannel::makeRoomFor(pid_t pid)
{
    std::map<pid_t, int> held;
    for (const auto &entry : m_connections)
        ++held[entry.second->peer.pid];
    const int fromPeer = held[pid];
    if (fromPeer >= maxConnectionsPerPeer)
        return false;
    if (m_connections.size() < size_t(maxConnections))
        return true;
    pid_t heaviest = pid;
    for (const auto &[peer, count] : held) {
        if (count > held[heaviest])
            heaviest = peer;
    }
    // Ids grow with time: the first found is the oldest.
    for (const auto &entry : m_connections) {
        const bool heavier = heaviest != pid && entry.second->peer.pid == heaviest;
        if (heavier || (heaviest == pid && entry.second->buffer.isEmpty())) {
            drop(entry.first);
            return true;
        }
    }
    return false;
}

std::optional<FileSystem::Error> CommandChannel::send(const QString &url, const QString &socketPath,
                                                      int timeoutMs, bool activates)
{
    const QByteArray request = url.toUtf8() + (activates ? channelActivateMark.toByteArray() : QByteArray()) + '\n';
    if (url.isEmpty() || url.contains(QLatin1Char('\n')) || url.contains(QLatin1Char('\t')) ||
        request.size() > maxRequestBytes)
        return channelError(EINVAL);
    const QFileInfo info(socketPath);
    const QByteArray folderName = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());

    int folderFd = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return channelError(errno);
    // The token goes only to a socket in a folder that no one else can put a socket into.
    struct stat st
    {
    };
    if (::fstat(folderFd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        channelClose(folderFd);
        return channelError(EPERM);
    }
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int code = errno;
        channelClose(folderFd);
        return channelError(code);
    }
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        channelClose(folderFd);
        return channelError(EPERM);
    }
    const auto address = channelAddress(folderFd, name);
    if (!address) {
        channelClose(folderFd);
        return channelError(ENAMETOOLONG);
    }

    QElapsedTimer clock;
    clock.start();
    // One attempt: 0 with the reply read, else the error. A connection closed before any reply
    // was never served (the server answers whatever it handles), so it is tried again.
    QByteArray reply;
    const auto attempt = [&]() -> int {
        reply.clear();
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        const auto fail = [&fd](int code) {
            channelClose(fd);
            return code;
        };
        // A full backlog answers EAGAIN on a non-blocking Unix socket; try again until the deadline.
        while (::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN || channelRemainingMs(clock, timeoutMs) == 0)
                return fail(errno == EAGAIN ? ETIMEDOUT : errno);
            ::poll(nullptr, 0, 10);
        }
        qsizetype written = 0;
        while (written < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + written,
                                     static_cast<size_t>(request.size() - written), MSG_NOSIGNAL);
            if (n >= 0) {
                written += n;
                continue;
            }
            if (const int code = channelAwait(fd, POLLOUT, clock, timeoutMs))
                return fail(code);
        }
        for (;;) {
            char chunk[256];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                reply.append(chunk, n);
                if (reply.contains('\n') || reply.size() > maxReplyBytes)
                    break;
                continue;
            }
            if (n == 0)
                break;
            if (const int code = channelAwait(fd, POLLIN, clock, timeoutMs))
                return fail(code);
        }
        return fail(reply.isEmpty() ? ECONNRESET : 0);
    };
    int code = 0;
    for (;;) {
        code = attempt();
        const bool unserved = code == ECONNRESET || code == EPIPE;
        if (!unserved || channelRemainingMs(clock, timeoutMs) == 0)
            break;
        ::poll(nullptr, 0, 10);
    }
    channelClose(folderFd);
    if (code != 0)
        return channelError(code);
    if (reply.startsWith(channelAccepted))
        return std::nullopt;
    const qsizetype lineEnd = reply.indexOf('\n');
    if (reply.startsWith(channelRefused) && lineEnd > 0)
        return FileSystem::Error{refusedCode, QString::fromUtf8(reply.mid(channelRefused.size(),
                                                                          lineEnd - channelRefused.size()))};
    return channelError(EPROTO);
}
