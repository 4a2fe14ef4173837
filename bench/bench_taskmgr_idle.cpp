// The processes tab left open, against `top -d 2` over the same minute: the built program shows the
// task manager while top samples beside it; both sides' CPU time and wake-ups of all their threads
// are read from /proc over the same window, after both have settled. Each round starts both afresh;
// the medians of the rounds give the ratios. Runs at 250 and at 2,000 processes (sleepers are
// started to reach the count).
// The window is on an X display of its own (Xvfb with a window manager), as users run it, so the
// display connection's wake-ups count; "--offscreen" measures without a display server instead.
// Both processes' threads are read several times a second, so a thread that ends within the
// window (an idle pool thread expiring) still counts with what it did until then.
// A wake-up is a thread that slept and was woken (a voluntary context switch). Preemptions (the
// other switches) are printed beside them but are no wake-ups: a thread that was running is made
// to wait, most often because its own write woke a reader that the kernel runs at once on the same
// processor - our repaint's reader is the display server, top's is whatever reads its output (none
// here: it writes to /dev/null; into a pipe that is read, top's preemptions grow several times).
// The window opens once start-up's one-time work is over: Qt's pixmap cache flushes once, 30 s
// after the first paint filled it; "--settle N" changes the 35 s.
// Targets: our CPU and our wake-ups at most 1.0x top's.
//
//   bench_taskmgr_idle [--seconds N] [--rounds N] [--settle N] [--app PROGRAM] [--offscreen] [PROCESSES...]
//   (60 s, 3 rounds, 35 s settle, the built program, an X display, 250 and 2000 processes)
#include "BenchChildren.h"
#include "BenchStats.h"
#include "ProcessUsage.h"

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
#include <optional>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray g_program = TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran";

bool onPath(const char *program)
{
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray &dir : path.split(':'))
        if (!dir.isEmpty() && ::access(QByteArray(dir + '/' + program).constData(), X_OK) == 0)
            return true;
    return false;
}

// An X display of the bench's own with a window manager on it, ended with the object.
class Display
{
public:
    bool start()
    {
        for (int n = 90; n < 100 && m_server <= 0; ++n) {
            const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
            if (::access(socket.constData(), F_OK) == 0)
                continue;
            m_name = ":" + QByteArray::number(n);
            m_server = benchSpawnQuiet({"Xvfb", m_name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                                       benchEnvironmentWith({}));
            for (int i = 0; i < 100 && m_server > 0 && ::access(socket.constData(), F_OK) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::access(socket.constData(), F_OK) != 0) {
                benchStop(m_server);
                m_server = -1;
            }
        }
        if (m_server <= 0)
            return false;
        for (const char *wm : {"openbox", "icewm", "fluxbox"})
            if (onPath(wm)) {
                m_manager = benchSpawnQuiet({wm}, benchEnvironmentWith({"DISPLAY=" + m_name}));
                m_managerName = wm;
                break;
            }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }
    ~Display()
    {
        benchStop(m_manager);
        benchStop(m_server);
    }
    const QByteArray &name() const { return m_name; }
    const char *manager() const { return m_managerName; }

private:
    pid_t m_server = -1, m_manager = -1;
    QByteArray m_name;
    const char *m_managerName = "none";
};

QByteArray g_display; // empty: offscreen
int g_settleSeconds = 35;

int processCount()
{
    return int(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[1-9]*")}, QDir::Dirs).size());
}

struct Round
{
    int processes = 0;
    double appCpu = 0, topCpu = 0;       // seconds over the window
    double appWakeups = 0, topWakeups = 0;         // per second
    double appPreemptions = 0, topPreemptions = 0; // per second
};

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
    if (g_display.isEmpty()) {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    } else {
        env.erase(std::remove_if(env.begin(), env.end(), [](const QByteArray &e) { return e.startsWith("DISPLAY="); }),
                  env.end());
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("DISPLAY=" + g_display);
    }
    const pid_t app = benchSpawnQuiet({g_program, "--select", "taskmgr", "--assume-visible"}, env);
    const pid_t top = benchSpawnQuiet({"top", "-b", "-d", "2"}, benchEnvironmentWith({}));
    // Both settle (start-up, first samples, the start's one-time timers) before the window opens.
    std::this_thread::sleep_for(std::chrono::seconds(g_settleSeconds));
    const int count = processCount();
    Usage appUsage(app), topUsage(top);
    appUsage.read();
    topUsage.read();
    // Read both several times a second: threads that end within the window keep their counts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
        appUsage.read();
        topUsage.read();
    }
    benchStop(app);
    benchStop(top);
    for (pid_t pid : sleepers)
        ::kill(pid, SIGKILL);
    for (pid_t pid : sleepers)
        ::waitpid(pid, nullptr, 0);

