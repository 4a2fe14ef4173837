#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The kernel's process interfaces as the task manager uses them: the process list, one
// record per process, its executable, arguments, working folder and listening ports, the
// machine's memory, and ending a process. On this machine it reads /proc (ProcFsTable); tests
// script sim/SimProcessTable.
class ProcessTable : public QObject
{
    Q_OBJECT

public:
    struct FullInfo
    {
        qint32 ppid = 0;
        quint32 uid = 0;         // effective user id
        quint64 startMicros = 0; // since 1970
        QString name;            // the kernel's short name
        quint64 cpuNanos = 0;    // user plus system time
        quint64 residentBytes = 0;
        // Of those, the pages of files and of shared memory: resident once, however many
        // processes map them (the machine's "in use" leaves the files' ones to the cache).
        quint64 sharedBytes = 0;
    };

    struct ShortInfo
    {
        qint32 ppid = 0;
        quint32 uid = 0;
        QString name;
    };

    // Which login session a process belongs to, as far as the kernel tells: its audit session
    // (none where the login set none) and its control group path in systemd's tree.
    struct Session
    {
        std::optional<quint32> audit;
        QString cgroup;
        bool operator==(const Session &) const = default;
    };

    enum class SignalResult
    {
        sent,
        refused,  // pid ≤ 1, our own process, another user's process
        replaced, // the pid now belongs to another process than the one the caller saw
        gone,
        failed
    };

    using QObject::QObject;

    // The table the program reads; replaceable (not owned), nullptr restores the /proc one.
    static ProcessTable &shared();
    static void setShared(ProcessTable *table);

    // Every process id, in the kernel's order.
    virtual QList<qint32> allPids() = 0;
    // Refused (nullopt) for another user's process unless we run as root, as the platform's is.
    virtual std::optional<FullInfo> fullInfo(qint32 pid) = 0;
    virtual std::optional<ShortInfo> shortInfo(qint32 pid) = 0;
    virtual std::optional<QString> executablePath(qint32 pid) = 0;
    // The argument vector; nullopt when unreadable or empty.
    virtual std::optional<QStringList> arguments(qint32 pid) = 0;
    virtual std::optional<QString> workingDirectory(qint32 pid) = 0;
    // Nullopt when the process is gone or not ours to read.
    virtual std::optional<Session> session(qint32 pid) = 0;
    // Local TCP ports the process listens on, ascending, each once.
    virtual QList<quint16> listeningPorts(qint32 pid) = 0;
    // Marks the start of one sample: tables shared by every process are read again once after it.
    virtual void beginSample() {}

    virtual quint64 usedMemory() = 0;
    virtual quint64 physicalMemory() = 0;
    virtual int onlineCPUs() = 0;
    virtual bool lowPowerMode() = 0;

    virtual quint32 currentUid() const = 0;
    virtual qint32 currentPid() const = 0;

    // SIGTERM to exactly the process with this id and start time; never to a group.
    virtual SignalResult terminate(qint32 pid, quint64 startMicros) = 0;

Q_SIGNALS:
    void lowPowerModeChanged();
};
