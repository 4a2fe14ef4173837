#include "platform/ProcFsTable.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readWholeFile(const char *path)
{
    QByteArray data;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(chunk, n);
    }
    ::close(fd);
    return data;
}

// A short procfs file, read up to `cap` bytes; nullopt when it cannot be opened.
std::optional<QByteArray> readShort(const char *path, size_t cap)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray data(qsizetype(cap), Qt::Uninitialized);
    size_t have = 0;
    while (have < cap) {
        const ssize_t n = ::read(fd, data.data() + have, cap - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += size_t(n);
    }
    ::close(fd);
    data.truncate(qsizetype(have));
    return data;
}

std::optional<QString> readLinkText(const char *path)
{
    char buf[4096];
    const ssize_t n = ::readlink(path, buf, sizeof buf);
    if (n < 1)
        return std::nullopt;
    return QString::fromUtf8(buf, n);
}

quint64 meminfoKiB(const QByteArray &meminfo, const char *key)
{
    const qsizetype at = meminfo.indexOf(key);
    if (at < 0)
        return 0;
    const char *p = meminfo.constData() + at + std::strlen(key);
    while (*p == ' ' || *p == ':')
        ++p;
    return std::strtoull(p, nullptr, 10);
}

} // namespace

// Through sock_diag: the kernel walks only its table of listening sockets, where reading
// /proc/net/tcp walks every connection of the machine.
bool ProcFsTable::readOwnListeningSockets(QHash<quint64, quint16> &into)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    const timeval limit{1, 0}; // a dump answers at once; never wait on it for long
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    constexpr unsigned tcpListen = 10; // TCP_LISTEN
    bool ok = true;
    for (const int family : {AF_INET, AF_INET6}) {
        struct
        {
            nlmsghdr header;
            inet_diag_req_v2 request;
        } message{};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.request.sdiag_family = quint8(family);
        message.request.sdiag_protocol = IPPROTO_TCP;
        message.request.idiag_states = 1u << tcpListen;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
            ok = false;
            break;
        }
        bool done = false;
        while (ok && !done) {
            alignas(nlmsghdr) char buf[16384];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            int left = int(n);
            for (auto *h = reinterpret_cast<nlmsghdr *>(buf); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE) {
                    done = true;
                    break;
                }
                if (h->nlmsg_type == NLMSG_ERROR) {
                    ok = false;
                    break;
                }
                if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                    continue;
                const auto *entry = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
                const quint16 port = ntohs(entry->id.idiag_sport);
                if (entry->idiag_state == tcpListen && port != 0 && entry->idiag_inode != 0)
                    into.insert(entry->idiag_inode, port);
            }
        }
        if (!ok)
            break;
    }
    ::close(fd);
    return ok;
}

ProcFsTable::ProcFsTable(QObject *parent) : ProcessTable(parent)
{
    m_procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_euid = quint32(::geteuid());
    m_ownNetwork = readLinkText("/proc/self/ns/net").value_or(QString()).toUtf8();
    m_ticksPerSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
    m_pageSize = quint64(std::max(1L, ::sysconf(_SC_PAGESIZE)));
    const QByteArray stat = readWholeFile("/proc/stat");
    const qsizetype at = stat.indexOf("\nbtime ");
    if (at >= 0)
        m_bootMicros = std::strtoull(stat.constData() + at + 7, nullptr, 10) * 1000000ULL;
}

ProcFsTable::~ProcFsTable()
{
    for (const int fd : std::as_const(m_statFds))
        ::close(fd);
    if (m_procFd >= 0)
        ::close(m_procFd);
}

QList<qint32> ProcFsTable::allPids()
{
    QList<qint32> pids;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return pids;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        char *end = nullptr;
        const long pid = std::strtol(name, &end, 10);
        if (*end == '\0' && pid > 0 && pid <= INT32_MAX)
            pids.append(qint32(pid));
    }
    ::closedir(dir);
    m_lists = true;
    if (!m_statFds.isEmpty()) {
        const QSet<qint32> listed(pids.cbegin(), pids.cend());
        m_statFds.removeIf([&listed](QHash<qint32, int>::iterator it) {
            if (listed.contains(it.key()))
                return false;
            ::close(it.value());
            return true;
        });
    }
    return pids;
}

