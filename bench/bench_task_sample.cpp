// One process sample of the task manager against `ps -eo pid,ppid,rss,pcpu,args`, the tool a
// user would otherwise run, in the same run: wall time and CPU time (ours: process CPU clock;
// ps: its rusage as our child). Also the cold sample (empty caches) and the share of one core
// that steady sampling every 2 s costs.
#include "BenchStats.h"
#include "BenchChildren.h"
#include "platform/ProcFsTable.h"
#include "platform/sim/SimDesktop.h"
#include "taskmanager/TaskModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

struct Cost
{
    double wall = 0; // seconds per run
    double cpu = 0;
};

double wallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Cost runPs(int runs)
{
    char program[] = "/bin/ps";
    char a1[] = "-eo";
    char a2[] = "pid,ppid,rss,pcpu,args";
    char *argv[] = {program, a1, a2, nullptr};
    const double wall0 = wallNow();
    const double cpu0 = childrenCpu();
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        pid_t pid = 0;
        posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char buf[65536];
        while (read(fds[0], buf, sizeof buf) > 0) {
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return {(wallNow() - wall0) / runs, (childrenCpu() - cpu0) / runs};
}

// The built program's "--taskmgr-print" as a whole process: its CPU as our child. The second
// between its two samples is idle and costs no CPU. Also any other program, with its arguments.
Cost runPrint(const char *flagText = "--taskmgr-print",
              const QByteArray &program = TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran",
              std::vector<QByteArray> more = {})
{
    std::vector<QByteArray> args{program, flagText};
    args.insert(args.end(), more.begin(), more.end());
    static const QByteArray home = [] {
        char folder[] = "/tmp/bench-task-home-XXXXXX";
        return QByteArray(mkdtemp(folder));
    }();
    std::vector<QByteArray> env =
        benchEnvironmentWith({"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "QT_QPA_PLATFORM=offscreen"});
    const double wall0 = wallNow();
    const double cpu0 = childrenCpu();
    // The floor's refusal and Qt's notes are not the bench's output.
    const pid_t pid = benchSpawnQuiet(std::move(args), std::move(env));
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return {wallNow() - wall0, childrenCpu() - cpu0};
}

template <typename Fn> Cost measure(int runs, Fn fn)
{
    const double wall0 = wallNow();
    const double cpu0 = cpuNow();
    for (int i = 0; i < runs; ++i)
        fn();
    return {(wallNow() - wall0) / runs, (cpuNow() - cpu0) / runs};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 30;
    ProcFsTable table;
    SimDesktop desktop;
    TaskModel steadyModel(table, desktop);
    steadyModel.sample(); // caches filled, as after the first sample of a session

    runPs(3); // warm the page cache for ps too
    const Cost ps = runPs(runs);
    const Cost steady = measure(runs, [&] { steadyModel.sample(); });
    const Cost cold = measure(runs, [&] {
        TaskModel fresh(table, desktop);
        fresh.sample();
    });

    const int processes = int(steadyModel.lastRecords().size());
    std::printf("processes: %d\n", processes);
    std::printf("ps:     wall %.3f ms, cpu %.3f ms\n", ps.wall * 1e3, ps.cpu * 1e3);
    std::printf("steady: wall %.3f ms, cpu %.3f ms\n", steady.wall * 1e3, steady.cpu * 1e3);
    std::printf("cold:   wall %.3f ms, cpu %.3f ms\n", cold.wall * 1e3, cold.cpu * 1e3);
    const double wallRatio = steady.wall / ps.wall;
    const double cpuRatio = ps.cpu > 0 ? steady.cpu / ps.cpu : 0;
    std::printf("steady/ps wall ratio: %.2f (target <= 0.50) %s\n", wallRatio,
                wallRatio <= 0.5 ? "OK" : "FAIL");
    std::printf("steady/ps cpu ratio:  %.2f (target <= 0.50) %s\n", cpuRatio,
                cpuRatio <= 0.5 ? "OK" : "FAIL");
    std::printf("cold/ps wall ratio:   %.2f\n", cold.wall / ps.wall);
    std::printf("share of one core sampling every 2 s: %.2f %%\n", steady.cpu / 2.0 * 100.0);

    // "--taskmgr-print", whole process, against ps, alternating (the machine is shared).
    // The floors: our executable alone, printing the search of an empty folder (no library but Qt
    // Core); the program with its windowed library loaded, ended at once by a flag it refuses first.
    // The floors beside it: bare Qt programs that load the core library only, or the widget
    // library too, and end.
    std::vector<double> printCpu, psCpu, floorCpu, aloneCpu, coreCpu, widgetsCpu;
    char emptyFolder[] = "/tmp/bench-task-empty-XXXXXX";
    const QByteArray empty(mkdtemp(emptyFolder));
    constexpr int printRounds = 11;
    for (int round = 0; round < printRounds; ++round) {
        printCpu.push_back(runPrint().cpu);
        psCpu.push_back(runPs(1).cpu);
        floorCpu.push_back(runPrint("--files-transfer").cpu);
        aloneCpu.push_back(runPrint("--files-search-print", TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran",
                                    {empty, "x"})
                               .cpu);
        coreCpu.push_back(runPrint("-", TESSARAN_BENCH_DIR "/bench_floor_qt_core").cpu);
        widgetsCpu.push_back(runPrint("-", TESSARAN_BENCH_DIR "/bench_floor_qt_widgets").cpu);
    }
    const double psMedian = median(psCpu);
    const auto toPs = [psMedian](const std::vector<double> &cpu) { return psMedian > 0 ? median(cpu) / psMedian : 0; };
    std::printf("floors, cpu against ps: our executable alone (empty search print) %.1f ms (ratio %.2f); with its "
                "windowed library loaded %.1f ms (ratio %.2f); bare Qt Core program %.1f ms (ratio %.2f); bare "
                "program linked to Qt Widgets %.1f ms (ratio %.2f)\n",
                median(aloneCpu) * 1e3, toPs(aloneCpu), median(floorCpu) * 1e3, toPs(floorCpu),
                median(coreCpu) * 1e3, toPs(coreCpu), median(widgetsCpu) * 1e3, toPs(widgetsCpu));
    const double printRatio = toPs(printCpu);
    std::printf("--taskmgr-print cpu %.1f ms, ps cpu %.1f ms (medians of %d, %d processes): ratio %.2f "
                "(target <= 1.50) %s\n",
                median(printCpu) * 1e3, psMedian * 1e3, printRounds, processes, printRatio,
                printRatio <= 1.5 ? "OK" : "FAIL");
    return wallRatio <= 0.5 && cpuRatio <= 0.5 ? 0 : 1;
}