    Round round;
    round.processes = count;
    round.appCpu = appUsage.cpu();
    round.topCpu = topUsage.cpu();
    round.appWakeups = double(appUsage.wakeups()) / seconds;
    round.topWakeups = double(topUsage.wakeups()) / seconds;
    round.appPreemptions = double(appUsage.preemptions()) / seconds;
    round.topPreemptions = double(topUsage.preemptions()) / seconds;
    std::printf("  %d processes, load %.2f: processes tab cpu %.2f s, %.2f wake-ups/s (%.2f preemptions/s; "
                "threads: %s); top -d 2 cpu %.2f s, %.2f wake-ups/s (%.2f preemptions/s)\n",
                count, loadAverage(), round.appCpu, round.appWakeups, round.appPreemptions,
                appUsage.byThread().constData(), round.topCpu, round.topWakeups, round.topPreemptions);
    std::fflush(stdout);
    return round;
}

// The rounds at `target` processes and their medians; false when the count could not be reached.
bool measureAt(int target, const QString &home, int seconds, int rounds)
{
    std::vector<double> appCpu, topCpu, appWakeups, topWakeups, appPreemptions, topPreemptions, cpuRatios, wakeupRatios;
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
        appPreemptions.push_back(r.appPreemptions);
        topPreemptions.push_back(r.topPreemptions);
    }
    const double cpu = median(cpuRatios), wakeups = median(wakeupRatios);
    std::printf("%d processes, %d s x %d after %d s (medians): processes tab cpu %.2f s (%.2f %% of a core), "
                "%.2f wake-ups/s, %.2f preemptions/s; top -d 2 cpu %.2f s, %.2f wake-ups/s, %.2f preemptions/s\n"
                "  cpu ratio %.2f (target <= 1.00) %s; wake-up ratio %.2f (target <= 1.00) %s\n",
                reached, seconds, rounds, g_settleSeconds, median(appCpu), median(appCpu) / seconds * 100,
                median(appWakeups), median(appPreemptions), median(topCpu), median(topWakeups), median(topPreemptions),
                cpu, cpu <= 1.0 ? "OK" : "FAIL", wakeups, wakeups <= 1.0 ? "OK" : "FAIL");
    std::fflush(stdout);
    return reached >= target * 9 / 10;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir(QStringLiteral("/tmp/bench-taskmgr-idle-XXXXXX"));
    std::vector<int> targets;
    int seconds = 60, rounds = 3;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--app" && i + 1 < argc)
            g_program = argv[++i];
        else if (arg == "--offscreen")
            offscreen = true;
        else if (arg == "--settle" && i + 1 < argc)
            g_settleSeconds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            targets.push_back(std::atoi(argv[i]));
    }
    if (targets.empty())
        targets = {250, 2000};
    Display display;
    if (!offscreen && onPath("Xvfb") && display.start()) {
        g_display = display.name();
        std::printf("on X display %s (Xvfb, window manager %s)\n", g_display.constData(), display.manager());
    } else {
        std::printf("offscreen (no display server)\n");
    }
    bool reached = true;
    for (int target : targets)
        reached = measureAt(target, dir.path(), seconds, rounds) && reached;
    return reached ? 0 : 1;
}