std::optional<ProcFsTable::Stat> ProcFsTable::parseStat(const char *data, size_t size)
{
    const char *begin = static_cast<const char *>(std::memchr(data, '(', size));
    const char *end = nullptr;
    for (const char *p = data + size; p > data; --p)
        if (p[-1] == ')') {
            end = p - 1;
            break;
        }
    if (!begin || !end || end < begin)
        return std::nullopt;
    Stat stat;
    stat.name = QString::fromUtf8(begin + 1, end - begin - 1);
    // Fields from the state (field 3) on, blank separated; indexes count from the state.
    quint64 fields[22] = {};
    int index = 0;
    const char *p = end + 1;
    const char *const stop = data + size;
    while (p < stop && index < 22) {
        while (p < stop && (*p == ' ' || *p == '\n'))
            ++p;
        if (p >= stop)
            break;
        bool negative = *p == '-';
        if (negative)
            ++p;
        quint64 value = 0;
        while (p < stop && *p >= '0' && *p <= '9')
            value = value * 10 + quint64(*p++ - '0');
        while (p < stop && *p != ' ' && *p != '\n')
            ++p; // the state letter, or anything unexpected
        fields[index++] = negative ? 0 : value;
    }
    if (index < 22)
        return std::nullopt;
    stat.ppid = qint32(fields[1]);
    stat.cpuTicks = fields[11] + fields[12];
    stat.startTicks = fields[19];
    stat.rssPages = fields[21];
    return stat;
}

