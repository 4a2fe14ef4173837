#pragma once

#include "platform/ProcessTable.h"

#include <QHash>

// A scripted process table: processes as tests declare them, every signal recorded.
class SimProcessTable final : public ProcessTable
{
    Q_OBJECT

public:
    struct Proc
    {
        qint32 pid = 0;
        qint32 ppid = 1;
        quint32 uid = 501;
        quint64 start = 1;
        QString name;
        quint64 cpuNanos = 0;
        quint64 memory = 0;
        std::optional<QString> path;
        std::optional<QStringList> args;
        std::optional<QString> cwd;
        QList<quint16> ports;
        std::optional<Session> session;
        bool unreadable = false;  // both reads fail (ended between listing and reading)
        bool ignoresTerm = false; // stays after SIGTERM
    };

    struct SentSignal
    {
        qint32 pid = 0;
        quint64 start = 0;
        SignalResult result = SignalResult::sent;
    };

    explicit SimProcessTable(QObject *parent = nullptr);

    // Adds or replaces the process with this pid; processes are listed in the order added.
    void add(const Proc &proc);
    void remove(qint32 pid);
    void clear();
    Proc *find(qint32 pid);
    void setUsedMemory(quint64 bytes) { m_used = bytes; }
    void setPhysicalMemory(quint64 bytes) { m_physical = bytes; }
    void setOnlineCPUs(int cpus) { m_cpus = cpus; }
    void setLowPowerMode(bool on);
    void setCurrentUid(quint32 uid) { m_uid = uid; }
    void setCurrentPid(qint32 pid) { m_pid = pid; }

    const QList<SentSignal> &sentSignals() const { return m_signals; }
    // Signals that reached a process.
    QList<qint32> terminated() const;
    int listCount() const { return m_listCount; }
    int portReads(qint32 pid) const { return m_portReads.value(pid); }
    int argumentReads(qint32 pid) const { return m_argReads.value(pid); }

    QList<qint32> allPids() override;
    std::optional<FullInfo> fullInfo(qint32 pid) override;
    std::optional<ShortInfo> shortInfo(qint32 pid) override;
    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<QStringList> arguments(qint32 pid) override;
    std::optional<QString> workingDirectory(qint32 pid) override;
    std::optional<Session> session(qint32 pid) override;
    QList<quint16> listeningPorts(qint32 pid) override;
    quint64 usedMemory() override { return m_used; }
    quint64 physicalMemory() override { return m_physical; }
    int onlineCPUs() override { return m_cpus; }
    bool lowPowerMode() override { return m_lowPower; }
    quint32 currentUid() const override { return m_uid; }
    qint32 currentPid() const override { return m_pid; }
    SignalResult terminate(qint32 pid, quint64 startMicros) override;

private:
    QList<Proc> m_procs;
    QList<SentSignal> m_signals;
    QHash<qint32, int> m_portReads;
    QHash<qint32, int> m_argReads;
    quint64 m_used = 0;
    quint64 m_physical = 16ULL << 30;
    int m_cpus = 8;
    bool m_lowPower = false;
    quint32 m_uid = 501;
    qint32 m_pid = 99999;
    int m_listCount = 0;
};
