#include "platform/ProcFsTable.h"

#include "../support/TempHome.h"
#include "../support/TestWait.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "shared/ConflictingPrograms.h"
#include "taskmanager/TaskModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Children of `parent` in the process table, polled for a few seconds at most.
QList<qint32> waitForChildren(ProcFsTable &table, qint32 parent, int count)
{
    QList<qint32> found;
    TestWait::untilPaused([&] {
        found.clear();
        for (qint32 pid : table.allPids())
            if (const auto info = table.shortInfo(pid); info && info->ppid == parent)
                found << pid;
        return found.size() >= count;
    });
    return found;
}

bool endedOrZombie(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

bool waitEnded(qint32 pid)
{
    return TestWait::untilPaused([pid] { return endedOrZombie(pid); });
}

class ProcFsTableTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        for (QProcess *p : std::as_const(started)) {
            p->kill();
            p->waitForFinished(2000);
            delete p;
        }
        for (qint32 pid : std::as_const(strays))
            ::kill(pid, SIGKILL);
        TempHomeTest::TearDown();
    }

    QProcess *start(const QString &program, const QStringList &args, const QString &cwd = {})
    {
        auto *p = new QProcess;
        p->setProgram(program);
        p->setArguments(args);
        if (!cwd.isEmpty())
            p->setWorkingDirectory(cwd);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000));
        started << p;
        return p;
    }

    ProcFsTable table;
    QList<QProcess *> started;
    QList<qint32> strays;
};

TEST_F(ProcFsTableTest, ReadsAShellAndItsChild)
{
    const QString folder = QDir(scratch()).canonicalPath();
    QProcess *bash = start("/bin/bash", {"-c", "sleep 31 & wait"}, folder);
    const qint32 bashPid = qint32(bash->processId());
    const QList<qint32> kids = waitForChildren(table, bashPid, 1);
    ASSERT_EQ(kids.size(), 1);
    const qint32 sleepPid = kids.first();
    strays << sleepPid;
    // The child is listed from its fork on, while it is still a copy of bash becoming sleep.
    ASSERT_TRUE(TestWait::untilPaused([&] {
        const auto info = table.fullInfo(sleepPid);
        return info && info->name == "sleep" && info->residentBytes != 0;
    }));

    const QList<qint32> all = table.allPids();
    EXPECT_TRUE(all.contains(bashPid));
    EXPECT_EQ(all.count(sleepPid), 1);

    const auto full = table.fullInfo(sleepPid);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->ppid, bashPid);
    EXPECT_EQ(full->uid, ::geteuid());
    EXPECT_EQ(full->name, "sleep");
    EXPECT_GT(full->residentBytes, 0u);
    EXPECT_GE(full->startMicros, table.fullInfo(bashPid)->startMicros);
    // Start times are stable from read to read: they identify the process.
    EXPECT_EQ(table.fullInfo(sleepPid)->startMicros, full->startMicros);
    EXPECT_EQ(table.arguments(sleepPid), (QStringList{"sleep", "31"}));
    EXPECT_EQ(table.workingDirectory(sleepPid), folder);
    EXPECT_TRUE(table.executablePath(sleepPid).value_or("").endsWith("/sleep"));
    EXPECT_TRUE(table.listeningPorts(sleepPid).isEmpty());

    // A child is in its parent's login session, as the kernel keeps it.
    const auto session = table.session(sleepPid);
    ASSERT_TRUE(session);
    EXPECT_EQ(session, table.session(table.currentPid()));

    // Nobody's process: short read only, unless we are root.
    const auto init = table.shortInfo(1);
    ASSERT_TRUE(init);
    EXPECT_EQ(init->uid, 0u);
    if (::geteuid() != 0) {
        EXPECT_FALSE(table.fullInfo(1));
    }
}

