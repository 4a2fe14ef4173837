#include "platform/Process.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <array>
#include <limits>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

thread_local const Process::StopGroup *t_stopGroup = nullptr;

int stopFdOfThisThread()
{
    return t_stopGroup ? t_stopGroup->fd() : -1;
}

bool stoppedOnThisThread()
{
    return t_stopGroup && t_stopGroup->stopped();
}

struct CStrings
{
    std::vector<QByteArray> storage;
    std::vector<char *> pointers;

    void add(const QByteArray &s) { storage.push_back(s); }
    char **finish()
    {
        pointers.clear();
        for (auto &s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

// Polls the open pipes, and the child's pidfd when there is one, for up to `waitMs` and hands each
// readable pipe to its reader; a pipe at its end is marked closed (-1). Returns early once the child
// has ended, since the pidfd becomes readable then, or once the thread's stop group stops; returns
// whether the child may have ended (always true without a pidfd, where only asking tells).
bool pumpPipes(std::array<int, 2> &fds, const std::array<const Process::PipeReader *, 2> &readers, int pidFd,
               int waitMs)
{
    std::array<pollfd, 4> set{};
    std::array<int, 4> slot{-1, -1, -1, -1};
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0)
            continue;
        set[count] = pollfd{fds[i], POLLIN, 0};
        slot[count] = i;
        ++count;
    }
    if (pidFd >= 0) {
        set[count] = pollfd{pidFd, POLLIN, 0};
        ++count;
    }
    if (const int stopFd = stopFdOfThisThread(); stopFd >= 0 && count > 0) {
        set[count] = pollfd{stopFd, POLLIN, 0};
        slot[count] = -2;
        ++count;
    }
    if (count == 0) {
        if (waitMs > 0)
            ::usleep(static_cast<useconds_t>(waitMs) * 1000);
        return true;
    }
    const int ready = ::poll(set.data(), count, waitMs);
    if (ready <= 0)
        return pidFd < 0 || ready < 0;
    bool childEnded = pidFd < 0;
    for (nfds_t k = 0; k < count; ++k) {
        if (set[k].revents == 0)
            continue;
        if (slot[k] == -2)
            continue; // the caller asks the group
        if (slot[k] < 0) {
            childEnded = true;
            continue;
        }
        const int i = slot[k];
        if (!(*readers[i])(fds[i]))
            fds[i] = -1;
    }
    return childEnded;
}

// A descriptor that becomes readable when the child ends, so a wait needs no sleep slices; -1
// where the kernel has none (before Linux 5.3).
int openPidFd(pid_t pid)
{
    // glibc 2.36 declares pidfd_open without C linkage, so the system call is made directly.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); // close-on-exec by default
}

} // namespace

std::unique_ptr<Process> Process::spawn(const Launch &launch, QString *error)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    auto fail = [&](int code) -> std::unique_ptr<Process> {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                ::close(fd);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return nullptr;
    };
    if (stoppedOnThisThread())
        return fail(ECANCELED);
    if (launch.captureOutput) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
            return fail(errno);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (launch.captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, launch.errorIntoOutput ? outPipe[1] : errPipe[1],
                                         STDERR_FILENO);
    } else if (launch.discardOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const QByteArray workDir = QFile::encodeName(launch.workingDirectory);
    if (!launch.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.constData());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    // The child must not inherit our blocked signals or ignored SIGPIPE.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, (launch.newSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP) |
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStrings argv;
    const QByteArray program = QFile::encodeName(launch.program);
    argv.add(program);
    for (const QString &a : launch.arguments)
        argv.add(a.toUtf8());
    CStrings envp;
    char **envPointer = environ;
    if (launch.environment) {
        for (auto it = launch.environment->cbegin(); it != launch.environment->cend(); ++it)
            envp.add((it.key() + QLatin1Char('=') + it.value()).toUtf8());
        envPointer = envp.finish();
    }

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.constData(), &actions, &attr, argv.finish(), envPointer);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return fail(rc);

    auto process = std::unique_ptr<Process>(new Process);
    process->m_pid = pid;
    if (launch.captureOutput) {
        process->m_out = outPipe[0];
        process->m_err = errPipe[0];
        process->m_outWrite = outPipe[1];
        process->m_errWrite = errPipe[1];
        // A fresh reading end has no other status flags to keep.
        ::fcntl(process->m_out, F_SETFL, O_NONBLOCK);
        ::fcntl(process->m_err, F_SETFL, O_NONBLOCK);
    }
    return process;
}

Process::~Process()
{
    closeOutputs();
    if (m_pid > 0 && !m_exited) {
        // Never leave a zombie behind: whoever drops a running child ends it.
        signalGroup(SIGKILL);
        wait();
    }
}

