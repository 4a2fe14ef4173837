#pragma once
// CPU time, wake-ups and preemptions of a process measured from outside:
// /proc/<pid>/task/*/status (voluntary context switches, each a thread that slept and was woken;
// the other switches, a running thread made to wait), each thread's time on a processor
// (/proc/<pid>/task/*/schedstat) and the process's CPU clock.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <algorithm>
#include <ctime>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

// One process, all of its threads, also those that end meanwhile. The first reading opens the
// window; later ones move its end.
class Usage
{
public:
    explicit Usage(qint64 pid) : m_pid(pid) {}

    void read()
    {
        m_cpu = cpuSeconds();
        if (!m_started)
            m_cpuStart = m_cpu;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::optional<Switches> switches = contextSwitches(tasks.filePath(task));
            if (!switches)
                continue;
            // A thread first seen after the window opened started within it, from 0.
            if (!m_first.contains(task)) {
                m_first.insert(task, m_started ? Switches{} : *switches);
                QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
                m_names.insert(task, comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?"));
            }
            Switches &last = m_last[task];
            last.voluntary = std::max(last.voluntary, switches->voluntary);
            last.other = std::max(last.other, switches->other);
            last.runNs = std::max(last.runNs, switches->runNs);
        }
        m_started = true;
    }
    double cpu() const { return m_cpu - m_cpuStart; }
    quint64 wakeups() const { return count(&Switches::voluntary); }
    quint64 preemptions() const { return count(&Switches::other); }

    // The main thread's alone (its tid is the pid): the thread that handles the windows' events.
    quint64 mainWakeups() const { return since(QString::number(m_pid), &Switches::voluntary); }

    // Wake-ups (or CPU milliseconds) by thread name, the most first: where they come from.
    QByteArray byThread() const { return byName(&Switches::voluntary, 1); }
    QByteArray cpuByThread() const { return byName(&Switches::runNs, 1000000); }

private:
    struct Switches
    {
        quint64 voluntary = 0, other = 0;
        quint64 runNs = 0; // time on a processor (schedstat)
    };

    QByteArray byName(quint64 Switches::*kind, quint64 unit) const
    {
        QHash<QByteArray, quint64> totals;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            totals[m_names.value(it.key())] += since(it.key(), kind);
        std::vector<std::pair<quint64, QByteArray>> sorted;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            if (it.value() / unit > 0)
                sorted.emplace_back(it.value() / unit, it.key());
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QByteArray text;
        for (const auto &[count, name] : sorted)
            text += (text.isEmpty() ? "" : ", ") + name + ' ' + QByteArray::number(count);
        return text.isEmpty() ? QByteArray("none") : text;
    }

    quint64 since(const QString &task, quint64 Switches::*kind) const
    {
        const quint64 last = m_last.value(task).*kind;
        return last - std::min(last, m_first.value(task).*kind);
    }
    quint64 count(quint64 Switches::*kind) const
    {
        quint64 total = 0;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            total += since(it.key(), kind);
        return total;
    }

    static std::optional<Switches> contextSwitches(const QString &taskDir)
    {
        QFile status(taskDir + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        Switches switches;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const quint64 value = line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
            if (line.startsWith("voluntary_ctxt_switches"))
                switches.voluntary = value;
            else if (line.startsWith("nonvoluntary_ctxt_switches"))
                switches.other = value;
        }
        QFile schedstat(taskDir + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            switches.runNs = schedstat.readAll().split(' ').value(0).toULongLong();
        return switches;
    }

    // The process's CPU clock: nanoseconds, all threads, those that ended too (the clock ticks of
    // /proc/<pid>/stat are 10 ms, a sixth of a bare client's whole round).
    double cpuSeconds() const
    {
        clockid_t clock;
        timespec now{};
        if (clock_getcpuclockid(pid_t(m_pid), &clock) != 0 || clock_gettime(clock, &now) != 0)
            return m_cpu;
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    qint64 m_pid;
    bool m_started = false;
    double m_cpuStart = 0, m_cpu = 0;
    QHash<QString, Switches> m_first, m_last;
    QHash<QString, QByteArray> m_names;
};