// systemd's tree: its named hierarchy where one is mounted beside others, else the unified one.
TEST(ProcFsTableParse, SystemdCgroupOfEachLayout)
{
    const struct
    {
        const char *file;
        const char *path;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/session-2.scope\n", "/user.slice/user-1000.slice/session-2.scope"},
        {"12:cpu,cpuacct:/\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-x@autostart.service\n0::/user.slice\n",
         "/user.slice/user-1000.slice/user@1000.service/app.slice/app-x@autostart.service"},
        {"4:memory:/docker/abc\n0::/\n", "/"},
        {"garbage\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProcFsTable::systemdCgroup(c.file), QString::fromUtf8(c.path)) << c.file;
}

// A table that lists processes keeps their stat files open from sample to sample: a process that
// ended reads as gone, not as its last line, and its file is closed once a listing no longer
// names it.
TEST_F(ProcFsTableTest, KeptStatFilesFollowTheirProcessAndCloseAfterIt)
{
    QProcess *sleeper = start("/bin/sleep", {"33"});
    const qint32 pid = qint32(sleeper->processId());
    // This program's open files that are the process's stat file.
    auto openFiles = [pid] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        int count = 0;
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
            count += n > 0 && QByteArray(target, n) == QStringLiteral("/proc/%1/stat").arg(pid).toUtf8();
        }
        return count;
    };
    // A table that never lists keeps nothing open.
    ASSERT_TRUE(table.fullInfo(pid));
    EXPECT_EQ(openFiles(), 0);

    table.allPids();
    ASSERT_TRUE(table.fullInfo(pid));
    EXPECT_EQ(openFiles(), 1);
    const quint64 cpuBefore = table.fullInfo(pid)->cpuNanos;
    EXPECT_EQ(openFiles(), 1); // read again through the same file
    EXPECT_GE(table.fullInfo(pid)->cpuNanos, cpuBefore);

    sleeper->kill();
    ASSERT_TRUE(sleeper->waitForFinished(5000));
    EXPECT_FALSE(table.fullInfo(pid));
    EXPECT_FALSE(table.shortInfo(pid));
    table.allPids();
    EXPECT_EQ(openFiles(), 0);
}

TEST_F(ProcFsTableTest, NamesWithParenthesesAndBlanks)
{
    const QString odd = scratch() + "/x) 9 (y";
    ASSERT_TRUE(QFile::copy("/bin/sleep", odd));
    QFile::setPermissions(odd, QFile::ReadOwner | QFile::ExeOwner);
    QProcess *p = start(odd, {"32"});
    const auto info = table.fullInfo(qint32(p->processId()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "x) 9 (y");
    EXPECT_EQ(info->ppid, ::getpid());

    const QByteArray line =
        "42 (a) b) (c) S 7 42 42 0 -1 4194304 1 0 0 0 5 6 0 0 20 0 1 0 99 1 3 18446744073709551615";
    const auto stat = ProcFsTable::parseStat(line.constData(), size_t(line.size()));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->name, "a) b) (c");
    EXPECT_EQ(stat->ppid, 7);
    EXPECT_EQ(stat->cpuTicks, 11u);
    EXPECT_EQ(stat->startTicks, 99u);
    EXPECT_EQ(stat->rssPages, 3u);
    EXPECT_FALSE(ProcFsTable::parseStat("42 (broken", 10));
}

// What the conflict notices rely on from the kernel: a name is cut to 15 bytes, a script run
// through its #! line goes by the script's name, and the argument vector tells two scripts of
// one cut name apart.
TEST_F(ProcFsTableTest, ConflictingProgramsByTheirCutNames)
{
    const QList<ConflictingProgram> programs{
        {"Binary", {}, {"conflicting-binary-daemon"}},
        {"Service", {}, {"conflicting-script-service"}},
    };
    const auto install = [this](const QString &name, const QByteArray &script) {
        const QString path = scratch() + u'/' + name;
        if (script.isEmpty()) {
            EXPECT_TRUE(QFile::copy("/bin/sleep", path));
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    };
    // Waits on its input, so that no child outlives it.
    const QByteArray waits = "#!/bin/sh\nread line\n";
    const auto running = [&] { return ConflictingPrograms::running(programs, {}, table); };

    QProcess *settings = start(install("conflicting-script-settings", waits), {});
    EXPECT_TRUE(TestWait::untilPaused([&] {
        const auto info = table.shortInfo(qint32(settings->processId()));
        return info && info->name == "conflicting-scr";
    }));
    EXPECT_TRUE(running().isEmpty());

    start(install("conflicting-script-service", waits), {});
    start(install("conflicting-binary-daemon", {}), {"35"});
    EXPECT_TRUE(TestWait::untilPaused([&] { return running() == QStringList{"Binary", "Service"}; }));
    EXPECT_EQ(running(), (QStringList{"Binary", "Service"}));
}

// A process that is not dumpable (a daemon that dropped its rights, an agent guarding its
// memory): its files show root as owner, its own folder its effective user, which is what the
// table reads it as.
TEST_F(ProcFsTableTest, ANonDumpableProcessIsReadAsItsEffectiveUser)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the parent has threads.
        if (::geteuid() == 0)
            ::syscall(SYS_setresuid, 65534, 65534, 65534);
        ::prctl(PR_SET_DUMPABLE, 0);
        const quint32 euid = quint32(::geteuid());
        [[maybe_unused]] const ssize_t n = ::write(fds[1], &euid, sizeof euid);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    quint32 euid = 0;
    const bool ready = ::poll(&wait, 1, 10000) == 1 && ::read(fds[0], &euid, sizeof euid) == sizeof euid;
    ::close(fds[0]);
    strays << qint32(child);
    ASSERT_TRUE(ready);

    if (euid != 0) {
        struct stat file
        {
        };
        ASSERT_EQ(::stat(QByteArray("/proc/" + QByteArray::number(child) + "/stat").constData(), &file), 0);
        EXPECT_EQ(file.st_uid, 0u) << "the fixture needs a process whose files show root";
    }
    const auto brief = table.shortInfo(qint32(child));
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->uid, euid);
    EXPECT_EQ(brief->ppid, ::getpid());
    const auto full = table.fullInfo(qint32(child));
    EXPECT_EQ(full.has_value(), ::geteuid() == 0 || euid == ::geteuid());
    if (full) {
        EXPECT_EQ(full->uid, euid);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    strays.removeAll(qint32(child));
}