ssize_t ProcFsTable::readStat(qint32 pid, char *buf, size_t capacity) const
{
    if (const auto it = m_statFds.constFind(pid); it != m_statFds.constEnd()) {
        ssize_t n;
        do
            n = ::pread(*it, buf, capacity, 0);
        while (n < 0 && errno == EINTR);
        if (n > 0 && n < ssize_t(capacity))
            return n;
        // The process ended: its file fails from then on, also once the id names another one.
        ::close(*it);
        m_statFds.remove(pid);
    }
    char path[32];
    std::snprintf(path, sizeof path, "%d/stat", pid);
    const int fd = ::openat(m_procFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n;
    do
        n = ::read(fd, buf, capacity);
    while (n < 0 && errno == EINTR);
    if (n <= 0 || n >= ssize_t(capacity) || !m_lists || m_statFds.size() >= maxOpenStats)
        ::close(fd);
    else
        m_statFds.insert(pid, fd);
    return n >= ssize_t(capacity) ? -1 : n;
}

std::optional<ProcFsTable::Read> ProcFsTable::read(qint32 pid) const
{
    char path[32];
    char buf[4096];
    const ssize_t n = readStat(pid, buf, sizeof buf);
    if (n <= 0)
        return std::nullopt;
    auto stat = parseStat(buf, size_t(n));
    if (!stat)
        return std::nullopt;
    // The process's own folder always belongs to its effective uid, even when the process is
    // not dumpable (its files then show root): one stat, no status file to format and parse.
    struct stat info
    {
    };
    std::snprintf(path, sizeof path, "%d", pid);
    if (::fstatat(m_procFd, path, &info, 0) != 0)
        return std::nullopt;
    return Read{*stat, quint32(info.st_uid)};
}

quint64 ProcFsTable::startMicros(quint64 startTicks) const
{
    return m_bootMicros + startTicks * 1000000ULL / quint64(m_ticksPerSecond);
}

std::optional<ProcessTable::FullInfo> ProcFsTable::fullInfo(qint32 pid)
{
    const auto r = read(pid);
    if (!r)
        return std::nullopt;
    if (m_euid != 0 && r->uid != m_euid)
        return std::nullopt;
    FullInfo info;
    info.ppid = r->stat.ppid;
    info.uid = r->uid;
    info.startMicros = startMicros(r->stat.startTicks);
    info.name = r->stat.name;
    info.cpuNanos = r->stat.cpuTicks * (1000000000ULL / quint64(m_ticksPerSecond));
    info.residentBytes = r->stat.rssPages * m_pageSize;
    info.sharedBytes = std::min(sharedPages(pid) * m_pageSize, info.residentBytes);
    return info;
}

quint64 ProcFsTable::sharedPages(qint32 pid) const
{
    // statm's third field: resident pages of files and shared memory.
    char path[32];
    std::snprintf(path, sizeof path, "%d/statm", pid);
    const int fd = ::openat(m_procFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[128];
    ssize_t n;
    do
        n = ::read(fd, buf, sizeof buf - 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return 0;
    buf[n] = '\0';
    char *at = buf;
    for (int field = 0; field < 2; ++field) {
        std::strtoull(at, &at, 10);
        if (*at != ' ')
            return 0;
    }
    return std::strtoull(at, nullptr, 10);
}

std::optional<ProcessTable::ShortInfo> ProcFsTable::shortInfo(qint32 pid)
{
    const auto r = read(pid);
    if (!r)
        return std::nullopt;
    return ShortInfo{r->stat.ppid, r->uid, r->stat.name};
}

std::optional<QString> ProcFsTable::executablePath(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/exe", pid);
    return readLinkText(path);
}

std::optional<QStringList> ProcFsTable::arguments(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
    QByteArray data = readWholeFile(path);
    if (data.endsWith('\0'))
        data.chop(1);
    if (data.isEmpty())
        return std::nullopt;
    QStringList args;
    for (const QByteArray &arg : data.split('\0'))
        args.append(QString::fromUtf8(arg));
    return args;
}

QString ProcFsTable::systemdCgroup(const QByteArray &cgroupFile)
{
    QString unified;
    for (const QByteArray &line : cgroupFile.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString path = QString::fromUtf8(line.mid(second + 1));
        if (controllers == "name=systemd")
            return path;
        if (line.startsWith("0::"))
            unified = path;
    }
    return unified;
}

std::optional<ProcessTable::Session> ProcFsTable::session(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cgroup", pid);
    // Deep trees are still short: a few lines of a few hundred bytes.
    const std::optional<QByteArray> cgroup = readShort(path, 16384);
    if (!cgroup)
        return std::nullopt;
    Session session;
    session.cgroup = systemdCgroup(*cgroup);
    std::snprintf(path, sizeof path, "/proc/%d/sessionid", pid);
    if (const std::optional<QByteArray> id = readShort(path, 32)) {
        bool ok = false;
        const quint32 value = id->trimmed().toUInt(&ok);
        // (unsigned)-1 is the kernel's "never set".
        if (ok && value != 0xffffffffU)
            session.audit = value;
    }
    return session;
}

std::optional<QString> ProcFsTable::workingDirectory(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cwd", pid);
    return readLinkText(path);
}

void ProcFsTable::parseListeningSockets(const QByteArray &table, QHash<quint64, quint16> &into)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        if (f.size() < 10 || f.at(3) != "0A")
            continue;
        const qsizetype colon = f.at(1).lastIndexOf(':');
        bool ok = false;
        const uint port = f.at(1).mid(colon + 1).toUInt(&ok, 16);
        const quint64 inode = f.at(9).toULongLong();
        if (ok && port != 0 && port <= 0xFFFF && inode != 0)
            into.insert(inode, quint16(port));
    }
}

const QHash<quint64, quint16> &ProcFsTable::listeningFor(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/ns/net", pid);
    const QByteArray ns = readLinkText(path).value_or(QString()).toUtf8();
    auto it = m_listening.find(ns);
    if (it != m_listening.end())
        return *it;
    QHash<quint64, quint16> sockets;
    if (ns.isEmpty() || ns != m_ownNetwork || !readOwnListeningSockets(sockets)) {
        sockets.clear();
        for (const char *table : {"tcp", "tcp6"}) {
            std::snprintf(path, sizeof path, "/proc/%d/net/%s", pid, table);
            parseListeningSockets(readWholeFile(path), sockets);
        }
    }
    return *m_listening.insert(ns, sockets);
}

QList<quint16> ProcFsTable::listeningPorts(qint32 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/fd", pid);
    const int dirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return {};
    }
    QList<quint64> inodes;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64];
        const ssize_t n = ::readlinkat(dirFd, entry->d_name, target, sizeof target - 1);
        if (n < 9 || std::strncmp(target, "socket:[", 8) != 0)
            continue;
        target[n] = '\0';
        inodes.append(std::strtoull(target + 8, nullptr, 10));
    }
    ::closedir(dir);
    if (inodes.isEmpty())
        return {};
    const QHash<quint64, quint16> &listening = listeningFor(pid);
    QList<quint16> ports;
    for (quint64 inode : std::as_const(inodes)) {
        const auto it = listening.constFind(inode);
        if (it != listening.constEnd() && !ports.contains(*it))
            ports.append(*it);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

void ProcFsTable::beginSample()
{
    m_listening.clear();
}

quint64 ProcFsTable::usedMemory()
{
    const QByteArray meminfo = readWholeFile("/proc/meminfo");
    const quint64 total = meminfoKiB(meminfo, "MemTotal");
    const quint64 available = meminfoKiB(meminfo, "MemAvailable");
    return total > available ? (total - available) * 1024 : 0;
}

quint64 ProcFsTable::physicalMemory()
{
    return meminfoKiB(readWholeFile("/proc/meminfo"), "MemTotal") * 1024;
}

int ProcFsTable::onlineCPUs()
{
    return int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

quint32 ProcFsTable::currentUid() const
{
    return ::geteuid();
}

qint32 ProcFsTable::currentPid() const
{
    return ::getpid();
}

ProcessTable::SignalResult ProcFsTable::terminate(qint32 pid, quint64 expectedStart)
{
    // A positive pid only: 0 and negative ids would address process groups.
    if (pid <= 1 || pid == ::getpid())
        return SignalResult::refused;
    // The descriptor pins the process: a pid taken over after this point no longer matches it.
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH ? SignalResult::gone : SignalResult::failed;
    SignalResult result = SignalResult::sent;
    const auto now = read(pid);
    if (!now)
        result = SignalResult::gone;
    else if (now->uid != ::geteuid())
        result = SignalResult::refused;
    else if (startMicros(now->stat.startTicks) != expectedStart)
        result = SignalResult::replaced;
    else if (::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0) != 0)
        result = errno == ESRCH ? SignalResult::gone : SignalResult::failed;
    ::close(fd);
    return result;
}
