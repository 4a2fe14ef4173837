// The processes tab left open, against `top -d 2` over the same 60 s: the built program shows the
// task manager (offscreen, the window taken as visible) while top samples beside it; both sides'
// CPU time and wake-ups (context switches of all their threads) are read from /proc over the same
// minute, after both have settled. Runs at 250 and at 2,000 processes (sleepers are started to
// reach the count). Target: our CPU at most 1.0× top's.
#include "BenchChildren.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Usage
{
    double cpu = 0; // seconds
    // Context switches per thread: a thread that ends within the minute (an idle pool thread
    // expiring) must not make the sum go backwards.
    QHash<QString, quint64> wakeups;
};

// Wake-ups between two readings: threads seen at the end, counted from their first reading or
// from 0 when they started in between.
double wakeupsPerSecond(const Usage &before, const Usage &after, double seconds)
{
    quint64 total = 0;
    for (auto it = after.wakeups.cbegin(); it != after.wakeups.cend(); ++it)
        total += it.value() - std::min(it.value(), before.wakeups.value(it.key(), 0));
    return double(total) / seconds;
}

Usage usageOf(pid_t pid)
{
    Usage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15; the list starts at field 3.
        if (fields.size() > 13)
            usage.cpu = double(fields[11].toULongLong() + fields[12].toULongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                usage.wakeups[task] += line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
    }
    return usage;
}

int processCount()
{
    return int(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[1-9]*")}, QDir::Dirs).size());
}

// One minute side by side at `target` processes; false when the count could not be reached.
bool measureAt(int target, const QString &home)
{
    std::vector<pid_t> sleepers;
    while (processCount() < target) {
        const pid_t pid = benchSpawnQuiet({"sleep", "600"}, benchEnvironmentWith({}));
        if (pid <= 0)
            break;
        sleepers.push_back(pid);
    }
    std::vector<QByteArray> env;
    for (const QByteArray &entry : benchEnvironmentWith({}))
        if (!entry.startsWith("HOME=") && !entry.startsWith("QT_QPA_PLATFORM=") && !entry.startsWith("XDG_"))
            env.push_back(entry);
    env.push_back("HOME=" + QFile::encodeName(home));
    env.push_back("XDG_CONFIG_HOME=" + QFile::encodeName(home) + "/.config");
    env.push_back("XDG_DATA_HOME=" + QFile::encodeName(home) + "/.local/share");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    const pid_t app = benchSpawnQuiet({TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran", "--select", "taskmgr",
                             "--assume-visible"},
                            env);
    const pid_t top = benchSpawnQuiet({"top", "-b", "-d", "2"}, benchEnvironmentWith({}));
    // Both settle (start-up, first samples) before the minute is counted.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const int count = processCount();
    const Usage app0 = usageOf(app), top0 = usageOf(top);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    const Usage app1 = usageOf(app), top1 = usageOf(top);
    benchStop(app);
    benchStop(top);
    for (pid_t pid : sleepers)
        ::kill(pid, SIGKILL);
    for (pid_t pid : sleepers)
        ::waitpid(pid, nullptr, 0);

    const double appCpu = app1.cpu - app0.cpu;
    const double topCpu = top1.cpu - top0.cpu;
    const double ratio = topCpu > 0 ? appCpu / topCpu : 0;
    std::printf("%d processes: processes tab cpu %.2f s (%.2f %% of a core, %.1f wake-ups/s); top -d 2 cpu %.2f s "
                "(%.1f wake-ups/s); ratio %.2f (target <= 1.00) %s\n",
                count, appCpu, appCpu / 60 * 100, wakeupsPerSecond(app0, app1, 60), topCpu,
                wakeupsPerSecond(top0, top1, 60), ratio, ratio <= 1.0 ? "OK" : "FAIL");
    return count >= target * 9 / 10;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir(QStringLiteral("/tmp/bench-taskmgr-idle-XXXXXX"));
    std::vector<int> targets;
    for (int i = 1; i < argc; ++i)
        targets.push_back(std::atoi(argv[i]));
    if (targets.empty())
        targets = {250, 2000};
    bool reached = true;
    for (int target : targets)
        reached = measureAt(target, dir.path()) && reached;
    return reached ? 0 : 1;
}