TEST_F(ProcFsTableTest, ListeningPortOnBothFamiliesIsListedOnce)
{
    const int v4 = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int v6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // not listening
    ASSERT_GE(v4, 0);
    ASSERT_GE(v6, 0);
    int on = 1;
    ::setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in a4{};
    a4.sin_family = AF_INET;
    a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(v4, reinterpret_cast<sockaddr *>(&a4), sizeof a4), 0);
    socklen_t len = sizeof a4;
    ::getsockname(v4, reinterpret_cast<sockaddr *>(&a4), &len);
    const quint16 port = ntohs(a4.sin_port);
    sockaddr_in6 a6{};
    a6.sin6_family = AF_INET6;
    a6.sin6_addr = in6addr_loopback;
    a6.sin6_port = htons(port);
    const bool haveV6 = ::bind(v6, reinterpret_cast<sockaddr *>(&a6), sizeof a6) == 0;
    ASSERT_EQ(::listen(v4, 4), 0);
    if (haveV6)
        ::listen(v6, 4);

    table.beginSample();
    const QList<quint16> ports = table.listeningPorts(::getpid());
    EXPECT_EQ(ports.count(port), 1);
    // Asked of the kernel, the listening socket is found by its inode; the idle one is not.
    QHash<quint64, quint16> own;
    ASSERT_TRUE(ProcFsTable::readOwnListeningSockets(own));
    struct stat v4Info
    {
    }, idleInfo{};
    ASSERT_EQ(::fstat(v4, &v4Info), 0);
    ASSERT_EQ(::fstat(idle, &idleInfo), 0);
    EXPECT_EQ(own.value(quint64(v4Info.st_ino)), port);
    EXPECT_FALSE(own.contains(quint64(idleInfo.st_ino)));
    ::close(v4);
    ::close(v6);
    ::close(idle);
    table.beginSample();
    EXPECT_FALSE(table.listeningPorts(::getpid()).contains(port));

    QHash<quint64, quint16> parsed;
    ProcFsTable::parseListeningSockets(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 555 1\n"
        "   1: 0100007F:1F91 0100007F:9999 01 00000000:00000000 00:00000000 00000000  1000        0 556 1\n"
        "   2: 00000000:0000 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 557 1\n",
        parsed);
    EXPECT_EQ(parsed, (QHash<quint64, quint16>{{555, 8080}}));
}

