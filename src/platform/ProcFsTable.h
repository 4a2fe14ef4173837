#pragma once

#include "platform/ProcessTable.h"

#include <QHash>

// The process table over /proc. Stat lines are split at their last ")", since a process name
// may hold blanks and parentheses.
class ProcFsTable final : public ProcessTable
{
    Q_OBJECT

public:
    explicit ProcFsTable(QObject *parent = nullptr);
    ~ProcFsTable() override;

    QList<qint32> allPids() override;
    std::optional<FullInfo> fullInfo(qint32 pid) override;
    std::optional<ShortInfo> shortInfo(qint32 pid) override;
    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<QStringList> arguments(qint32 pid) override;
    std::optional<QString> workingDirectory(qint32 pid) override;
    std::optional<Session> session(qint32 pid) override;
    QList<quint16> listeningPorts(qint32 pid) override;
    void beginSample() override;

    quint64 usedMemory() override;
    quint64 physicalMemory() override;
    int onlineCPUs() override;
    bool lowPowerMode() override { return false; } // no such mode here

    quint32 currentUid() const override;
    qint32 currentPid() const override;

    SignalResult terminate(qint32 pid, quint64 startMicros) override;

    // Parts of one stat line; exposed for tests.
    struct Stat
    {
        QString name;
        qint32 ppid = 0;
        quint64 startTicks = 0;
        quint64 cpuTicks = 0;
        quint64 rssPages = 0;
    };
    static std::optional<Stat> parseStat(const char *data, size_t size);
    // The path of systemd's tree in one cgroup file: its named hierarchy, else the unified one.
    static QString systemdCgroup(const QByteArray &cgroupFile);
    // Listening sockets of one tcp or tcp6 table: inode → local port.
    static void parseListeningSockets(const QByteArray &table, QHash<quint64, quint16> &into);
    // The same for this program's own network namespace, asked of the kernel directly; false
    // when it refuses.
    static bool readOwnListeningSockets(QHash<quint64, quint16> &into);

private:
    struct Read
    {
        Stat stat;
        quint32 uid = 0;
    };
    std::optional<Read> read(qint32 pid) const;
    // One process's stat line into `buf`; its length, or -1.
    ssize_t readStat(qint32 pid, char *buf, size_t capacity) const;
    // Its resident pages of files and shared memory; 0 when unreadable.
    quint64 sharedPages(qint32 pid) const;
    quint64 startMicros(quint64 startTicks) const;
    const QHash<quint64, quint16> &listeningFor(qint32 pid);

    int m_procFd = -1;
    quint32 m_euid = 0;
    QByteArray m_ownNetwork; // the link text of this program's network namespace
    quint64 m_bootMicros = 0;
    long m_ticksPerSecond = 100;
    quint64 m_pageSize = 4096;
    // Stat files kept open from sample to sample, by process id: a read from their start gives
    // the line anew without the path lookup an open costs. Only in a table that lists processes
    // (one asked about single processes keeps none), up to a few hundred; those of processes no
    // longer listed are closed by the next listing.
    static constexpr qsizetype maxOpenStats = 512;
    bool m_lists = false;
    mutable QHash<qint32, int> m_statFds;
    // Per network namespace, read at most once per sample.
    QHash<QByteArray, QHash<quint64, quint16>> m_listening;
};
