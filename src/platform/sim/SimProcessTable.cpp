#include "platform/sim/SimProcessTable.h"

SimProcessTable::SimProcessTable(QObject *parent) : ProcessTable(parent) {}

void SimProcessTable::add(const Proc &proc)
{
    if (Proc *existing = find(proc.pid))
        *existing = proc;
    else
        m_procs.append(proc);
}

void SimProcessTable::remove(qint32 pid)
{
    m_procs.removeIf([pid](const Proc &p) { return p.pid == pid; });
}

void SimProcessTable::clear()
{
    m_procs.clear();
}

SimProcessTable::Proc *SimProcessTable::find(qint32 pid)
{
    for (Proc &p : m_procs)
        if (p.pid == pid)
            return &p;
    return nullptr;
}

void SimProcessTable::setLowPowerMode(bool on)
{
    if (on == m_lowPower)
        return;
    m_lowPower = on;
    Q_EMIT lowPowerModeChanged();
}

QList<qint32> SimProcessTable::terminated() const
{
    QList<qint32> pids;
    for (const SentSignal &s : m_signals)
        if (s.result == SignalResult::sent)
            pids.append(s.pid);
    return pids;
}

QList<qint32> SimProcessTable::allPids()
{
    ++m_listCount;
    QList<qint32> pids;
    for (const Proc &p : std::as_const(m_procs))
        pids.append(p.pid);
    return pids;
}

std::optional<ProcessTable::FullInfo> SimProcessTable::fullInfo(qint32 pid)
{
    const Proc *p = find(pid);
    if (!p || p->unreadable || (m_uid != 0 && p->uid != m_uid))
        return std::nullopt;
    return FullInfo{p->ppid, p->uid, p->start, p->name, p->cpuNanos, p->memory};
}

std::optional<ProcessTable::ShortInfo> SimProcessTable::shortInfo(qint32 pid)
{
    const Proc *p = find(pid);
    if (!p || p->unreadable)
        return std::nullopt;
    return ShortInfo{p->ppid, p->uid, p->name};
}

std::optional<QString> SimProcessTable::executablePath(qint32 pid)
{
    const Proc *p = find(pid);
    return p ? p->path : std::nullopt;
}

std::optional<QStringList> SimProcessTable::arguments(qint32 pid)
{
    ++m_argReads[pid];
    const Proc *p = find(pid);
    if (!p || !p->args || p->args->isEmpty())
        return std::nullopt;
    return p->args;
}

std::optional<QString> SimProcessTable::workingDirectory(qint32 pid)
{
    const Proc *p = find(pid);
    return p ? p->cwd : std::nullopt;
}

std::optional<ProcessTable::Session> SimProcessTable::session(qint32 pid)
{
    const Proc *p = find(pid);
    return p && !p->unreadable ? p->session : std::nullopt;
}

QList<quint16> SimProcessTable::listeningPorts(qint32 pid)
{
    ++m_portReads[pid];
    const Proc *p = find(pid);
    return p ? p->ports : QList<quint16>();
}

ProcessTable::SignalResult SimProcessTable::terminate(qint32 pid, quint64 startMicros)
{
    SignalResult result = SignalResult::sent;
    const Proc *p = find(pid);
    if (pid <= 1 || pid == m_pid)
        result = SignalResult::refused;
    else if (!p)
        result = SignalResult::gone;
    else if (p->uid != m_uid)
        result = SignalResult::refused;
    else if (p->start != startMicros)
        result = SignalResult::replaced;
    m_signals.append({pid, startMicros, result});
    if (result == SignalResult::sent && !p->ignoresTerm)
        remove(pid);
    return result;
}
