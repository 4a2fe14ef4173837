#pragma once
// CPU time and wake-ups of a process measured from outside: /proc/<pid>/task/*/status (voluntary
// context switches, each a thread that slept and was woken) and the process's CPU clock.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

// CPU time and wake-ups of one process, all of its threads (also those that end meanwhile).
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
            QFile status(tasks.filePath(task) + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            quint64 voluntary = 0;
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches"))
                    voluntary = line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
            if (!m_first.contains(task)) {
                m_first.insert(task, m_started ? 0 : voluntary);
                QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
                m_names.insert(task, comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?"));
            }
            m_last[task] = std::max(m_last.value(task), voluntary);
        }
        m_started = true;
    }
    double cpu() const { return m_cpu - m_cpuStart; }
    quint64 wakeups() const
    {
        quint64 total = 0;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            total += it.value() - std::min(it.value(), m_first.value(it.key()));
        return total;
    }

    // The main thread's alone (its tid is the pid): the thread that handles the windows' events.
    quint64 mainWakeups() const
    {
        const QString main = QString::number(m_pid);
        return m_last.value(main) - std::min(m_last.value(main), m_first.value(main));
    }

    // Wake-ups by thread name, the most first: where they come from.
    QByteArray byThread() const
    {
        QHash<QByteArray, quint64> byName;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            byName[m_names.value(it.key())] += it.value() - std::min(it.value(), m_first.value(it.key()));
        std::vector<std::pair<quint64, QByteArray>> sorted;
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            if (it.value() > 0)
                sorted.emplace_back(it.value(), it.key());
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QByteArray text;
        for (const auto &[count, name] : sorted)
            text += (text.isEmpty() ? "" : ", ") + name + ' ' + QByteArray::number(count);
        return text.isEmpty() ? QByteArray("none") : text;
    }

private:
    // The process's CPU clock: nanoseconds, all threads, those that ended too (the clock ticks of
    // /proc/<pid>/stat are 10 ms, a sixth of the bare client's whole round).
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
    QHash<QString, quint64> m_first, m_last;
    QHash<QString, QByteArray> m_names;
};
