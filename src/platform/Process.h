#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

// A child process started with posix_spawn in a process group of its own, so that a time-out
// can end it together with everything it started. Standard input is the null device; standard
// output and error go into pipes (non-blocking reading ends) unless the launch says otherwise.
// We hold the pipes' writing ends ourselves until the child's end has been seen (poll, wait or
// waitCollecting), so the pipes reach their end only after that: a child's exit then wakes a
// waiting reader once, by its pidfd, instead of first by the pipes closing and then again.
class Process
{
public:
    struct Launch
    {
        QString program;                                   // absolute path, no shell
        QStringList arguments;                             // argv[1...]
        std::optional<QMap<QString, QString>> environment; // nullopt: inherit ours
        QString workingDirectory;                          // "" : ours
        bool captureOutput = true;                         // false: inherit our stdout/stderr
        bool discardOutput = false;   // with captureOutput false: both to the null device
        bool errorIntoOutput = false; // standard error into the output pipe: one stream, write order
        // A session of its own: an interactive shell in a background group of our terminal would
        // stop on SIGTTIN. The session's process group still ends with the child on a time-out.
        bool newSession = false;
    };

    // nullopt when the program could not be started (errno-style text in `error`).
    static std::unique_ptr<Process> spawn(const Launch &launch, QString *error = nullptr);

    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return m_pid; }
    int stdoutFd() const { return m_out; }
    int stderrFd() const { return m_err; }
    void closeOutputs();

    // Non-blocking: true once the child has ended (its status is then available).
    bool poll();
    // Blocks until the child ends.
    void wait();
    bool hasExited() const { return m_exited; }
    // The exit code, or the signal number when a signal ended it (as the platform reports it).
    int terminationStatus() const { return m_status; }
    bool endedBySignal() const { return m_bySignal; }

    // Sends a signal to the child's whole process group.
    void signalGroup(int signal) const;

    // A pipe reader: reads what the descriptor has now; false at end of file or on a read error.
    using PipeReader = std::function<bool(int fd)>;

    // Waits for the child while draining both pipes into their readers. Past `timeout` seconds
    // the whole group gets TERM, and KILL once the child has ended or after `killGrace`, so that
    // nothing it started outlives it. Once the child has ended the pipes
    // are read to their end, but for `drainLimit` seconds at most, since a grandchild may keep
    // them open. Returns whether the time-out struck. Closes the pipes.
    bool waitCollecting(double timeout, const PipeReader &out, const PipeReader &err, double killGrace,
                        double drainLimit);

    // The most kept of one captured stream: a start file that prints without end must not fill
    // the memory.
    static constexpr qsizetype outputCap = 1024 * 1024;
    // A reader into `buffer` (under `lock` when given) that keeps its last `cap` bytes, where a
    // probe's closing lines are, or with `keepFirst` its first. Once more came, waitCollecting
    // stops waiting and ends the child's group as on a time-out, and outputOverflowed() says so.
    PipeReader cappedReader(QByteArray &buffer, std::mutex *lock = nullptr, qsizetype cap = outputCap,
                            bool keepFirst = false);
    // A reader that drains its pipe and keeps nothing (an output nobody reads must still flow).
    static PipeReader discardingReader();
    bool outputOverflowed() const { return m_overflowed; }

    // Children of worker threads that can be ended together: at quit, a worker still waiting for
    // a command must not run on while the program's statics are torn down under it. A thread
    // joins a group for the life of a Member; from stop() on, what its members wait for is
    // killed at once (the wait reads as timed out) and they start no new child.
    class StopGroup
    {
    public:
        StopGroup();
        ~StopGroup();
        StopGroup(const StopGroup &) = delete;
        StopGroup &operator=(const StopGroup &) = delete;

        void stop();
        bool stopped() const { return m_stopped.load(); }
        int fd() const { return m_fd; } // readable once stopped

        class Member
        {
        public:
            explicit Member(const StopGroup &group);
            ~Member();
            Member(const Member &) = delete;
            Member &operator=(const Member &) = delete;

        private:
            const StopGroup *m_previous;
        };

    private:
        int m_fd = -1;
        std::atomic<bool> m_stopped{false};
    };

private:
    Process() = default;
    void record(int rawStatus);
    // The child has ended but is not collected yet: its number, and so its group's, stays ours.
    bool endedUncollected() const;
    void ended();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_outWrite = -1; // our copies of the writing ends, see above
    int m_errWrite = -1;
    bool m_exited = false;
    bool m_bySignal = false;
    bool m_overflowed = false;
    int m_status = -1;
};
