// The processes tab left open, against `top -d 2` over the same minute: the built program shows the
// task manager (offscreen, the window taken as visible) while top samples beside it; both sides'
// CPU time and wake-ups (context switches of all their threads) are read from /proc over the same
// window, after both have settled. Each round starts both afresh; the medians of the rounds give
// the ratios. Runs at 250 and at 2,000 processes (sleepers are started to reach the count).
// Targets: our CPU and our wake-ups at most 1.0× top's.
//
//   bench_taskmgr_idle [--seconds N] [--rounds N] [--app PROGRAM] [PROCESSES...]
//   (60 s, 3 rounds, the built program, 250 and 2000 processes)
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
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray g_program = TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran";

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

struct Round
{
    int processes = 0;
    double appCpu = 0, topCpu = 0;       // seconds over the window
    double appWakeups = 0, topWakeups = 0; // per second
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double ratio(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0;
}

// One window side by side at `target` processes.
Round measureOnce(int target, const QString &home, int seconds)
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
    const pid_t app = benchSpawnQuiet({g_program, "--select", "taskmgr", "--assume-visible"}, env);
    const pid_t top = benchSpawnQuiet({"top", "-b", "-d", "2"}, benchEnvironmentWith({}));
    // Both settle (start-up, first samples) before the minute is counted.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const int count = processCount();
    const Usage app0 = usageOf(app), top0 = usageOf(top);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Usage app1 = usageOf(app), top1 = usageOf(top);
    benchStop(app);
    benchStop(top);
    for (pid_t pid : sleepers)
        ::kill(pid, SIGKILL);
    for (pid_t pid : sleepers)
        ::waitpid(pid, nullptr, 0);

    Round round;
    round.processes = count;
    round.appCpu = app1.cpu - app0.cpu;
    round.topCpu = top1.cpu - top0.cpu;
    round.appWakeups = wakeupsPerSecond(app0, app1, seconds);
    round.topWakeups = wakeupsPerSecond(top0, top1, seconds);
    std::printf("  %d processes: processes tab cpu %.2f s, %.1f wake-ups/s; top -d 2 cpu %.2f s, %.1f wake-ups/s\n",
                count, round.appCpu, round.appWakeups, round.topCpu, round.topWakeups);
    std::fflush(stdout);
    return round;
}

// The rounds at `target` processes and their medians; false when the count could not be reached.
bool measureAt(int target, const QString &home, int seconds, int rounds)
{
    std::vector<double> appCpu, topCpu, appWakeups, topWakeups, cpuRatios, wakeupRatios;
    int reached = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round r = measureOnce(target, home, seconds);
        reached = std::max(reached, r.processes);
        appCpu.push_back(r.appCpu);
        topCpu.push_back(r.topCpu);
        appWakeups.push_back(r.appWakeups);
        topWakeups.push_back(r.topWakeups);
        cpuRatios.push_back(ratio(r.appCpu, r.topCpu));
        wakeupRatios.push_back(ratio(r.appWakeups, r.topWakeups));
    }
    const double cpu = median(cpuRatios), wakeups = median(wakeupRatios);
    std::printf("%d processes, %d s x %d (medians): processes tab cpu %.2f s (%.2f %% of a core), %.1f wake-ups/s; "
                "top -d 2 cpu %.2f s, %.1f wake-ups/s\n"
                "  cpu ratio %.2f (target <= 1.00) %s; wake-up ratio %.2f (target <= 1.00) %s\n",
                reached, seconds, rounds, median(appCpu), median(appCpu) / seconds * 100, median(appWakeups),
                median(topCpu), median(topWakeups), cpu, cpu <= 1.0 ? "OK" : "FAIL", wakeups,
                wakeups <= 1.0 ? "OK" : "FAIL");
    std::fflush(stdout);
    return reached >= target * 9 / 10;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir(QStringLiteral("/tmp/bench-taskmgr-idle-XXXXXX"));
    std::vector<int> targets;
    int seconds = 60, rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--app" && i + 1 < argc)
            g_program = argv[++i];
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            targets.push_back(std::atoi(argv[i]));
    }
    if (targets.empty())
        targets = {250, 2000};
    bool reached = true;
    for (int target : targets)
        reached = measureAt(target, dir.path(), seconds, rounds) && reached;
    return reached ? 0 : 1;
}