// A file several processes map is in memory once, and the machine's "in use" figure leaves such
// pages to the file cache: no process is charged for them, so a group of such processes never
// counts the file again for each of them.
TEST_F(ProcFsTableTest, MemoryOfAProcessLeavesOutThePagesItSharesWithOthers)
{
    constexpr qint64 fileSize = 64 * 1048576;
    const QString path = scratch() + QStringLiteral("/ortak.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(fileSize));
        const QByteArray block(1 << 20, 'x');
        for (qint64 i = 0; i < fileSize; i += block.size())
            ASSERT_EQ(f.write(block), block.size());
    }
    const QByteArray file = QFile::encodeName(path);
    // The test's own anonymous memory as the kernel counts it: what a forked child starts with.
    const auto ownAnonymous = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return quint64(0);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("RssAnon:"))
                return line.mid(8).trimmed().split(' ').first().toULongLong() * 1024;
        return quint64(0);
    };
    QList<qint32> children;
    for (int i = 0; i < 3; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
            void *map = fd < 0 ? MAP_FAILED : ::mmap(nullptr, size_t(fileSize), PROT_READ, MAP_SHARED, fd, 0);
            if (map == MAP_FAILED)
                ::_exit(1);
            volatile unsigned sum = 0;
            for (qint64 at = 0; at < fileSize; at += 4096)
                sum = sum + static_cast<const unsigned char *>(map)[at];
            for (;;)
                ::pause();
        }
        children << qint32(pid);
        strays << qint32(pid);
    }
    // Each child has the whole file in its resident pages.
    ASSERT_TRUE(TestWait::untilPaused([&] {
        for (qint32 pid : std::as_const(children)) {
            const auto info = table.fullInfo(pid);
            if (!info || info->residentBytes < quint64(fileSize))
                return false;
        }
        return true;
    }));
    const quint64 anonymous = ownAnonymous();
    SimDesktop desktop;
    TaskModel model(table, desktop);
    model.sample();
    quint64 together = 0;
    for (qint32 pid : std::as_const(children)) {
        const auto node = model.node(pid);
        ASSERT_TRUE(node) << pid;
        EXPECT_LT(node->memory, anonymous + quint64(fileSize) / 2) << "the shared file counted for " << pid;
        together += node->memory;
    }
    EXPECT_LT(together, 3 * anonymous + quint64(fileSize));
    for (qint32 pid : std::as_const(children)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        strays.removeAll(pid);
    }
}

TEST_F(ProcFsTableTest, EndingATreeSignalsChildrenFirstAndOnlyThoseProcesses)
{
    // Two children: one ends on TERM, the other ignores it.
    QProcess *root = start("/bin/sh", {"-c", "sleep 33 & sh -c 'trap \"\" TERM; exec sleep 34' & wait"});
    const qint32 rootPid = qint32(root->processId());
    const QList<qint32> kids = waitForChildren(table, rootPid, 2);
    ASSERT_EQ(kids.size(), 2);
    // Wait for both children to have become their sleeps. An exec renames the process before it
    // sets up the new arguments, so the name alone can show while the arguments still read empty,
    // and the two would be taken for each other.
    const auto isSleep = [&](qint32 pid) {
        const auto info = table.fullInfo(pid);
        const QStringList arguments = table.arguments(pid).value_or(QStringList());
        return info && info->name == "sleep" && (arguments.contains("33") || arguments.contains("34"));
    };
    strays << kids;
    ASSERT_TRUE(TestWait::untilPaused([&] { return isSleep(kids[0]) && isSleep(kids[1]); }));
    const qint32 ending = table.arguments(kids[0]).value_or(QStringList()).contains("33") ? kids[0] : kids[1];
    const qint32 ignoring = ending == kids[0] ? kids[1] : kids[0];

    SimDesktop desktop;
    TaskModel model(table, desktop);
    model.sample();
    ASSERT_TRUE(model.node(rootPid));
    EXPECT_EQ(model.node(rootPid)->descendantCount(), 2);
    EXPECT_FALSE(model.canEnd(::getpid()));
    EXPECT_FALSE(model.canEnd(1));

    // A start time other than the one shown ends nothing.
    model.endTree(rootPid, model.node(rootPid)->start + 1);
    EXPECT_FALSE(endedOrZombie(rootPid));
    EXPECT_EQ(table.terminate(rootPid, model.node(rootPid)->start + 1), ProcessTable::SignalResult::replaced);
    EXPECT_EQ(table.terminate(1, 0), ProcessTable::SignalResult::refused);
    EXPECT_EQ(table.terminate(::getpid(), 0), ProcessTable::SignalResult::refused);
    EXPECT_EQ(table.terminate(0, 0), ProcessTable::SignalResult::refused);
    EXPECT_EQ(table.terminate(-rootPid, 0), ProcessTable::SignalResult::refused);

    model.endTree(rootPid, model.node(rootPid)->start);
    EXPECT_TRUE(root->waitForFinished(3000));
    EXPECT_TRUE(waitEnded(ending));
    EXPECT_FALSE(endedOrZombie(ignoring));
}

} // namespace