void Process::closeOutputs()
{
    for (int *fd : {&m_out, &m_err, &m_outWrite, &m_errWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// The child is gone: the pipes may now reach their end once no grandchild holds them.
void Process::ended()
{
    m_exited = true;
    for (int *fd : {&m_outWrite, &m_errWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void Process::record(int rawStatus)
{
    ended();
    if (WIFEXITED(rawStatus)) {
        m_status = WEXITSTATUS(rawStatus);
    } else if (WIFSIGNALED(rawStatus)) {
        m_status = WTERMSIG(rawStatus);
        m_bySignal = true;
    }
}

bool Process::poll()
{
    if (m_exited)
        return true;
    int raw = 0;
    const pid_t r = ::waitpid(m_pid, &raw, WNOHANG);
    if (r == m_pid)
        record(raw);
    else if (r < 0 && errno == ECHILD)
        ended();
    return m_exited;
}

void Process::wait()
{
    while (!m_exited) {
        int raw = 0;
        const pid_t r = ::waitpid(m_pid, &raw, 0);
        if (r == m_pid)
            record(raw);
        else if (r < 0 && errno != EINTR)
            ended();
    }
}

bool Process::endedUncollected() const
{
    siginfo_t info {};
    return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

void Process::signalGroup(int signal) const
{
    if (m_pid > 0)
        ::kill(-m_pid, signal);
}

namespace {

// Reads what `fd` has now, handing each chunk to `take`, which returns false to stop early (more
// may follow). False at end of file or on a read error, true otherwise.
template <typename Take>
bool readAvailable(int fd, const Take &take)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (!take(chunk, n) || static_cast<size_t>(n) < sizeof chunk)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false; // end of file or a read error
    }
}

} // namespace

Process::PipeReader Process::cappedReader(QByteArray &buffer, std::mutex *lock, qsizetype cap, bool keepFirst)
{
    return [this, &buffer, lock, cap, keepFirst](int fd) {
        return readAvailable(fd, [&](const char *data, ssize_t n) {
            std::unique_lock<std::mutex> guard;
            if (lock)
                guard = std::unique_lock(*lock);
            const qsizetype room = cap - buffer.size();
            if (n <= room) {
                buffer.append(data, n);
                return true;
            }
            if (keepFirst) {
                buffer.append(data, std::max<qsizetype>(room, 0));
            } else {
                buffer.append(data, n);
                buffer.remove(0, buffer.size() - cap);
            }
            m_overflowed = true;
            return false; // let the wait see it now
        });
    };
}

Process::PipeReader Process::discardingReader()
{
    return [](int fd) { return readAvailable(fd, [](const char *, ssize_t) { return true; }); };
}

bool Process::waitCollecting(double timeout, const PipeReader &out, const PipeReader &err, double killGrace,
                             double drainLimit)
{
    QElapsedTimer clock;
    clock.start();
    auto elapsed = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    const int pidFd = m_exited ? -1 : openPidFd(m_pid);
    // Without a pidfd the child's end is only seen by asking, so the wait goes in 20 ms slices.
    const int slice = pidFd >= 0 ? std::numeric_limits<int>::max() : 20;
    auto msUntil = [&](double deadline, int cap) {
        return static_cast<int>(std::clamp((deadline - elapsed()) * 1000.0, 0.0, double(cap)));
    };
    std::array<int, 2> fds{m_out, m_err};
    const std::array<const PipeReader *, 2> readers{&out, &err};

    // The child's status is asked for only once the pidfd says it has ended.
    bool mayHaveEnded = pidFd < 0;
    while (!(mayHaveEnded && poll()) && elapsed() < timeout && !m_overflowed && !stoppedOnThisThread())
        mayHaveEnded = pumpPipes(fds, readers, pidFd, msUntil(timeout, slice));

    bool timedOut = false;
    if (stoppedOnThisThread() && !poll()) {
        // Nobody waits for the answer any more: no grace, no drain.
        signalGroup(SIGKILL);
        wait();
        if (pidFd >= 0)
            ::close(pidFd);
        closeOutputs();
        return true;
    }
    if (!poll()) {
        timedOut = !m_overflowed;
        signalGroup(SIGTERM);
        const double killAt = elapsed() + killGrace;
        while (!(mayHaveEnded && endedUncollected()) && elapsed() < killAt && !stoppedOnThisThread())
            mayHaveEnded = pumpPipes(fds, readers, pidFd, msUntil(killAt, slice));
        // What it started may ignore the TERM or outlive it: the group goes while the child's
        // uncollected end still keeps the group's number from any other process.
        signalGroup(SIGKILL);
        wait();
    }
    if (pidFd >= 0)
        ::close(pidFd);

    // The pipes end when the last holder closes them, which poll reports at once.
    const double drainUntil = elapsed() + drainLimit;
    while ((fds[0] >= 0 || fds[1] >= 0) && elapsed() < drainUntil && !stoppedOnThisThread())
        pumpPipes(fds, readers, -1, msUntil(drainUntil, std::numeric_limits<int>::max()));
    closeOutputs();
    return timedOut;
}

Process::StopGroup::StopGroup()
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

Process::StopGroup::~StopGroup()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Process::StopGroup::stop()
{
    m_stopped.store(true);
    // Never read back: the descriptor stays readable for every member's wait, now and later.
    if (m_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
    }
}

Process::StopGroup::Member::Member(const StopGroup &group)
    : m_previous(t_stopGroup)
{
    t_stopGroup = &group;
}

Process::StopGroup::Member::~Member()
{
    t_stopGroup = m_previous;
}
